#!/usr/bin/env python3
"""Tiny additive synthesiser for the game's sounds (Python 3 standard library
only, deterministic: no randomness anywhere).

    synth.py backvoice OUT.wav   dry stereo music loop (reverb/level: sox)
    synth.py click OUT.wav       mono button click, final level
    synth.py seam IN.wav OUT.wav rotate a finished loop to a quiet cut point

The music is rendered circularly: anything that rings past the end of the
last bar is folded back onto the start, so the file loops without a seam.
"""

import math
import operator
import os
import sys
import wave

sys.dont_write_bytecode = True  # keep __pycache__ out of the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import backvoice_score as score  # noqa: E402

RATE = 44100
TWO_PI = 2.0 * math.pi

NOTE_OFFSETS = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


# ---------------------------------------------------------------- notation

def note_to_midi(name):
    """'C4' -> 60, 'F#5' -> 78, 'Bb3' -> 58."""
    letter = name[0].upper()
    rest = name[1:]
    shift = 0
    while rest and rest[0] in "#b":
        shift += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    return 12 * (int(rest) + 1) + NOTE_OFFSETS[letter] + shift


def midi_to_freq(midi, cents=0.0):
    return 440.0 * 2.0 ** ((midi - 69 + cents / 100.0) / 12.0)


def parse_chord(symbol):
    """'Am' -> (9, [0, 3, 7]); 'G7' -> (7, [0, 4, 7, 10])."""
    root = NOTE_OFFSETS[symbol[0].upper()]
    quality = symbol[1:]
    if quality[:1] in ("#", "b"):
        root += 1 if quality[0] == "#" else -1
        quality = quality[1:]
    intervals = {
        "": [0, 4, 7],
        "m": [0, 3, 7],
        "7": [0, 4, 7, 10],
        "m7": [0, 3, 7, 10],
        "maj7": [0, 4, 7, 11],
    }[quality]
    return root % 12, intervals


def parse_melody_bar(text):
    """'E5 1, r 0.5' -> [('E5', 1.0), ('r', 0.5)]."""
    events = []
    for item in text.split(","):
        name, beats = item.split()
        events.append((name, float(beats)))
    return events


def place_root(pitch_class, low):
    """MIDI number of pitch_class in the octave starting at `low`."""
    return low + (pitch_class - low) % 12


# ------------------------------------------------------------- envelopes

def fade_out(samples, length):
    """Raised-cosine fade over the last `length` samples, ending at zero."""
    n = len(samples)
    length = min(length, n)
    for i in range(length):
        samples[n - length + i] *= 0.5 * (1.0 + math.cos(math.pi * (i + 1) / length))
    return samples


def attack_gain(i, length):
    if i >= length:
        return 1.0
    return 0.5 * (1.0 - math.cos(math.pi * i / length))


# ------------------------------------------------------------ instruments
# Each returns a mono list of floats, starting and ending at zero.

def music_box(freq, seconds=2.6):
    """Plucked metal tine: bright start, long soft ring. Higher notes die
    away faster, like the real thing."""
    n = int(seconds * RATE)
    scale = math.sqrt(523.25 / freq)
    # (frequency ratio, amplitude, decay time in seconds)
    partials = [(1.0, 1.0, 1.1 * scale), (2.0, 0.22, 0.35 * scale),
                (3.0, 0.06, 0.18 * scale), (5.4, 0.025, 0.06 * scale)]
    partials = [p for p in partials if freq * p[0] < 15000.0]
    attack = int(0.003 * RATE)
    out = [0.0] * n
    for ratio, amp, tau in partials:
        w = TWO_PI * freq * ratio / RATE
        k = math.exp(-1.0 / (tau * RATE))
        env = amp
        for i in range(n):
            out[i] += env * math.sin(w * i)
            env *= k
    for i in range(attack):
        out[i] *= attack_gain(i, attack)
    return fade_out(out, int(0.4 * RATE))


def marimba(freq, seconds=1.3):
    """Soft-mallet wooden bar: round fundamental, short woody overtone."""
    n = int(seconds * RATE)
    partials = [(1.0, 1.0, 0.45), (3.93, 0.10, 0.07), (9.2, 0.02, 0.02)]
    attack = int(0.005 * RATE)
    out = [0.0] * n
    for ratio, amp, tau in partials:
        w = TWO_PI * freq * ratio / RATE
        k = math.exp(-1.0 / (tau * RATE))
        env = amp
        for i in range(n):
            out[i] += env * math.sin(w * i)
            env *= k
    for i in range(attack):
        out[i] *= attack_gain(i, attack)
    return fade_out(out, int(0.3 * RATE))


