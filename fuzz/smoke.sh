#!/usr/bin/env bash
# A short fuzz run for CI: builds the fuzz targets with clang, replays every
# regression input and seed, then fuzzes each target for FUZZ_SECONDS. Any
# crash, hang, leak or sanitizer report fails the run. Skipped (status 0)
# when clang cannot link libFuzzer targets.
#   BUILD_DIR     build directory (default: build-fuzz)
#   FUZZ_SECONDS  fuzzing time per target (default: 20)
#   FUZZ_TARGETS  targets to run (default: all, see fuzz/targets.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
. fuzz/targets.sh

if ! fuzz/have-libfuzzer.sh; then
  echo "fuzz smoke run skipped: clang++ cannot link libFuzzer targets"
  exit 0
fi

build=${BUILD_DIR:-build-fuzz}
seconds=${FUZZ_SECONDS:-20}
targets=${FUZZ_TARGETS:-$fuzz_targets}
jobs=$(nproc 2>/dev/null || echo 2)

CC=clang CXX=clang++ cmake -S . -B "$build" -DNOLT_FUZZ=ON -DNOLT_TESTS=OFF >/dev/null
binaries=()
for t in $targets; do binaries+=("$(basename "$(fuzz_binary "$t")")"); done
cmake --build "$build" -j "$jobs" --target "${binaries[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for t in $targets; do
  bin=$build/$(fuzz_binary "$t")
  read -r -a options <<<"$(fuzz_options "$t")"
  # Regression inputs run one after another in one process, in the order of
  # their names: some need the state that an earlier run left behind.
  regressions=()
  for d in $(fuzz_regressions "$t"); do
    [ -d "$d" ] && while IFS= read -r f; do regressions+=("$f"); done < <(find "$d" -type f | sort)
  done
  if [ ${#regressions[@]} -gt 0 ] &&
     ! "$bin" "${options[@]}" -timeout=25 "${regressions[@]}" >"$work/$t.regressions" 2>&1; then
    echo "fuzz $t: a regression input FAILED; the end of its log:"
    tail -n 60 "$work/$t.regressions"
    status=1
    continue
  fi
  seeds=()
  for d in $(fuzz_seeds "$t"); do
    [ -d "$d" ] && seeds+=("$d")
  done
  mkdir -p "$work/$t/corpus"
  echo "== fuzz $t: ${#regressions[@]} regression inputs, the seeds, then ${seconds}s"
  # A fixed seed, so that a run in CI can be repeated exactly.
  if ! "$bin" "${options[@]}" -seed=1 -timeout=25 -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$work/$t/" "$work/$t/corpus" "${seeds[@]}" >"$work/$t/log" 2>&1; then
    echo "fuzz $t FAILED; the end of its log:"
    tail -n 60 "$work/$t/log"
    for a in "$work/$t"/crash-* "$work/$t"/timeout-* "$work/$t"/leak-* "$work/$t"/oom-*; do
      [ -f "$a" ] && echo "input (base64): $(base64 -w0 "$a")"
    done
    status=1
    continue
  fi
  grep -E "^stat::number_of_executed_units|^stat::average_exec_per_sec" "$work/$t/log" | tr '\n' ' '
  echo
done
exit $status
