-- String building by concatenation: ten times, a string grows by one
-- character at a time to 30 000 characters.
local total = 0
for _ = 1, 10 do
  local s = ""
  for _ = 1, 30000 do s = s .. "x" end
  total = total + #s
end
print(total)
