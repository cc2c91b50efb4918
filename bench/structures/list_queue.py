# A list as a queue: 100 000 elements pass through a queue that holds 100 at
# a time (append at the end, popleft from the front).
from collections import deque

q = deque()
for i in range(1, 101):
    q.append(i)
last = None
for i in range(101, 100101):
    q.append(i)
    last = q.popleft()
print(last, len(q))
