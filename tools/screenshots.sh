#!/usr/bin/env bash
# Renders the screenshots of docs/img with the headless driver (build the game first:
# tools/run.sh or tools/test.sh).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
out=$(mktemp -d)
# In UK English whatever the machine's locale (a C locale names no language: US English).
LANGUAGE=en_GB build/colouring --headless --script tools/screenshots.txt --out "$out"
for n in preloader start selection colouring reset-prompt show slots; do
  cp "$out/$n.png" "docs/img/screen-$n.png"
done
rm -rf "$out"
echo "docs/img/screen-*.png written"