def soft_bass(freq, hold):
    """Round sine bass with a little warmth; `hold` in seconds."""
    release = int(0.18 * RATE)
    n = int(hold * RATE) + release
    attack = int(0.012 * RATE)
    w = TWO_PI * freq / RATE
    out = [0.0] * n
    decay = math.exp(-1.0 / (0.35 * RATE))
    level = 1.0
    for i in range(n):
        # sags from 1.0 to 0.7 so long notes don't drone
        env = 0.7 + 0.3 * level
        level *= decay
        out[i] = env * attack_gain(i, attack) * (
            math.sin(w * i) + 0.22 * math.sin(2 * w * i) + 0.06 * math.sin(3 * w * i))
    return fade_out(out, release)


def pad(freq, hold):
    """Quiet, slow-swelling chord pad to glue the parts together."""
    release = int(0.9 * RATE)
    n = int(hold * RATE) + release
    attack = int(0.35 * RATE)
    harmonics = [(1, 1.0), (2, 0.3), (3, 0.12), (4, 0.05), (5, 0.02)]
    out = [0.0] * n
    for h, amp in harmonics:
        w = TWO_PI * freq * h / RATE
        for i in range(n):
            out[i] += amp * math.sin(w * i)
    for i in range(n):
        out[i] *= attack_gain(i, attack)
    return fade_out(out, release)


# --------------------------------------------------------------- the loop

class Mixer:
    """Stereo buffer with room for tails; fold() wraps them to the start."""

    def __init__(self, loop_samples, tail_samples):
        self.loop = loop_samples
        size = loop_samples + tail_samples
        self.left = [0.0] * size
        self.right = [0.0] * size

    def add(self, start, mono, gain, pan=0.0):
        """pan: -1 left .. +1 right, constant power."""
        angle = (pan + 1.0) * math.pi / 4.0
        for channel, g in ((self.left, gain * math.cos(angle)),
                           (self.right, gain * math.sin(angle))):
            self.add_channel(channel, start, mono, g)

    @staticmethod
    def add_channel(channel, start, mono, gain):
        end = start + len(mono)
        scaled = map(operator.mul, mono, [gain] * len(mono))
        channel[start:end] = list(map(operator.add, channel[start:end], scaled))

    def fold(self):
        result = []
        for channel in (self.left, self.right):
            head = channel[:self.loop]
            tail = channel[self.loop:]
            assert len(tail) <= len(head), "tail longer than the loop"
            head[:len(tail)] = list(map(operator.add, head[:len(tail)], tail))
            result.append(head)
        return result


