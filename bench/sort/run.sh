#!/usr/bin/env bash
# Times sort against Lua's table.sort and Python's sorted.
#
# The block region holds at most 65535 bytes, so the interpreter sorts 25
# rounds of 4000 elements (100 000 in all; a list and its sorted copy take
# 64120 bytes); Lua and Python do the same rounds, and one sort of 100 000
# elements for comparison. The interpreter's figure is the time of the
# program with sorting minus the time without (best of REPEAT runs each);
# Lua and Python time their sorts themselves (best of REPEAT runs).
#
# Usage: bench/sort/run.sh BUILD_DIR   (a Release build; lua5.4 and python3
# are used when they are installed)
set -euo pipefail
build=${1:?usage: run.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
repeat=${REPEAT:-10}

# Best wall-clock time of $repeat runs of the command, in milliseconds.
best_wall_ms() {
  local best=""
  for _ in $(seq "$repeat"); do
    local start end ms
    start=$(date +%s%N)
    "$@" > /dev/null || { echo "failed: $*" >&2; return 1; }
    end=$(date +%s%N)
    ms=$(( (end - start) / 1000000 ))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

# Smallest of the figures that $repeat runs of the command print.
best_printed_ms() {
  for _ in $(seq "$repeat"); do "$@" || return 1; done | sort -g | head -1
}

line() { printf '  %-36s %8s ms\n' "$1" "$2"; }

# 4000 strings need more than the default qualifier list (1250 entries).
export HEAPSIZE=65535 STRSIZE=65535 QLSIZE=65535
for kind in integers strings; do
  "$build/tools/nlxasm/nlxasm" "$here/sort_$kind.nlxs" -o "$work/sort_$kind.nlx"
  echo "$kind:"
  with=$(best_wall_ms "$build/vmrun" "$work/sort_$kind.nlx" sort)
  without=$(best_wall_ms "$build/vmrun" "$work/sort_$kind.nlx")
  line "vmrun sort, 25 x 4000" $((with - without))
  if command -v lua5.4 > /dev/null; then
    line "lua5.4 table.sort, 25 x 4000" "$(best_printed_ms lua5.4 "$here/sort_bench.lua" "$kind" 25 4000)"
    line "lua5.4 table.sort, 1 x 100000" "$(best_printed_ms lua5.4 "$here/sort_bench.lua" "$kind" 1 100000)"
  fi
  if command -v python3 > /dev/null; then
    line "python3 sorted, 25 x 4000" "$(best_printed_ms python3 "$here/sort_bench.py" "$kind" 25 4000)"
    line "python3 sorted, 1 x 100000" "$(best_printed_ms python3 "$here/sort_bench.py" "$kind" 1 100000)"
  fi
done
