-- Records with field access and assignment: two million iterations, each
-- making a record from the fields of the previous one, assigning a field
-- and reading both.
local p = {x = 0, y = 0}
local i, sum = 0, 0
while i < 2000000 do
  i = i + 1
  p = {x = p.y, y = i}
  p.x = p.x + p.y % 10
  sum = (sum + p.x) % 1000003
end
print(sum)
