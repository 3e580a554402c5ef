#!/usr/bin/env bash
# Installs what is missing, builds the game in build/ and starts it in a window.
# Arguments are passed to the game (e.g. tools/run.sh --demo docs/demo.txt).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

# Only what building and playing need; the tests and benchmarks stay out of this build.
install_missing_packages play
configure_build build -DBUILD_TESTING=OFF
build build --target colouring
exec "$REPO/build/colouring" "$@"
