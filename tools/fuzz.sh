#!/usr/bin/env bash
# tools/fuzz.sh SECONDS [TARGET...]: builds the fuzz targets of fuzz/targets/ with clang and
# libFuzzer under AddressSanitizer + UndefinedBehaviorSanitizer (in build-fuzz/) and runs each
# for SECONDS (all targets when none are named; FUZZ_JOBS at once, default 4, niced).
#
# New inputs that reach new code go to build-fuzz/corpus/NAME (the seeds in fuzz/corpus/NAME
# stay as they are); a crash, leak, timeout or out-of-memory input goes to
# build-fuzz/findings/NAME/. Save a finding as fuzz/regressions/NAME/<what-it-is> once it is
# fixed: the replay test runs it from then on. Exits non-zero when any target found something.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

seconds="${1:-}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "usage: tools/fuzz.sh SECONDS [TARGET...]" >&2
  exit 2
fi
shift
install_missing_packages

BUILD="${FUZZ_BUILD:-build-fuzz}"
CC=clang-14 CXX=clang++-14 configure_build "$BUILD" -DCOLOURING_FUZZ=ON -DCOLOURING_SANITIZE=ON \
  -DCOLOURING_TESTS=OFF -DCOLOURING_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then
  for f in "$REPO"/fuzz/targets/*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi
build "$BUILD" --target "${targets[@]/#/fuzz-}"

export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy COLOURING_QUIET_LOG=1
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export LSAN_OPTIONS="suppressions=$REPO/tools/lsan.supp"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

out="$REPO/$BUILD"
# Each target takes inputs as large as the cap it guards: web answers 1 MiB, cache files and
# records 64 KB (the more-games cache holds a list and its info files), art 64 MiB.
max_len_of() {
  case "$1" in
    registration | more_games | campaign_set | consent_answer | gameplay_xml | policy_html | \
      descriptor | script | rich_text) echo 1048576 ;;
    local_record | string_file | lang_file) echo 65537 ;;
    more_games_cache) echo 262144 ;;
    art_file) echo 67108864 ;;
    *) echo 20000 ;;
  esac
}
run_one() {
  local name="$1" dict=() seeds=("$REPO/fuzz/corpus/$name")
  mkdir -p "$out/corpus/$name" "$out/findings/$name" "$out/logs"
  [ -f "$REPO/fuzz/dict/$name.dict" ] && dict=("-dict=$REPO/fuzz/dict/$name.dict")
  [ -d "$REPO/fuzz/regressions/$name" ] && seeds+=("$REPO/fuzz/regressions/$name")
  # -fork keeps going after a finding, so one run reports all it can find in the time given.
  nice "$out/fuzz-$name" "$out/corpus/$name" "${seeds[@]}" "${dict[@]}" \
    -max_total_time="$seconds" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -timeout=30 -rss_limit_mb=2560 -malloc_limit_mb=2048 -max_len="$(max_len_of "$name")" -print_final_stats=1 \
    -artifact_prefix="$out/findings/$name/" >"$out/logs/$name.log" 2>&1 || true
}

jobs_max="${FUZZ_JOBS:-4}"
for name in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs_max" ]; do sleep 1; done
  echo "== fuzzing $name for ${seconds}s"
  run_one "$name" &
done
wait

found=0
printf '\n%-14s %12s %8s %9s\n' target executions corpus findings
for name in "${targets[@]}"; do
  log="$out/logs/$name.log"
  execs="$(grep -oE '#[0-9]+' "$log" | tail -1 | tr -d '#' || true)"
  corpus="$(find "$out/corpus/$name" -type f | wc -l)"
  n="$(find "$out/findings/$name" -type f | wc -l)"
  printf '%-14s %12s %8s %9s\n' "$name" "${execs:-?}" "$corpus" "$n"
  [ "$n" -eq 0 ] || found=1
done
if [ "$found" -ne 0 ]; then
  echo "== findings in $out/findings/ (logs in $out/logs/)" >&2
  exit 1
fi
echo "== no findings"
