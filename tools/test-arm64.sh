#!/usr/bin/env bash
# The arm64 build, tested on this amd64 machine: installs the cross compiler, the :arm64
# libraries and qemu's user-mode emulator (tools/packages-arm64.txt), cross-compiles the game
# and its tests (build-arm64/), runs the unit tests through the emulator, then plays a short
# session with both programs and compares their dumps (tests/arm64/smoke.sh). Run after
# tools/test.sh, whose build/ gives the build machine's program and publisher services.
# Exits non-zero when anything fails.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

install_missing_packages all
install_cross_packages arm64

export SDL_AUDIODRIVER=dummy
export SDL_VIDEODRIVER=dummy

echo "== The build machine's program and publisher services (build/)"
if [ ! -f "$REPO/build/CMakeCache.txt" ]; then
  configure_build build -DBUILD_TESTING=ON -DCOLOURING_TESTS=ON -DCOLOURING_BENCH=ON
fi
build build --target colouring publisher_services

echo "== Cross build for arm64 (build-arm64/)"
configure_cross_build build-arm64 arm64 -DBUILD_TESTING=ON -DCOLOURING_TESTS=ON \
  -DCOLOURING_BENCH=OFF -DCOLOURING_HOST_PUBLISHER="$REPO/build/tools/publisher/publisher_services"
build build-arm64

failed=()
# Under the emulator a whole game session costs some twenty times what it costs natively: the
# suites that play the game from its start are left to the smoke run below, and the rest (the
# runtime, the engines, the parsers, the promotion client's rules) runs in full.
sessions='^(Canvas|Sound|Spine|Palette|Slots|LanguageBox|ExitDialog|Adverts|NoAdverts|AdvertsNoFill'
sessions+='|Retained|PreviewRaster|Consent|FontWarmup|FontWarmupGame|PromotionInGame|TextHostile|ServicesOption'
sessions+='|ArtFiles|ServicesEndToEnd|MoreGamesEndToEnd|ColouringExe|ColouringExeArt|ColouringExeError'
sessions+='|SoundWindow|Keyboard|TouchOnly|Pages|Corner|Lockdown|KeptSlots|NoServices|WithServices'
sessions+='|DeepAnswersEndToEnd|HostileArt|Soak)\.'
echo "== Unit tests under qemu-aarch64-static"
if ! (cd "$REPO/build-arm64" && ctest --output-on-failure --no-tests=error -j "$JOBS" -E "$sessions"); then
  failed+=("arm64 unit tests")
fi

echo "== Smoke run: the same session on amd64 and arm64"
if ! bash "$REPO/tests/arm64/smoke.sh" "$REPO/build/colouring" "$REPO/build-arm64/colouring"; then
  failed+=("arm64 smoke run")
fi

if [ "${#failed[@]}" -ne 0 ]; then
  echo "== FAILED: ${failed[*]}" >&2
  exit 1
fi
echo "== arm64: unit tests and smoke run passed"
