#!/bin/bash
# Times each benchmark of this directory under vmrun, Lua 5.4 and Python 3
# (best of RUNS runs) and prints the times and vmrun's ratio to each.
#
#   bench/structures/run.sh [BUILD_DIR]     (default: build, a release build is best)
#
# Every benchmark fits the default regions (STRSIZE and HEAPSIZE 64000). Its
# expected output is in the "#: stdout:" lines of its .nlxs file.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
runs=${RUNS:-5}
# The interpreter itself, not a version manager's shim that starts it.
python=${PYTHON:-$(python3 -c 'import sys; print(sys.executable)')}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Best wall-clock time of $runs runs, in milliseconds.
best_ms() {
  local best=""
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s%N)
    "$@" > "$work/out"
    end=$(date +%s%N)
    local ms=$(( (end - start) / 1000000 ))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b == 0) print "-"; else printf "%.2f", a / b }'; }

printf "%-16s %8s %8s %8s %10s %10s\n" benchmark vmrun lua5.4 python3 vm/lua vm/python
for text in "$here"/*.nlxs; do
  name=$(basename "$text" .nlxs)
  "$build/tools/nlxasm/nlxasm" -o "$work/$name.nlx" "$text"
  expected=$(sed -n 's/^#: stdout: //p' "$text")  # empty for startup
  actual=$(env -u NOLTGCSTRESS "$build/vmrun" "$work/$name.nlx")
  if [ "$actual" != "$expected" ]; then
    echo "$name: vmrun printed '$actual', expected '$expected'" >&2
    exit 1
  fi
  vm=$(best_ms env -u NOLTGCSTRESS "$build/vmrun" "$work/$name.nlx")
  lua=$(best_ms lua5.4 "$here/$name.lua")
  py=$(best_ms "$python" "$here/$name.py")
  printf "%-16s %6sms %6sms %6sms %10s %10s\n" "$name" "$vm" "$lua" "$py" "$(ratio "$vm" "$lua")" "$(ratio "$vm" "$py")"
done
