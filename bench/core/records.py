# Records with field access and assignment: two million iterations, each
# making a record from the fields of the previous one, assigning a field
# and reading both.
class Point:
    __slots__ = ("x", "y")

    def __init__(self, x, y):
        self.x = x
        self.y = y


def main():
    p = Point(0, 0)
    i = 0
    total = 0
    while i < 2000000:
        i = i + 1
        p = Point(p.y, i)
        p.x = p.x + p.y % 10
        total = (total + p.x) % 1000003
    print(total)


main()
