#!/usr/bin/env bash
# Long soak runs: every soak program (or those named) for FACTOR times the
# rounds that CTest gives it, each checked for exact output and flat memory
# (soak_runner.cpp), with one line of figures per program.
#
#   tests/soak/run-long.sh [-f FACTOR] [-b BUILD_DIR] [-g GROWTH_LIMIT_KB] [-s] [NAME...]
#
# FACTOR defaults to 100 (minutes in all, in a release build); the build
# directory to "build", where it must have been built already. -s runs with
# NOLTGCSTRESS=1 (a collection before every reservation; use a small FACTOR).
set -euo pipefail
cd "$(dirname "$0")/../.."
factor=100
build=build
growth=1024
extra=()
while getopts "f:b:g:s" opt; do
  case $opt in
    f) factor=$OPTARG ;;
    b) build=$OPTARG ;;
    g) growth=$OPTARG ;;
    s) extra=(--env NOLTGCSTRESS=1) ;;
    *) sed -n '2,11p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
names=${*:-$(cd tests/soak && ls ./*.nlt | sed 's|^\./||; s|\.nlt$||')}
runner=$build/tests/soak/soak-run
[ -x "$runner" ] || { echo "no $runner: build first (cmake --build $build)" >&2; exit 1; }

status=0
for name in $names; do
  program=tests/soak/$name.nlt
  base=$(sed -n 's/^#: soak-rounds: //p' "$program")
  rounds=$(( ${base:-1000} * factor ))
  printf '%-16s ' "$name"
  if ! "$runner" --noltc "$build/noltc" --vm "$build/vmrun" --work "$build/soak-long/$name" \
       --rounds "$rounds" --growth-limit-kb "$growth" "${extra[@]}" "$program"; then
    status=1
  fi
done
exit $status
