#!/usr/bin/env python3
"""Draws assets/screens/palette.svg: the palette, the history bar, the spectrum panel and the
hand cursor of the colouring screen.

Symbols: ColorBar (placed as controlBar.cBar), PenBar (controlBar.penBar), SpectrumPanel (the
root's seBar, with colorBar.seBan = an instance of SeBar, cMc.mc and closeBtn), SeBar (its `mc`
is the spectrum artwork) and HandCursor (the root's handMC: frame 1 bucket, frame 2 pencil,
each with the tinted part colorMC). Run it from the repository root.
"""

import math
import os
import sys

INK = "#3b2a5a"
SOFT = "#efe6ff"

# The palette, page by page, swatch b1 .. b24 (the game code holds the same table).
PAGES = [
    [0xFFFF00, 0xFFFF2E, 0xFFF754, 0xFFDB00, 0xFFDE31, 0xFFD766, 0xFFBF00, 0xFFC638,
     0xFFBD5D, 0xFF9C00, 0xFF9C33, 0xFFA35D, 0xFF7402, 0xFF7235, 0xFF7262, 0xFF4A02,
     0xFF483A, 0xFF515D, 0xFF2504, 0xFF2531, 0xFF2762, 0xFF0000, 0xFF042E, 0xFF025B],
    [0xFFFC9A, 0xFFFCBD, 0xFFFFFF, 0xFFD79C, 0xFFD4C2, 0xFFD4FC, 0xFFB89C, 0xFFBBC9,
     0xFFBBFF, 0xFFA6A1, 0xFFA6C9, 0xFFA6FC, 0xFF70A3, 0xFF70C9, 0xFF72FA, 0xFF5191,
     0xFF51BF, 0xFF51FF, 0xFF259A, 0xFF23C2, 0xFF25FC, 0xFF008C, 0xFF02D2, 0xFF00FC],
    [0x00FF00, 0x00FC3A, 0x00FF62, 0x00D900, 0x00D938, 0x00D95D, 0x00B404, 0x00B63C,
     0x00B45D, 0x009104, 0x009141, 0x00915B, 0x007202, 0x007441, 0x007464, 0x004F02,
     0x004F38, 0x005156, 0x002C02, 0x002E35, 0x002E5D, 0x000000, 0x000238, 0x00025F],
    [0x00FC9C, 0x00FCBF, 0x00FFFF, 0x00D29A, 0x00D4BF, 0x00D4FF, 0x00B19A, 0x00AFC2,
     0x00B4FF, 0x00919F, 0x0091C4, 0x0091FF, 0x00729C, 0x0072C2, 0x0072FC, 0x004D98,
     0x004DC9, 0x004DFC, 0x002C98, 0x002AC6, 0x0027FF, 0x000093, 0x0000CD, 0x0002FF],
]


def f(v):
    v = round(v, 2)
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def hexc(c):
    return f"#{c:06x}"


def stroke(w=3):
    return f'stroke="{INK}" stroke-width="{f(w)}" stroke-linejoin="round" stroke-linecap="round"'


def button_body(cx, cy, r, top, base, w=3):
    """A round push button in the style of the screen: a darker base under a lit top."""
    return [
        f'<circle cx="{f(cx)}" cy="{f(cy + r * 0.16)}" r="{f(r)}" fill="{base}" {stroke(w)}/>',
        f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{f(r)}" fill="{top}" {stroke(w)}/>',
        highlight(cx, cy, r),
    ]


def highlight(cx, cy, r):
    a0, a1 = math.radians(205), math.radians(285)
    rr = r * 0.72
    x0, y0 = cx + rr * math.cos(a0), cy + rr * math.sin(a0)
    x1, y1 = cx + rr * math.cos(a1), cy + rr * math.sin(a1)
    return (f'<path d="M{f(x0)},{f(y0)} A{f(rr)},{f(rr)} 0 0 1 {f(x1)},{f(y1)}" fill="none" '
            f'stroke="#ffffff" stroke-width="{f(max(2.5, r * 0.14))}" stroke-linecap="round" '
            f'opacity="0.55"/>')


def rounded(x, y, w, h, r):
    return (f"M{f(x + r)},{f(y)} H{f(x + w - r)} A{f(r)},{f(r)} 0 0 1 {f(x + w)},{f(y + r)} "
            f"V{f(y + h - r)} A{f(r)},{f(r)} 0 0 1 {f(x + w - r)},{f(y + h)} H{f(x + r)} "
            f"A{f(r)},{f(r)} 0 0 1 {f(x)},{f(y + h - r)} V{f(y + r)} "
            f"A{f(r)},{f(r)} 0 0 1 {f(x + r)},{f(y)} Z")


