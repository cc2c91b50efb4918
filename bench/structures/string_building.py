# String building by concatenation: ten times, a string grows by one
# character at a time to 30 000 characters.
total = 0
for _ in range(10):
    s = ""
    for _ in range(30000):
        s = s + "x"
    total += len(s)
print(total)
