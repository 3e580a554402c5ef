#!/usr/bin/env python3
"""Writes flags.svg: the flag picture of the language box, one labelled frame per language.

Each flag is drawn on a 30 x 20 field from plain shapes, simple enough to read at button size.
Run it again after changing a flag: python3 assets/flags/make_flags.py
"""
import math
import os

W, H = 30, 20


def star(cx, cy, r, fill, rot=-90, inner=0.382):
    pts = []
    for i in range(10):
        rr = r if i % 2 == 0 else r * inner
        a = math.radians(rot + i * 36)
        pts.append(f"{cx + rr * math.cos(a):.2f},{cy + rr * math.sin(a):.2f}")
    return f'<polygon points="{" ".join(pts)}" fill="{fill}"/>'


def rect(x, y, w, h, fill):
    return f'<rect x="{x}" y="{y}" width="{w}" height="{h}" fill="{fill}"/>'


def hstripes(*colors, weights=None):
    weights = weights or [1] * len(colors)
    total = sum(weights)
    out, y = [], 0.0
    for c, wgt in zip(colors, weights):
        h = H * wgt / total
        out.append(rect(0, round(y, 3), W, round(h, 3), c))
        y += h
    return out


def vstripes(*colors):
    w = W / len(colors)
    return [rect(round(i * w, 3), 0, round(w, 3), H, c) for i, c in enumerate(colors)]


def nordic(bg, cross, inner=None):
    out = [rect(0, 0, W, H, bg)]
    out += [rect(8, 0, 5, H, cross), rect(0, 7.5, W, 5, cross)]
    if inner:
        out += [rect(9.25, 0, 2.5, H, inner), rect(0, 8.75, W, 2.5, inner)]
    return out


RED, WHITE, BLUE = "#d52b1e", "#ffffff", "#0a3a8c"
flags = {}
us = []
for i in range(13):
    us.append(rect(0, round(i * H / 13, 3), W, round(H / 13, 3), RED if i % 2 == 0 else WHITE))
us.append(rect(0, 0, 12, round(7 * H / 13, 3), "#3c3b6e"))
for r in range(3):
    for c in range(4):
        us.append(f'<circle cx="{1.8 + c * 2.8:.1f}" cy="{1.6 + r * 3.1:.1f}" r="0.7" fill="#ffffff"/>')
flags["en_us"] = us
flags["en_uk"] = [
    rect(0, 0, W, H, "#012169"),
    # The diagonals as bands that end at the corners (a stroked line would poke out of them).
    '<polygon points="0,0 3.6,0 30,17.6 30,20 26.4,20 0,2.4" fill="#ffffff"/>',
    '<polygon points="30,0 30,2.4 3.6,20 0,20 0,17.6 26.4,0" fill="#ffffff"/>',
    '<polygon points="0,0 1.3,0 30,19.1 30,20 28.7,20 0,0.9" fill="#c8102e"/>',
    '<polygon points="30,0 30,0.9 1.3,20 0,20 0,19.1 28.7,0" fill="#c8102e"/>',
    rect(12, 0, 6, H, WHITE), rect(0, 7, W, 6, WHITE),
    rect(13.2, 0, 3.6, H, "#c8102e"), rect(0, 8.2, W, 3.6, "#c8102e"),
]
flags["ru"] = hstripes("#ffffff", "#0039a6", "#d52b1e")
flags["fr"] = vstripes("#0055a4", "#ffffff", "#ef4135")
flags["es_ar"] = hstripes("#74acdf", "#ffffff", "#74acdf") + [
    f'<circle cx="15" cy="10" r="2.6" fill="#f6b40e" stroke="#85340a" stroke-width="0.5"/>']
flags["es_mx"] = vstripes("#006847", "#ffffff", "#ce1126") + [
    '<circle cx="15" cy="10" r="2.8" fill="#8c5a2b"/>',
    '<path d="M12.6,11.4 Q15,14.2 17.4,11.4" fill="none" stroke="#006847" stroke-width="0.9"/>']
flags["br"] = [
    rect(0, 0, W, H, "#009c3b"),
    '<polygon points="15,2 28,10 15,18 2,10" fill="#ffdf00"/>',
    '<circle cx="15" cy="10" r="4.6" fill="#002776"/>',
    '<path d="M10.6,9 Q15,7.6 19.5,10.6" fill="none" stroke="#ffffff" stroke-width="0.9"/>']
flags["pt"] = [
    rect(0, 0, 12, H, "#046a38"), rect(12, 0, 18, H, "#da291c"),
    '<circle cx="12" cy="10" r="4.2" fill="none" stroke="#ffe900" stroke-width="1.4"/>',
    '<path d="M10,7.6 h4 v3.4 a2,2 0 0 1 -4,0 z" fill="#ffffff" stroke="#da291c" stroke-width="0.7"/>']
flags["nl"] = hstripes("#ae1c28", "#ffffff", "#21468b")
flags["zh"] = [rect(0, 0, W, H, "#de2910"), star(5.5, 5.5, 3.4, "#ffde00")] + [
    star(x, y, 1.1, "#ffde00", rot=r) for x, y, r in
    ((10.5, 2.2, -60), (12.4, 4.2, -80), (12.4, 7.0, -100), (10.5, 9.0, -120))]
flags["de"] = hstripes("#000000", "#dd0000", "#ffce00")
flags["es"] = hstripes("#aa151b", "#f1bf00", "#aa151b", weights=[1, 2, 1]) + [
    '<rect x="6" y="7.2" width="3.6" height="5.2" rx="0.8" fill="#aa151b" stroke="#8c6d1f" stroke-width="0.5"/>']
