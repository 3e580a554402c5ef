#!/usr/bin/env bash
# Plays tests/arm64/smoke.txt with the build machine's program and with the cross-built one
# (through qemu's user-mode emulator) and compares what they report: the dumps must be equal
# (regions, fills, pencil, zoom, language), both must have stored a JPEG that an independent
# decoder reads, and the two colouring screenshots must agree to within rounding.
#   tests/arm64/smoke.sh HOST_PROGRAM TARGET_PROGRAM
set -euo pipefail
host="$1"
target="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
qemu="$(command -v qemu-aarch64-static)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy COLOURING_QUIET_LOG=1

play() {  # NAME PROGRAM...
  local name="$1"
  shift
  mkdir -p "$work/$name"
  XDG_DATA_HOME="$work/$name/xdg" XDG_CONFIG_HOME="$work/$name/xdg-config" \
    "$@" --headless --script "$here/smoke.txt" --out "$work/$name/out" --data "$work/$name/data"
}

start=$(date +%s.%N)
play host "$host"
mid=$(date +%s.%N)
play target "$qemu" "$target"
end=$(date +%s.%N)
printf '== arm64 smoke run: build machine %.1f s, emulated %.1f s\n' \
  "$(echo "$mid - $start" | bc)" "$(echo "$end - $mid" | bc)"

# The saved file's folder names the run's own temporary folder: compare its name only. Numbers
# are compared to 10 significant digits: gcc fuses multiply-adds on arm64 (one rounding instead
# of two), so stage bounds may differ in their last bits.
normalise() {
  /usr/bin/python3 - "$1" <<'PY'
import json, os, sys

def rounded(v):
    if isinstance(v, float):
        return float(f"{v:.10g}")
    if isinstance(v, dict):
        return {k: rounded(x) for k, x in v.items()}
    if isinstance(v, list):
        return [rounded(x) for x in v]
    return v

d = rounded(json.load(open(sys.argv[1])))
if d.get("lastSavedFile"):
    d["lastSavedFile"] = os.path.basename(d["lastSavedFile"])
print(json.dumps(d, indent=1, sort_keys=True))
PY
}

status=0
for dump in colouring show; do
  if ! diff -u <(normalise "$work/host/out/$dump.json") <(normalise "$work/target/out/$dump.json"); then
    echo "FAIL: the $dump dump differs between the build machine and arm64" >&2
    status=1
  fi
done

for name in host target; do
  jpeg="$(find "$work/$name/data" -name '*.jpg' | head -n 1)"
  if [ -z "$jpeg" ] || ! djpeg "$jpeg" >/dev/null; then
    echo "FAIL: the $name run stored no readable JPEG" >&2
    status=1
  fi
done

# Cairo and pixman round differently with each processor's vector unit: allow a little.
diff_pixels=$(/usr/bin/compare -metric AE -fuzz 3% "$work/host/out/colouring.png" \
  "$work/target/out/colouring.png" /dev/null 2>&1 || true)
total=$((1024 * 768))
if ! [[ "$diff_pixels" =~ ^[0-9]+$ ]] || [ "$diff_pixels" -gt $((total / 200)) ]; then
  echo "FAIL: the colouring screens differ in $diff_pixels pixels" >&2
  status=1
fi
[ "$status" -eq 0 ] && echo "== arm64 smoke run: same dumps, JPEGs readable, screens agree ($diff_pixels pixels apart)"
exit "$status"
