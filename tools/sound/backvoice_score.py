"""The background tune, written as data so it can be changed without touching
the synthesiser.

Everything is in C major, 4/4. One entry per bar; the tune is played as a
loop, so the last bar leads back into the first (G7 -> C, F -> E in the tune).

CHORDS: one string per bar. Several chords in one bar split it evenly
("Dm G" = two beats each). Supported: C, Am, F#m, Bb, G7 ...

MELODY: one string per bar, comma-separated "NOTE BEATS" pairs, where NOTE is
a name like E5 (C4 is middle C) or "r" for a rest and BEATS may be fractional
(0.5 = an eighth note). Every bar must add up to BEATS_PER_BAR.
"""

# 108 bpm makes an eighth note exactly 12250 samples at 44.1 kHz, so every
# note starts on a whole sample and the loop length is exact.
TEMPO_BPM = 108
BEATS_PER_BAR = 4

CHORDS = [
    # first half: a simple question-and-answer phrase
    "C", "Am", "F", "G",
    "C", "Am", "Dm G", "C",
    # second half: climbs a little higher, then walks home
    "F", "G", "Em", "Am",
    "F", "C", "Dm", "G7",
]

MELODY = [
    "E5 1, G5 1, C6 1, G5 1",
    "A5 1.5, G5 0.5, E5 2",
    "F5 1, A5 1, C6 1, A5 1",
    "G5 1.5, F5 0.5, E5 1, D5 1",

    "E5 1, G5 1, C6 1, E6 1",
    "D6 1, C6 1, A5 2",
    "F5 1, A5 1, G5 1, B5 1",
    "C6 3, r 1",

    "C6 1.5, A5 0.5, F5 2",
    "D6 1.5, B5 0.5, G5 2",
    "E5 1, G5 1, B5 1, G5 1",
    "C6 1.5, B5 0.5, A5 2",

    "A5 1, G5 1, F5 1, A5 1",
    "G5 1, E5 1, C5 1, E5 1",
    "F5 1.5, E5 0.5, D5 1, F5 1",
    "G5 1, B5 1, A5 1, F5 1",
]
