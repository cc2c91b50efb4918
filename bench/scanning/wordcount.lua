-- Word counting with string patterns: runs of letters, a line at a time.
local n = 0
for line in io.lines() do
  for _ in line:gmatch("%a+") do n = n + 1 end
end
print(n)
