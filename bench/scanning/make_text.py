# Writes the benchmark text to standard output: about 1 MB of lines of
# words (letters, some with a comma or period after them) separated by
# single spaces, from a fixed seed so that every run counts the same words.
import random
import sys

SIZE = 1_000_000
rng = random.Random(7)
letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
vocabulary = ["".join(rng.choice(letters) for _ in range(rng.randint(1, 12))) for _ in range(5000)]
out, written, line = [], 0, []
while written < SIZE:
    word = rng.choice(vocabulary) + rng.choice(["", "", "", "", ",", "."])
    if sum(len(w) + 1 for w in line) + len(word) > 72:
        text = " ".join(line) + "\n"
        out.append(text)
        written += len(text)
        line = []
    line.append(word)
sys.stdout.write("".join(out))