def render_backvoice():
    beat = RATE * 60 // score.TEMPO_BPM
    assert beat * score.TEMPO_BPM == RATE * 60 and beat % 2 == 0, \
        "tempo must give whole-sample eighth notes"
    bar = beat * score.BEATS_PER_BAR
    bars = len(score.CHORDS)
    assert len(score.MELODY) == bars, "melody and chords differ in length"
    loop = bar * bars
    mix = Mixer(loop, tail_samples=4 * RATE)
    cache = {}

    def voice(kind, *args):
        key = (kind.__name__,) + args
        if key not in cache:
            cache[key] = kind(*args)
        return cache[key]

    for b in range(bars):
        bar_start = b * bar

        # melody: music box, a touch right of centre
        pos = 0.0
        for name, beats in parse_melody_bar(score.MELODY[b]):
            if name != "r":
                accent = 1.0 if pos == 0.0 else (0.9 if pos == int(pos) else 0.8)
                freq = midi_to_freq(note_to_midi(name))
                mix.add(bar_start + int(round(pos * beat)),
                        voice(music_box, freq), 0.55 * accent, pan=0.1)
            pos += beats
        assert abs(pos - score.BEATS_PER_BAR) < 1e-9, \
            "bar %d of the melody has %g beats" % (b + 1, pos)

        chords = score.CHORDS[b].split()
        span = bar // len(chords)
        for c, symbol in enumerate(chords):
            start = bar_start + c * span
            root_pc, intervals = parse_chord(symbol)

            # accompaniment: Alberti-style broken chord in eighth notes,
            # alternating a little left and right
            root = place_root(root_pc, 53)
            third, fifth = root + intervals[1], root + intervals[2]
            top = root + intervals[3] if len(intervals) > 3 else fifth
            pattern = [root, fifth, third, top]
            eighth = beat // 2
            for i in range(span // eighth):
                midi = pattern[i % 4]
                accent = 1.0 if i % 2 == 0 else 0.8
                mix.add(start + i * eighth, voice(marimba, midi_to_freq(midi)),
                        0.2 * accent, pan=-0.35 if i % 2 == 0 else 0.35)

            # bass: root, then the fifth halfway when the chord has a full bar
            bass_root = place_root(root_pc, 40)
            notes = [(0, bass_root)]
            if span == bar:
                notes.append((bar // 2, bass_root + 7))
            hold = (span // len(notes)) / RATE - 0.06
            for offset, midi in notes:
                mix.add(start + offset, voice(soft_bass, midi_to_freq(midi), hold),
                        0.3, pan=0.0)

            # pad: close triad, detuned a few cents apart in each ear
            pad_root = place_root(root_pc, 52)
            for interval in intervals[:3]:
                midi = pad_root + interval
                hold = span / RATE - 0.3
                mix.add_channel(mix.left, start,
                                voice(pad, midi_to_freq(midi, -4.0), hold), 0.035)
                mix.add_channel(mix.right, start,
                                voice(pad, midi_to_freq(midi, +4.0), hold), 0.035)

    return mix.fold()


# ------------------------------------------------------------------ click

def render_click():
    """A soft wooden 'tock': a short sine whose pitch drops quickly, with a
    quieter octave above for a little definition. ~98 ms in all.

    A few milliseconds of silence on either side give the Vorbis encoder
    room, so the decoded sound really starts and ends at zero instead of
    with a small codec step."""
    lead = int(0.004 * RATE)
    n = int(0.09 * RATE)
    attack = int(0.0015 * RATE)
    out = [0.0] * n
    phase1 = phase2 = 0.0
    for i in range(n):
        t = i / RATE
        freq = 620.0 + 480.0 * math.exp(-t / 0.012)
        phase1 += TWO_PI * freq / RATE
        phase2 += TWO_PI * 2.0 * freq / RATE
        body = math.exp(-t / 0.018)
        bright = 0.18 * math.exp(-t / 0.006)
        out[i] = attack_gain(i, attack) * (body * math.sin(phase1)
                                            + bright * math.sin(phase2))
    fade_out(out, int(0.02 * RATE))
    peak = max(abs(v) for v in out)
    # aim a little above -6 dBFS: encoding smooths the sharpest peak
    target = 10.0 ** (-5.7 / 20.0)
    silence = [0.0] * lead
    return [silence + [v * target / peak for v in out] + silence]


# ------------------------------------------------------------------- seam

def find_seam(channels, window):
    """Index in the last `window` samples where every channel is close to
    zero and barely moving. The Vorbis encoder pads both ends of a file with
    silence, so whatever the waveform is doing at the cut becomes a step it
    has to code; cutting where it is nearly silent keeps the decoded join as
    clean as the rest of the music."""
    n = len(channels[0])
    best_cost, best = None, n
    for i in range(n - window, n):
        cost = sum(abs(ch[i]) + 4.0 * abs(ch[i] - ch[i - 1]) for ch in channels)
        if best_cost is None or cost < best_cost:
            best_cost, best = cost, i
    return best


def rotate_to_seam(src, dst, window_seconds=0.03):
    """Rotate a seamless loop so the file starts at find_seam(): a few
    milliseconds before the first downbeat, which nobody can hear."""
    with wave.open(src, "rb") as r:
        params = r.getparams()
        data = r.readframes(params.nframes)
    width, nch = params.sampwidth, params.nchannels
    frame = width * nch
    values = [int.from_bytes(data[i:i + width], "little", signed=True)
              for i in range(0, len(data), width)]
    channels = [values[c::nch] for c in range(nch)]
    start = find_seam(channels, int(window_seconds * params.framerate))
    with wave.open(dst, "wb") as w:
        w.setparams(params)
        w.writeframes(data[start * frame:] + data[:start * frame])


# -------------------------------------------------------------------- wav

def write_wav(path, channels, peak=None):
    """24-bit PCM. With `peak`, scale so the loudest sample is `peak`."""
    if peak is not None:
        loudest = max(max(abs(v) for v in ch) for ch in channels)
        channels = [[v * peak / loudest for v in ch] for ch in channels]
    full = (1 << 23) - 1
    frames = bytearray()
    for values in zip(*channels):
        for v in values:
            s = max(-full, min(full, int(round(v * full))))
            frames += s.to_bytes(3, "little", signed=True)
    with wave.open(path, "wb") as w:
        w.setnchannels(len(channels))
        w.setsampwidth(3)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))


def main(argv):
    if argv[1:2] == ["seam"] and len(argv) == 4:
        rotate_to_seam(argv[2], argv[3])
    elif argv[1:2] == ["backvoice"] and len(argv) == 3:
        write_wav(argv[2], render_backvoice(), peak=0.5)
    elif argv[1:2] == ["click"] and len(argv) == 3:
        write_wav(argv[2], render_click())
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
