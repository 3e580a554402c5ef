#!/usr/bin/env python3
"""Draws assets/screens/moregames.svg: the more-games screen (McMoreGamesAppSkin), its row
(McMoreGamesAppBtn), the carousel banner (McLumirouteBanner with its bee, fx and osv
animations) and the banner slot (Lumiroute).

Run from the top of the repository: python3 tools/art/make_moregames_art.py
"""

import math
import os

INK = "#3b2a5a"
OUT = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "screens", "moregames.svg")


def f(v):
    v = round(v, 1)
    return ("%.1f" % v).rstrip("0").rstrip(".") if v != int(v) else str(int(v))


def rrect(x, y, w, h, r):
    return (f"M{f(x + r)},{f(y)} H{f(x + w - r)} A{f(r)},{f(r)} 0 0 1 {f(x + w)},{f(y + r)} "
            f"V{f(y + h - r)} A{f(r)},{f(r)} 0 0 1 {f(x + w - r)},{f(y + h)} H{f(x + r)} "
            f"A{f(r)},{f(r)} 0 0 1 {f(x)},{f(y + h - r)} V{f(y + r)} A{f(r)},{f(r)} 0 0 1 "
            f"{f(x + r)},{f(y)} Z")


def stroke(sw=4):
    return f'stroke="{INK}" stroke-width="{sw}" stroke-linejoin="round" stroke-linecap="round"'


