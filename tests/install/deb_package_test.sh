#!/usr/bin/env bash
# The Debian package CPack makes from this build: its control fields, and a headless game
# played by the unpacked program with the unpacked data alone. The source tree is hidden from
# that run (a private mount namespace lays an empty folder over it); without unshare the test
# is skipped (exit 77).
#   deb_package_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1"
src="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1) || {
  cat "$tmp/cpack.log" >&2
  fail "cpack"
}
deb="$(ls "$tmp"/pkg/colouring_*.deb)"
info="$(dpkg-deb -f "$deb")"
echo "$info"
grep -q '^Package: colouring$' <<<"$info" || fail "package name"
grep -q '^Section: games$' <<<"$info" || fail "section"
# Computed from the shared libraries, so the SDL and Cairo libraries are there.
grep -q '^Depends: .*libsdl2-2.0-0' <<<"$info" || fail "SDL is not a dependency"
grep -q '^Depends: .*libcairo2' <<<"$info" || fail "Cairo is not a dependency"
grep -q '^Recommends: .*cups' <<<"$info" || fail "printing is not recommended"
grep -q '^Recommends: .*zenity' <<<"$info" || fail "a save dialog is not recommended"
contents="$(dpkg-deb -c "$deb")"
grep -q './usr/share/applications/colouring.desktop$' <<<"$contents" || fail "no menu entry"

dpkg-deb -x "$deb" "$tmp/root"
# /usr/games in a package made by tools/package.sh, /usr/bin otherwise.
exe=""
for candidate in "$tmp"/root/usr/games/colouring "$tmp"/root/usr/bin/colouring; do
  [ -x "$candidate" ] && exe="$candidate" && break
done
[ -n "$exe" ] || fail "no program in the package"
printf 'wait 7000\ntap startUI.playBtn\nwait 3000\ntap selectUI.selectMC.baseMC.btn0\nwait 300\nscreenshot picture\ndump state\n' \
  >"$tmp/script.txt"
if ! unshare --mount --map-root-user true 2>/dev/null; then
  echo "SKIP: unshare cannot make a mount namespace here"
  exit 77
fi
# A sanitizer build's leak suppressions live in the source tree: take a copy along.
if [ -n "${LSAN_OPTIONS:-}" ]; then
  cp "$src/tools/lsan.supp" "$tmp/lsan.supp"
  export LSAN_OPTIONS="suppressions=$tmp/lsan.supp"
fi
# Inside: the source tree (and the build folder within it) is an empty folder.
unshare --mount --map-root-user bash -c '
  mount -t tmpfs none "$1" && [ -z "$(ls -A "$1")" ] &&
  cd / && env -u COLOURING_ASSETS "$3" --headless --script "$2/../script.txt" \
    --out "$2/../out" --data "$2/../data"' _ "$src" "$tmp/root" "$exe" || fail "the unpacked game failed"
[ -s "$tmp/out/picture.png" ] || fail "no screenshot"
grep -q '"currentFrame": 3' "$tmp/out/state.json" || fail "the picture did not open"
echo "unpacked package: ok"
