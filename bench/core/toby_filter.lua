-- A generator driven to exhaustion with a filter: every value of
-- 1 to 10000000 is tested, and the multiples of 3 are counted.
local count = 0
for i = 1, 10000000 do
  if i % 3 == 0 then count = count + 1 end
end
print(count)
