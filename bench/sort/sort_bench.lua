-- The same work as sort_integers.nlxs and sort_strings.nlxs: rounds of
-- building a list of random values and sorting a copy of it. Prints the
-- time spent sorting, in milliseconds.
-- Usage: lua sort_bench.lua integers|strings rounds size
local kind, rounds, size = arg[1], tonumber(arg[2]), tonumber(arg[3])
math.randomseed(1)
local spent = 0
for _ = 1, rounds do
  local l = {}
  for i = 1, size do
    local v = math.random(1, 1000000)
    l[i] = kind == "strings" and tostring(v) or v
  end
  local start = os.clock()
  local copy = table.move(l, 1, size, 1, {})
  table.sort(copy)
  spent = spent + (os.clock() - start)
end
print(string.format("%.1f", spent * 1000))
