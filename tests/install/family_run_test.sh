#!/usr/bin/env bash
# The installed game as a family meets it: in a window (SDL's dummy video driver), on a fresh
# home, with no local services running.
#  1. The build has no publisher base of its own, as a package must not.
#  2. A session makes no network request of any kind: strace sees no connect() to an internet
#     address, and a listener of the test's own (on a free port) hears nothing; a control run
#     pointed at that listener is heard, so the check can fail.
#  3. It writes only under XDG_DATA_HOME (and the folder the save dialog chose).
#  4. While a save dialog is open (a stand-in zenity on PATH) the game keeps drawing frames,
#     dimmed; as soon as the dialog closes the dim goes and taps work again.
#   family_run_test.sh BUILD_DIR
set -euo pipefail
build="$1"
tmp="$(mktemp -d)"
listener_pid=""
cleanup() {
  [ -n "$listener_pid" ] && kill "$listener_pid" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# 1. No base in the build, none in the program.
grep -qx 'COLOURING_SERVICES_BASE:STRING=' "$build/CMakeCache.txt" ||
  fail "the build has a publisher base: $(grep COLOURING_SERVICES_BASE: "$build/CMakeCache.txt")"
cmake --install "$build" --prefix "$tmp/usr" >/dev/null
game="$tmp/usr/bin/colouring"
! grep -aq '127\.0\.0\.1:8470' "$game" || fail "the program still names the developers' port"

if ! command -v strace >/dev/null ||
  ! strace --seccomp-bpf -f -qq -e trace=connect -o /dev/null true 2>/dev/null; then
  echo "SKIP: strace cannot trace here"
  exit 77
fi
py=/usr/bin/python3
[ -x "$py" ] || py="$(command -v python3)"

# The listener: counts connections into a file and answers 404; stops when this script's
# pipe closes.
cat >"$tmp/listener.py" <<'EOF'
import os, socket, sys, threading
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(16)
print(s.getsockname()[1], flush=True)
threading.Thread(target=lambda: (sys.stdin.read(), os._exit(0)), daemon=True).start()
count = 0
while True:
    c, _ = s.accept()
    count += 1
    with open(sys.argv[1], "w") as f:
        f.write(str(count))
    try:  # answers like a server that has nothing for the game
        c.settimeout(5)
        c.recv(65536)
        c.sendall(b"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
    except OSError:
        pass
    c.close()
EOF
coproc LISTENER { exec "$py" "$tmp/listener.py" "$tmp/heard"; }
listener_pid=$LISTENER_PID
read -r port <&"${LISTENER[0]}" || fail "the listener did not start"

# A fresh home of the test's own; no desktop portal, no session bus, no services.
home="$tmp/home"
mkdir -p "$home" "$tmp/bin"
run_game() {  # run_game NAME SCRIPT [ARGS...]: the game in a window, its connect() traced
  local name="$1" script="$2"
  shift 2
  printf '%b' "$script" >"$tmp/$name.txt"
  local trace=(strace --seccomp-bpf -f -qq -e trace=connect -e signal=none -o "$tmp/$name.trace")
  [ "$name" = dialog ] && trace=()
  # The scripts wait generously before their first tap: a traced or sanitized start is slow.
  env -i PATH="$tmp/bin:/usr/bin:/bin" HOME="$home" XDG_DATA_HOME="$home/.local/share" \
    XDG_CONFIG_HOME="$home/.config" DISPLAY=:77 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    COLOURING_QUIET_LOG=1 ASAN_OPTIONS=detect_leaks=0 LANG=C.UTF-8 \
    "${trace[@]}" "$game" --demo "$tmp/$name.txt" --out "$tmp/$name" "$@" \
    >"$tmp/$name.log" 2>&1 || { cat "$tmp/$name.log" >&2; fail "the $name run failed"; }
}
inet_connects() { grep -E 'connect\(.*sa_family=AF_INET6?[,}]' "$1" || true; }

# 2. The control: pointed at the listener, the game is heard (and traced).
run_game control 'wait 15000\ntap privacyText\nwait 1500\nquit\n' \
  --services "http://127.0.0.1:$port"
[ -s "$tmp/heard" ] || fail "the control run was not heard: the check could not see a request"
[ -n "$(inet_connects "$tmp/control.trace")" ] || fail "strace saw no connect() in the control run"
rm -rf "$home" "$tmp/heard"
mkdir -p "$home"

# The session: start, privacy policy, exit dialog, a picture, the show screen, printing.
run_game session 'wait 15000\ntap privacyText\nwait 1000\ntap privacy.btnClose\nkey back\nwait 500\ntap exitDialog.leave_ui.leaveui_no\nwait 300\ntap startUI.playBtn\nwait 3000\ntap selectUI.selectMC.baseMC.btn0\nwait 500\ntap showBtn\nwait 500\nwait 2000\nquit\n'
[ ! -e "$tmp/heard" ] || fail "the listener heard $(cat "$tmp/heard") connection(s)"
bad="$(inet_connects "$tmp/session.trace")"
[ -z "$bad" ] || fail "network requests without services: $bad"

# 3. Only under XDG_DATA_HOME.
stray="$(cd "$home" && find . -type f ! -path './.local/share/*')"
[ -z "$stray" ] || fail "written outside XDG_DATA_HOME: $stray"
[ ! -e "$home/Documents" ] || fail "a Documents folder was made"
[ -d "$home/.local/share/colouring" ] || fail "nothing was kept in the private folder"

# 4. The save dialog: a stand-in zenity that answers once the test lets it.
chosen="$home/Pictures/mine.jpg"
cat >"$tmp/bin/zenity" <<EOF
#!/bin/sh
printf '%s\n' "\$@" > "$tmp/zenity-args"
while [ ! -e "$tmp/go" ]; do sleep 0.02; done
echo "$chosen"
EOF
chmod +x "$tmp/bin/zenity"
(
  # Lets the dialog answer once the game has shown that it goes on while it is open (or once
  # the run is over, whatever happened).
  while [ ! -e "$tmp/dialog/open2.json" ] && [ ! -e "$tmp/go" ]; do sleep 0.05; done
  touch "$tmp/go"
) &
releaser=$!
run_game dialog 'wait 12000\ntap startUI.playBtn\nwait 3000\ntap selectUI.selectMC.baseMC.btn0\nwait 500\ntap showBtn\nwait 500\ntap cameraBtn\nwait 800\ndump open1 dialogVeil\nwait 600\ndump open2 dialogVeil\nwait 1500\ndump closed dialogVeil\ntap backBtn\nwait 500\ndump back\nquit\n'
touch "$tmp/go"
wait "$releaser" || true
d="$tmp/dialog"
for f in open1 open2 closed back; do
  [ -s "$d/$f.json" ] || { cat "$tmp/dialog.log" >&2; fail "the dialog run made no $f dump"; }
done
frames() { "$py" -c 'import json,sys; print(json.load(open(sys.argv[1]))["frames"])' "$1"; }
veil() { "$py" -c 'import json,sys; print(json.load(open(sys.argv[1]))["objects"]["dialogVeil"] is not None)' "$1"; }
[ "$(veil "$d/open1.json")" = True ] || fail "no dimmed state while the dialog is open"
[ "$(frames "$d/open2.json")" -gt "$(frames "$d/open1.json")" ] ||
  fail "no frames while the dialog is open"
[ "$(veil "$d/closed.json")" = False ] || fail "still dimmed after the dialog closed"
[ "$(frames "$d/closed.json")" -gt "$(frames "$d/open2.json")" ] || fail "no frames after the dialog"
grep -q '"currentFrame": 3' "$d/back.json" || fail "a tap after the dialog did not reach the game"
[ -s "$chosen" ] || fail "the picture was not written where the dialog said"
grep -qx -- "--title=Save the picture" "$tmp/zenity-args" || fail "the dialog's title: $(cat "$tmp/zenity-args")"
grep -qx -- "--filename=$home/Pictures/image.jpg" "$tmp/zenity-args" ||
  fail "the dialog did not open in the pictures folder"
echo "family run: ok"
