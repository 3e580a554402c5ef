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
    ("scan", "One-switch scanning"),
]
BLUE, BLUE_TOP = "#3d98e6", "#2467a8"
RED, RED_TOP = "#e8474f", "#aa2a33"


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
    top = 122
    step = 60
    for i, (name, text) in enumerate(ROWS):
        y = top + i * step
        out += [
            f'<g data-clip="" inkscape:label="{name}" id="corner-row-{name}" '
            f'transform="translate(0,{y})">',
            f'<path d="{rr(130, 3, 764, 54, 22)}" fill="#ffffff" stroke="{PEACH}" '
            f'stroke-width="3"/>',
            field("txt", f"corner-row-{name}-txt", 150, 8, 560, 44, 26, text, bold=True,
                  baseline=39),
            padlock(f"corner-row-{name}-lock", (736, 30)),
            toggle(f"corner-row-{name}-switch", (812, 30)),
            '</g>',
        ]
    out += [
        field("lockNote", "corner-lockNote", 150, 604, 724, 28, 18,
              "Locked by the computer's administrator", anchor="middle"),
        pages_button((356, 674)),
        button("corner-okBtn", "okBtn", 220, 64, GREEN_TOP, GREEN, 32, "OK", (690, 674)),
        '</g>',
        '</g>',
    ]
    return "\n".join(out)

def pages_icon(cx, cy, k=1.0):
    """Two sheets, one over the other: the family's pages."""
    def sheet(dx, dy, fill):
        return (f'<path d="{rr(cx + (dx - 11) * k, cy + (dy - 14) * k, 22 * k, 28 * k, 4 * k)}" '
                f'fill="{fill}" stroke="{INK}" stroke-width="{2.5 * k:g}"/>')
    return "\n".join([
        sheet(-4, -3, "#e4d9ff"),
        sheet(4, 3, "#ffffff"),
        f'<path d="M{cx - 2 * k:g},{cy + 1 * k:g} H{cx + 10 * k:g} M{cx - 2 * k:g},'
        f'{cy + 7 * k:g} H{cx + 7 * k:g}" stroke="{LILAC}" stroke-width="{2.5 * k:g}" '
        f'stroke-linecap="round"/>',
    ])


def pages_button(at):
    """Beside OK: the family's pages, with how many there are; a tap opens their page of the
    corner. Origin at its centre."""
    w, h = 350, 64
    x, y = -w / 2, -h / 2
    return "\n".join([
        f'<g data-clip="" inkscape:label="pages" id="corner-pages" '
        f'transform="translate({at[0]:g},{at[1]:g})">',
        f'<path d="{rr(x, y + 6, w, h, h / 2)}" fill="#6d5a91" stroke="{INK}" stroke-width="3.5"/>',
        f'<path d="{rr(x, y, w, h, h / 2)}" fill="{LILAC}" stroke="{INK}" stroke-width="3.5"/>',
        f'<path d="{rr(x + 66, y + 6, w * 0.5, h * 0.16, h * 0.08)}" fill="#ffffff" '
        f'opacity="0.4"/>',
        pages_icon(x + 36, 0, 1.1),
        field("txt", "corner-pages-txt", x + 62, y + 4, w - 124, h - 8, 24,
              "The family's pages", fill="#ffffff", anchor="middle", bold=True, baseline=8.6),
        # How many: a white badge at the button's end.
        f'<g inkscape:label="pill" id="corner-pages-pill" transform="translate({w / 2 - 34:g},0)">',
        f'<circle cx="0" cy="0" r="22" fill="#ffffff" stroke="{INK}" stroke-width="3"/>',
        field("count", "corner-pages-count", -22, -18, 44, 36, 22, "0", fill=INK,
              anchor="middle", bold=True, baseline=7.9),
        '</g>',
        '</g>',
    ])


def arrow(ident, label, at, right):
    """The strip's round yellow arrow, a little smaller; origin at its top left."""
    tip = "M34,22 L50,38 L34,54" if right else "M46,22 L30,38 L46,54"
    return "\n".join([
        f'<g data-clip="" inkscape:label="{label}" id="{ident}" '
        f'transform="translate({at[0]:g},{at[1]:g}) scale(0.8)">',
        f'<path d="{rr(4.8, 1.8, 70.4, 76.4, 35.2)}" fill="#c98d00" stroke="{INK}" '
        f'stroke-width="3.5"/>',
        f'<circle cx="40" cy="37" r="35.2" fill="#ffbe1f" stroke="{INK}" stroke-width="3.5"/>',
        '<path d="M18.1,23.6 A25.4,25.4 0 0 1 49.9,10.9" fill="none" stroke="#ffffff" '
        'stroke-width="4.9" stroke-linecap="round" opacity="0.5"/>',
        f'<path d="{tip}" fill="none" stroke="{INK}" stroke-width="17" stroke-linecap="round" '
        f'stroke-linejoin="round"/>',
        f'<path d="{tip}" fill="none" stroke="#ffffff" stroke-width="10" '
        f'stroke-linecap="round" stroke-linejoin="round"/>',
        '</g>',
    ])


