#!/usr/bin/env bash
# Builds the benchmarks in Release (build-bench/), runs every one of them, and writes the
# figures (one ratio per key, each against its peer measured in the same run) to
# build-bench/figures.json. docs/performance.md says how to read them.
#   tools/bench.sh            all benchmarks
#   JOBS=2 tools/bench.sh     build with fewer jobs
set -euo pipefail
jobs_wanted="${JOBS:-4}"
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
JOBS="$jobs_wanted"

install_missing_packages

export SDL_AUDIODRIVER=dummy
export SDL_VIDEODRIVER=dummy

configure_build build-bench -DCMAKE_BUILD_TYPE=Release -DCOLOURING_TESTS=OFF -DCOLOURING_BENCH=ON
build build-bench

out="$REPO/build-bench"
lines="$out/figures.txt"
: >"$lines"
export COLOURING_FIGURES="$lines"

failed=()
for program in "$out"/*_bench; do
  name="$(basename "$program")"
  echo "== $name"
  if ! "$program" --benchmark_color=false; then
    failed+=("$name")
  fi
done

# figures.txt holds "key value" lines; figures.json the same as one object, in run order.
{
  echo "{"
  first=1
  while read -r key value; do
    [ -n "$key" ] || continue
    if [ "$first" -eq 0 ]; then echo ","; fi
    printf '  "%s": %s' "$key" "$value"
    first=0
  done <"$lines"
  echo
  echo "}"
} >"$out/figures.json"

echo "== figures ($out/figures.json)"
cat "$out/figures.json"

if [ "${#failed[@]}" -ne 0 ]; then
  echo "== FAILED: ${failed[*]}" >&2
  exit 1
fi
