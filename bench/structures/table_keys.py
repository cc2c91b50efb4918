# Table insert and lookup: 100 rounds, each inserting 1000 integer keys into
# a new table and looking every one up again.
total = 0
for round in range(100):
    t = {}
    for k in range(1, 1001):
        t[k] = k
    for k in range(1, 1001):
        total += t.get(k, 0)
print(total, len(t))