def backdrop(ident):
    """The corner's sky and hills: the screen below waits."""
    return "\n".join([
        f'<rect inkscape:label="veil" id="{ident}" x="0" y="0" width="1024" height="768" '
        f'fill="#bfe6fb"/>',
        '<path d="M0,600 C200,540 360,560 520,600 C700,650 860,590 1024,560 V768 H0 Z" '
        'fill="#bfeac0"/>',
        '<path d="M0,680 C240,630 420,660 600,690 C780,720 900,680 1024,660 V768 H0 Z" '
        'fill="#9bdc9f"/>',
    ])


# A page's card on the corner's page of pages.
CARD_W, CARD_H, CARD_PIC = 152, 188, 136


def page_card():
    w, h, pic = CARD_W, CARD_H, CARD_PIC
    bin_icon = "\n".join([
        # A bin: its lid, its body with two grooves.
        '<path d="M-9,-8 H9 M-3,-11 H3" fill="none" stroke="#ffffff" stroke-width="3.5" '
        'stroke-linecap="round"/>',
        '<path d="M-7,-4 L-5.5,11 H5.5 L7,-4 Z" fill="#ffffff"/>',
        f'<path d="M-2.2,-1 V8 M2.2,-1 V8" stroke="{RED}" stroke-width="2" '
        'stroke-linecap="round"/>',
    ])
    return "\n".join([
        '<g transform="translate(40,120)" style="display:none">',
        '<g data-symbol="CornerPageCard" id="CornerPageCard">',
        f'<path d="{rr(0, 6, w, h, 18)}" fill="{INK}" opacity="0.16"/>',
        f'<path d="{rr(0, 0, w, h, 18)}" fill="#ffffff" stroke="{INK}" stroke-width="3"/>',
        f'<path d="{rr(8, 8, pic, pic, 10)}" fill="#f6f1ff" stroke="#b9a7ff" stroke-width="2"/>',
        f'<g data-clip="" inkscape:label="pic" id="cornercard-pic" transform="translate(8,8)"/>',
        f'<g data-instance="PageSpinner" inkscape:label="spinner" id="cornercard-spinner" '
        f'transform="translate({8 + pic / 2:g},{8 + pic / 2:g}) scale(0.75)"/>',
        '<g data-clip="" inkscape:label="mark" id="cornercard-mark" transform="translate(26,26)">',
        f'<circle cx="0" cy="2" r="17" fill="{INK}" opacity="0.25"/>',
        f'<circle cx="0" cy="0" r="17" fill="#ff9a3c" stroke="{INK}" stroke-width="3"/>',
        '<path d="M0,-9 V3" fill="none" stroke="#ffffff" stroke-width="5" '
        'stroke-linecap="round"/>',
        '<circle cx="0" cy="9" r="2.8" fill="#ffffff"/>',
        '</g>',
        field("nameTxt", "cornercard-name", 6, 148, w - 12, 34, 17, "page", anchor="middle",
              bold=True, baseline=171),
        # Pages of the family's own folder: a tap on the bin asks, then removes the copy.
        f'<g data-clip="" inkscape:label="removeBtn" id="cornercard-remove" '
        f'transform="translate({w - 14:g},14)">',
        f'<circle cx="0" cy="4" r="21" fill="{RED_TOP}" stroke="{INK}" stroke-width="3"/>',
        f'<circle cx="0" cy="0" r="21" fill="{RED}" stroke="{INK}" stroke-width="3"/>',
        bin_icon,
        '</g>',
        # Pages of another folder stay: a small folder says where they come from.
        f'<g data-clip="" inkscape:label="shared" id="cornercard-shared" '
        f'transform="translate({w - 14:g},14)" style="display:none">',
        f'<circle cx="0" cy="0" r="19" fill="#ffffff" stroke="{LILAC}" stroke-width="3"/>',
        f'<path d="M-10,-6 H-3 L0,-3 H10 V8 H-10 Z" fill="#ffd23f" stroke="{INK}" '
        'stroke-width="2.5" stroke-linejoin="round"/>',
        '</g>',
        '</g>',
        '</g>',
    ])


