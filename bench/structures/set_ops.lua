-- Set union and intersection: two sets of 500 integers that share 250,
-- combined 200 times each way (sets as tables of true).
local a, b = {}, {}
for i = 1, 500 do a[i] = true; b[i + 250] = true end
local function union(x, y)
  local r, n = {}, 0
  for k in pairs(x) do r[k] = true; n = n + 1 end
  for k in pairs(y) do if not r[k] then r[k] = true; n = n + 1 end end
  return r, n
end
local function intersection(x, y)
  local r, n = {}, 0
  for k in pairs(x) do if y[k] then r[k] = true; n = n + 1 end end
  return r, n
end
local total = 0
for _ = 1, 200 do
  local _, nu = union(a, b)
  local _, ni = intersection(a, b)
  total = total + nu + ni
end
print(total)
