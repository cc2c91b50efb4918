# Word counting with a regular expression: runs of letters, a line at a time.
import re
import sys

word = re.compile(r"[A-Za-z]+")
n = 0
for line in sys.stdin:
    n += len(word.findall(line))
print(n)