def add_button(at):
    """A blue pill with a plus and its label `txt`; origin at its centre."""
    w, h = 300, 64
    x, y = -w / 2, -h / 2
    return "\n".join([
        f'<g data-clip="" inkscape:label="addBtn" id="cornerpages-addBtn" '
        f'transform="translate({at[0]:g},{at[1]:g})">',
        f'<path d="{rr(x, y + 6, w, h, h / 2)}" fill="{BLUE_TOP}" stroke="{INK}" '
        f'stroke-width="3.5"/>',
        f'<path d="{rr(x, y, w, h, h / 2)}" fill="{BLUE}" stroke="{INK}" stroke-width="3.5"/>',
        f'<path d="{rr(x + 66, y + 6, w * 0.55, h * 0.16, h * 0.08)}" fill="#ffffff" '
        f'opacity="0.4"/>',
        f'<circle cx="{x + 34:g}" cy="0" r="20" fill="#ffd23f" stroke="{INK}" stroke-width="3"/>',
        f'<path d="M{x + 34:g},-10 V10 M{x + 24:g},0 H{x + 44:g}" stroke="{INK}" '
        f'stroke-width="5" stroke-linecap="round"/>',
        field("txt", "cornerpages-addBtn-txt", x + 60, y + 4, w - 72, h - 8, 26, "ADD A PAGE",
              fill="#ffffff", anchor="middle", bold=True, baseline=9.4),
        '</g>',
    ])


def pages_screen():
    out = [
        '<g transform="translate(0,0)" style="display:none">',
        '<g data-symbol="CornerPages" id="CornerPages">',
        backdrop("cornerpages-veil"),
        panel(92, 40, 840, 690),
        star(134, 76, 16, "#ff8cc0", 2.5),
        star(890, 76, 16, "#ffd23f", 2.5),
        star(170, 66, 9, "#7fdcb4", 2),
        f'<g transform="translate(250,88)">{pages_icon(0, 0, 1.5)}</g>',
        field("title", "cornerpages-title", 290, 58, 444, 56, 36, "The family's pages",
              anchor="middle", bold=True, baseline=100),
        # The cards go here, four a row, two rows a page.
        '<g data-clip="" inkscape:label="grid" id="cornerpages-grid" transform="translate(184,128)"/>',
        # No page yet: a big pair of sheets and a word that says what to do.
        '<g inkscape:label="emptyArt" id="cornerpages-emptyArt">',
        f'<circle cx="512" cy="250" r="78" fill="#e4d9ff"/>',
        pages_icon(512, 250, 3.6),
        star(596, 190, 14, "#ffd23f", 2.5),
        star(430, 300, 10, "#ff8cc0", 2),
        '</g>',
        field("emptyTxt", "cornerpages-empty", 214, 356, 596, 100, 28,
              "No pages yet. Add pictures to colour!", anchor="middle", bold=True,
              baseline=396),
        arrow("cornerpages-prevBtn", "prevBtn", (112, 290), False),
        arrow("cornerpages-nextBtn", "nextBtn", (848, 290), True),
        field("pageTxt", "cornerpages-pageTxt", 412, 528, 200, 30, 22, "1 / 2",
              anchor="middle", bold=True, baseline=551),
        field("sharedNote", "cornerpages-sharedNote", 150, 560, 724, 52, 18,
              "Pages with a folder come from a shared folder and are removed there.",
              anchor="middle", baseline=582),
        add_button((350, 674)),
        button("cornerpages-backBtn", "backBtn", 220, 64, GREEN_TOP, GREEN, 32, "OK",
               (680, 674)),
        '</g>',
        '</g>',
    ]
    return "\n".join(out)


def confirm():
    """The small "sure?" step before a page leaves the family's folder."""
    return "\n".join([
        '<g transform="translate(0,0)" style="display:none">',
        '<g data-symbol="CornerPageConfirm" id="CornerPageConfirm">',
        f'<rect inkscape:label="veil" id="cornerconfirm-veil" x="0" y="0" width="1024" '
        f'height="768" fill="{INK}" opacity="0.45"/>',
        panel(292, 168, 440, 420),
        f'<path d="{rr(432, 202, 160, 160, 14)}" fill="#f6f1ff" stroke="#b9a7ff" '
        f'stroke-width="3"/>',
        '<g data-clip="" inkscape:label="pic" id="cornerconfirm-pic" transform="translate(432,202)"/>',
        field("txt", "cornerconfirm-txt", 322, 372, 380, 100, 28, "Remove this page?",
              anchor="middle", bold=True, baseline=412),
        '<g data-instance="YesButton" inkscape:label="yesBtn" id="cornerconfirm-yes" '
        'transform="translate(343,514)"/>',
        '<g data-instance="NoButton" inkscape:label="noBtn" id="cornerconfirm-no" '
        'transform="translate(531,514)"/>',
        '</g>',
        '</g>',
    ])


def main():
    svg = "\n".join([
        '<svg xmlns="http://www.w3.org/2000/svg" '
        'xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="1024" '
        'height="768" viewBox="0 0 1024 768">',
        '  <!-- The grown-ups\' corner: its quiet button, the gate and the screen of settings, '
        'the family\'s pages with their cards and the step before one is removed. Made by tools/art/make_corner_art.py. -->',
        corner_button(),
        gate(),
        corner(),
        pages_screen(),
        page_card(),
        confirm(),
        '</svg>',
        '',
    ])
    with open("assets/screens/corner.svg", "w", encoding="utf-8") as f:
        f.write(svg)


if __name__ == "__main__":
    main()
