#!/usr/bin/env python3
"""Writes assets/screens/corner.svg: the grown-ups' corner of the game in its style (cream
panels, purple outlines, soft shadows and stars): the quiet button of the start screen, the
gate with its sum and the corner's screen with one switch a setting. Run from the top of the repository."""

import math
import sys

sys.path.insert(0, "tools/art")
from make_services_art import INK, CREAM, PEACH, rr, star, field, panel, button  # noqa: E402

GREEN, GREEN_TOP = "#43b649", "#2b8431"
GREY, GREY_TOP = "#b9b0c9", "#8e84a3"
LILAC = "#9a86c2"

# The settings the corner switches, in the order of its rows: (row label, designed text).
ROWS = [
    ("sound", "Music and sounds"),
    ("print", "Printing"),
    ("camera", "Saving pictures as files"),
    ("links", "Links out of the game"),
    ("services", "The publisher's online services"),
    ("keepSlots", "Keep the saved pictures for next time"),
    ("fullscreen", "Start in full screen"),
]


def gear(cx, cy, r, teeth, fill, sw):
    pts = []
    for i in range(teeth * 4):
        a = 2 * math.pi * i / (teeth * 4)
        rad = r if (i % 4) in (0, 1) else r * 0.74
        pts.append(f"{cx + rad * math.cos(a):.2f},{cy + rad * math.sin(a):.2f}")
    return (f'<polygon points="{" ".join(pts)}" fill="{fill}" stroke="{INK}" stroke-width="{sw}" '
            f'stroke-linejoin="round"/>\n'
            f'<circle cx="{cx:g}" cy="{cy:g}" r="{r * 0.32:.2f}" fill="#ffffff" stroke="{INK}" '
            f'stroke-width="{sw}"/>')


def padlock(ident, at, hidden=True):
    style = ' style="display:none"' if hidden else ""
    return "\n".join([
        f'<g inkscape:label="lock" id="{ident}" transform="translate({at[0]:g},{at[1]:g})"'
        f'{style}>',
        f'<path d="M-9,-4 V-11 A9,9 0 0 1 9,-11 V-4" fill="none" stroke="{INK}" '
        f'stroke-width="4" stroke-linecap="round"/>',
        f'<path d="{rr(-14, -5, 28, 22, 5)}" fill="#ffd23f" stroke="{INK}" stroke-width="3.5"/>',
        f'<circle cx="0" cy="5" r="3.5" fill="{INK}"/>',
        '</g>',
    ])


def toggle(ident, at):
    """A switch whose frame 1 is on (green, knob right, a tick) and frame 2 off (grey, knob
    left, a cross); origin at its centre."""
    w, h = 96, 46

    def look(face, top, knob_x, mark):
        return "\n".join([
            f'<path d="{rr(-w / 2, -h / 2 + 5, w, h, h / 2)}" fill="{top}" stroke="{INK}" '
            f'stroke-width="3.5"/>',
            f'<path d="{rr(-w / 2, -h / 2, w, h, h / 2)}" fill="{face}" stroke="{INK}" '
            f'stroke-width="3.5"/>',
            f'<circle cx="{knob_x:g}" cy="0" r="17" fill="#ffffff" stroke="{INK}" '
            f'stroke-width="3.5"/>',
            mark,
        ])
    tick = (f'<path d="M-30,0 L-22,8 L-8,-8" fill="none" stroke="#ffffff" stroke-width="5" '
            f'stroke-linecap="round" stroke-linejoin="round"/>')
    cross = (f'<path d="M14,-7 L28,7 M28,-7 L14,7" fill="none" stroke="#ffffff" '
             f'stroke-width="5" stroke-linecap="round"/>')
    return "\n".join([
        f'<g data-clip="" inkscape:label="switch" id="{ident}" '
        f'transform="translate({at[0]:g},{at[1]:g})">',
        '<g data-frame="1">', look(GREEN, GREEN_TOP, 25, tick), '</g>',
        '<g data-frame="2" style="display:none">', look(GREY, GREY_TOP, -25, cross), '</g>',
        '</g>',
    ])


def corner_button():
    return "\n".join([
        '<g transform="translate(40,40)">',
        '<g data-symbol="GrownUpsButton" id="GrownUpsButton">',
        # Quiet: a pale disc beside the privacy link, out of a child's way.
        f'<circle cx="14" cy="14" r="14" fill="#ffffff" opacity="0.85"/>',
        f'<circle cx="14" cy="14" r="13" fill="none" stroke="{LILAC}" stroke-width="2"/>',
        gear(14, 14, 8.5, 8, "#d9cfee", 1.8),
        '</g>',
        '</g>',
    ])


