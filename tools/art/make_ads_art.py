#!/usr/bin/env python3
"""Writes the art of the exit dialog, the advert loading panel and the test advert:
assets/screens/leaveui.svg, assets/screens/loading.svg and assets/screens/testadvert.svg.

Usage: tools/art/make_ads_art.py

The SVG files are the deliverable and can be edited in Inkscape directly; this script only
keeps the three files in one style (outline, card and button shapes of the other screens).
"""

import math
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "screens")
INK = "#3b2a5a"
HEAD = ('<svg xmlns="http://www.w3.org/2000/svg" '
        'xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" '
        'width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n')


def f(v):
    s = f"{v:.1f}"
    return s[:-2] if s.endswith(".0") else s


def rrect(x, y, w, h, r):
    """A rounded rectangle as a path (arcs, as the other screens draw them)."""
    r = min(r, w / 2, h / 2)
    return (f"M{f(x + r)},{f(y)} H{f(x + w - r)} A{f(r)},{f(r)} 0 0 1 {f(x + w)},{f(y + r)} "
            f"V{f(y + h - r)} A{f(r)},{f(r)} 0 0 1 {f(x + w - r)},{f(y + h)} H{f(x + r)} "
            f"A{f(r)},{f(r)} 0 0 1 {f(x)},{f(y + h - r)} V{f(y + r)} "
            f"A{f(r)},{f(r)} 0 0 1 {f(x + r)},{f(y)} Z")


def line(sw):
    return (f'stroke="{INK}" stroke-width="{f(sw)}" stroke-linejoin="round" '
            'stroke-linecap="round"')


def star(cx, cy, r, fill, sw=3, points=5, inner=0.45, rot=-90):
    pts = []
    for k in range(points * 2):
        rr = r if k % 2 == 0 else r * inner
        a = math.radians(rot + k * 180 / points)
        pts.append(f"{f(cx + rr * math.cos(a))},{f(cy + rr * math.sin(a))}")
    return f'<polygon points="{" ".join(pts)}" fill="{fill}" {line(sw)}/>\n'


def sparkle(cx, cy, r, fill="#ffffff"):
    d = (f"M{f(cx)},{f(cy - r)} Q{f(cx)},{f(cy)} {f(cx + r)},{f(cy)} "
         f"Q{f(cx)},{f(cy)} {f(cx)},{f(cy + r)} Q{f(cx)},{f(cy)} {f(cx - r)},{f(cy)} "
         f"Q{f(cx)},{f(cy)} {f(cx)},{f(cy - r)} Z")
    return f'<path d="{d}" fill="{fill}"/>\n'


def cloud(cx, cy, s):
    """Outlined circles first, the same circles filled on top: one outline around them all."""
    bumps = [(-55, 10, 28), (-25, -10, 37), (17, -16, 33), (48, 6, 28), (0, 17, 31),
             (-33, 21, 22), (33, 21, 24)]
    out = "<g>\n"
    for sw in (8, 0):
        for dx, dy, r in bumps:
            extra = f' stroke="{INK}" stroke-width="{f(8 * s)}"' if sw else ""
            out += (f'<circle cx="{f(cx + dx * s)}" cy="{f(cy + dy * s)}" r="{f(r * s)}" '
                    f'fill="#ffffff"{extra}/>\n')
    return out + "</g>\n"


def crayon(x, y, angle, body, dark, length=150):
    """A crayon lying at (x, y), turned by `angle` degrees."""
    h = 34
    out = f'<g transform="translate({f(x)},{f(y)}) rotate({f(angle)})">\n'
    out += f'<path d="{rrect(0, 6, length, h, 8)}" fill="{INK}" opacity="0.18"/>\n'
    tip = f"{f(length - 2)},4 {f(length + 34)},{f(h / 2)} {f(length - 2)},{f(h - 4)}"
    out += f'<polygon points="{tip}" fill="{dark}" {line(4)}/>\n'
    out += f'<path d="{rrect(0, 0, length, h, 8)}" fill="{body}" {line(4)}/>\n'
    for bx in (18, length - 30):
        out += f'<rect x="{f(bx)}" y="0" width="12" height="{h}" fill="{dark}" {line(3)}/>\n'
    wave = (f"M40,{f(h / 2)} C50,{f(h / 2 - 8)} 58,{f(h / 2 + 8)} 68,{f(h / 2)} "
            f"C78,{f(h / 2 - 8)} 86,{f(h / 2 + 8)} 96,{f(h / 2)}")
    out += f'<path d="{wave}" fill="none" stroke="{dark}" stroke-width="3" stroke-linecap="round"/>\n'
    out += f'<path d="{rrect(8, 5, length - 40, 6, 3)}" fill="#ffffff" opacity="0.45"/>\n'
    return out + "</g>\n"


