#!/usr/bin/env bash
# `cmake --install` into a temporary prefix: the layout, the menu entry and AppStream file
# validated as desktops read them, the icons' sizes, and a headless game from the installed
# tree after it was moved elsewhere (it finds its art relative to its program).
#   installed_tree_test.sh BUILD_DIR
set -euo pipefail
build="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$tmp/usr" >/dev/null
p="$tmp/usr"
for f in bin/colouring share/colouring/screens/main.svg share/colouring/sounds/ClickSound.ogg \
         share/applications/colouring.desktop share/metainfo/com.lumiroute.colouring.metainfo.xml \
         share/icons/hicolor/scalable/apps/colouring.svg share/man/man6/colouring.6.gz \
         share/doc/colouring/copyright share/doc/colouring/driver.md.gz; do
  [ -f "$p/$f" ] || fail "not installed: $f"
done
[ -x "$p/bin/colouring" ] || fail "bin/colouring is not executable"
[ ! -e "$p/share/colouring/flags/make_flags.py" ] || fail "a build script was installed"
[ ! -e "$p/share/colouring/lang" ] || fail "the language files are in the program, not beside it"

desktop-file-validate "$p/share/applications/colouring.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$p/share/metainfo/com.lumiroute.colouring.metainfo.xml" \
  || fail "appstreamcli validate"
grep -qx 'Categories=Game;KidsGame;' "$p/share/applications/colouring.desktop" || fail "categories"
grep -qx 'StartupWMClass=colouring' "$p/share/applications/colouring.desktop" || fail "WM class"
grep -qx 'Name\[de\]=Malbuch' "$p/share/applications/colouring.desktop" || fail "German name"
grep -q "nlohmann" "$p/share/doc/colouring/copyright" || fail "the copyright file does not name nlohmann/json"
[ -f "$p/share/colouring/privacy/policy.html" ] || fail "the privacy policy is not shipped"

for size in 48 64 128 256; do
  png="$p/share/icons/hicolor/${size}x${size}/apps/colouring.png"
  [ -f "$png" ] || fail "no ${size}x${size} icon"
  # Width and height from the PNG header (bytes 16-23, big-endian).
  read -r w h < <(od -An -tu1 -j16 -N8 "$png" |
    awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "${size}x${size} icon is ${w}x${h}"
done

# Moved elsewhere and run from another folder, with no hint where its art lies.
mv "$p" "$tmp/moved"
mkdir -p "$tmp/cwd"
printf 'wait 7000\ntap startUI.playBtn\nwait 3000\nscreenshot selection\ndump state selectUI\n' \
  >"$tmp/script.txt"
(cd "$tmp/cwd" && env -u COLOURING_ASSETS "$tmp/moved/bin/colouring" --headless \
  --script "$tmp/script.txt" --out "$tmp/out" --data "$tmp/data") || fail "the headless run failed"
[ -s "$tmp/out/selection.png" ] || fail "no screenshot"
grep -q '"currentFrame": 3' "$tmp/out/state.json" || fail "the game did not reach the pictures"
echo "installed tree: ok"