def gate():
    out = [
        '<g transform="translate(0,0)" style="display:none">',
        '<g data-symbol="GrownUpsGate" id="GrownUpsGate">',
        f'<rect inkscape:label="veil" id="gate-veil" x="0" y="0" width="1024" height="768" '
        f'fill="{INK}" opacity="0.45"/>',
        panel(232, 194, 560, 380),
        star(268, 226, 14, "#ff8cc0", 2.5),
        star(756, 226, 14, "#7fdcb4", 2.5),
        gear(512, 250, 26, 9, "#d9cfee", 3),
        field("title", "gate-title", 292, 284, 440, 44, 30, "For grown-ups", anchor="middle",
              bold=True, baseline=318),
        field("question", "gate-question", 292, 336, 440, 70, 56, "7 × 8 = ?", anchor="middle",
              bold=True, baseline=392),
    ]
    faces = [("#3d98e6", "#2467a8"), ("#ff9715", "#c4690a"), ("#9a86c2", "#6d5a91")]
    for i, (face, top) in enumerate(faces):
        out.append(button(f"gate-answer{i}", f"answer{i}", 140, 70, top, face, 40, "56",
                          (512 + (i - 1) * 170, 478)))
    out += [
        '<g data-instance="CrossButton" inkscape:label="closeBtn" id="gate-closeBtn" '
        'transform="translate(770,190) scale(0.85)"/>',
        '</g>',
        '</g>',
    ]
    return "\n".join(out)


def corner():
    out = [
        '<g transform="translate(0,0)" style="display:none">',
        '<g data-symbol="GrownUpsCorner" id="GrownUpsCorner">',
        f'<rect inkscape:label="veil" id="corner-veil" x="0" y="0" width="1024" height="768" '
        f'fill="#bfe6fb"/>',
        # The start screen's sky and hills, quieter.
        f'<path d="M0,600 C200,540 360,560 520,600 C700,650 860,590 1024,560 V768 H0 Z" '
        f'fill="#bfeac0"/>',
        f'<path d="M0,680 C240,630 420,660 600,690 C780,720 900,680 1024,660 V768 H0 Z" '
        f'fill="#9bdc9f"/>',
        panel(92, 40, 840, 690),
        star(134, 76, 16, "#ff8cc0", 2.5),
        star(890, 76, 16, "#ffd23f", 2.5),
        star(170, 66, 9, "#7fdcb4", 2),
        gear(260, 88, 22, 9, "#d9cfee", 3),
        field("title", "corner-title", 300, 58, 424, 56, 36, "For grown-ups", anchor="middle",
              bold=True, baseline=100),
    ]
    top = 130
    step = 66
    for i, (name, text) in enumerate(ROWS):
        y = top + i * step
        out += [
            f'<g data-clip="" inkscape:label="{name}" id="corner-row-{name}" '
            f'transform="translate(0,{y})">',
            f'<path d="{rr(130, 4, 764, 58, 22)}" fill="#ffffff" stroke="{PEACH}" '
            f'stroke-width="3"/>',
            field("txt", f"corner-row-{name}-txt", 150, 10, 560, 46, 26, text, bold=True,
                  baseline=42),
            padlock(f"corner-row-{name}-lock", (736, 34)),
            toggle(f"corner-row-{name}-switch", (812, 33)),
            '</g>',
        ]
    out += [
        field("lockNote", "corner-lockNote", 150, 598, 724, 30, 18,
              "Locked by the computer's administrator", anchor="middle"),
        button("corner-okBtn", "okBtn", 220, 64, GREEN_TOP, GREEN, 32, "OK", (512, 672)),
        '</g>',
        '</g>',
    ]
    return "\n".join(out)


def main():
    svg = "\n".join([
        '<svg xmlns="http://www.w3.org/2000/svg" '
        'xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="1024" '
        'height="768" viewBox="0 0 1024 768">',
        '  <!-- The grown-ups\' corner: its quiet button, the gate and the screen of settings. '
        'Made by tools/art/make_corner_art.py. -->',
        corner_button(),
        gate(),
        corner(),
        '</svg>',
        '',
    ])
    with open("assets/screens/corner.svg", "w", encoding="utf-8") as f:
        f.write(svg)


if __name__ == "__main__":
    main()
