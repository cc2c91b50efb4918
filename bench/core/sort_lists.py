# Sorting: 200 rounds, each filling a list of 2500 pseudo-random integers
# (x = (75 x + 74) mod 65537) and sorting it; the smallest, middle and
# largest values of each round are summed.
def main():
    x = 1
    total = 0
    for _ in range(200):
        l = [None] * 2500
        for i in range(2500):
            x = (x * 75 + 74) % 65537
            l[i] = x
        l = sorted(l)
        total = (total + l[0] + l[1249] + l[2499]) % 1000003
    print(total)


main()
