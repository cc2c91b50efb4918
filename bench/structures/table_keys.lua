-- Table insert and lookup: 100 rounds, each inserting 1000 integer keys into
-- a new table and looking every one up again.
local sum, size = 0, 0
for round = 1, 100 do
  local t = {}
  size = 0
  for k = 1, 1000 do
    if t[k] == nil then size = size + 1 end
    t[k] = k
  end
  for k = 1, 1000 do sum = sum + (t[k] or 0) end
end
print(sum .. " " .. size)
