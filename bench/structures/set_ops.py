# Set union and intersection: two sets of 500 integers that share 250,
# combined 200 times each way.
a = set(range(1, 501))
b = set(range(251, 751))
total = 0
for _ in range(200):
    total += len(a | b) + len(a & b)
print(total)
