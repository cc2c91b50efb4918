# Producer and consumer as a generator: ten million values.
def producer():
    for i in range(1, 10000001):
        yield i

last = None
for v in producer():
    last = v
print(last)
