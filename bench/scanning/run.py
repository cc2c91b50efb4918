#!/usr/bin/env python3
"""Word counting of a 1 MB text: string scanning (tab(upto(...)) and many)
next to Lua string patterns and Python's str.split and regular expressions.
Run by hand, never from CI:

    bench/scanning/run.py BUILD_DIR [RUNS]

BUILD_DIR holds vmrun and noltc (a Release build gives the figures worth
quoting). Each program runs RUNS times (default 5) on the same
text; the best wall time is reported with its ratio to the scanning one.
Every program must count the same number of words.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def best_time(command, text, runs):
    best, output = None, None
    for _ in range(runs):
        with open(text, "rb") as stdin:
            start = time.perf_counter()
            output = subprocess.run(command, stdin=stdin, capture_output=True, check=True).stdout
            elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best, output.decode().strip()


def main():
    build = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    with tempfile.TemporaryDirectory() as work:
        text = os.path.join(work, "text")
        with open(text, "wb") as out:
            subprocess.run([sys.executable, os.path.join(HERE, "make_text.py")], stdout=out, check=True)
        icode = os.path.join(work, "wordcount.nlx")
        subprocess.run([os.path.join(build, "noltc"), "-o", icode, os.path.join(HERE, "wordcount.nlt")], check=True)
        programs = [("nolt-scanning", [os.path.join(build, "vmrun"), icode])]
        lua = shutil.which("lua5.4") or shutil.which("lua")
        if lua:
            programs.append(("lua-patterns", [lua, os.path.join(HERE, "wordcount.lua")]))
        programs.append(("python-split", [sys.executable, os.path.join(HERE, "wordcount.py")]))
        programs.append(("python-regex", [sys.executable, os.path.join(HERE, "wordcount_re.py")]))

        base = words = None
        for name, command in programs:
            seconds, count = best_time(command, text, runs)
            if base is None:
                base, words = seconds, count
            note = "" if count == words else "  MISMATCH"
            print(f"{name:14} {seconds:8.3f} s  {seconds / base:6.2f} x  {count} words{note}")


if __name__ == "__main__":
    main()
