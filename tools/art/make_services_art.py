#!/usr/bin/env python3
"""Writes assets/screens/privacy.svg (the privacy policy panel and the consent bar) and
assets/screens/rateprompt.svg (the desktop rate prompt) in the game's style: cream panels,
purple outlines, soft shadows and stars. Run from the top of the repository."""

INK = "#3b2a5a"
CREAM = "#fffaf0"
PEACH = "#ffd6a8"
ORANGE = "#ff9715"


def rr(x, y, w, h, r):
    r = min(r, w / 2, h / 2)
    return (f"M{x + r:g},{y:g} H{x + w - r:g} A{r:g},{r:g} 0 0 1 {x + w:g},{y + r:g} "
            f"V{y + h - r:g} A{r:g},{r:g} 0 0 1 {x + w - r:g},{y + h:g} H{x + r:g} "
            f"A{r:g},{r:g} 0 0 1 {x:g},{y + h - r:g} V{y + r:g} A{r:g},{r:g} 0 0 1 {x + r:g},{y:g} Z")


def star(cx, cy, R, fill, sw=3):
    import math
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        rad = R if i % 2 == 0 else R * 0.45
        pts.append(f"{cx + rad * math.cos(a):.1f},{cy + rad * math.sin(a):.1f}")
    return (f'<polygon points="{" ".join(pts)}" fill="{fill}" stroke="{INK}" stroke-width="{sw}" '
            f'stroke-linejoin="round" stroke-linecap="round"/>')


def field(label, ident, x, y, w, h, size, text, fill=INK, anchor="start", bold=False,
          baseline=None):
    tx = {"start": x + 2, "middle": x + w / 2, "end": x + w - 2}[anchor]
    ty = baseline if baseline is not None else y + 2 + size * 1.069
    weight = "bold" if bold else "normal"
    return (f'<g data-textfield="" inkscape:label="{label}" id="{ident}">\n'
            f'<rect x="{x:g}" y="{y:g}" width="{w:g}" height="{h:g}" fill="none"/>\n'
            f'<text x="{tx:g}" y="{ty:.2f}" font-family="Noto Sans" font-size="{size:g}" '
            f'font-weight="{weight}" fill="{fill}" text-anchor="{anchor}">{text}</text>\n</g>')


def panel(x, y, w, h, r=40):
    return "\n".join([
        f'<path d="{rr(x, y, w, h, r)}" fill="{INK}" opacity="0.2" transform="translate(0,10)"/>',
        f'<path d="{rr(x, y, w, h, r)}" fill="{CREAM}" stroke="{INK}" stroke-width="5" '
        f'stroke-linejoin="round" stroke-linecap="round"/>',
        f'<path d="{rr(x + 14, y + 14, w - 28, h - 28, r - 12)}" fill="none" stroke="{PEACH}" '
        f'stroke-width="4"/>',
    ])


def button(ident, label, w, h, top, face, size, text, at):
    """A pill button whose origin is its centre, with a label field `txt`, placed at `at`."""
    x, y = -w / 2, -h / 2
    return "\n".join([
        f'<g data-clip="" inkscape:label="{label}" id="{ident}" '
        f'transform="translate({at[0]:g},{at[1]:g})">',
        f'<path d="{rr(x, y + 6, w, h, h / 2)}" fill="{top}" stroke="{INK}" stroke-width="3.5" '
        f'stroke-linejoin="round"/>',
        f'<path d="{rr(x, y, w, h, h / 2)}" fill="{face}" stroke="{INK}" stroke-width="3.5" '
        f'stroke-linejoin="round"/>',
        f'<path d="{rr(x + h / 3, y + 6, w * 0.55, h * 0.16, h * 0.08)}" fill="#ffffff" '
        f'opacity="0.4"/>',
        field("txt", ident + "-txt", x + 8, y + 2, w - 16, h - 4, size, text, fill="#ffffff",
              anchor="middle", bold=True, baseline=y + h / 2 + size * 0.36),
        '</g>',
    ])


