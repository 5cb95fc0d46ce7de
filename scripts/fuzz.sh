#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz and runs each for a given time, seeded with
# the project's own drawings and test files. Inputs that break a target are kept under
# build-fuzz/fuzz-out/<target>/; the inputs each run found are kept for the next run.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]     (default 60 seconds, every target)
#
# TWK_FUZZ_PARALLEL=N runs N targets at once (default 1); each target uses one core.
#
# Needs clang and its fuzzing runtime: bash scripts/setup.sh --fuzz
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TWK_FUZZ_BUILD:-$root/build-fuzz}"
seconds="${1:-60}"
shift || true
all=(dxf_text dxf_binary dxf_import dxf_roundtrip svg_readers svg_path cli_parts stock_file
     support_reply optimizer_solve)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTWK_SANITIZE=ON -DTWK_BUILD_TESTS=OFF -DTWK_FUZZ=ON >/dev/null
cmake --build "$build" -j "${TWK_JOBS:-$(nproc)}" --target twk_fuzz_binary_seeds \
  "${targets[@]/#/fuzz_}" >/dev/null

# Seeds: files of the repository by kind, then the hand-made ones in fuzz/seeds.
seeds="$build/fuzz-seeds"
rm -rf "$seeds"
mkdir -p "$seeds"
cd "$root"
copy() {  # copy DIR PATTERN...
  local dir="$seeds/$1"
  shift
  mkdir -p "$dir"
  git ls-files "$@" | while read -r f; do cp "$f" "$dir/$(echo "$f" | tr / _)"; done
}
copy dxf_text '*.dxf'
copy dxf_import '*.dxf'
copy svg_readers '*.svg'
copy cli_parts '*.svg'
mapfile -t dxfs < <(git ls-files '*.dxf')
"$build/fuzz/twk_fuzz_binary_seeds" "$seeds/dxf_binary" "${dxfs[@]}"
mkdir -p "$seeds/svg_path"
git ls-files '*.svg' | xargs grep -ohE '( d|transform)="[^"]*"' | sed -E 's/^[^"]*"//; s/"$//' |
  sort -u | head -200 | split -l 1 - "$seeds/svg_path/attr_"
for t in "${all[@]}"; do
  mkdir -p "$seeds/$t"
  [ -d "$root/fuzz/seeds/$t" ] && cp "$root/fuzz/seeds/$t/"* "$seeds/$t/"
done

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
run_one() {  # run_one TARGET: prints one line, returns 1 when the target broke
  local t=$1 out="$build/fuzz-out/$1" corpus="$build/fuzz-corpus/$1"
  mkdir -p "$out" "$corpus"
  local log="$out/last.log" ok=0
  "$build/fuzz/fuzz_$t" "$corpus" "$seeds/$t" -max_total_time="$seconds" -timeout=30 \
    -rss_limit_mb=3072 -artifact_prefix="$out/" -print_final_stats=1 >"$log" 2>&1 || ok=1
  local runs
  runs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$' || echo "?")
  if [ $ok -eq 0 ]; then
    echo "$t: clean for $seconds s ($runs runs)"
  else
    echo "$t: FAULT after $runs runs; see $log and $out/"
  fi
  return $ok
}

status=0
parallel="${TWK_FUZZ_PARALLEL:-1}"
pids=()
for t in "${targets[@]}"; do
  run_one "$t" &
  pids+=($!)
  if [ ${#pids[@]} -ge "$parallel" ]; then
    wait "${pids[0]}" || status=1
    pids=("${pids[@]:1}")
  fi
done
for p in "${pids[@]}"; do wait "$p" || status=1; done
exit $status
