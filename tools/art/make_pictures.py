#!/usr/bin/env python3
"""Writes the colouring pictures assets/pictures/pic01.svg ... pic10.svg.

Usage: tools/art/make_pictures.py [N ...]   (no numbers: all ten)

Each picture below lists its regions bottom to top; see artlib.py for how the line work is
derived from them. The SVG files are the deliverable and can be edited in Inkscape directly;
this script is only a convenient way to keep fills and outlines in register while drawing.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from artlib import (  # noqa: E402
    FINE,
    Blob,
    EllipseBand,
    Tube,
    Circle,
    Ellipse,
    Path,
    Picture,
    Poly,
    Rect,
    RegPoly,
    Star,
    on_circle,
    region_report,
    transformed,
)

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "pictures")


def P(p):
    return f"{p[0]:.1f},{p[1]:.1f}"


def lens(cx, cy, r, a1, a2, pull):
    """A band along a circle's edge: the arc from angle a1 to a2 and a curve back inside.

    pull moves the inner curve's control point from the chord's middle towards the centre
    (0) or past it (1 = the centre itself).
    """
    p1 = on_circle(cx, cy, r, a1)
    p2 = on_circle(cx, cy, r, a2)
    mx, my = (p1[0] + p2[0]) / 2, (p1[1] + p2[1]) / 2
    qx, qy = mx + (cx - mx) * pull, my + (cy - my) * pull
    large = 1 if (a2 - a1) % 360 > 180 else 0
    return Path(f"M{P(p1)} A{r},{r} 0 {large},1 {P(p2)} Q{qx:.1f},{qy:.1f} {P(p1)} Z")


# ----------------------------------------------------------------------------------------------


def pic01():
    p = Picture(1, "A cat with a ball of wool")
    # room
    p.region("wall", Rect(0, 0, 655, 440, line=False))
    p.region("floor", Rect(0, 430, 655, 225, line=False))
    p.region("skirting board", Rect(0, 420, 655, 26))
    p.region("mouse hole", Path("M560,446 L560,408 A28,28 0 0,1 616,408 L616,446 Z"))
    # window with curtains
    p.region("window frame", Rect(56, 54, 198, 230, rx=6))
    for k, (x, y) in enumerate(((76, 78), (165, 78), (76, 181), (165, 181)), 1):
        p.region(f"window pane {k}", Rect(x, y, 69, 83, rx=2))
    p.region("sun", Circle(121, 120, 22))
    p.region("left curtain",
             Blob([(30, 50, 0), (94, 50, 0), (90, 110), (72, 190), (86, 262), (96, 300, 0),
                   (30, 300, 0)]))
    p.region("right curtain",
             Blob([(280, 50, 0), (216, 50, 0), (220, 110), (238, 190), (224, 262), (214, 300, 0),
                   (280, 300, 0)]))
    p.curve([(48, 66), (52, 150), (46, 220), (50, 288)])
    p.curve([(262, 66), (258, 150), (264, 220), (260, 288)])
    p.region("curtain rod", Rect(20, 38, 270, 20, rx=10))
    p.region("left knob", Circle(20, 48, 16))
    p.region("right knob", Circle(290, 48, 16))
    # picture on the wall
    p.stroke("M478,82 L530,46 L582,82")
    p.dot(530, 46, 5)
    p.region("picture frame", Rect(452, 78, 156, 126, rx=6))
    p.region("picture", Rect(474, 100, 112, 82, rx=2))
    p.region("fish tail", Poly([(482, 117), (516, 141), (482, 165)]))
    p.region("fish", Ellipse(542, 141, 32, 21))
    p.dot(557, 134, 4)
    p.stroke("M548,149 Q556,154 563,148")
    # rug
    p.region("rug", Ellipse(320, 585, 300, 62))
    p.region("rug ring", Ellipse(320, 585, 236, 45))
    p.region("rug middle", Ellipse(320, 585, 166, 28))
    # cat
    p.region("tail",
             Blob([(240, 540), (188, 546), (148, 520), (132, 474), (146, 428), (170, 414),
                   (186, 428), (168, 458), (172, 492), (196, 510), (240, 508)]))
    p.region("body",
             Blob([(228, 556), (214, 496), (224, 432), (248, 386), (300, 370), (352, 386),
                   (376, 432), (386, 496), (372, 556), (300, 566)]))
    p.region("left hind foot", Ellipse(226, 552, 36, 18))
    p.region("right hind foot", Ellipse(374, 552, 36, 18))
    p.region("tummy", Ellipse(300, 458, 44, 62))
    p.region("left front leg", Ellipse(268, 500, 23, 58))
    p.region("right front leg", Ellipse(332, 500, 23, 58))
    p.region("left front paw", Ellipse(264, 556, 29, 17))
    p.stroke("M256,550 L256,564")
    p.stroke("M270,550 L270,564")
    p.region("right front paw", Ellipse(336, 556, 29, 17))
    p.stroke("M330,550 L330,564")
    p.stroke("M344,550 L344,564")
    p.region("left ear", Path("M206,262 L210,160 Q212,138 233,152 L298,214 Z"))
    p.region("left inner ear", Path("M222,240 L225,178 Q226,165 238,174 L282,214 Z"))
    p.region("right ear", Path("M394,262 L390,160 Q388,138 367,152 L302,214 Z"))
    p.region("right inner ear", Path("M378,240 L375,178 Q374,165 362,174 L318,214 Z"))
    p.region("head", Ellipse(300, 300, 96, 80))
    p.curve([(288, 228), (290, 246)])
    p.curve([(300, 224), (300, 246)])
    p.curve([(312, 228), (310, 246)])
    p.region("left eye", Ellipse(262, 290, 20, 24))
    p.dot(268, 295, 9)
    p.region("right eye", Ellipse(338, 290, 20, 24))
    p.dot(344, 295, 9)
    # whiskers first so the muzzle hides their roots
    for y0, y1 in ((326, 316), (336, 338), (346, 360)):
        p.stroke(f"M280,{y0} L214,{y1}")
        p.stroke(f"M320,{y0} L386,{y1}")
    p.region("muzzle", Circle(284, 334, 21), Circle(316, 334, 21))
    p.ink(Path("M288,317 Q300,311 312,317 Q308,328 300,330 Q292,328 288,317 Z"))
    p.stroke("M300,330 L300,338 M286,342 Q294,349 300,338 Q306,349 314,342")
    p.region("collar", Path("M246,356 Q300,392 354,356 L358,376 Q300,414 242,376 Z"))
    p.region("bell", Circle(300, 408, 18))
    p.stroke("M284,412 Q300,418 316,412")
    # ball of wool with a loose strand across the rug
    p.curve([(436, 566), (400, 600), (344, 612), (292, 602)], sw=4)
    p.region("ball of wool", Circle(492, 548, 60))
    p.region("wool band", lens(492, 548, 60, 195, 300, 0.45))
    p.region("wool band 2", lens(492, 548, 60, 15, 125, 0.35))
    return p


def flower(p, name, cx, cy, base, leaves=((-1, 0.55), (1, 0.75)), petal=17, dist=24):
    """A five-petal flower on a stem from (cx, cy) down to base, with leaves on the stem."""
    p.stroke(f"M{cx},{cy} L{cx},{base}", sw=4)
    for side, t in leaves:
        y = cy + (base - cy) * t
        tip = (cx + side * 58, y - 30)
        p.region(f"{name} leaf", Blob([(cx, y, 0), (cx + side * 24, y - 32), tip + (0,),
                                       (cx + side * 36, y - 2)]))
    p.region(f"{name} petals",
             *[Circle(*on_circle(cx, cy, dist, -90 + 72 * k), petal) for k in range(5)])
    p.region(f"{name} middle", Circle(cx, cy, 16))


def grass_tuft(p, x, y):
    p.stroke(f"M{x - 7},{y} Q{x - 7},{y - 9} {x - 14},{y - 15} M{x},{y} Q{x},{y - 12} {x + 1},{y - 21} "
             f"M{x + 7},{y} Q{x + 7},{y - 9} {x + 14},{y - 15}")


def pic02():
    p = Picture(2, "A puppy in the garden")
    p.region("sky", Rect(0, 0, 655, 380, line=False))
    for k in range(8):
        a = 22.5 + 45 * k
        p.stroke(f"M{P(on_circle(575, 92, 60, a))} L{P(on_circle(575, 92, 78, a))}", sw=4)
    p.region("sun", Circle(575, 92, 46))
    p.region("cloud", Circle(118, 100, 30), Circle(158, 84, 38), Circle(198, 102, 28),
             Rect(118, 92, 80, 38, rx=18))
    p.region("small cloud", Circle(340, 64, 24), Circle(372, 50, 32), Circle(404, 66, 22),
             Rect(340, 56, 64, 32, rx=15))
    # butterfly
    p.curve([(76, 178), (70, 160), (58, 148)])
    p.curve([(84, 178), (90, 160), (102, 148)])
    p.dot(58, 148, 4)
    p.dot(102, 148, 4)
    p.region("butterfly wing", Ellipse(56, 186, 26, 19, rot=-30))
    p.region("butterfly wing 2", Ellipse(104, 186, 26, 19, rot=30))
    p.region("butterfly wing 3", Ellipse(62, 218, 19, 15, rot=25))
    p.region("butterfly wing 4", Ellipse(98, 218, 19, 15, rot=-25))
    p.region("butterfly body", Ellipse(80, 202, 10, 27))
    # fence
    p.region("top rail", Rect(0, 286, 655, 22))
    p.region("bottom rail", Rect(0, 334, 655, 46))
    for k, x in enumerate((14, 76, 138)):
        p.region(f"picket {k + 1}",
                 Poly([(x, 390), (x, 262), (x + 20, 242), (x + 40, 262), (x + 40, 390)]))
    p.region("grass", Path("M0,370 C110,354 220,380 330,368 C440,356 550,378 655,362 "
                           "L655,655 L0,655 Z"))
    for x, y in ((150, 440), (215, 632), (395, 640), (470, 640), (630, 480)):
        grass_tuft(p, x, y)
    # kennel and bowl
    p.region("kennel", Poly([(422, 472), (422, 305), (500, 240), (578, 305), (578, 472)]))
    p.region("kennel roof", Poly([(396, 318), (500, 218), (604, 318), (586, 338), (500, 256),
                                  (414, 338)]))
    p.region("kennel door", Path("M466,472 L466,404 A34,34 0 0 1 534,404 L534,472 Z"))
    p.region("name plate", Circle(500, 320, 20))
    p.region("bowl", Path("M470,502 Q528,514 586,502 L576,538 Q528,548 480,538 Z"))
    p.region("dog food", Ellipse(528, 502, 58, 13))
    # flowers
    flower(p, "flower", 62, 430, 655)
    flower(p, "flower 2", 128, 540, 655, leaves=((1, 0.6),))
    flower(p, "flower 3", 606, 570, 655, leaves=((-1, 0.75),))
    # puppy
    p.region("tail", Blob([(335, 500), (368, 478), (392, 440), (406, 418), (420, 424),
                           (412, 452), (388, 496), (350, 528)]))
    p.region("body", Blob([(210, 556), (200, 500), (212, 440), (240, 396), (280, 384),
                           (320, 396), (348, 440), (360, 500), (350, 556), (280, 566)]))
    p.region("left back foot", Ellipse(208, 552, 38, 19))
    p.region("right back foot", Ellipse(352, 552, 38, 19))
    p.region("chest", Ellipse(280, 444, 40, 48))
    p.region("left front leg", Ellipse(252, 505, 22, 52))
    p.region("right front leg", Ellipse(308, 505, 22, 52))
    p.region("left front paw", Ellipse(250, 556, 28, 16))
    p.stroke("M242,561 L242,569 M258,561 L258,569")
    p.region("right front paw", Ellipse(310, 556, 28, 16))
    p.stroke("M302,561 L302,569 M318,561 L318,569")
    p.region("head", Ellipse(280, 318, 84, 70))
    p.region("eye patch", Ellipse(318, 296, 38, 40))
    p.region("left ear", Blob([(216, 262), (180, 270), (158, 320), (162, 376), (186, 394),
                               (208, 370), (214, 318)]))
    p.region("right ear", Blob([(344, 262), (380, 270), (402, 320), (398, 376), (374, 394),
                                (352, 370), (346, 318)]))
    p.region("left eye", Ellipse(248, 302, 20, 24))
    p.dot(253, 311, 7.5)
    p.region("right eye", Ellipse(312, 302, 20, 24))
    p.dot(317, 311, 7.5)
    p.region("muzzle", Ellipse(280, 354, 42, 27))
    p.ink(Ellipse(280, 340, 16, 11))
    p.stroke("M280,350 L280,360 M262,362 Q271,370 280,360 Q289,370 298,362")
    p.region("collar", Path("M222,378 Q280,410 338,378 L342,398 Q280,434 218,398 Z"))
    p.region("tongue", Path("M265,366 L295,366 L295,380 Q295,397 280,397 Q265,397 265,380 Z", sw=4))
    p.region("name tag", Circle(280, 428, 16))
    # toys
    p.region("bone", Rect(256, 604, 96, 22), Circle(256, 602, 13), Circle(256, 628, 13),
             Circle(352, 602, 13), Circle(352, 628, 13))
    p.region("ball", Circle(430, 566, 36))
    p.region("ball stripe", lens(430, 566, 36, 200, 340, 0.5))
    return p


def pic03():
    p = Picture(3, "A fire engine in town")
    p.region("sky", Rect(0, 0, 655, 450, line=False))
    p.region("sun", Circle(600, 62, 36))
    p.region("cloud", Circle(300, 58, 22), Circle(330, 46, 30), Circle(362, 58, 22),
             Rect(300, 50, 62, 30, rx=14))
    # houses behind the street
    for k, (x, y, w) in enumerate(((14, 160, 150), (176, 110, 150), (338, 180, 140),
                                   (490, 130, 150)), 1):
        p.region(f"house {k}", Rect(x, y, w, 460 - y))
        p.region(f"house {k} roof", Rect(x - 6, y - 16, w + 12, 24, rx=4))
        gap = (w - 2 * 40) / 3
        for j in range(2):
            p.region(f"house {k} window {j + 1}", Rect(x + gap + j * (40 + gap), y + 28, 40, 46,
                                                        rx=4))
    p.region("pavement", Rect(0, 440, 655, 40))
    p.region("kerb", Rect(0, 474, 655, 22))
    p.region("road", Rect(0, 494, 655, 161, line=False))
    for x in (20, 150, 280, 410, 540):
        p.region("road marking", Rect(x, 612, 80, 20, rx=5))
    # fire hydrant on the pavement
    p.region("hydrant cap", Circle(46, 394, 20))
    p.region("hydrant nozzles", Rect(6, 410, 80, 26, rx=6))
    p.region("hydrant", Rect(26, 394, 40, 78, rx=4))
    # the fire engine
    p.region("body", Rect(96, 300, 330, 220, rx=10))
    p.region("cab", Path("M410,520 L410,296 Q410,284 422,284 L520,284 Q536,284 546,298 "
                         "L606,388 Q620,404 620,424 L620,520 Z"))
    for k, x in enumerate((116, 208), 1):
        p.region(f"locker {k}", Rect(x, 326, 80, 118, rx=6))
        p.stroke(f"M{x + 28},{432} L{x + 52},{432}", sw=5)
    p.region("hose reel", Circle(353, 385, 56))
    p.region("hose", Circle(353, 385, 36))
    p.region("reel middle", Circle(353, 385, 13))
    p.region("stripe", Rect(96, 460, 524, 28))
    p.region("door", Rect(430, 300, 112, 152, rx=8))
    p.stroke("M512,418 L530,418", sw=5)
    p.region("cab window", Path("M444,314 L512,314 Q522,314 526,324 L532,340 L532,388 "
                                "L444,388 Z"))
    p.region("windscreen", Path("M556,304 L598,368 Q604,380 590,380 L566,380 Q556,380 556,370 Z"))
    p.region("headlight", Circle(598, 430, 15))
    p.region("bumper", Rect(592, 488, 46, 28, rx=8))
    for a in (-150, -120, -60, -30):
        p.stroke(f"M{P(on_circle(484, 284, 34, a))} L{P(on_circle(484, 284, 50, a))}", sw=4)
    p.region("beacon", Path("M458,286 A26,26 0 0 1 510,286 Z"))
    p.region("ladder", Rect(100, 244, 316, 60, rx=6))
    for k in range(8):
        p.region(f"ladder gap {k + 1}", Rect(112 + 38 * k, 262, 26, 24, rx=2, sw=4))
    for k, cx in enumerate((202, 532), 1):
        p.region(f"wheel arch {k}", Path(f"M{cx - 64},520 A64,64 0 0 1 {cx + 64},520 Z"))
        p.region(f"tyre {k}", Circle(cx, 540, 50))
        p.region(f"wheel {k}", Circle(cx, 540, 24))
        p.dot(cx, 540, 5)
    return p


def daisy(p, name, cx, cy, petal=15, dist=21):
    p.region(f"{name} petals",
             *[Circle(*on_circle(cx, cy, dist, -90 + 72 * k), petal) for k in range(5)])
    p.region(f"{name} middle", Circle(cx, cy, 14))


def sun_rays(p, cx, cy, r0, r1, n=8, start=22.5):
    for k in range(n):
        a = start + 360 * k / n
        p.stroke(f"M{P(on_circle(cx, cy, r0, a))} L{P(on_circle(cx, cy, r1, a))}", sw=4)


def pic04():
    p = Picture(4, "A steam train in the hills")
    p.region("sky", Rect(0, 0, 655, 430, line=False))
    sun_rays(p, 84, 84, 56, 74)
    p.region("sun", Circle(84, 84, 42))
    p.region("cloud", Circle(236, 74, 24), Circle(268, 60, 32), Circle(302, 76, 22),
             Rect(236, 66, 66, 32, rx=15))
    p.region("small cloud", Circle(532, 80, 20), Circle(558, 68, 26), Circle(584, 82, 18),
             Rect(532, 74, 52, 26, rx=12))
    p.curve([(300, 206), (312, 196), (322, 206)])
    p.curve([(322, 206), (332, 196), (344, 206)])
    p.curve([(420, 70), (430, 62), (438, 70)])
    p.curve([(438, 70), (446, 62), (456, 70)])
    p.region("far hill", Path("M0,360 C150,330 250,300 330,290 C420,240 540,220 655,260 "
                              "L655,655 L0,655 Z"))
    p.region("far tree trunk", Rect(595, 222, 22, 40))
    p.region("far tree", Circle(592, 204, 20), Circle(606, 188, 22), Circle(622, 204, 20),
             Circle(606, 212, 20))
    p.region("near hill", Path("M0,280 C80,220 200,220 300,300 C360,350 420,380 520,400 "
                               "C580,410 620,410 655,405 L655,655 L0,655 Z"))
    p.region("tree trunk", Rect(98, 240, 26, 110))
    p.region("tree", Circle(86, 226, 26), Circle(110, 200, 30), Circle(136, 226, 26),
             Circle(111, 238, 26))
    p.region("field", Path("M0,468 C160,440 400,462 655,448 L655,655 L0,655 Z"))
    # railway
    p.region("track bed", Rect(0, 522, 655, 38))
    for k, x in enumerate(range(18, 640, 64), 1):
        p.region(f"sleeper {k}", Rect(x, 530, 44, 24, rx=3, sw=4))
    # smoke, oldest puff first
    p.region("smoke 4", Circle(414, 166, 42))
    p.region("smoke 3", Circle(476, 192, 36))
    p.region("smoke 2", Circle(522, 226, 30))
    p.region("smoke 1", Circle(554, 262, 24))
    # carriage
    p.region("carriage", Rect(24, 350, 196, 132, rx=12))
    p.region("carriage roof", Rect(14, 334, 216, 26, rx=12))
    for k, x in enumerate((42, 102, 162), 1):
        p.region(f"carriage window {k}", Rect(x, 374, 40, 48, rx=6))
    p.region("coupling", Rect(212, 452, 32, 20, rx=4))
    # tender with its coal
    p.region("coal", Path("M240,366 Q248,330 268,342 Q282,320 298,340 Q314,326 324,366 Z"))
    p.region("tender", Rect(236, 360, 92, 122, rx=6))
    # locomotive
    p.region("chassis", Rect(324, 446, 292, 36, rx=6))
    p.region("chimney", Path("M544,360 L536,300 L582,300 L574,360 Z"))
    p.region("chimney top", Rect(528, 284, 62, 22, rx=8))
    p.region("dome", Path("M464,360 A26,26 0 0 1 516,360 Z"))
    p.region("boiler", Rect(410, 356, 190, 96, rx=14))
    p.region("smokebox", Rect(586, 350, 30, 108, rx=12))
    p.region("lamp", Path("M608,366 L626,358 Q634,356 634,364 L634,398 Q634,406 626,404 "
                          "L608,396 Z"))
    p.region("cab", Rect(326, 310, 98, 140))
    p.region("cab roof", Rect(314, 292, 122, 24, rx=8))
    p.region("cab window", Rect(346, 330, 58, 54, rx=8))
    p.region("cowcatcher", Poly([(598, 466), (618, 466), (648, 522), (598, 522)]))
    for k, (cx, r) in enumerate(((62, 22), (182, 22), (250, 22), (312, 22), (578, 24)), 1):
        p.region(f"small wheel {k}", Circle(cx, 524 - r, r))
        p.dot(cx, 524 - r, 5)
    for k, cx in enumerate((398, 488), 1):
        p.region(f"big wheel {k}", Circle(cx, 488, 36))
        p.region(f"big wheel {k} hub", Circle(cx, 488, 15))
    # flowers in the grass
    for k, (x, y) in enumerate(((70, 606), (206, 618), (452, 612), (590, 602)), 1):
        daisy(p, f"daisy {k}", x, y)
    return p


def wavy_line(x0, y0, height, sway, waves=1.5, steps=8):
    """Points up a gently waving line from (x0, y0)."""
    return [(x0 + sway * math.sin(k / steps * waves * 2 * math.pi), y0 - height * k / steps)
            for k in range(steps + 1)]


def seaweed(p, name, x0, y0, height, sway=14, w0=34, w1=20, waves=1.5):
    pts = wavy_line(x0, y0, height, sway, waves)
    ws = [w0 + (w1 - w0) * k / (len(pts) - 1) for k in range(len(pts))]
    p.region(name, Tube(pts, ws))


def pacman(cx, cy, r, mouth_dir, mouth=60, **kw):
    """A circle with a wedge cut out (a crab's pincer)."""
    a1, a2 = mouth_dir + mouth / 2, mouth_dir - mouth / 2
    p1, p2 = on_circle(cx, cy, r, a1), on_circle(cx, cy, r, a2)
    return Path(f"M{cx},{cy} L{P(p1)} A{r},{r} 0 1,1 {P(p2)} Z", **kw)


def rounded_star(cx, cy, ro, ri, rot=-90, tension=0.55):
    pts = [on_circle(cx, cy, ro if k % 2 == 0 else ri, rot + 36 * k) for k in range(10)]
    return Blob(pts, tension=tension)


def pic05():
    p = Picture(5, "A fish and friends under the sea")
    p.region("water", Rect(0, 0, 655, 655, line=False))
    p.region("surface", Path(
        "M0,0 L655,0 L655,36 C628,52 600,20 572,36 C544,52 516,20 488,36 C460,52 432,20 404,36 "
        "C376,52 348,20 320,36 C292,52 264,20 236,36 C208,52 180,20 152,36 C124,52 96,20 68,36 "
        "C40,52 20,30 0,36 Z"))
    seaweed(p, "seaweed", 28, 600, 270)
    seaweed(p, "tall seaweed", 612, 600, 330, sway=-16, w0=36)
    seaweed(p, "small seaweed", 566, 596, 190, sway=12, w0=30, waves=1.2)
    p.region("sand", Path("M0,540 C120,520 240,560 380,540 C500,522 580,548 655,530 "
                          "L655,655 L0,655 Z"))
    p.region("rock", Blob([(560, 600), (572, 560), (606, 544), (640, 556), (655, 580, 0),
                           (655, 610, 0), (600, 618)]))
    # bubbles
    for k, (x, y, r) in enumerate(((196, 180, 14), (176, 134, 17), (190, 80, 21),
                                   (270, 340, 14), (252, 300, 18), (436, 444, 15),
                                   (452, 402, 19)), 1):
        p.region(f"bubble {k}", Circle(x, y, r))
    # big fish, facing left
    p.region("tail fin", Path("M424,230 L506,170 Q522,162 520,180 L500,230 L520,280 "
                              "Q522,298 506,290 Z"))
    p.region("top fin", Path("M272,180 C292,130 352,118 404,164 L394,194 L282,196 Z"))
    p.region("bottom fin", Path("M318,286 C326,322 358,334 386,320 L372,282 Z"))
    p.region("fish", Ellipse(330, 230, 110, 68))
    p.region("stripe", EllipseBand(330, 230, 110, 68, 292, 330, bend=-10))
    p.region("stripe 2", EllipseBand(330, 230, 110, 68, 360, 396, bend=-10))
    p.region("side fin", Ellipse(318, 258, 30, 15, rot=20))
    p.region("eye", Circle(262, 214, 20))
    p.dot(256, 216, 7.5)
    p.stroke("M226,248 Q236,258 248,250")
    # two little fish
    p.region("little fish tail", Poly([(584, 112), (626, 84), (626, 140)]))
    p.region("little fish", Ellipse(544, 112, 48, 30))
    p.region("little fish stripe", EllipseBand(544, 112, 48, 30, 540, 568, bend=-6))
    p.dot(522, 104, 5)
    p.stroke("M502,120 Q508,126 516,122")
    p.region("second fish tail", Poly([(56, 262), (16, 236), (16, 288)]))
    p.region("second fish", Ellipse(96, 262, 46, 28))
    p.region("second fish stripe", EllipseBand(96, 262, 46, 28, 72, 100, bend=6))
    p.dot(118, 254, 5)
    p.stroke("M136,270 Q130,276 122,273")
    # octopus
    tentacles = (
        [(142, 466), (118, 490), (104, 516), (102, 538), (88, 552), (72, 546)],
        [(172, 472), (166, 502), (160, 528), (154, 546), (140, 558), (126, 550)],
        [(208, 472), (214, 502), (220, 528), (226, 546), (240, 558), (254, 550)],
        [(238, 466), (262, 490), (276, 516), (278, 538), (292, 552), (308, 546)],
    )
    for k, c in enumerate(tentacles, 1):
        p.region(f"tentacle {k}", Tube(c, [42, 36, 31, 27, 23, 20]))
    p.region("octopus", Path("M124,470 C114,380 164,362 190,362 C216,362 266,380 256,470 "
                             "C228,486 152,486 124,470 Z"))
    p.region("octopus eye", Ellipse(166, 428, 21, 25))
    p.dot(170, 436, 7)
    p.region("octopus eye 2", Ellipse(214, 428, 21, 25))
    p.dot(218, 436, 7)
    p.stroke("M174,462 Q190,474 206,462")
    # crab
    for side in (-1, 1):
        for k in range(3):
            x = 430 + side * (40 + k * 8)
            y = 570 + k * 10
            p.stroke(f"M{x},{y} L{x + side * 30},{y + 8} L{x + side * 38},{y + 24}", sw=5)
    p.region("crab arm", Tube([(394, 554), (372, 532), (350, 516)], [26, 26, 26]))
    p.region("crab arm 2", Tube([(466, 554), (488, 532), (510, 516)], [26, 26, 26]))
    p.region("crab claw", pacman(342, 498, 27, -120))
    p.region("crab claw 2", pacman(518, 498, 27, -60))
    p.stroke("M412,536 L404,506 M448,536 L456,506", sw=5)
    p.region("crab", Ellipse(430, 566, 60, 36))
    p.stroke("M412,576 Q430,590 448,576")
    p.region("crab eye", Circle(402, 488, 20))
    p.dot(406, 495, 6)
    p.region("crab eye 2", Circle(458, 488, 20))
    p.dot(454, 495, 6)
    # starfish
    p.region("starfish", rounded_star(290, 606, 48, 24, rot=-80))
    for a in range(-80, 280, 72):
        p.dot(*on_circle(290, 606, 27, a), 3)
    # jellyfish
    for x0 in (66, 92, 118):
        p.curve([(x0, 136), (x0 - 8, 160), (x0 + 6, 184), (x0 - 6, 208)], sw=4)
    p.region("jellyfish", Path("M46,136 C46,70 138,70 138,136 Q115,152 92,138 "
                               "Q69,152 46,136 Z"))
    p.dot(76, 112, 5)
    p.dot(108, 112, 5)
    p.stroke("M80,124 Q92,132 104,124")
    return p


def fluffy_tree(p, name, cx, cy, r, trunk_h, trunk_w=28):
    """A round tree: a trunk under a crown of four overlapping circles."""
    p.region(f"{name} trunk", Rect(cx - trunk_w / 2, cy, trunk_w, trunk_h))
    p.region(name, Circle(cx - r * 0.85, cy - r * 0.1, r * 0.9), Circle(cx, cy - r * 0.75, r),
             Circle(cx + r * 0.85, cy - r * 0.1, r * 0.9), Circle(cx, cy + r * 0.2, r * 0.9))


def happy_sun(p, cx, cy, r):
    sun_rays(p, cx, cy, r + 14, r + 32)
    p.region("sun", Circle(cx, cy, r))
    p.dot(cx - r * 0.35, cy - r * 0.2, 4)
    p.dot(cx + r * 0.35, cy - r * 0.2, 4)
    p.stroke(f"M{cx - r * 0.45:.1f},{cy + r * 0.2:.1f} Q{cx},{cy + r * 0.6:.1f} "
             f"{cx + r * 0.45:.1f},{cy + r * 0.2:.1f}")


def pic06():
    p = Picture(6, "A cow on the farm")
    p.region("sky", Rect(0, 0, 655, 400, line=False))
    happy_sun(p, 86, 84, 42)
    p.region("cloud", Circle(276, 78, 24), Circle(308, 62, 32), Circle(342, 78, 22),
             Rect(276, 70, 66, 32, rx=15))
    for x, y in ((500, 120), (560, 84)):
        p.curve([(x - 22, y), (x - 11, y - 10), (x, y)])
        p.curve([(x, y), (x + 11, y - 10), (x + 22, y)])
    p.region("hills", Path("M0,330 C120,270 260,280 360,330 C460,290 560,280 655,310 "
                           "L655,655 L0,655 Z"))
    fluffy_tree(p, "tree", 80, 232, 38, 112)
    p.region("field", Path("M0,420 C200,400 400,430 655,405 L655,655 L0,655 Z"))
    # barn
    p.region("barn", Poly([(460, 524), (460, 352), (488, 290), (545, 258), (602, 290),
                           (630, 352), (630, 524)]))
    p.region("barn roof", Poly([(438, 356), (472, 278), (545, 236), (618, 278), (652, 356),
                                (630, 356), (602, 292), (545, 260), (488, 292), (460, 356)]))
    p.region("loft window", Rect(523, 286, 44, 40, rx=4))
    p.region("barn door frame", Rect(485, 396, 120, 128))
    p.region("barn door", Rect(503, 414, 42, 110))
    p.dot(536, 470, 4)
    p.region("barn door 2", Rect(545, 414, 42, 110))
    p.dot(554, 470, 4)
    p.region("hay bale", Circle(606, 574, 42))
    p.curve([(606, 574), (618, 568), (620, 584), (602, 592), (588, 574), (600, 554), (626, 556),
             (638, 580)])
    # cow
    p.stroke("M106,404 Q84,440 90,492", sw=5)
    p.region("tail tuft", Blob([(78, 490), (102, 488), (104, 514), (90, 528), (76, 514)]))
    for k, x in enumerate((128, 178, 282, 326), 1):
        p.region(f"leg {k}", Rect(x, 470, 34, 108, rx=12))
    for k, x in enumerate((128, 178, 282, 326), 1):
        p.region(f"hoof {k}", Rect(x - 3, 564, 40, 24, rx=7))
    p.region("udder", Path("M200,486 Q200,530 230,530 Q260,530 260,486 Z"))
    p.region("cow", Blob([(100, 420), (120, 370), (200, 352), (300, 356), (370, 380), (380, 440),
                          (350, 496), (250, 506), (140, 498), (104, 470)]))
    p.region("spot", Blob([(150, 382), (192, 374), (212, 402), (192, 432), (150, 430),
                           (136, 406)]))
    p.region("spot 2", Blob([(252, 420), (290, 412), (312, 440), (292, 474), (254, 470),
                             (240, 446)]))
    p.region("horn", Tube([(356, 314), (353, 292), (344, 274)], [28, 25, 22]))
    p.region("horn 2", Tube([(404, 314), (407, 292), (416, 274)], [28, 25, 22]))
    p.region("ear", Ellipse(318, 334, 32, 16, rot=-20))
    p.region("ear 2", Ellipse(442, 334, 32, 16, rot=20))
    p.region("head", Blob([(340, 300), (420, 300), (438, 350), (422, 410), (338, 410),
                           (322, 350)]))
    p.region("eye", Ellipse(360, 342, 16, 19))
    p.dot(364, 348, 6)
    p.region("eye 2", Ellipse(400, 342, 16, 19))
    p.dot(396, 348, 6)
    p.region("muzzle", Ellipse(380, 398, 50, 32))
    p.ink(Ellipse(364, 394, 6, 8))
    p.ink(Ellipse(396, 394, 6, 8))
    p.stroke("M362,414 Q380,424 398,414")
    # chick
    p.stroke("M474,624 L470,640 M488,624 L492,640", sw=4)
    p.region("chick", Circle(480, 602, 26))
    p.region("chick head", Circle(500, 574, 18))
    p.ink(Poly([(515, 570), (530, 576), (515, 582)]))
    p.dot(504, 570, 3.5)
    p.curve([(464, 600), (476, 612), (492, 604)])
    # flowers
    daisy(p, "daisy", 40, 612)
    daisy(p, "daisy 2", 400, 622)
    daisy(p, "daisy 3", 250, 618)
    return p


def pic07():
    p = Picture(7, "A rocket in space")
    p.region("space", Rect(0, 0, 655, 655, line=False))
    for k, (x, y, r, rot) in enumerate(((300, 60, 27, -90), (452, 110, 25, -80), (60, 330, 27, -96),
                                        (610, 290, 25, -86), (250, 600, 26, -90),
                                        (390, 606, 27, -100), (618, 616, 25, -84),
                                        (44, 606, 26, -90)), 1):
        p.region(f"star {k}", rounded_star(x, y, r, r * 0.52, rot=rot, tension=0.45))
    # ringed planet
    ring_o = Ellipse(0, 0, 116, 28)
    p.region("ring", transformed(ring_o, -16, 1, 150, 160))
    p.region("ringed planet", Circle(150, 160, 62))
    p.region("planet stripe", Path("M97.8,127 A62,62 0 0,1 202.2,127 Q150,152 97.8,127 Z"))
    front = Path("M-116,0 A116,28 0 0,0 116,0 L62,0 A62,16 0 0,1 -62,0 Z")
    p.region("ring front", transformed(front, -16, 1, 150, 160))
    # moon
    p.region("moon", Path("M572,52 A62,62 0 1,0 600,170 A76,76 0 0,1 572,52 Z"))
    p.dot(536, 104, 4.5)
    p.stroke("M530,130 Q540,138 552,132")
    # cratered planet
    p.region("planet", Circle(548, 520, 74))
    p.region("crater", Circle(520, 490, 18))
    p.region("crater 2", Circle(578, 540, 22))
    p.region("crater 3", Circle(522, 566, 14))
    p.region("little planet", Circle(96, 470, 40))
    p.region("little planet band", EllipseBand(96, 470, 40, 40, 80, 110, bend=8))
    # flying saucer with a friendly alien
    p.region("alien", Circle(560, 376, 30))
    p.dot(550, 370, 4.5)
    p.dot(570, 370, 4.5)
    p.stroke("M550,386 Q560,394 570,386")
    p.curve([(548, 348), (542, 330), (534, 322)])
    p.curve([(572, 348), (578, 330), (586, 322)])
    p.dot(534, 322, 5)
    p.dot(586, 322, 5)
    p.region("saucer", Ellipse(560, 404, 78, 28))
    for k, x in enumerate((518, 560, 602), 1):
        p.region(f"saucer light {k}", Circle(x, 408, 14))
    # rocket, drawn upright around (0, 0) and tilted into place
    def R(name, shape):
        p.region(name, transformed(shape, 28, 1.05, 300, 362))

    R("outer flame", Path("M-48,136 Q-66,200 0,262 Q66,200 48,136 Z"))
    R("inner flame", Path("M-28,136 Q-36,184 0,222 Q36,184 28,136 Z"))
    R("nozzle", Path("M-40,104 L40,104 L52,140 L-52,140 Z"))
    R("left fin", Path("M-50,20 Q-104,54 -108,132 Q-84,118 -50,112 Z"))
    R("right fin", Path("M50,20 Q104,54 108,132 Q84,118 50,112 Z"))
    R("rocket", Rect(-60, -84, 120, 194, rx=14))
    R("rocket band", Rect(-60, 62, 120, 28))
    R("nose cone", Path("M-60,-78 C-58,-130 -28,-164 0,-182 C28,-164 58,-130 60,-78 "
                        "Q0,-64 -60,-78 Z"))
    R("window", Circle(0, -10, 32))
    return p


def pic08():
    p = Picture(8, "An owl in a tree at night")
    p.region("night sky", Rect(0, 0, 655, 560, line=False))
    for k, (x, y, r) in enumerate(((350, 46, 26), (424, 54, 22), (620, 240, 26), (500, 290, 24),
                                   (610, 400, 25), (450, 476, 24)), 1):
        p.region(f"star {k}", rounded_star(x, y, r, r * 0.52, rot=-90 + 7 * k, tension=0.45))
    p.region("moon", Circle(540, 110, 66))
    p.region("crater", Circle(514, 84, 16))
    p.region("crater 2", Circle(566, 130, 20))
    p.region("cloud", Circle(448, 172, 22), Circle(480, 156, 30), Circle(516, 170, 24),
             Rect(448, 164, 68, 32, rx=15))
    p.region("bush", Circle(560, 560, 34), Circle(604, 536, 40), Circle(626, 566, 28),
             Rect(560, 560, 95, 40))
    p.region("ground", Path("M0,560 C160,530 400,565 655,540 L655,655 L0,655 Z"))
    # tree
    p.region("branch", Tube([(170, 410), (290, 400), (410, 388), (476, 380)], [50, 42, 34, 28]))
    p.region("leaf", Blob([(470, 372, 0), (492, 340), (526, 330, 0), (512, 364)]))
    p.region("leaf 2", Blob([(476, 386, 0), (510, 390), (536, 414, 0), (500, 414)]))
    p.region("trunk", Path("M60,655 C96,560 116,420 108,236 L196,236 C190,420 214,560 262,655 Z"))
    p.region("hollow", Ellipse(152, 480, 28, 40))
    p.curve([(130, 300), (140, 340), (132, 380)])
    p.curve([(176, 560), (168, 600), (180, 640)])
    p.region("leaves", Circle(74, 130, 66), Circle(154, 74, 68), Circle(238, 128, 60),
             Circle(150, 170, 62), Circle(58, 220, 44), Circle(246, 214, 40),
             Circle(152, 206, 58), Circle(214, 182, 30))
    # owl
    p.region("ear tuft", Poly([(262, 170), (252, 110), (306, 146)]))
    p.region("ear tuft 2", Poly([(398, 170), (408, 110), (354, 146)]))
    p.region("owl", Ellipse(330, 304, 88, 94))
    p.region("tummy", Ellipse(330, 336, 44, 54))
    for x, y in ((314, 310), (346, 310), (330, 336), (314, 362), (346, 362)):
        p.stroke(f"M{x - 8},{y - 4} Q{x},{y + 6} {x + 8},{y - 4}")
    p.region("wing", Ellipse(244, 326, 24, 58, rot=12))
    p.region("wing 2", Ellipse(416, 326, 24, 58, rot=-12))
    p.region("head", Ellipse(330, 204, 86, 70))
    p.region("face", Circle(296, 206, 44), Circle(364, 206, 44))
    p.region("eye", Circle(296, 206, 26))
    p.dot(300, 210, 10)
    p.region("eye 2", Circle(364, 206, 26))
    p.dot(360, 210, 10)
    p.region("beak", Blob([(312, 236, 0), (348, 236, 0), (330, 270)], tension=0.6))
    p.region("foot", Ellipse(306, 394, 21, 13))
    p.stroke("M299,400 L299,407 M313,400 L313,407")
    p.region("foot 2", Ellipse(354, 394, 21, 13))
    p.stroke("M347,400 L347,407 M361,400 L361,407")
    # mushrooms by the tree
    p.region("mushroom stem", Rect(396, 570, 30, 48, rx=10))
    p.region("mushroom", Path("M362,584 Q362,534 411,534 Q460,534 460,584 Q411,596 362,584 Z"))
    p.region("small mushroom stem", Rect(478, 596, 24, 36, rx=8))
    p.region("small mushroom", Path("M454,606 Q454,570 490,570 Q526,570 526,606 "
                                    "Q490,616 454,606 Z"))
    return p


def spikes_on_ellipse(cx, cy, rx, ry, angles, base=30, height=28):
    """Triangles standing out of an ellipse's edge at the given angles (a dragon's back)."""
    out = []
    for a in angles:
        t = math.radians(a)
        px, py = cx + rx * math.cos(t), cy + ry * math.sin(t)
        # outward normal and tangent of the ellipse at that point
        nx, ny = math.cos(t) / rx, math.sin(t) / ry
        ln = math.hypot(nx, ny)
        nx, ny = nx / ln, ny / ln
        tx, ty = -ny, nx
        b1 = (px + tx * base / 2 - nx * 8, py + ty * base / 2 - ny * 8)
        b2 = (px - tx * base / 2 - nx * 8, py - ty * base / 2 - ny * 8)
        tip = (px + nx * height, py + ny * height)
        out.append(Poly([b1, tip, b2]))
    return out


def pic09():
    p = Picture(9, "A friendly dragon at the castle")
    p.region("sky", Rect(0, 0, 655, 440, line=False))
    sun_rays(p, 596, 66, 52, 70)
    p.region("sun", Circle(596, 66, 38))
    p.region("cloud", Circle(206, 62, 22), Circle(236, 48, 30), Circle(268, 62, 22),
             Rect(206, 56, 62, 28, rx=13))
    p.region("cloud 2", Circle(430, 110, 20), Circle(456, 98, 26), Circle(484, 110, 18),
             Rect(430, 104, 54, 24, rx=11))
    p.region("hills", Path("M0,420 C120,380 240,400 330,420 C430,380 560,370 655,400 "
                           "L655,655 L0,655 Z"))
    # castle
    for k, (x, top) in enumerate(((34, 96), (280, 96)), 1):
        cx = x + 48
        p.stroke(f"M{cx},{top} L{cx},{top - 58}", sw=4)
        p.region(f"flag {k}", Poly([(cx, top - 58), (cx + 56, top - 42), (cx, top - 24)]))
        p.region(f"tower {k}", Rect(x, 196, 96, 344))
        p.region(f"tower {k} roof", Poly([(x - 14, 204), (cx, top), (x + 110, 204)]))
        p.region(f"tower {k} window",
                 Path(f"M{cx - 16},{304} L{cx - 16},{274} A16,16 0 0 1 {cx + 16},{274} "
                      f"L{cx + 16},{304} Z"))
    for k, x in enumerate((142, 192, 242), 1):
        p.region(f"battlement {k}", Rect(x, 264, 30, 40))
    for x, y in ((52, 350), (96, 420), (60, 480), (298, 350), (340, 410), (304, 470)):
        p.stroke(f"M{x},{y} L{x + 24},{y} M{x + 12},{y + 14} L{x + 36},{y + 14}")
    p.region("castle wall", Rect(130, 296, 150, 244))
    for x, y in ((150, 420), (236, 316), (146, 330)):
        p.stroke(f"M{x},{y} L{x + 24},{y} M{x + 12},{y + 14} L{x + 36},{y + 14}")
    p.region("round window", Circle(205, 366, 24))
    p.region("gate", Path("M166,540 L166,462 A39,39 0 0 1 244,462 L244,540 Z"))
    p.dot(228, 496, 5)
    p.region("grass", Path("M0,520 C200,500 420,530 655,510 L655,655 L0,655 Z"))
    p.region("path", Poly([(166, 526), (244, 526), (292, 655), (118, 655)]))
    daisy(p, "daisy", 56, 604)
    daisy(p, "daisy 2", 356, 612)
    # dragon
    p.region("heart", Path("M560,238 C518,212 526,174 548,174 C556,174 560,182 560,188 "
                           "C560,182 564,174 572,174 C594,174 602,212 560,238 Z"))
    p.region("wing", Path("M530,404 L548,300 L560,292 Q602,252 644,264 Q622,298 630,334 Q602,326 594,356 "
                          "Q570,352 568,398 Z"))
    for k, sp in enumerate(spikes_on_ellipse(532, 460, 78, 100, (-64, -36, -8, 20), base=42,
                                             height=38), 1):
        p.region(f"spike {k}", sp)
    p.region("dragon", Ellipse(532, 460, 78, 100))
    p.region("tummy", Ellipse(510, 476, 44, 74))
    band = EllipseBand(0, 0, 74, 44, -36, -12, bend=-6)
    band2 = EllipseBand(0, 0, 74, 44, 14, 38, bend=-6)
    p.region("tummy stripe", transformed(band, 90, 1, 510, 476))
    p.region("tummy stripe 2", transformed(band2, 90, 1, 510, 476))
    p.region("arm", Ellipse(476, 452, 15, 32, rot=40))
    p.region("arm 2", Ellipse(548, 446, 15, 32, rot=-40))
    p.region("dragon tail", Tube([(590, 520), (626, 566), (606, 604), (540, 616), (474, 612)],
                                 [42, 36, 32, 28, 26]))
    p.region("tail tip", Poly([(478, 586), (430, 612), (478, 638)]))
    p.region("foot", Ellipse(478, 558, 36, 19))
    p.region("foot 2", Ellipse(574, 562, 36, 19))
    p.region("horn", Tube([(488, 282), (484, 258), (478, 234)], [28, 25, 22]))
    p.region("horn 2", Tube([(528, 284), (534, 260), (542, 238)], [28, 25, 22]))
    p.region("head", Circle(506, 318, 52), Ellipse(450, 340, 48, 31))
    p.ink(Circle(418, 332, 4.5))
    p.ink(Circle(432, 326, 4.5))
    p.stroke("M420,354 Q450,368 482,356")
    p.region("eye", Ellipse(488, 306, 17, 21))
    p.dot(484, 312, 6.5)
    p.region("eye 2", Ellipse(528, 308, 17, 21))
    p.dot(524, 314, 6.5)
    return p


def balloon_gores(cx, top, bottom, half_width, mouth, n=6):
    """The panels of a balloon envelope: lens shapes between curved seams top to bottom."""
    def seam(sgn):
        end = (cx + sgn * mouth, bottom)
        return ((cx + sgn * half_width * 1.37, top), (cx + sgn * half_width * 1.2, bottom - 60),
                end)

    shapes = []
    for k in range(n):
        s1 = -1 + 2 * k / n
        s2 = -1 + 2 * (k + 1) / n
        a1, a2, e1 = seam(s1)
        b1, b2, e2 = seam(s2)
        d = (f"M{cx},{top} C{P(a1)} {P(a2)} {P(e1)} L{P(e2)} C{P(b2)} {P(b1)} {cx},{top} Z")
        shapes.append(Path(d))
    return shapes


def pic10():
    p = Picture(10, "A hot-air balloon over the hills")
    p.region("sky", Rect(0, 0, 655, 460, line=False))
    sun_rays(p, 586, 70, 54, 72)
    p.region("sun", Circle(586, 70, 40))
    p.region("cloud", Circle(150, 300, 22), Circle(180, 286, 30), Circle(212, 300, 22),
             Rect(150, 292, 62, 30, rx=14))
    p.region("cloud 2", Circle(570, 230, 22), Circle(600, 216, 30), Circle(632, 230, 20),
             Rect(570, 222, 62, 30, rx=14))
    for x, y in ((214, 90), (250, 120), (560, 330)):
        p.curve([(x - 20, y), (x - 10, y - 9), (x, y)])
        p.curve([(x, y), (x + 10, y - 9), (x + 20, y)])
    # hills, far to near
    p.region("far hills", Path("M0,430 C120,380 260,390 380,430 C480,400 580,380 655,404 "
                               "L655,655 L0,655 Z"))
    fluffy_tree(p, "far tree", 520, 384, 22, 56, trunk_w=24)
    p.region("hill", Path("M0,486 C150,440 300,470 420,500 C520,524 600,484 655,470 "
                          "L655,655 L0,655 Z"))
    fluffy_tree(p, "tree", 86, 434, 28, 64)
    p.region("house roof", Poly([(206, 456), (256, 412), (306, 456)]))
    p.region("house", Rect(218, 450, 76, 58))
    p.region("house door", Rect(245, 474, 24, 34, rx=3))
    p.region("near hill", Path("M0,590 C180,540 400,560 655,576 L655,655 L0,655 Z"))
    fluffy_tree(p, "near tree", 574, 536, 32, 68)
    daisy(p, "daisy", 70, 620)
    daisy(p, "daisy 2", 230, 604)
    daisy(p, "daisy 3", 470, 610)
    # a little balloon far away
    p.stroke("M106,180 L112,206 M134,180 L128,206", sw=4)
    p.region("little balloon", Circle(120, 146, 40))
    p.region("little balloon stripe", EllipseBand(120, 146, 40, 40, 106, 134))
    p.region("little basket", Rect(106, 204, 28, 22, rx=4))
    # the big balloon with a teddy bear in the basket
    for k, g in enumerate(balloon_gores(400, 64, 352, 126, 36), 1):
        p.region(f"balloon panel {k}", g)
    p.region("balloon skirt", Path("M362,344 L438,344 L428,384 L372,384 Z"))
    p.stroke("M378,384 L368,472 M422,384 L432,472", sw=4)
    p.region("bear ear", Circle(371, 420, 17))
    p.region("bear ear 2", Circle(429, 420, 17))
    p.region("bear", Circle(400, 442, 28))
    p.dot(390, 436, 4)
    p.dot(410, 436, 4)
    p.ink(Ellipse(400, 448, 6, 4.5))
    p.stroke("M392,456 Q400,462 408,456")
    p.region("basket", Path("M358,484 L442,484 L434,548 Q400,558 366,548 Z"))
    p.region("basket rim", Rect(350, 464, 100, 24, rx=8))
    return p


PICTURES = [pic01, pic02, pic03, pic04, pic05, pic06, pic07, pic08, pic09, pic10]


def main(argv):
    wanted = {int(a) for a in argv[1:]} or set(range(1, len(PICTURES) + 1))
    os.makedirs(OUT, exist_ok=True)
    for k, make in enumerate(PICTURES, 1):
        if k not in wanted:
            continue
        pic = make()
        text, stats = pic.svg()
        path = os.path.join(OUT, f"{pic.pid}.svg")
        with open(path, "w") as f:
            f.write(text)
        rows = region_report(stats)
        for it in pic.regions():
            for shp in it.shapes:
                x0, y0, x1, y1 = shp.polygon().bounds
                if x0 < -0.05 or y0 < -0.05 or x1 > 655.05 or y1 > 655.05:
                    print(f"    {it.name}: shape reaches outside the picture "
                          f"({x0:.0f},{y0:.0f})-({x1:.0f},{y1:.0f})")
        flagged = [r for r in rows if r[5]]
        print(f"{pic.pid}: {len(rows)} regions - {pic.title}")
        for rk, name, area, rad, pieces, notes in rows:
            if notes or pieces > 1:
                print(f"    r{rk:<3} {name:<22} area {area:<7} fits r={rad:<5} pieces {pieces} "
                      + " ".join(notes))
        if flagged:
            print(f"    {len(flagged)} flagged")


if __name__ == "__main__":
    main(sys.argv)