def privacy_svg():
    out = [
        '<svg xmlns="http://www.w3.org/2000/svg" '
        'xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="1024" '
        'height="768" viewBox="0 0 1024 768">',
        '  <!-- The privacy policy panel (origin at its centre, laid out for a stage 768 high) '
        'and the consent bar (origin at the middle of its top edge). Made by '
        'tools/art/make_services_art.py. -->',
        '<g transform="translate(512,384)">',
        '<g data-symbol="McPolicy" id="McPolicy">',
        # The veil keeps the start screen from taking presses while the policy is open.
        f'<rect inkscape:label="veil" id="policy-veil" x="-760" y="-520" width="1520" '
        f'height="1040" fill="{INK}" opacity="0.45"/>',
        panel(-460, -382, 920, 760),
        star(-420, -354, 15, "#ff8cc0", 2.5),
        star(-384, -358, 9, "#ffd23f", 2),
        field("title", "policy-title", -360, -382, 720, 40, 26, "Privacy Policy",
              anchor="middle", bold=True, baseline=-352),
        f'<path d="{rr(-430, -344, 790, 684, 22)}" fill="#ffffff" stroke="{PEACH}" '
        f'stroke-width="4"/>',
        f'<rect inkscape:label="txtMask" id="policy-txtMask" x="-426" y="-340" width="782" '
        f'height="676" fill="#ffffff"/>',
        # The offline picture: a cloud that lost its plug.
        '<g inkscape:label="offlineMC" id="policy-offline" transform="translate(-40,-150)">',
        f'<path d="M-110,40 C-150,40 -160,-10 -120,-20 C-125,-70 -60,-85 -35,-50 '
        f'C-15,-95 65,-90 70,-35 C115,-40 130,30 85,40 Z" fill="#dff3fd" stroke="{INK}" '
        f'stroke-width="5" stroke-linejoin="round"/>',
        f'<circle cx="-40" cy="0" r="6" fill="{INK}"/><circle cx="20" cy="0" r="6" fill="{INK}"/>',
        f'<path d="M-30,22 Q-10,10 10,22" fill="none" stroke="{INK}" stroke-width="4" '
        f'stroke-linecap="round"/>',
        f'<path d="M100,40 C120,60 150,60 160,90" fill="none" stroke="{INK}" stroke-width="5" '
        f'stroke-linecap="round"/>',
        f'<path d="{rr(150, 88, 30, 22, 6)}" fill="#ffd23f" stroke="{INK}" stroke-width="4"/>',
        f'<path d="M158,110 V124 M172,110 V124" stroke="{INK}" stroke-width="4" '
        f'stroke-linecap="round"/>',
        f'<path d="M205,92 l12,-12 M212,110 l18,0 M205,128 l12,12" stroke="{ORANGE}" '
        f'stroke-width="5" stroke-linecap="round"/>',
        '</g>',
        field("txt", "policy-txt", -410, -340, 740, 670, 20, "Privacy Policy", baseline=-316.9),
        # The scroll bar: a track and the knob (origin at its middle).
        f'<path d="{rr(380, -296, 20, 626, 10)}" fill="#ffe9cc" stroke="{INK}" stroke-width="3"/>',
        '<g data-clip="" inkscape:label="btnScroll" id="policy-btnScroll" '
        'transform="translate(390,-260)">',
        f'<path d="{rr(-17, -28, 34, 62, 17)}" fill="#c4690a" stroke="{INK}" stroke-width="3.5"/>',
        f'<path d="{rr(-17, -32, 34, 60, 17)}" fill="{ORANGE}" stroke="{INK}" stroke-width="3.5"/>',
        f'<path d="M-7,-10 H7 M-7,-2 H7 M-7,6 H7" stroke="#ffffff" stroke-width="3" '
        f'stroke-linecap="round"/>',
        '</g>',
        '<g data-instance="CrossButton" inkscape:label="btnClose" id="policy-btnClose" '
        'transform="translate(394,-386) scale(0.85)"/>',
        '</g>',
        '</g>',
        # The consent bar, drawn at the bottom of the page.
        '<g transform="translate(512,568)">',
        '<g data-symbol="McPrivacyBottomBar" id="McPrivacyBottomBar">',
        '<g data-clip="" inkscape:label="bg" id="bar-bg">',
        f'<rect x="-512" y="0" width="1024" height="200" fill="{CREAM}"/>',
        f'<rect x="-512" y="0" width="1024" height="7" fill="{INK}"/>',
        f'<rect x="-512" y="7" width="1024" height="5" fill="{PEACH}"/>',
        '</g>',
        field("txt", "bar-txt", -496, 12, 720, 188, 20,
              "By continuing to browse our website, you consent to use cookies. Learn More",
              bold=True),
        '<g data-clip="" inkscape:label="link" id="bar-link">',
        f'<rect x="0" y="-5" width="150" height="40" fill="{CREAM}"/>',
        '</g>',
        '<g data-clip="" inkscape:label="btnOk" id="bar-btnOk" transform="translate(370,100)">',
        f'<path d="{rr(-62, -24, 124, 48, 24)}" fill="#2b8431" stroke="{INK}" stroke-width="3" '
        f'transform="translate(0,5)"/>',
        f'<path d="{rr(-62, -27, 124, 48, 24)}" fill="#43b649" stroke="{INK}" stroke-width="3"/>',
        f'<path d="{rr(-44, -22, 60, 7, 3.5)}" fill="#ffffff" opacity="0.4"/>',
        # The label's holder puts the top of its box on the centre line's half height, as the
        # bar's text fitting centres on half the field's own height.
        '<g inkscape:label="txt" id="bar-btnOk-holder" transform="translate(0,-25)">',
        field("txt", "bar-btnOk-txt", -56, 0, 112, 44, 28, "OKAY", fill="#ffffff",
              anchor="middle", bold=True, baseline=32),
        '</g>',
        '</g>',
        '</g>',
        '</g>',
        '</svg>',
    ]
    return "\n".join(out) + "\n"


