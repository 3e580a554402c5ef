#!/usr/bin/env bash
# Contact sheets of the screens whose texts change with the language, one sheet per screen with
# all 27 languages side by side, so that a change of art or text can be checked at a glance:
# the start screen, the more-games list, the exit dialog's two panels (with the promotion banner),
# the loading panel before an advert, the wait message, the rate prompt, the privacy screen
# (online and offline) and the consent bar. Made with the headless driver against the local
# publisher services (build the game first: tools/run.sh or tools/test.sh).
#
#   tools/contact-sheets.sh [OUT]      (default: build/contact-sheets)
#
# Writes OUT/<screen>.png (the sheets) and OUT/<language>/<screen>.png (each screenshot).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
out=${1:-build/contact-sheets}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The languages in the order of the table (their icon labels).
mapfile -t langs < <(grep -o '{"[A-Z]*", "[a-z_]*", "[A-Z]*"' src/localization/LocalizationGAMETITLE.cpp |
  sed 's/.*, "\([a-z_]*\)", .*/\1/')
[ "${#langs[@]}" -eq 27 ] || { echo "expected 27 languages, found ${#langs[@]}" >&2; exit 1; }

# The local publisher services on a free port; they stop when their input closes.
coproc SERVER { build/tools/publisher/publisher_services --port 0 --root "$work/publisher" --stdin-exit; }
read -r line <&"${SERVER[0]}"
port=${line##* }
services="http://127.0.0.1:$port"
# The consent service asks for consent but gives no texts: the bar shows its own, translated.
body='{"route": "consent", "body": {"ans": true}}'
exec 3<>"/dev/tcp/127.0.0.1/$port"
printf 'POST /_control HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: %d\r\nConnection: close\r\n\r\n%s' \
  "${#body}" "$body" >&3
cat <&3 >/dev/null
exec 3<&-

# The first run: every screen but the rate prompt, which asks in the second run.
cat >"$work/first.txt" <<'EOF'
wait 7000
language LANG
tick 1
screenshot start
tap moreBtn
settle
tick 150
settle
tick 150
settle
tick 1
screenshot more-games
key back
tick 1
key back
wait 300
settle
tick 60
settle
tick 1
screenshot exit-leave
tap exitDialog.leave_ui.leaveui_no
tick 20
deactivate
activate
tick 20
screenshot exit-resume
tap exitDialog.resume_ui
tick 20
tap privacyText
settle
tick 2
screenshot privacy
tap privacy.btnClose
tick 2
consent-zone
settle
tick 1
screenshot consent
tap startUI.playBtn
tick 3
screenshot advert-loading
EOF
# The wait message, shown while a picture opens (100 ms), and the privacy
# screen's offline message.
cat >"$work/offline.txt" <<'EOF'
wait 7000
language LANG
tick 1
network off
tap privacyText
tick 2
screenshot privacy-offline
tap privacy.btnClose
tick 2
tap startUI.playBtn
tick 2
tap selectUI.selectMC.baseMC.btn0
screenshot wait-message
EOF
printf 'wait 7000\ntick 2\nscreenshot rate-prompt\n' >"$work/second.txt"

for l in "${langs[@]}"; do
  d="$work/$l"
  mkdir -p "$d/data" "$d/offline" "$out/$l"
  sed "s/LANG/$l/" "$work/first.txt" >"$d/first.txt"
  sed "s/LANG/$l/" "$work/offline.txt" >"$d/offline.txt"
  build/colouring --headless --ads on --services "$services" --data "$d/data" \
    --script "$d/first.txt" --out "$out/$l" >"$d/log.txt" 2>&1
  build/colouring --headless --ads on --data "$d/data" --script "$work/second.txt" \
    --out "$out/$l" >>"$d/log.txt" 2>&1
  build/colouring --headless --ads off --data "$d/offline" --script "$d/offline.txt" \
    --out "$out/$l" >>"$d/log.txt" 2>&1
  echo -n "$l "
done
echo
exec {SERVER[1]}>&-
wait "$SERVER_PID" 2>/dev/null || true

# One sheet per screen: 27 cells at 3/8 size, each labelled with its language.
for f in "$out/${langs[0]}"/*.png; do
  screen=$(basename "$f" .png)
  args=()
  for l in "${langs[@]}"; do
    [ -f "$out/$l/$screen.png" ] && args+=(-label "$l" "$out/$l/$screen.png")
  done
  /usr/bin/montage "${args[@]}" -tile 6x -geometry 384x288+3+3 -pointsize 16 "$out/$screen.png"
  echo "$out/$screen.png"
done
