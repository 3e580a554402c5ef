#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: a normal build (build/)
# and an AddressSanitizer + UndefinedBehaviorSanitizer build (build-asan/). The normal build
# also builds the benchmarks (they are not run). Exits non-zero when anything fails.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

install_missing_packages all

# No audio device and no display are needed by the tests.
export SDL_AUDIODRIVER=dummy
export SDL_VIDEODRIVER=dummy

failed=()

echo "== Formatting (clang-format)"
if ! bash "$REPO/tools/format.sh" --check; then
  failed+=("formatting (run tools/format.sh)")
fi

echo "== Normal build (build/)"
configure_build build -DBUILD_TESTING=ON -DCOLOURING_TESTS=ON -DCOLOURING_BENCH=ON
build build
if ! (cd "$REPO/build" && ctest --output-on-failure --no-tests=error -j "$JOBS"); then
  failed+=("tests (build/)")
fi

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build (build-asan/)"
configure_build build-asan -DCOLOURING_SANITIZE=ON -DBUILD_TESTING=ON -DCOLOURING_TESTS=ON \
  -DCOLOURING_BENCH=OFF
build build-asan
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS="suppressions=$REPO/tools/lsan.supp"
export UBSAN_OPTIONS=print_stacktrace=1
if ! (cd "$REPO/build-asan" && ctest --output-on-failure --no-tests=error -j "$JOBS"); then
  failed+=("tests (build-asan/)")
fi

if [ "${#failed[@]}" -ne 0 ]; then
  echo "== FAILED: ${failed[*]}" >&2
  exit 1
fi
echo "== All tests passed (normal and sanitizer builds)"
