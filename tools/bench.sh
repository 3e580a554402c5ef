#!/usr/bin/env bash
# Builds the benchmarks in Release (build-bench/), runs every one of them, and writes the
# figures (one ratio per key, each against its peer measured in the same run) to
# build-bench/figures.json. docs/performance.md says how to read them.
# Ends with a table: figure | value | goal | ✓/✗.
#   tools/bench.sh            all benchmarks
#   tools/bench.sh --check    the same, and exits 1 when a goal is missed or a figure is absent
#   JOBS=2 tools/bench.sh     build with fewer jobs
set -euo pipefail
check=0
for arg in "$@"; do
  case "$arg" in
    --check) check=1 ;;
    *)
      echo "usage: tools/bench.sh [--check]" >&2
      exit 2
      ;;
  esac
done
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

# Every figure with its goal (the most it may be); docs/performance.md says what each one times.
goals=(
  "open_1024 1.5"
  "open_2560 1.5"
  "worst_frame_1024 0.5"
  "worst_frame_2560 0.5"
  "pencil_600_vs_10 1.5"
  "undo_held_vs_copy 0.02"
  "idle_vs_full 0.01"
  "tap_1550_vs_60 2"
  "language_first_switch_frames 1"
  "preloader_worst_frame_frames 1"
  "rss_session_mb 150"
)
missed=0
echo "== goals"
printf '| %-30s | %10s | %8s |   |\n' figure value goal
printf '|%s|%s|%s|---|\n' "--------------------------------" "------------" "----------"
for entry in "${goals[@]}"; do
  read -r key goal <<<"$entry"
  value="$(awk -v k="$key" '$1 == k { v = $2 } END { print v }' "$lines")"
  if [ -z "$value" ]; then
    mark="✗"
    value="absent"
  elif awk -v v="$value" -v g="$goal" 'BEGIN { exit !(v <= g) }'; then
    mark="✓"
  else
    mark="✗"
  fi
  [ "$mark" = "✓" ] || missed=$((missed + 1))
  printf '| %-30s | %10s | ≤ %6s | %s |\n' "$key" "$value" "$goal" "$mark"
done

if [ "${#failed[@]}" -ne 0 ]; then
  echo "== FAILED: ${failed[*]}" >&2
  exit 1
fi
if [ "$check" -eq 1 ] && [ "$missed" -ne 0 ]; then
  echo "== $missed figure(s) miss their goal or are absent" >&2
  exit 1
fi
