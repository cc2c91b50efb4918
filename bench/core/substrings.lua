-- String building by substrings: a string of 36 characters is rotated by one
-- character two million times, each time built from a section and a
-- subscript of itself.
local s = "abcdefghijklmnopqrstuvwxyz0123456789"
local i = 0
while i < 2000000 do
  i = i + 1
  s = s:sub(2) .. s:sub(1, 1)
end
print(s)