def text_field(label, ident, x, y, w, h, text, size, anchor="middle", fill=INK, baseline=None):
    tx = {"middle": x + w / 2, "start": x + 2, "end": x + w - 2}[anchor]
    ty = baseline if baseline is not None else y + h / 2 + size * 0.36
    return (f'<g data-textfield="" inkscape:label="{label}" id="{ident}">\n'
            f'<rect x="{f(x)}" y="{f(y)}" width="{f(w)}" height="{f(h)}" fill="none"/>\n'
            f'<text x="{f(tx)}" y="{f(ty)}" font-family="Noto Sans" font-size="{f(size)}" '
            f'font-weight="bold" fill="{fill}" text-anchor="{anchor}">{text}</text>\n</g>\n')


def pill_button(label, ident, field, text, x, y, w, h, face, dark):
    """A button clip: its face, a darker underside, a shine, and its label field."""
    out = f'<g data-clip="" inkscape:label="{label}" id="{ident}" transform="translate({f(x)},{f(y)})">\n'
    out += f'<path d="{rrect(0, 0, w, h, h / 2)}" fill="{dark}" {line(4)}/>\n'
    out += f'<path d="{rrect(0, 0, w, h - 10, (h - 10) / 2)}" fill="{face}" {line(4)}/>\n'
    out += f'<path d="{rrect(h / 2 - 8, 7, w - h - 10, 9, 4.5)}" fill="#ffffff" opacity="0.4"/>\n'
    out += f'<circle cx="{f(w - h / 2 - 2)}" cy="11.5" r="4.5" fill="#ffffff" opacity="0.4"/>\n'
    out += text_field(field, f"{ident}-{field}", 10, 4, w - 20, h - 18, text, 34, fill="#ffffff",
                      baseline=(h - 10) / 2 + 12.5)
    return out + "</g>\n"


# ---------------------------------------------------------------- the exit dialog (800 x 480)

def card(ident):
    out = f'<path d="{rrect(10, 18, 780, 454, 46)}" fill="{INK}" opacity="0.22"/>\n'
    out += f'<path d="{rrect(10, 8, 780, 454, 46)}" fill="#fffaf0" {line(6)}/>\n'
    out += f'<path d="{rrect(28, 26, 744, 418, 32)}" fill="none" stroke="#ffd6a8" stroke-width="5"/>\n'
    # The slot of the promotion banner (206, 300, 386 x 148 in this layout).
    out += f'<path d="{rrect(206, 300, 386, 148, 24)}" fill="#f3eeff" stroke="#d9ccfb" stroke-width="4"/>\n'
    for cx, cy, r in ((250, 330, 7), (548, 420, 8), (560, 326, 5), (240, 424, 5)):
        out += sparkle(cx, cy, r, "#d9ccfb")
    out += star(64, 64, 20, "#ff8cc0")
    out += star(736, 64, 20, "#ffd23f")
    out += crayon(50, 346, -12, "#ff7b6b", "#d9534f", 116)
    out += crayon(64, 398, -3, "#5fd08f", "#2f9e5c", 106)
    out += crayon(750, 374, 192, "#4fb8ef", "#2f86c2", 116)
    out += crayon(736, 430, 183, "#9f7cf0", "#7454c9", 106)
    return out


def leave_panel():
    out = '<g data-symbol="LeaveUiLeave" id="LeaveUiLeave" transform="translate(10,10)">\n'
    out += card("leave")
    out += text_field("exit", "leave-exit", 96, 50, 608, 70, "Do you want to exit the game?", 38)
    out += pill_button("leaveui_yes", "leave-yes", "yes", "YES", 166, 160, 210, 96,
                       "#ff7b6b", "#c9473f")
    out += pill_button("leaveui_no", "leave-no", "no", "NO", 424, 160, 210, 96,
                       "#43b649", "#2b8431")
    return out + "</g>\n"


