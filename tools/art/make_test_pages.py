#!/usr/bin/python3
"""Makes the colouring pages the tests and benchmarks use (tests/data/pages/).

A drawn page as SVG in millimetres (as a vector editor exports it), the same page rendered to
PNG and JPEG, and a scanned-looking copy (uneven paper, grey lines, noise, a slight rotation,
small breaks in the lines). Needs Debian's python3-pil and rsvg-convert.
"""
import random
import subprocess
import sys
from pathlib import Path

from PIL import Image, ImageDraw, ImageFilter

OUT = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "tests/data/pages")
OUT.mkdir(parents=True, exist_ok=True)

# A house, a sun, a tree, a flower and a path, drawn with 0.9 mm lines on an A5 page.
SVG = """<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="148mm" height="210mm" viewBox="0 0 148 210">
  <rect x="0" y="0" width="148" height="210" fill="#ffffff"/>
  <g fill="none" stroke="#000000" stroke-width="0.9" stroke-linejoin="round" stroke-linecap="round">
    <path d="M20,150 V95 H85 V150 Z"/>
    <path d="M14,97 L52.5,62 L91,97 Z"/>
    <rect x="30" y="110" width="16" height="16"/>
    <path d="M38,110 V126 M30,118 H46"/>
    <path d="M58,150 V118 H74 V150"/>
    <circle cx="70" cy="135" r="1.6"/>
    <circle cx="120" cy="32" r="13"/>
    <path d="M120,12 V15 M120,49 V52 M100,32 H103 M137,32 H140 M106,18 L108,20 M132,44 L134,46 M106,46 L108,44 M132,20 L134,18"/>
    <path d="M112,150 V118 H118 V150"/>
    <path d="M115,118 C95,118 95,92 108,90 C104,76 126,76 122,90 C136,92 136,118 115,118 Z"/>
    <path d="M0,150 H148"/>
    <path d="M58,150 C56,170 40,185 30,210 M74,150 C76,170 92,185 104,210"/>
    <circle cx="132" cy="175" r="4"/>
    <path d="M132,171 C128,163 136,163 132,171 M136,175 C144,171 144,179 136,175 M132,179 C136,187 128,187 132,179 M128,175 C120,179 120,171 128,175"/>
    <path d="M132,183 V200"/>
  </g>
</svg>
"""
(OUT / "house.svg").write_text(SVG)

# 150 dpi: an A5 page is 874 x 1240 pixels.
png = OUT / "house.png"
subprocess.run(["rsvg-convert", "-d", "150", "-p", "150", "-b", "white", "-o", str(png), str(OUT / "house.svg")], check=True)
img = Image.open(png).convert("RGB")
img.save(OUT / "house.jpg", quality=70)

# The scanned look.
random.seed(5)
grey = img.convert("L")
w, h = grey.size
# Small breaks in the lines: paper-white dabs of 2-3 px on the lines.
px = grey.load()
breaks = 0
for _ in range(200000):
    if breaks >= 40:
        break
    x, y = random.randrange(4, w - 4), random.randrange(4, h - 4)
    if px[x, y] < 60:
        s = random.choice([2, 3])
        for dy in range(-4, 5):
            for dx in range(s):
                if 0 <= x + dx < w and 0 <= y + dy < h:
                    px[x + dx, y + dy] = 255
        breaks += 1
grey = grey.rotate(1.5, resample=Image.BICUBIC, expand=False, fillcolor=255)
# Grey lines on uneven paper.
paper = Image.linear_gradient("L").resize((w, h)).point(lambda v: 250 - v * 60 // 255)
lines = grey.point(lambda v: 255 - (255 - v) * 60 // 100)
scan = Image.composite(lines, paper, grey.point(lambda v: 255 if v < 200 else 0))
scan = Image.blend(scan, paper, 0) if False else Image.eval(Image.merge("L", [scan]), lambda v: v)
noise = Image.effect_noise((w, h), 14)
scan = Image.blend(scan, noise, 0.08).filter(ImageFilter.GaussianBlur(0.6))
scan.convert("RGB").save(OUT / "house_scan.jpg", quality=60)
print("pages written to", OUT)
