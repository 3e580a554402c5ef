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
rm -rf "$out"
echo "docs/img/screen-*.png written"