def resume_panel():
    out = '<g data-symbol="LeaveUiResume" id="LeaveUiResume" transform="translate(10,500)">\n'
    out += card("resume")
    out += text_field("resume", "resume-resume", 96, 50, 608, 70, "Resume the game", 38)
    out += pill_button("leaveui_yes", "resume-ok", "ok", "OK", 295, 160, 210, 96,
                       "#43b649", "#2b8431")
    # A moon that slept while the game was away, and the sun that is back.
    moon = "M196,160 A48,48 0 1 0 240,236 A38,38 0 1 1 196,160 Z"
    out += f'<path d="{moon}" fill="#ffd23f" {line(5)}/>\n'
    out += star(246, 170, 9, "#fff1a8", 2.5)
    out += star(150, 226, 7, "#fff1a8", 2.5)
    rays = ""
    for k in range(10):
        a = math.radians(k * 36)
        rays += (f'<line x1="{f(600 + 40 * math.cos(a))}" y1="{f(206 + 40 * math.sin(a))}" '
                 f'x2="{f(600 + 56 * math.cos(a))}" y2="{f(206 + 56 * math.sin(a))}" {line(6)}/>\n')
    out += rays
    out += f'<circle cx="600" cy="206" r="32" fill="#ffb32e" {line(5)}/>\n'
    out += f'<circle cx="590" cy="200" r="3.5" fill="{INK}"/>\n<circle cx="610" cy="200" r="3.5" fill="{INK}"/>\n'
    out += f'<path d="M588,214 Q600,224 612,214" fill="none" {line(3.5)}/>\n'
    return out + "</g>\n"


def leaveui_svg():
    out = HEAD.format(w=820, h=990)
    out += "<!-- The exit dialog: its two panels, each designed at 800 x 480. -->\n<defs>\n"
    out += '<g data-symbol="LeaveUi" id="LeaveUi">\n'
    out += '<g data-instance="LeaveUiLeave" inkscape:label="leave_ui" id="LeaveUi-leave_ui"/>\n'
    out += '<g data-instance="LeaveUiResume" inkscape:label="resume_ui" id="LeaveUi-resume_ui"/>\n'
    out += "</g>\n</defs>\n"
    out += leave_panel() + resume_panel()
    return out + "</svg>\n"


# ---------------------------------------------------------------- the advert loading panel

def loading_svg():
    out = HEAD.format(w=1024, h=768)
    out += "<!-- The panel shown while an interstitial advert is on its way (1024 x 768). -->\n"
    out += "<defs>\n"
    out += ('<linearGradient id="loading-sky" x1="0" y1="0" x2="0" y2="1">'
            '<stop offset="0" stop-color="#a9e2fa"/><stop offset="1" stop-color="#eaf8ff"/>'
            "</linearGradient>\n")
    out += ('<linearGradient id="loading-rainbow" x1="0" y1="0" x2="1" y2="0">'
            '<stop offset="0" stop-color="#ff7b6b"/><stop offset="0.2" stop-color="#ffb32e"/>'
            '<stop offset="0.4" stop-color="#ffe04a"/><stop offset="0.6" stop-color="#5fd08f"/>'
            '<stop offset="0.8" stop-color="#4fb8ef"/><stop offset="1" stop-color="#9f7cf0"/>'
            "</linearGradient>\n</defs>\n")
    out += '<g data-symbol="Loading" id="Loading">\n'
    out += '<g inkscape:label="bg" id="loading-bg">\n'
    out += '<rect x="0" y="0" width="1024" height="768" fill="url(#loading-sky)"/>\n'
    # Corner blobs end at the edges: the panel is stretched by its bounds to the stage.
    out += '<path d="M0,0 H170 A170,170 0 0 1 0,170 Z" fill="#c9f2df"/>\n'
    out += '<path d="M1024,0 V150 A150,150 0 0 1 874,0 Z" fill="#fff1a8"/>\n'
    out += '<path d="M0,768 V578 A190,190 0 0 1 190,768 Z" fill="#ffd6e6"/>\n'
    out += '<path d="M1024,768 H854 A170,170 0 0 1 1024,598 Z" fill="#d9ccfb"/>\n'
    out += cloud(200, 150, 1.0) + cloud(850, 230, 0.85) + cloud(150, 560, 0.7) + cloud(880, 600, 0.75)
    for cx, cy, r, c in ((330, 120, 14, "#ffd23f"), (700, 110, 12, "#ff8cc0"),
                         (640, 700, 11, "#7fdcb4"), (380, 712, 9, "#9f7cf0")):
        out += star(cx, cy, r, c)
    for cx, cy, r in ((480, 80, 9), (620, 180, 7), (300, 680, 8), (760, 500, 8)):
        out += sparkle(cx, cy, r)
    out += f'<path d="{rrect(282, 268, 460, 260, 40)}" fill="{INK}" opacity="0.2"/>\n'
    out += f'<path d="{rrect(282, 258, 460, 260, 40)}" fill="#fffaf0" {line(6)}/>\n'
    out += f'<path d="{rrect(298, 274, 428, 228, 28)}" fill="none" stroke="#ffd6a8" stroke-width="5"/>\n'
    out += crayon(318, 590, -6, "#ff7b6b", "#d9534f", 140)
    out += crayon(706, 624, 186, "#4fb8ef", "#2f86c2", 140)
    out += "</g>\n"
    out += text_field("loading", "loading-loading", 312, 286, 400, 60, "LOADING", 40)
    out += '<g data-clip="" inkscape:label="progress_bar" id="loading-progress_bar" transform="translate(322,362)">\n'
    out += f'<path d="{rrect(0, 6, 380, 44, 22)}" fill="{INK}" opacity="0.18"/>\n'
    out += f'<path d="{rrect(0, 0, 380, 44, 22)}" fill="#ffffff" {line(4)}/>\n'
    out += '<g data-clip="" inkscape:label="bar" id="loading-bar" transform="translate(10,10)">\n'
    out += f'<path d="{rrect(0, 0, 360, 24, 12)}" fill="url(#loading-rainbow)"/>\n'
    out += "</g>\n</g>\n"
    out += text_field("wait", "loading-wait", 312, 430, 400, 48, "Please wait", 28)
    out += "</g>\n"
    return out + "</svg>\n"


