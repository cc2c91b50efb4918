# String building by substrings: a string of 36 characters is rotated by one
# character two million times, each time built from a section and a
# subscript of itself.
def main():
    s = "abcdefghijklmnopqrstuvwxyz0123456789"
    i = 0
    while i < 2000000:
        i = i + 1
        s = s[1:] + s[0]
    print(s)


main()
