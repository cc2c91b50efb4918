-- Producer and consumer as a coroutine: ten million values.
local producer = coroutine.wrap(function()
  for i = 1, 10000000 do coroutine.yield(i) end
end)
local last
for _ = 1, 10000000 do last = producer() end
print(last)