# ---------------------------------------------------------------- the test advert

def testadvert_svg():
    out = HEAD.format(w=1024, h=768)
    out += ("<!-- The desktop stand-ins' full-screen advert (1024 x 768): clearly a test, with a "
            "close button. -->\n<defs>\n")
    out += ('<linearGradient id="ad-bg" x1="0" y1="0" x2="1" y2="1">'
            '<stop offset="0" stop-color="#2d2150"/><stop offset="1" stop-color="#4b3a8a"/>'
            "</linearGradient>\n</defs>\n")
    out += '<g data-symbol="TestAdvert" id="TestAdvert">\n'
    out += '<g inkscape:label="adBody" id="ad-adBody">\n'
    out += '<rect x="0" y="0" width="1024" height="768" fill="url(#ad-bg)"/>\n'
    # Diagonal stripes say "placeholder" at a glance.
    for k in range(-6, 16):
        x0 = k * 90
        out += (f'<polygon points="{x0},0 {x0 + 40},0 {x0 + 40 - 768 * 0.6},768 '
                f'{x0 - 768 * 0.6},768" fill="#ffffff" opacity="0.035"/>\n')
    out += f'<path d="{rrect(40, 36, 330, 76, 20)}" fill="#ffd23f" {line(5)}/>\n'
    out += text_field("label", "ad-label", 52, 42, 306, 64, "TEST ADVERT", 40)
    out += f'<path d="{rrect(192, 190, 640, 380, 44)}" fill="#000000" opacity="0.25"/>\n'
    out += f'<path d="{rrect(192, 178, 640, 380, 44)}" fill="#fffaf0" {line(6)}/>\n'
    out += f'<path d="{rrect(210, 196, 604, 344, 30)}" fill="none" stroke="#ffd6a8" stroke-width="5"/>\n'
    out += star(512, 262, 46, "#ffd23f", 5)
    out += star(420, 292, 18, "#ff8cc0", 3)
    out += star(604, 292, 18, "#7fdcb4", 3)
    out += text_field("headline", "ad-headline", 232, 330, 560, 64, "An advert would be here", 40)
    out += text_field("note", "ad-note", 232, 404, 560, 44,
                      "A stand-in: nothing real is advertised.", 22,
                      fill="#6b5a8a")
    out += f'<path d="{rrect(402, 462, 220, 64, 32)}" fill="#4fb8ef" {line(4)}/>\n'
    out += text_field("cta", "ad-cta", 402, 466, 220, 52, "Tap me", 28, fill="#ffffff")
    out += text_field("service", "ad-service", 40, 700, 944, 40, "Advert network", 22,
                      fill="#d9ccfb")
    out += "</g>\n"
    out += '<g data-clip="" inkscape:label="closeBtn" id="ad-closeBtn" transform="translate(960,68)">\n'
    out += '<circle cx="0" cy="5" r="38" fill="#000000" opacity="0.3"/>\n'
    out += f'<circle cx="0" cy="0" r="38" fill="#ffffff" {line(5)}/>\n'
    out += f'<path d="M-14,-14 L14,14 M14,-14 L-14,14" fill="none" {line(8)}/>\n'
    out += "</g>\n</g>\n"
    return out + "</svg>\n"


def main():
    for name, text in (("leaveui.svg", leaveui_svg()), ("loading.svg", loading_svg()),
                       ("testadvert.svg", testadvert_svg())):
        with open(os.path.join(OUT, name), "w", encoding="utf-8") as fh:
            fh.write(text)
        print("wrote", os.path.join("assets", "screens", name))


if __name__ == "__main__":
    main()
