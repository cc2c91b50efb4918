# Word counting with str.split, a line at a time.
import sys

n = 0
for line in sys.stdin:
    n += len(line.split())
print(n)