flags["it"] = vstripes("#009246", "#ffffff", "#ce2b37")
flags["ja"] = [rect(0, 0, W, H, "#ffffff"), '<circle cx="15" cy="10" r="6" fill="#bc002d"/>']
flags["pl"] = hstripes("#ffffff", "#dc143c")
flags["sv"] = nordic("#006aa7", "#fecc00")
flags["tr"] = [rect(0, 0, W, H, "#e30a17"),
               '<circle cx="11" cy="10" r="5" fill="#ffffff"/>',
               '<circle cx="12.3" cy="10" r="4" fill="#e30a17"/>',
               star(18.2, 10, 2.4, "#ffffff", rot=180)]
flags["ko"] = [rect(0, 0, W, H, "#ffffff"),
               '<path d="M10,10 A5,5 0 0 1 20,10 Z" fill="#cd2e3a"/>',
               '<path d="M10,10 A5,5 0 0 0 20,10 Z" fill="#0047a0"/>',
               '<circle cx="12.5" cy="10" r="2.5" fill="#cd2e3a"/>',
               '<circle cx="17.5" cy="10" r="2.5" fill="#0047a0"/>']
for x, y, a in ((4.2, 4.0, 34), (25.8, 4.0, -34), (4.2, 16.0, -34), (25.8, 16.0, 34)):
    flags["ko"].append(
        f'<rect x="{x - 2.2:.1f}" y="{y - 1.4:.1f}" width="4.4" height="2.8" fill="#000000" '
        f'transform="rotate({a} {x} {y})"/>')
flags["ar"] = [rect(0, 0, W, H, "#006c35"),
               '<path d="M7,8.5 q2,-3 4,0 t4,0 t4,0 t4,0" fill="none" stroke="#ffffff" stroke-width="1.3" stroke-linecap="round"/>',
               '<path d="M8,13.5 H21.5" stroke="#ffffff" stroke-width="1.1" stroke-linecap="round"/>',
               '<path d="M21,12.4 L23.4,13.5 L21,14.6 Z" fill="#ffffff"/>']
my = []
for i in range(14):
    my.append(rect(0, round(i * H / 14, 3), W, round(H / 14, 3), "#cc0001" if i % 2 == 0 else WHITE))
my += [rect(0, 0, 15, round(8 * H / 14, 3), "#010066"),
       '<circle cx="5.6" cy="5.7" r="3.6" fill="#ffcc00"/>',
       '<circle cx="6.6" cy="5.7" r="3" fill="#010066"/>',
       star(11, 5.7, 2.2, "#ffcc00", inner=0.5)]
flags["ms"] = my
flags["th"] = hstripes("#a51931", "#f4f5f8", "#2d2a4a", "#f4f5f8", "#a51931", weights=[1, 1, 2, 1, 1])
flags["da"] = nordic("#c8102e", "#ffffff")
flags["fi"] = nordic("#ffffff", "#002f6c")
flags["hu"] = hstripes("#ce2939", "#ffffff", "#477050")
flags["nb"] = nordic("#ba0c2f", "#ffffff", "#00205b")
flags["hi"] = hstripes("#ff9933", "#ffffff", "#138808") + [
    '<circle cx="15" cy="10" r="2.6" fill="none" stroke="#000080" stroke-width="0.7"/>',
    '<circle cx="15" cy="10" r="0.7" fill="#000080"/>']
flags["cs"] = [rect(0, 0, W, 10, "#ffffff"), rect(0, 10, W, 10, "#d7141a"),
               '<polygon points="0,0 15,10 0,20" fill="#11457e"/>']
flags["gg"] = [rect(0, 0, W, H, "#b8c4d6"),
               '<circle cx="15" cy="10" r="6.5" fill="#eef3fa" stroke="#6a7a94" stroke-width="0.9"/>',
               '<ellipse cx="15" cy="10" rx="2.8" ry="6.5" fill="none" stroke="#6a7a94" stroke-width="0.8"/>',
               '<path d="M8.5,10 H21.5" stroke="#6a7a94" stroke-width="0.8"/>']

ORDER = ["en_us", "en_uk", "ru", "fr", "es_ar", "es_mx", "br", "pt", "nl", "zh", "de", "es", "it",
         "ja", "pl", "sv", "tr", "ko", "ar", "ms", "th", "da", "fi", "hu", "nb", "hi", "cs", "gg"]
assert sorted(ORDER) == sorted(flags), set(flags) ^ set(ORDER)

border = f'<rect x="0.25" y="0.25" width="{W - 0.5}" height="{H - 0.5}" fill="none" stroke="#3b2a5a" stroke-opacity="0.45" stroke-width="0.5"/>'
frames = []
for n, label in enumerate(ORDER, 1):
    hidden = "" if n == 1 else ' style="display:none"'
    body = "\n".join("    " + s for s in flags[label] + [border])
    frames.append(f'  <g data-frame="{n}" data-label="{label}"{hidden}>\n{body}\n  </g>')

# A sheet of every flag, for reviewing them at a glance (outside the symbol, so it is only page).
sheet = []
for n, label in enumerate(ORDER):
    x, y = 10 + (n % 7) * 40, 40 + (n // 7) * 30
    body = "".join(flags[label] + [border])
    sheet.append(f'<g transform="translate({x},{y})">{body}</g>')

svg = f'''<?xml version="1.0" encoding="UTF-8"?>
<!-- Generated by make_flags.py: the flag picture of the language box. -->
<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="290" height="160" viewBox="0 0 290 160">
<g data-symbol="LocFlag" id="LocFlag" transform="translate(10,5)">
{chr(10).join(frames)}
</g>
{chr(10).join(sheet)}
</svg>
'''
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "flags.svg"), "w") as f:
    f.write(svg)
