# A generator driven to exhaustion with a filter: every value of
# 1 to 10000000 is tested, and the multiples of 3 are counted.
def main():
    count = 0
    for i in range(1, 10000001):
        if i % 3 == 0:
            count = count + 1
    print(count)


main()