def rate_svg():
    out = [
        '<svg xmlns="http://www.w3.org/2000/svg" '
        'xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="700" '
        'height="460" viewBox="0 0 700 460">',
        '  <!-- The rate prompt of the desktop build (origin at its centre). Made by '
        'tools/art/make_services_art.py. -->',
        '<g transform="translate(350,222)">',
        '<g data-symbol="RatePromptDialog" id="RatePromptDialog">',
        panel(-310, -200, 620, 400),
        star(-268, -158, 17, "#ff8cc0"),
        star(268, -158, 17, "#7fdcb4"),
        # The title's box starts at the inner border, not above it: letters centred in it keep
        # their accents and marks (Hungarian, Thai, Arabic, Hindi) clear of the border.
        field("title", "rate-title", -240, -187, 480, 62, 44, "RATE US", anchor="middle",
              bold=True, baseline=-141),
    ]
    for i in range(5):
        out.append(star(-120 + i * 60, -102, 24, "#ffd23f", 3.5))
    out += [
        field("message", "rate-message", -270, -74, 540, 92, 26,
              "Do you like this game?", anchor="middle",
              baseline=-40),
        button("rate-rateBtn", "rateBtn", 340, 66, "#2b8431", "#43b649", 32, "Rate Now",
               (0, 62)),
        button("rate-laterBtn", "laterBtn", 250, 54, "#2467a8", "#3d98e6", 24, "Not Now",
               (-142, 148)),
        button("rate-neverBtn", "neverBtn", 250, 54, "#6d5a91", "#9a86c2", 24,
               "Don't ask again", (142, 148)),
        '</g>',
        '</g>',
        '</svg>',
    ]
    return "\n".join(out) + "\n"


if __name__ == "__main__":
    with open("assets/screens/privacy.svg", "w") as f:
        f.write(privacy_svg())
    with open("assets/screens/rateprompt.svg", "w") as f:
        f.write(rate_svg())
