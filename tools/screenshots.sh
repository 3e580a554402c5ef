#!/usr/bin/env bash
# Renders the screenshots of docs/img with the headless driver (build the game first:
# tools/run.sh or tools/test.sh).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
out=$(mktemp -d)
build/colouring --headless --script tools/screenshots.txt --out "$out"
for n in preloader start selection colouring reset-prompt show slots; do
  cp "$out/$n.png" "docs/img/screen-$n.png"
done
# The more-games list and the promotion banner, against the local publisher services.
build/tools/publisher/publisher_services --port 0 --root "$out/publisher" --idle-exit 60 \
  >"$out/publisher.txt" &
for _ in $(seq 50); do grep -q "listening on" "$out/publisher.txt" 2>/dev/null && break; sleep 0.1; done
port=$(sed -n 's/^listening on //p' "$out/publisher.txt")
build/colouring --headless --services "http://127.0.0.1:$port" --script tools/screenshots-services.txt \
  --out "$out" --data "$out/data"
kill %1 2>/dev/null || true
for n in more-games banner; do
  cp "$out/$n.png" "docs/img/screen-$n.png"
done
rm -rf "$out"
echo "docs/img/screen-*.png written"