# ------------------------------------------------------------------ small icons

def bucket_icon(cx, cy, s=1.0, body="#4fb8ef", paint="#ff7b6b", ink=INK):
    """A paint bucket, upright, centred on (cx, cy)."""
    st = f'stroke="{ink}" stroke-width="{f(2.6 * s)}" stroke-linejoin="round" stroke-linecap="round"'
    g = [f'<g transform="translate({f(cx)},{f(cy)}) scale({f(s)})">']
    g.append(f'<path d="M-11,-6 C-11,-21 11,-21 11,-6" fill="none" stroke="{ink}" stroke-width="3" stroke-linecap="round"/>')
    g.append(f'<path d="M-12,-6 L12,-6 L9,13 Q0,16 -9,13 Z" fill="{body}" {st}/>')
    g.append(f'<ellipse cx="0" cy="-6" rx="12" ry="4" fill="{paint}" {st}/>')
    g.append(f'<path d="M6,-4 Q8,3 5,7 Q3,9 4,3 Z" fill="{paint}" stroke="{ink}" stroke-width="1.6" stroke-linejoin="round"/>')
    g.append("</g>")
    return g


def pencil_icon(cx, cy, s=1.0, body="#ffd23f", ink=INK, lead=None):
    """A pencil pointing up and right, centred on (cx, cy)."""
    lead = lead or ink
    st = f'stroke="{ink}" stroke-width="{f(2.6)}" stroke-linejoin="round" stroke-linecap="round"'
    g = [f'<g transform="translate({f(cx)},{f(cy)}) scale({f(s)}) rotate(-45)">']
    g.append(f'<path d="M-24,-6 H-16 V6 H-24 Q-27,6 -27,3 V-3 Q-27,-6 -24,-6 Z" fill="#ff9ec4" {st}/>')
    g.append(f'<rect x="-16" y="-6" width="5" height="12" fill="#c9c3d6" {st}/>')
    g.append(f'<rect x="-11" y="-6" width="21" height="12" fill="{body}" {st}/>')
    g.append(f'<path d="M10,-6 L23,0 L10,6 Z" fill="#f6d3a3" {st}/>')
    g.append(f'<path d="M18.5,-2.1 L23,0 L18.5,2.1 Z" fill="{lead}" stroke="{ink}" stroke-width="1.5" stroke-linejoin="round"/>')
    g.append("</g>")
    return g


def arrow_icon(cx, cy, flip, ink=INK, fill="#ffffff", s=1.0):
    """A curved undo arrow (flip: the redo arrow)."""
    tr = f"translate({f(cx)},{f(cy)}) scale({f(-s if flip else s)},{f(s)})"
    d = "M9,8 C11,-6 -2,-11 -9,-3"
    head = "-15,-8 -3,-10 -8,2"
    return [
        f'<g transform="{tr}">',
        f'<path d="{d}" fill="none" stroke="{ink}" stroke-width="9.5" stroke-linecap="round"/>',
        f'<polygon points="{head}" fill="{ink}" stroke="{ink}" stroke-width="5" stroke-linejoin="round"/>',
        f'<path d="{d}" fill="none" stroke="{fill}" stroke-width="4.5" stroke-linecap="round"/>',
        f'<polygon points="{head}" fill="{fill}" stroke="{fill}" stroke-width="0.8" stroke-linejoin="round"/>',
        "</g>",
    ]


# ------------------------------------------------------------------ ColorBar

SW_X0, SW_Y0, SW_STEP, SW_R = 50, 114, 40, 16


def swatch(name, pid, cx, cy, color):
    return [
        f'<g data-clip="" inkscape:label="{name}" id="{pid}-{name}">',
        f'<circle cx="{f(cx)}" cy="{f(cy + 2.5)}" r="{SW_R}" fill="#d9d0ea"/>',
        f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{SW_R}" fill="{hexc(color)}" {stroke(2.5)}/>',
        f'<ellipse cx="{f(cx - 5.5)}" cy="{f(cy - 6)}" rx="5" ry="3.2" fill="#ffffff" '
        f'opacity="0.5" transform="rotate(-30 {f(cx - 5.5)} {f(cy - 6)})"/>',
        "</g>",
    ]


