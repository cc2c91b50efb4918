"""The same work as sort_integers.nlxs and sort_strings.nlxs: rounds of
building a list of random values and sorting a copy of it. Prints the time
spent sorting, in milliseconds.
Usage: python3 sort_bench.py integers|strings rounds size"""
import random
import sys
import time

kind, rounds, size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
random.seed(1)
spent = 0.0
for _ in range(rounds):
    l = [random.randint(1, 1000000) for _ in range(size)]
    if kind == "strings":
        l = [str(v) for v in l]
    start = time.perf_counter()
    sorted(l)
    spent += time.perf_counter() - start
print("%.1f" % (spent * 1000))