def star(cx, cy, ro, ri, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        r = ro if i % 2 == 0 else ri
        a = math.radians(rot + i * 180 / n)
        pts.append(f"{f(cx + r * math.cos(a))},{f(cy + r * math.sin(a))}")
    return " ".join(pts)


def textfield(label, ident, x, y, w, h, size, text, fill="#ffffff", anchor="middle", bold=True):
    tx = x + w / 2 if anchor == "middle" else (x + 2 if anchor == "start" else x + w - 2)
    base = y + h / 2 + 0.36 * size
    weight = ' font-weight="bold"' if bold else ""
    return (f'<g data-textfield="" inkscape:label="{label}" id="{ident}">\n'
            f'<rect x="{f(x)}" y="{f(y)}" width="{f(w)}" height="{f(h)}" fill="none"/>\n'
            f'<text x="{f(tx)}" y="{f(base)}" font-family="Noto Sans" font-size="{f(size)}"'
            f'{weight} fill="{fill}" text-anchor="{anchor}">{text}</text>\n</g>')


out = []
w = out.append
w('<svg xmlns="http://www.w3.org/2000/svg" '
  'xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="1280" height="1720" '
  'viewBox="0 0 1280 1720">')
w('  <!-- The more-games screen (McMoreGamesAppSkin, designed at 1280 x 960), one of its rows '
  '(McMoreGamesAppBtn, 128 high), the carousel banner (McLumirouteBanner, 290 x 240 with its '
  'origin at the middle of its top edge) and the banner slot (Lumiroute). '
  'Drawn by tools/art/make_moregames_art.py. -->')
w('<defs>')
w('<linearGradient id="mg-bg" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#dff3ff"/>'
  '<stop offset="1" stop-color="#ffe6f1"/></linearGradient>')
w('<linearGradient id="mg-head" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#b085ee"/>'
  '<stop offset="1" stop-color="#8753cc"/></linearGradient>')
w('<linearGradient id="mg-install" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#5fd37a"/>'
  '<stop offset="1" stop-color="#35a852"/></linearGradient>')
w('<linearGradient id="mg-card" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#fffdf3"/>'
  '<stop offset="1" stop-color="#fff3d6"/></linearGradient>')
w('</defs>')

# ---------------------------------------------------------------- the screen
w('<g data-symbol="McMoreGamesAppSkin" id="McMoreGamesAppSkin">')
w('<g inkscape:label="bg" id="mg-skin-bg">')
w('<rect x="0" y="0" width="1280" height="960" fill="url(#mg-bg)"/>')
# soft bubbles and confetti in the margins
for (cx, cy, r, col) in [(30, 260, 60, "#cfe9ff"), (1250, 420, 70, "#ffd6e6"), (20, 720, 80, "#fff1a8"),
                         (1265, 800, 50, "#c9f2df"), (40, 480, 26, "#ffd6e6"), (1240, 620, 22, "#cfe9ff")]:
    w(f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{col}"/>')
for (cx, cy, col) in [(30, 170, "#ffd23f"), (1245, 300, "#7fdcb4"), (28, 600, "#ff9ec4"), (1250, 720, "#b79cf0"),
                      (36, 880, "#8fd3f4")]:
    w(f'<polygon points="{star(cx, cy, 13, 6)}" fill="{col}" {stroke(2.5)}/>')
w('</g>')
w('<g inkscape:label="mcHead" id="mg-head-group">')
w(f'<path d="M0,0 H1280 V104 Q1100,124 960,110 Q800,96 640,112 Q480,128 320,110 Q160,94 0,112 Z" '
  f'fill="{INK}" opacity="0.25" transform="translate(0,8)"/>')
w(f'<path d="M0,0 H1280 V104 Q1100,124 960,110 Q800,96 640,112 Q480,128 320,110 Q160,94 0,112 Z" '
  f'fill="url(#mg-head)" {stroke(4)}/>')
w('<path d="M30,22 H600" stroke="#ffffff" stroke-width="7" stroke-linecap="round" opacity="0.35"/>')
for (cx, cy, col) in [(90, 58, "#ffd23f"), (190, 40, "#ff9ec4"), (1070, 44, "#7fdcb4"), (980, 74, "#ffd23f")]:
    w(f'<polygon points="{star(cx, cy, 15, 7)}" fill="{col}" {stroke(2.5)}/>')
w(textfield("txt", "mg-head-txt", 300, 18, 680, 76, 56, "MORE GAMES"))
w('<g data-clip="" inkscape:label="btnClose" id="mg-btnClose">')
w(f'<circle cx="1204" cy="60" r="40" fill="{INK}" opacity="0.25" transform="translate(0,5)"/>')
w(f'<circle cx="1204" cy="60" r="40" fill="#ff6f61" {stroke(4)}/>')
w('<path d="M1180,44 A30,30 0 0 1 1214,32" stroke="#ffffff" stroke-width="6" stroke-linecap="round" '
  'fill="none" opacity="0.45"/>')
w(f'<path d="M1188,44 L1220,76 M1220,44 L1188,76" stroke="#ffffff" stroke-width="11" stroke-linecap="round"/>')
w('</g>')
w('</g>')


def arrow_button(label, ident, cx, cy, up):
    d = -1 if up else 1
    tri = f"M{f(cx - 20)},{f(cy - 9 * d)} L{f(cx + 20)},{f(cy - 9 * d)} L{f(cx)},{f(cy + 14 * d)} Z"
    return "\n".join([
        f'<g data-clip="" inkscape:label="{label}" id="{ident}">',
        f'<circle cx="{cx}" cy="{cy}" r="44" fill="{INK}" opacity="0.25" transform="translate(0,6)"/>',
        f'<circle cx="{cx}" cy="{cy}" r="44" fill="#ffd23f" {stroke(4)}/>',
        f'<path d="M{cx - 28},{cy - 16} A32,32 0 0 1 {cx + 4},{cy - 33}" stroke="#ffffff" stroke-width="6" '
        f'stroke-linecap="round" fill="none" opacity="0.55"/>',
        f'<path d="{tri}" fill="#ff8a3d" {stroke(4)}/>',
        '</g>'])


w(arrow_button("btnUp", "mg-btnUp", 1212, 200, True))
w(arrow_button("btnDown", "mg-btnDown", 1212, 880, False))
w('</g>')

# ---------------------------------------------------------------- one row
w('<g data-symbol="McMoreGamesAppBtn" id="McMoreGamesAppBtn" transform="translate(0,1000)">')
w(f'<path d="{rrect(60, 8, 1090, 112, 26)}" fill="{INK}" opacity="0.18" transform="translate(0,7)"/>')
w(f'<path d="{rrect(60, 8, 1090, 112, 26)}" fill="url(#mg-card)" {stroke(4)}/>')
w(f'<path d="M86,20 H700" stroke="#ffffff" stroke-width="6" stroke-linecap="round" opacity="0.8"/>')
w('<g inkscape:label="ico" id="mg-row-ico">')
w(f'<path inkscape:label="skeleton" id="mg-row-skeleton" d="{rrect(82, 14, 100, 100, 20)}" fill="#efe6ff"/>')
w('</g>')
w(f'<path d="{rrect(82, 14, 100, 100, 20)}" fill="none" {stroke(4)}/>')
# the spinner: eight dots that turn one step a frame (19 frames a turn)
w('<g data-clip="" inkscape:label="loadingCircle" id="mg-row-loading">')
for k in range(1, 21):
    style = '' if k == 1 else ' style="display:none"'
    w(f'<g data-frame="{k}"{style}>')
    rot = (k - 1) * 360 / 19
    for i in range(8):
        a = math.radians(rot + i * 45)
        x, y = 132 + 24 * math.cos(a), 64 + 24 * math.sin(a)
        op = 0.25 + 0.75 * (i / 7)
        w(f'<circle cx="{f(x)}" cy="{f(y)}" r="{f(4 + 3 * i / 7)}" fill="#9a66de" opacity="{f(op)}"/>')
    w('</g>')
w('</g>')
w(textfield("txtTitle", "mg-row-title", 206, 18, 670, 92, 32, "A Colourful Game", fill=INK,
            anchor="start"))
w('<g data-clip="" inkscape:label="btnInstall" id="mg-row-install">')
w(f'<path d="{rrect(900, 34, 226, 62, 31)}" fill="#237a3a" {stroke(4)} transform="translate(0,5)"/>')
w(f'<path d="{rrect(900, 34, 226, 62, 31)}" fill="url(#mg-install)" {stroke(4)}/>')
w('<path d="M924,46 H1090" stroke="#ffffff" stroke-width="6" stroke-linecap="round" opacity="0.45"/>')
w(textfield("txt", "mg-row-install-txt", 912, 40, 202, 50, 28, "INSTALL"))
w('</g>')
w('<g data-clip="" inkscape:label="featured" id="mg-row-featured">')
# A sticker over the icon's corner, wide enough for the longest translation ("NOUVEAU",
# "НОВИНКА") at the designed size.
w(f'<path d="{rrect(40, 1, 112, 34, 17)}" fill="{INK}" opacity="0.25" transform="translate(0,4)"/>')
w(f'<path d="{rrect(40, 1, 112, 34, 17)}" fill="#ff5a7a" {stroke(3.5)}/>')
w('<path d="M54,8 H120" stroke="#ffffff" stroke-width="4" stroke-linecap="round" opacity="0.45"/>')
w(textfield("txt", "mg-row-featured-txt", 44, 3, 104, 30, 17, "NEW"))
w('</g>')
w('</g>')

# ---------------------------------------------------------------- carousel banner
w('<g data-symbol="McLumirouteBanner" id="McLumirouteBanner" transform="translate(400,1100)">')
w(f'<path d="{rrect(-140, 6, 280, 230, 30)}" fill="{INK}" opacity="0.22" transform="translate(0,6)"/>')
w(f'<path d="{rrect(-140, 6, 280, 230, 30)}" fill="#fffaf0" {stroke(4)}/>')
w(f'<path d="M-140,36 A30,30 0 0 1 -110,6 H110 A30,30 0 0 1 140,36 V40 H-140 Z" fill="#9a66de" {stroke(4)}/>')
w(textfield("txtMG", "mg-ban-caption", -110, 9, 220, 30, 18, "MORE GAMES"))
w(f'<path d="{rrect(-74, 44, 148, 148, 22)}" fill="#efe6ff" {stroke(4)}/>')
w('<g data-clip="" inkscape:label="icoCont" id="mg-ban-ico" transform="translate(-70,48)">')
# the shine over a new icon: sparkles that pop at its corners, then nothing
w('<g data-clip="" inkscape:label="osv" id="mg-ban-osv">')
spots = [(14, 16), (126, 20), (122, 124), (18, 120), (70, 8)]
for k in range(1, 15):
    style = '' if k == 1 else ' style="display:none"'
    w(f'<g data-frame="{k}"{style}>')
    if k < 14:
        for j, (sx, sy) in enumerate(spots):
            t = (k - 1 - j * 1.5) / 7
            if 0 <= t <= 1:
                s = math.sin(t * math.pi)
                w(f'<polygon points="{star(sx, sy, 4 + 12 * s, 1.5 + 3 * s, n=4, rot=-90 + 30 * t)}" '
                  f'fill="#ffffff" stroke="#ffd23f" stroke-width="2" stroke-linejoin="round"/>')
    w('</g>')
w('</g>')
w('</g>')
w(textfield("txt", "mg-ban-name", -118, 196, 236, 32, 15, "A COLOURFUL GAME", fill=INK))


def small_arrow(label, ident, cx, right):
    d = 1 if right else -1
    tri = f"M{f(cx - 6 * d)},{f(118 - 11)} L{f(cx + 9 * d)},118 L{f(cx - 6 * d)},{f(118 + 11)} Z"
    return "\n".join([
        f'<g data-clip="" inkscape:label="{label}" id="{ident}">',
        f'<circle cx="{cx}" cy="118" r="22" fill="{INK}" opacity="0.25" transform="translate(0,4)"/>',
        f'<circle cx="{cx}" cy="118" r="22" fill="#ff8a3d" {stroke(3.5)}/>',
        f'<path d="{tri}" fill="#ffffff" stroke="#ffffff" stroke-width="3" stroke-linejoin="round"/>',
        '</g>'])


w(small_arrow("btnLeft", "mg-ban-left", -118, False))
w(small_arrow("btnRight", "mg-ban-right", 118, True))

# fx: twinkles around the icon, one after another, looping
w('<g data-clip="" data-play="" inkscape:label="fx" id="mg-ban-fx">')
tw = [(-92, 60, "#ffd23f"), (94, 180, "#ff9ec4"), (-96, 176, "#7fdcb4"), (90, 58, "#8fd3f4")]
for k in range(1, 25):
    style = '' if k == 1 else ' style="display:none"'
    w(f'<g data-frame="{k}"{style}>')
    for j, (tx, ty, col) in enumerate(tw):
        t = ((k - 1 - j * 6) % 24) / 10
        if t <= 1:
            s = math.sin(t * math.pi)
            w(f'<polygon points="{star(tx, ty, 3 + 8 * s, 1.2 + 2.5 * s, n=4)}" fill="{col}" '
              f'stroke="{INK}" stroke-width="1.5" stroke-linejoin="round"/>')
    w('</g>')
w('</g>')


def bee_shape(x, y, flap, tilt):
    wing = 9 if flap else 5
    return "\n".join([
        f'<g transform="translate({f(x)},{f(y)}) rotate({f(tilt)})">',
        f'<ellipse cx="-3" cy="-{f(wing)}" rx="6" ry="{f(wing)}" fill="#ffffff" opacity="0.9" {stroke(1.8)}/>',
        f'<ellipse cx="4" cy="-{f(wing - 1)}" rx="5" ry="{f(wing - 1)}" fill="#ffffff" opacity="0.9" {stroke(1.8)}/>',
        f'<ellipse cx="0" cy="2" rx="11" ry="8" fill="#ffd23f" {stroke(2)}/>',
        f'<path d="M-3,-5 V9 M3,-5 V9" stroke="{INK}" stroke-width="3"/>',
        f'<circle cx="9" cy="0" r="1.8" fill="{INK}"/>',
        f'<path d="M-11,2 L-15,3" stroke="{INK}" stroke-width="2"/>',
        '</g>'])


# bee: buzzes in a little loop above the corner of the icon
w('<g data-clip="" data-play="" inkscape:label="bee" id="mg-ban-bee">')
for k in range(1, 25):
    style = '' if k == 1 else ' style="display:none"'
    a = (k - 1) / 24 * 2 * math.pi
    x = 96 + 16 * math.sin(a)
    y = 64 + 9 * math.sin(2 * a)
    w(f'<g data-frame="{k}"{style}>')
    w(bee_shape(x, y, k % 2 == 0, 10 * math.cos(a)))
    w('</g>')
w('</g>')
w('</g>')

# ---------------------------------------------------------------- the banner slot
w('<g data-symbol="Lumiroute" id="Lumiroute" transform="translate(300,1390)">')
w(f'<rect inkscape:label="lumiroute_btn" id="lumiroute-btn" x="0" y="0" width="780" height="300" '
  f'rx="24" fill="#efe6ff" stroke="#b79cf0" stroke-width="4"/>')
w('</g>')
w('</svg>')

with open(OUT, "w") as fh:
    fh.write("\n".join(out) + "\n")
