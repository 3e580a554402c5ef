#!/usr/bin/env bash
# Installs what is missing, builds the game in build/ and starts it in a window, with the local
# publisher services (tools/publisher/) running on 127.0.0.1 beside it: the game's --services
# points at them, and they stop when the game ends (docs/services.md).
# Arguments are passed to the game (e.g. tools/run.sh --demo docs/demo.txt).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

# Only what building and playing need; the tests and benchmarks stay out of this build.
install_missing_packages play
configure_build build -DBUILD_TESTING=OFF
build build --target colouring publisher_services

# The server reads its standard input from this script: when the script ends, however it
# ends, the pipe closes and the server stops (--stdin-exit). Reports go to build/publisher/.
mkdir -p "$REPO/build/publisher"
coproc SERVICES {
  exec "$REPO/build/tools/publisher/publisher_services" --host 127.0.0.1 --port 0 \
    --root "$REPO/build/publisher" --stdin-exit
}
SERVICES_PID=$SERVICES_PID
trap 'kill "$SERVICES_PID" 2>/dev/null || true; wait "$SERVICES_PID" 2>/dev/null || true' EXIT
line=""
read -r line <&"${SERVICES[0]}" || true
port="${line#listening on }"
if [ -z "$line" ] || [ "$port" = "$line" ]; then
  echo "error: the publisher services did not start" >&2
  exit 1
fi
echo "== Publisher services on http://127.0.0.1:$port (reports in build/publisher/)"
"$REPO/build/colouring" --services "http://127.0.0.1:$port" "$@"
