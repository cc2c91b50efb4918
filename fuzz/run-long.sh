#!/usr/bin/env bash
# Long fuzz runs: each target in turn (with -p, all at once), in libFuzzer's
# fork mode with JOBS workers, for SECONDS each, going on after findings. The working corpora
# and the findings stay in WORK (default build-fuzz/work), so a later run
# continues where this one stopped. At the end, one line per target: time,
# executions, executions per second and what was found.
#
#   fuzz/run-long.sh [-t SECONDS] [-j JOBS] [-p] [-b BUILD_DIR] [-w WORK] [TARGET...]
#
# Targets: loader interp numbers frontend assemble disassemble (default all).
# NOLT_FUZZ_GCSTRESS=1 runs the interpreter's targets with a collection
# before every reservation (slower, finds collector faults).
#
# A finding is WORK/TARGET/artifacts/crash-* (or timeout-, leak-, oom-):
#   BUILD/fuzz/loader_fuzz FILE     reproduces it (the loader's can also be
#                                   run with vmrun as they are);
#   BUILD/fuzz/interp_fuzz_generate FILE out.nlx
#                                   writes the program an interp input makes.
set -euo pipefail
cd "$(dirname "$0")/.."
. fuzz/targets.sh

seconds=3600
jobs=$(( $(nproc 2>/dev/null || echo 2) / 2 ))
[ "$jobs" -ge 1 ] || jobs=1
build=build-fuzz
work=
parallel=0
while getopts "t:j:pb:w:" opt; do
  case $opt in
    t) seconds=$OPTARG ;;
    j) jobs=$OPTARG ;;
    b) build=$OPTARG ;;
    w) work=$OPTARG ;;
    p) parallel=1 ;;
    *) sed -n '2,20p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
targets=${*:-$fuzz_targets}
work=$(realpath -m "${work:-$build/work}")

if ! fuzz/have-libfuzzer.sh; then
  echo "clang++ cannot link libFuzzer targets (on Debian: apt-get install libclang-rt-14-dev)" >&2
  exit 1
fi
CC=clang CXX=clang++ cmake -S . -B "$build" -DNOLT_FUZZ=ON -DNOLT_TESTS=OFF >/dev/null
binaries=()
for t in $targets; do binaries+=("$(basename "$(fuzz_binary "$t")")"); done
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target "${binaries[@]}"

# Runs one target and writes its summary line to WORK/TARGET/summary.
run_target() {
  local t=$1 bin log start elapsed last execs findings rate
  local -a options inputs
  bin=$(realpath "$build/$(fuzz_binary "$t")")
  read -r -a options <<<"$(fuzz_options "$t")"
  mkdir -p "$work/$t/corpus" "$work/$t/artifacts"
  inputs=()
  for d in $(fuzz_regressions "$t") $(fuzz_seeds "$t"); do
    [ -d "$d" ] && inputs+=("$(realpath "$d")")
  done
  log=$work/$t/log-$(date +%Y%m%d-%H%M%S)
  echo "== $t: ${seconds}s with $jobs jobs; log $log"
  start=$(date +%s)
  "$bin" "${options[@]}" -fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 -timeout=30 \
    -max_total_time="$seconds" -artifact_prefix="$work/$t/artifacts/" "$work/$t/corpus" "${inputs[@]}" \
    >"$log" 2>&1 || true
  elapsed=$(( $(date +%s) - start ))
  # Fork mode's status lines: "#EXECS: cov: ... exec/s N oom/timeout/crash: A/B/C time: ..."
  last=$(grep -E "^#[0-9]+: cov:" "$log" | tail -n 1 || true)
  execs=$(sed -E 's/^#([0-9]+):.*/\1/' <<<"$last")
  findings=$(sed -E 's/.*oom\/timeout\/crash: ([0-9\/]+).*/\1/' <<<"$last")
  rate=$(( ${execs:-0} / (elapsed > 0 ? elapsed : 1) ))
  printf '%-12s %6ss %12s execs %8s/s  oom/timeout/crash %s  artifacts %s\n' "$t" "$elapsed" \
    "${execs:-0}" "$rate" "${findings:-?}" "$(find "$work/$t/artifacts" -type f | wc -l)" >"$work/$t/summary"
}

for t in $targets; do
  if [ "$parallel" = 1 ]; then run_target "$t" & else run_target "$t"; fi
done
wait
echo
for t in $targets; do cat "$work/$t/summary"; done