def page_dots(current):
    out = []
    for i in range(4):
        x = 126 + 16 * i
        fill = INK if i == current else "#d9d0ea"
        out.append(f'<circle cx="{x}" cy="276" r="5" fill="{fill}"/>')
    return out


def tool_button(name, pid, x, y, top, base, icon):
    out = [f'<g data-clip="" inkscape:label="{name}" id="{pid}" transform="translate({x},{y})">']
    out += button_body(30, 30, 27, top, base, 3.2)
    out += icon
    out.append("</g>")
    return out


def small_arrow(name, pid, cx, cy, left):
    out = [f'<g data-clip="" inkscape:label="{name}" id="{pid}">']
    out += button_body(cx, cy, 18, "#ffbe1f", "#c98d00", 3)
    d = (f"M{f(cx + 4)},{f(cy - 8)} L{f(cx - 4)},{f(cy)} L{f(cx + 4)},{f(cy + 8)}" if left else
         f"M{f(cx - 4)},{f(cy - 8)} L{f(cx + 4)},{f(cy)} L{f(cx - 4)},{f(cy + 8)}")
    out.append(f'<path d="{d}" fill="none" stroke="{INK}" stroke-width="10" stroke-linecap="round" stroke-linejoin="round"/>')
    out.append(f'<path d="{d}" fill="none" stroke="#ffffff" stroke-width="5" stroke-linecap="round" stroke-linejoin="round"/>')
    out.append("</g>")
    return out


def size_chooser():
    # A bubble under the pencil button with the three thicknesses, thickest first.
    out = ['<g data-clip="" inkscape:label="writtenMC" id="palette-writtenMC" style="display:none">']
    bubble = (f"M{f(78)},{f(86)} H{f(138)} L150,74 L162,86 H222 A16,16 0 0 1 238,102 V138 "
              f"A16,16 0 0 1 222,154 H78 A16,16 0 0 1 62,138 V102 A16,16 0 0 1 78,86 Z")
    out.append(f'<path d="{bubble}" fill="{INK}" opacity="0.18" transform="translate(0,5)"/>')
    out.append(f'<path d="{bubble}" fill="#fffdf6" {stroke(3.5)}/>')
    for i, (cx, size) in enumerate([(100, 9), (150, 6), (200, 3)]):
        out.append(f'<g data-clip="" inkscape:label="btn{i}" id="palette-size{i}">')
        out.append(f'<circle cx="{cx}" cy="122.5" r="22" fill="#d9d0ea"/>')
        out.append(f'<circle cx="{cx}" cy="120" r="22" fill="#ffffff" {stroke(3)}/>')
        out.append(f'<circle cx="{cx}" cy="120" r="{f(size * 1.25)}" fill="{INK}"/>')
        out.append("</g>")
    out.append("</g>")
    return out


