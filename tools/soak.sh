#!/usr/bin/env bash
# tools/soak.sh SEED N: plays N random actions (taps, drags, two-finger drags, pinches, keys,
# losing and regaining focus, language changes) over every screen of the game, headless, under
# AddressSanitizer + UndefinedBehaviorSanitizer, and reports how the resident memory went.
#
# The same SEED gives the same actions. The game is build-asan/colouring (built when missing),
# or COLOURING_EXE. Exits non-zero when the run fails (a sanitizer report, a leak, a script
# error) or memory keeps growing: more than SOAK_MAX_GROWTH percent (default 50) from the
# second quarter of the run to the last. SOAK_KEEP=1 keeps the script, the last screenshot, the
# dump and the log.
set -euo pipefail
REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

seed="${1:-}"
count="${2:-}"
if ! [[ "$seed" =~ ^[0-9]+$ && "$count" =~ ^[0-9]+$ ]] || [ "$count" -lt 1 ]; then
  echo "usage: tools/soak.sh SEED N" >&2
  exit 2
fi

exe="${COLOURING_EXE:-}"
if [ -z "$exe" ]; then
  source "$REPO/tools/setup.sh"
  install_missing_packages
  exe="$REPO/build-asan/colouring"
  if [ ! -x "$exe" ]; then
    configure_build build-asan -DCOLOURING_SANITIZE=ON -DCOLOURING_TESTS=ON -DCOLOURING_BENCH=OFF
    build build-asan --target colouring
  fi
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/colouring-soak-XXXXXX")"
if [ -n "${SOAK_KEEP:-}" ]; then
  echo "soak: keeping the script, screenshot, dump and log in $work"
else
  trap 'rm -rf "$work"' EXIT
fi
script="$work/soak.txt"

# --- the actions (bash's RANDOM, seeded: the same seed gives the same run)
RANDOM="$seed"
r() { echo $((RANDOM % ($1))); }
# Where the buttons of the screens are (stage units), so that random play reaches every screen:
# start (play, language box and its list), the picture strip, colouring (menu, show, reset,
# sound, tools, palette and its pages, history, zoom, preview, the picture), the reset prompt,
# the show screen (print, camera, save, replay, back) and the save slots with their prompt.
spots=(512,605 90,35 90,110 90,220 90,330 90,440 280,380 770,380 975,370 50,370 510,680
  97,28 675,28 840,28 988,32 755,105 850,105 950,105 750,175 830,215 910,255 870,295
  748,338 950,338 870,390 750,440 805,440 890,440 950,440 640,610 640,675 850,600 350,390
  200,200 500,500 450,420 580,420 795,330 925,330 860,428 860,494 860,560
  220,300 400,300 600,300 800,300 220,500 400,500 600,500 800,500 512,640)
languages=(en_us en_uk ru fr es_ar es_mx br pt nl zh de es it ja pl sv tr ko ar ms th da fi hu
  nb hi cs)
{
  echo "# soak: seed $seed, $count actions"
  echo "wait 7000"
  for ((i = 0; i < count; ++i)); do
    x=$(r 1024) y=$(r 768) k=$(r 100)
    if ((k < 40)); then
      echo "tap ${spots[$(r ${#spots[@]})]/,/ }"
    elif ((k < 55)); then
      echo "tap $x $y"
    elif ((k < 63)); then
      echo "drag $x $y $(r 1024) $(r 768) $((1 + $(r 12)))"
    elif ((k < 67)); then
      echo "drag2 $((200 + $(r 600))) $y $((200 + $(r 600))) $(r 768) $((1 + $(r 8)))"
    elif ((k < 74)); then
      echo "pinch $((150 + $(r 700))) $y 0.$((3 + $(r 7)))$(r 10) $((1 + $(r 8)))"
    elif ((k < 77)); then
      echo "pinch $((150 + $(r 700))) $y $((1 + $(r 3))).$(r 10) $((1 + $(r 8)))"
    elif ((k < 81)); then
      keys=(menu search other)
      key="${keys[$(r 3)]}"
      echo "key $key"
      # The menu key opens the exit dialog, whose YES would end the run: answer NO at once.
      [ "$key" = menu ] && echo "tap exitDialog.leave_ui.leaveui_no"
    elif ((k < 84)); then
      echo "deactivate"
      echo "wait $(r 3000)"
      echo "activate"
    elif ((k < 87)); then
      echo "language ${languages[$(r ${#languages[@]})]}"
    elif ((k < 94)); then
      echo "wait $(r 2500)"
    else
      echo "tick $((1 + $(r 20)))"
    fi
  done
  echo "screenshot last"
  echo "dump final"
} >"$script"

# --- the run, its memory sampled every fifth of a second
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy COLOURING_QUIET_LOG=1
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export LSAN_OPTIONS="suppressions=$REPO/tools/lsan.supp"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
# Printing goes nowhere: a scheduler socket that does not exist.
export CUPS_SERVER="$work/no-cups.sock"
"$exe" --headless --script "$script" --out "$work/out" --data "$work/data" \
  >"$work/stdout" 2>"$work/stderr" &
pid=$!
samples=()
while kill -0 "$pid" 2>/dev/null; do
  kb="$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)"
  [ -n "$kb" ] && samples+=("$kb")
  sleep 0.2
done
rc=0
wait "$pid" || rc=$?

n="${#samples[@]}"
echo "soak: seed $seed, $count actions, exit code $rc, $n memory samples"
if [ "$n" -gt 0 ]; then
  printf 'RSS (MB) over the run:'
  for ((q = 0; q < 10; ++q)); do
    printf ' %d' $((samples[q * n / 10] / 1024))
  done
  printf ' %d\n' $((samples[n - 1] / 1024))
fi
fail=0
if [ "$rc" -ne 0 ] || [ ! -f "$work/out/final.json" ]; then
  echo "soak: the run failed" >&2
  tail -n 40 "$work/stderr" >&2
  fail=1
elif [ "$n" -ge 8 ]; then
  avg() {
    local from=$1 to=$2 s=0 i
    for ((i = from; i < to; ++i)); do s=$((s + samples[i])); done
    echo $((s / (to - from)))
  }
  second="$(avg $((n / 4)) $((n / 2)))"
  last="$(avg $((3 * n / 4)) "$n")"
  growth=$(((last - second) * 100 / second))
  echo "RSS trend: second quarter $((second / 1024)) MB, last quarter $((last / 1024)) MB ($growth%)"
  if [ "$growth" -gt "${SOAK_MAX_GROWTH:-50}" ]; then
    echo "soak: memory keeps growing" >&2
    fail=1
  fi
else
  echo "RSS trend: too short a run to tell"
fi
exit "$fail"
