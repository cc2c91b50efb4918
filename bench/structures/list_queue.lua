-- A list as a queue: 100 000 elements pass through a queue that holds 100 at
-- a time (put at the end, get from the front), with head and tail indexes.
local q, head, tail = {}, 1, 0
local function put(x) tail = tail + 1; q[tail] = x end
local function get() local x = q[head]; q[head] = nil; head = head + 1; return x end
for i = 1, 100 do put(i) end
local last
for i = 101, 100100 do put(i); last = get() end
print(last .. " " .. (tail - head + 1))
