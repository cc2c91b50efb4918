# An integer loop with arithmetic and comparison: ten million iterations.
def main():
    i = 0
    total = 0
    while i < 10000000:
        i = i + 1
        total = (total + i * 7) % 1000003
    print(total)


main()
