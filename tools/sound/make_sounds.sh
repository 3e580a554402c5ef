#!/usr/bin/env bash
# Rebuilds assets/sounds/BackVoice.ogg and assets/sounds/ClickSound.ogg from
# scratch. Same tools in, same bytes out: nothing here is random, and the
# Ogg stream serial numbers are fixed.
#
#   bash tools/sound/make_sounds.sh
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="$(cd "$here/../.." && pwd)/assets/sounds"
python="${PYTHON:-python3}"

# Vorbis quality: the music stays small at 3; the click is tiny either way,
# and 5 keeps its attack crisp.
music_quality=3
click_quality=5
music_peak_db=-5.9

need=()
command -v sox >/dev/null || need+=(sox)
command -v oggenc >/dev/null || need+=(vorbis-tools)
command -v "$python" >/dev/null || need+=(python3)
if ((${#need[@]})); then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get install -y "${need[@]}" ||
        { $sudo apt-get update && $sudo apt-get install -y "${need[@]}"; }
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# --- background music -------------------------------------------------------
"$python" "$here/synth.py" backvoice "$work/dry.wav"
loop="$(sox --i -s "$work/dry.wav")"

# The reverb and filters need the sound that came before the start to be
# seamless, so run them over two copies of the loop back to back and keep the
# second: its head then carries the reverb tail of its own end. -R/-D keep
# sox repeatable and free of dither noise.
sox -R -D "$work/dry.wav" "$work/dry.wav" -b 24 -t wavpcm "$work/wet.wav" \
    highpass 25 \
    reverb 35 60 60 80 12 -6 \
    trim "${loop}s" "${loop}s" \
    gain -n "$music_peak_db"
"$python" "$here/synth.py" seam "$work/wet.wav" "$work/loop.wav"

# LOOPSTART/LOOPLENGTH let players that understand them loop sample-exactly.
oggenc -Q -q "$music_quality" --serial 1 \
    -c "TITLE=BackVoice" -c "LOOPSTART=0" -c "LOOPLENGTH=$loop" \
    -o "$out/BackVoice.ogg" "$work/loop.wav"

# --- button click -----------------------------------------------------------
"$python" "$here/synth.py" click "$work/click.wav"
oggenc -Q -q "$click_quality" --serial 2 -c "TITLE=ClickSound" \
    -o "$out/ClickSound.ogg" "$work/click.wav"

for f in "$out/BackVoice.ogg" "$out/ClickSound.ogg"; do
    peak="$(sox "$f" -n stats 2>&1 | awk '/^Pk lev dB/ {print $4}')"
    printf '%s: %s s, %s bytes, peak %s dBFS\n' "$(basename "$f")" \
        "$(sox --i -D "$f")" "$(stat -c %s "$f")" "$peak"
done