def color_bar():
    out = ['<g data-symbol="ColorBar" id="ColorBar">']
    out += tool_button("tongBtn", "palette-tongBtn", 24, 12, "#22ab9c", "#157a6e",
                       bucket_icon(30, 32, 1.1))
    out += tool_button("penBtn", "palette-penBtn", 122, 12, "#ff9f2e", "#c46f0a",
                       pencil_icon(30, 30, 0.95))
    out.append(f'<path d="M26,92 H274" fill="none" stroke="{SOFT}" stroke-width="3" stroke-linecap="round"/>')
    for p, colors in enumerate(PAGES):
        style = "" if p == 0 else ' style="display:none"'
        out.append(f'<g data-clip="" inkscape:label="bar{p + 1}" id="palette-bar{p + 1}"{style}>')
        for i, c in enumerate(colors):
            cx = SW_X0 + SW_STEP * (i % 6)
            cy = SW_Y0 + SW_STEP * (i // 6)
            out += swatch(f"b{i + 1}", f"palette-p{p + 1}", cx, cy, c)
        out += page_dots(p)
        out.append("</g>")
    out += small_arrow("lBtn", "palette-lBtn", 48, 274, True)
    out += small_arrow("rBtn", "palette-rBtn", 252, 274, False)
    out += size_chooser()
    out.append("</g>")
    return out


# ------------------------------------------------------------------ PenBar

def history_button(name, pid, x, y, colors, badge, flip):
    top, base = colors
    out = [f'<g data-clip="" inkscape:label="{name}" id="{pid}" transform="translate({x},{y})">']
    for frame, (t, b, ink, icon, bfill) in enumerate([
            (top, base, INK, "#ffffff", None),
            ("#dcd7e6", "#b3acc2", "#9b93ad", "#f4f1f8", "#c9c3d6")], start=1):
        style = "" if frame == 1 else ' style="display:none"'
        label = "on" if frame == 1 else "off"
        out.append(f'<g data-frame="{frame}" data-label="{label}"{style}>')
        out.append(f'<circle cx="28" cy="31.5" r="25" fill="{b}" stroke="{ink}" stroke-width="3"/>')
        out.append(f'<circle cx="28" cy="27.5" r="25" fill="{t}" stroke="{ink}" stroke-width="3"/>')
        if frame == 1:
            out.append(highlight(28, 27.5, 25))
        out += arrow_icon(27, 25, flip, ink=ink, fill=icon, s=1.0)
        if badge == "fill":
            out += bucket_icon(44, 43, 0.5, body=bfill or "#4fb8ef", paint=bfill or "#ff7b6b", ink=ink)
        else:
            out += pencil_icon(43, 42, 0.45, body=bfill or "#ffd23f", ink=ink)
        out.append("</g>")
    out.append("</g>")
    return out


def pen_bar():
    out = ['<g data-symbol="PenBar" id="PenBar">']
    out.append(f'<path d="M26,2 H274" fill="none" stroke="{SOFT}" stroke-width="3" stroke-linecap="round"/>')
    out.append('<g data-textfield="" inkscape:label="txt" id="penbar-txt">')
    out.append('<rect x="18" y="12" width="132" height="30" fill="none"/>')
    out.append(f'<text x="20" y="34" font-family="Noto Sans" font-size="19" font-weight="bold" '
               f'fill="{INK}">HISTORY</text>')
    out.append("</g>")
    for i, cx in enumerate([172, 216, 260]):
        out.append(f'<g data-clip="" inkscape:label="color{i}" id="penbar-color{i}">')
        out.append(f'<circle cx="{cx}" cy="29.5" r="17" fill="#d9d0ea"/>')
        out.append(f'<g data-clip="" inkscape:label="mc" id="penbar-color{i}-mc">')
        out.append(f'<circle cx="{cx}" cy="27" r="17" fill="#ffffff"/>')
        out.append("</g>")
        out.append(f'<circle cx="{cx}" cy="27" r="17" fill="none" {stroke(2.5)}/>')
        out.append("</g>")
    fill_colors = ("#22ab9c", "#157a6e")
    pen_colors = ("#ff9f2e", "#c46f0a")
    out += history_button("leftBtn", "penbar-leftBtn", 20, 50, fill_colors, "fill", False)
    out += history_button("rightBtn", "penbar-rightBtn", 80, 50, fill_colors, "fill", True)
    out.append(f'<path d="M150,60 V100" fill="none" stroke="{SOFT}" stroke-width="3" stroke-linecap="round"/>')
    out += history_button("penLeftBtn", "penbar-penLeftBtn", 164, 50, pen_colors, "pen", False)
    out += history_button("penRightBtn", "penbar-penRightBtn", 224, 50, pen_colors, "pen", True)
    out.append("</g>")
    return out


# ------------------------------------------------------------------ spectrum

SPEC_W, SPEC_H = 472, 240


def se_bar():
    out = ['<g data-symbol="SeBar" id="SeBar">']
    out.append('<g data-clip="" inkscape:label="mc" id="sebar-mc">')
    out.append(f'<rect x="0" y="0" width="{SPEC_W}" height="{SPEC_H}" fill="url(#palette-hue)"/>')
    out.append(f'<rect x="0" y="0" width="{SPEC_W}" height="{SPEC_H}" fill="url(#palette-shade)"/>')
    # Black lines split the spectrum into tiles; a tap on them takes black.
    lines = []
    for k in range(1, 8):
        x = SPEC_W * k / 8
        lines.append(f"M{f(x)},0 V{SPEC_H}")
    for k in range(1, 3):
        y = SPEC_H * k / 3
        lines.append(f"M0,{f(y)} H{SPEC_W}")
    out.append(f'<path d="{" ".join(lines)}" fill="none" stroke="#000000" stroke-width="3"/>')
    out.append(f'<rect x="1.5" y="1.5" width="{SPEC_W - 3}" height="{SPEC_H - 3}" fill="none" '
               f'stroke="#000000" stroke-width="3"/>')
    out.append("</g>")
    out.append("</g>")
    return out


def spectrum_panel():
    w, h = 520, 364
    out = ['<g data-symbol="SpectrumPanel" id="SpectrumPanel">']
    out.append(f'<path d="{rounded(0, 0, w, h, 26)}" fill="{INK}" opacity="0.18" transform="translate(0,7)"/>')
    out.append(f'<path d="{rounded(0, 0, w, h, 26)}" fill="#ffffff" {stroke(4)}/>')
    out.append(f'<path d="{rounded(10, 10, w - 20, h - 20, 18)}" fill="none" stroke="{SOFT}" stroke-width="4"/>')
    out.append('<g inkscape:label="colorBar" id="sepanel-colorBar" transform="translate(24,24)">')
    out.append(f'<rect x="-4" y="-4" width="{SPEC_W + 8}" height="{SPEC_H + 8}" rx="8" fill="{INK}"/>')
    out.append('<use href="#SeBar" inkscape:label="seBan" id="sepanel-seBan"/>')
    out.append("</g>")
    # The preview of the colour under the finger, and a row of crayons for cheer.
    out.append('<g data-clip="" inkscape:label="cMc" id="sepanel-cMc" transform="translate(40,282)">')
    out.append('<path d="M0,8 Q0,0 8,0 H96 Q104,0 104,8 V50 Q104,58 96,58 H8 Q0,58 0,50 Z" fill="#d9d0ea" transform="translate(0,4)"/>')
    out.append('<g data-clip="" inkscape:label="mc" id="sepanel-cMc-mc">')
    out.append('<path d="M0,8 Q0,0 8,0 H96 Q104,0 104,8 V50 Q104,58 96,58 H8 Q0,58 0,50 Z" fill="#ffffff"/>')
    out.append("</g>")
    out.append(f'<path d="M0,8 Q0,0 8,0 H96 Q104,0 104,8 V50 Q104,58 96,58 H8 Q0,58 0,50 Z" fill="none" {stroke(3.5)}/>')
    out.append('<path d="M12,14 Q14,9 22,9 H40" fill="none" stroke="#ffffff" stroke-width="4" stroke-linecap="round" opacity="0.6"/>')
    out.append("</g>")
    crayons = ["#ff7b6b", "#ffd23f", "#5fd08f", "#4fb8ef", "#9f7cf0"]
    for i, c in enumerate(crayons):
        x = 200 + 52 * i
        out.append(f'<g transform="translate({x},290)">')
        out.append(f'<path d="M4,44 V12 L14,0 L24,12 V44 Q24,48 20,48 H8 Q4,48 4,44 Z" fill="{c}" {stroke(3)}/>')
        out.append(f'<path d="M4,20 H24 M4,36 H24" fill="none" {stroke(2.5)}/>')
        out.append("</g>")
    out.append('<g data-instance="CrossButton" inkscape:label="closeBtn" id="sepanel-closeBtn" '
               f'transform="translate({w - 44},-18) scale(0.65)"/>')
    out.append("</g>")
    return out


# ------------------------------------------------------------------ hand cursor

CURSOR = 1.3  # the cursor is drawn small and shown a little larger


def hand_cursor():
    out = ['<g data-symbol="HandCursor" id="HandCursor">']
    # Frame 1: a bucket pouring paint; the drop lands on the pointer (0, 0).
    out.append('<g data-frame="1" data-label="bucket">')
    out.append(f'<g transform="scale({CURSOR}) translate(34,-34) rotate(-118)">')
    out.append(f'<path d="M-13,-16 C-13,-36 13,-36 13,-16" fill="none" stroke="{INK}" stroke-width="3.5" stroke-linecap="round"/>')
    out.append(f'<path d="M-15,-16 L15,-16 L11,16 Q0,20 -11,16 Z" fill="#d9d0ea" {stroke(3.5)}/>')
    out.append(f'<path d="M-9,-6 L9,-6 L8,4 L-8,4 Z" fill="#f4f1f8"/>')
    out.append("</g>")
    stream = ("M15.5,-27 C9,-20 8,-12 4.5,-7 C2,-3.5 -0.5,-3 0.2,0.4 C1,3 5.5,2 6.5,-1.5 "
              "C8,-6 13,-14 24,-18")
    mouth = 'cx="19.9" cy="-26.5" rx="14" ry="4.2" transform="rotate(62 19.9 -26.5)"'
    # The tinted part is a direct child of the cursor, so that code finds it as handMC.colorMC.
    out.append(f'<g data-clip="" inkscape:label="colorMC" id="hand-bucket-colorMC" transform="scale({CURSOR})">')
    out.append(f'<ellipse {mouth} fill="#ffffff"/>')
    out.append(f'<path d="{stream} Z" fill="#ffffff"/>')
    out.append('<path d="M12,-20 C9,-14 8,-9 5,-5" fill="none" stroke="#e0e0e0" stroke-width="2" stroke-linecap="round"/>')
    out.append("</g>")
    out.append(f'<g transform="scale({CURSOR})">')
    out.append(f'<ellipse {mouth} fill="none" {stroke(3)}/>')
    out.append(f'<path d="{stream}" fill="none" {stroke(2.8)}/>')
    out.append("</g>")
    out.append("</g>")
    # Frame 2: a crayon-like pencil whose tip is on the pointer; its lead and body take the colour.
    out.append('<g data-frame="2" data-label="pencil" style="display:none">')
    out.append(f'<g transform="scale({CURSOR}) rotate(-45)">')
    out.append(f'<path d="M54,-8 H64 Q68,-8 68,-4 V4 Q68,8 64,8 H54 Z" fill="#ff9ec4" {stroke(3)}/>')
    out.append(f'<rect x="47" y="-8" width="7" height="16" fill="#c9c3d6" {stroke(3)}/>')
    out.append(f'<path d="M17,-8 L1.5,0 L17,8 Z" fill="#f6d3a3" {stroke(3)}/>')
    out.append("</g>")
    out.append(f'<g data-clip="" inkscape:label="colorMC" id="hand-pencil-colorMC" transform="scale({CURSOR}) rotate(-45)">')
    out.append('<rect x="17" y="-8" width="30" height="16" fill="#ffffff"/>')
    out.append('<rect x="17" y="2" width="30" height="6" fill="#dddddd"/>')
    out.append('<path d="M7,-3.1 L0,0 L7,3.1 Z" fill="#ffffff"/>')
    out.append("</g>")
    out.append(f'<g transform="scale({CURSOR}) rotate(-45)">')
    out.append(f'<rect x="17" y="-8" width="30" height="16" fill="none" {stroke(3)}/>')
    out.append(f'<path d="M7,-3.1 L0,0 L7,3.1" fill="none" {stroke(2)}/>')
    out.append("</g>")
    out.append("</g>")
    out.append("</g>")
    return out


def document():
    hue = ["#ff0000", "#ffff00", "#00ff00", "#00ffff", "#0000ff", "#ff00ff", "#ff0000"]
    stops = "".join(f'<stop offset="{f(i / 6)}" stop-color="{c}"/>' for i, c in enumerate(hue))
    out = [
        '<svg xmlns="http://www.w3.org/2000/svg" '
        'xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" '
        'xmlns:xlink="http://www.w3.org/1999/xlink" width="1100" height="830" viewBox="0 0 1100 830">',
        "  <!-- Made by tools/art/make_palette.py: the palette, the history bar, the spectrum "
        "panel and the hand cursor of the colouring screen. -->",
        "<defs>",
        f'<linearGradient id="palette-hue" x1="0" y1="0" x2="1" y2="0">{stops}</linearGradient>',
        '<linearGradient id="palette-shade" x1="0" y1="0" x2="0" y2="1">'
        '<stop offset="0" stop-color="#ffffff" stop-opacity="1"/>'
        '<stop offset="0.5" stop-color="#ffffff" stop-opacity="0"/>'
        '<stop offset="0.5" stop-color="#000000" stop-opacity="0"/>'
        '<stop offset="1" stop-color="#000000" stop-opacity="1"/>'
        "</linearGradient>",
        "</defs>",
        '<rect width="1100" height="830" fill="#ffffff"/>',
        '<g transform="translate(20,20)">', *color_bar(), "</g>",
        '<g transform="translate(20,330)">', *pen_bar(), "</g>",
        '<g transform="translate(560,30)">', *se_bar(), "</g>",
        '<g transform="translate(360,420)">', *spectrum_panel(), "</g>",
        '<g transform="translate(120,560)">', *hand_cursor(), "</g>",
        "</svg>",
    ]
    return "\n".join(out) + "\n"


if __name__ == "__main__":
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join("assets", "screens", "palette.svg")
    with open(path, "w", encoding="utf-8") as fh:
        fh.write(document())
    print("wrote", path)
