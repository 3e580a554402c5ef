#!/usr/bin/env bash
# Renders the screenshots of docs/img with the headless driver (build the game first:
# tools/run.sh or tools/test.sh).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
out=$(mktemp -d)
# In UK English whatever the machine's locale (a C locale names no language: US English).
LANGUAGE=en_GB build/colouring --headless --script tools/screenshots.txt --out "$out" --data "$out/data"
for n in preloader start selection colouring reset-prompt show slots gate corner corner-pages; do
  cp "$out/$n.png" "docs/img/screen-$n.png"
done
# Playing with the keys: the focus ring, a region's outline, a scan group.
LANGUAGE=en_GB build/colouring --headless --script tools/screenshots-keys.txt --out "$out" \
  --data "$out/data-keys"
cp "$out"/keys-*.png docs/img/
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
# The privacy screen, the consent bar and the rate prompt (which asks in the second run), with
# the local publisher services on a free port; the server stops when its input closes.
data=$(mktemp -d)
coproc SERVER { build/tools/publisher/publisher_services --port 0 --root "$data" --stdin-exit; }
read -r line <&"${SERVER[0]}"
port=${line##* }
build/colouring --headless --ads on --services "http://127.0.0.1:$port" --data "$data" \
  --script tools/screenshots-privacy.txt --out "$out"
printf 'wait 7000\ntick 2\nscreenshot rate-prompt\n' >"$data/rate.txt"
build/colouring --headless --ads on --data "$data" --script "$data/rate.txt" --out "$out"
exec {SERVER[1]}>&-
wait "$SERVER_PID" 2>/dev/null || true
for n in privacy consent rate-prompt; do
  cp "$out/$n.png" "docs/img/screen-$n.png"
done
rm -rf "$out" "$data"
echo "docs/img/screen-*.png written"
