#!/usr/bin/env bash
# Runs every whole-program benchmark under vmrun, Lua 5.4 and Python 3, side
# by side, and prints the median times and vmrun's ratio to each.
#
#   bench/run.sh [BUILD_DIR [NAME...]]
#
# BUILD_DIR is a build tree with vmrun and nlxasm (default: build; a Release
# build is what the figures are for). NAMEs pick benchmarks by name. RUNS
# sets the runs per figure (default 5).
#
# A benchmark is a file bench/DIR/NAME.nlxs (an icode program in assembler
# form) with NAME.lua and NAME.py beside it: the same algorithm in the two
# other languages. The three must print the same thing, and the same as the
# "#: stdout:" lines of the .nlxs file when it has them; a benchmark whose
# outputs differ stops the script. Every benchmark runs with the default
# regions (no STRSIZE, HEAPSIZE or other settings in the environment).
#
# Times are wall-clock, start-up included, in milliseconds; a ratio below 1
# means vmrun is faster. Lua and Python are installed from the distribution
# when missing (this script only; CI never runs it).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
shift || true
runs=${RUNS:-5}

vmrun=$build/vmrun
nlxasm=$build/tools/nlxasm/nlxasm
if [ ! -x "$vmrun" ] || [ ! -x "$nlxasm" ]; then
  echo "run.sh: no vmrun or nlxasm in $build; build them first:" >&2
  echo "  cmake -S . -B build-perf -DCMAKE_BUILD_TYPE=Release -DNOLT_TESTS=OFF" >&2
  echo "  cmake --build build-perf --target vmrun nlxasm" >&2
  exit 1
fi

install_missing() {
  local missing=()
  command -v lua5.4 > /dev/null || missing+=(lua5.4)
  command -v python3 > /dev/null || missing+=(python3)
  [ ${#missing[@]} -eq 0 ] && return
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get install -y "${missing[@]}"
}
install_missing
# The interpreter itself, not a version manager's shim that starts it.
python=$(python3 -c 'import sys; print(sys.executable)')

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The interpreter's settings would change what the benchmarks measure.
unset STRSIZE HEAPSIZE COEXPSIZE MSTKSIZE QLSIZE STATSIZE STATINCR TRACE NOLTGCSTRESS NOLTCORE NOERRBUF

# Wall-clock milliseconds of one run of the command.
time_ms() {
  local start end
  start=$(date +%s%N)
  "$@" > /dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

median() { printf '%s\n' "$@" | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b == 0) print "-"; else printf "%.2f", a / b }'; }

wanted() {
  [ ${#names[@]} -eq 0 ] && return 0
  local n
  for n in "${names[@]}"; do [ "$n" = "$1" ] && return 0; done
  return 1
}
names=("$@")

printf '%-18s %9s %9s %9s %8s %8s\n' benchmark vmrun lua5.4 python3 vm/lua vm/py
for text in "$here"/*/*.nlxs; do
  dir=$(dirname "$text")
  name=$(basename "$text" .nlxs)
  [ -f "$dir/$name.lua" ] && [ -f "$dir/$name.py" ] || continue
  wanted "$name" || continue
  "$nlxasm" -o "$work/$name.nlx" "$text"
  ours=$("$vmrun" "$work/$name.nlx")
  lua=$(lua5.4 "$dir/$name.lua")
  py=$("$python" "$dir/$name.py")
  if [ "$ours" != "$lua" ] || [ "$ours" != "$py" ]; then
    printf '%s: the outputs differ\n  vmrun:  %s\n  lua5.4: %s\n  python: %s\n' "$name" "$ours" "$lua" "$py" >&2
    exit 1
  fi
  expected=$(sed -n 's/^#: stdout: //p' "$text")
  if [ -n "$expected" ] && [ "$ours" != "$expected" ]; then
    printf '%s: printed %s, expected %s\n' "$name" "$ours" "$expected" >&2
    exit 1
  fi
  # The three take turns, so that a machine shared with other work slows
  # them alike.
  vm_times=() lua_times=() py_times=()
  for _ in $(seq "$runs"); do
    vm_times+=("$(time_ms "$vmrun" "$work/$name.nlx")")
    lua_times+=("$(time_ms lua5.4 "$dir/$name.lua")")
    py_times+=("$(time_ms "$python" "$dir/$name.py")")
  done
  t_vm=$(median "${vm_times[@]}")
  t_lua=$(median "${lua_times[@]}")
  t_py=$(median "${py_times[@]}")
  printf '%-18s %7sms %7sms %7sms %8s %8s\n' "$name" "$t_vm" "$t_lua" "$t_py" \
    "$(ratio "$t_vm" "$t_lua")" "$(ratio "$t_vm" "$t_py")"
done
