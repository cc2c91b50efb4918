-- Sorting: 200 rounds, each filling a list of 2500 pseudo-random integers
-- (x = (75 x + 74) mod 65537) and sorting a copy of it (as the icode program's
-- sort makes one); the smallest, middle and largest values of each round are
-- summed.
local x, total = 1, 0
for _ = 1, 200 do
  local l = {}
  for i = 1, 2500 do
    x = (x * 75 + 74) % 65537
    l[i] = x
  end
  l = table.move(l, 1, 2500, 1, {})
  table.sort(l)
  total = (total + l[1] + l[1250] + l[2500]) % 1000003
end
print(total)
