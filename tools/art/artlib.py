"""Small toolkit for drawing colouring pictures as SVG.

A picture is a stack of white regions: each region is one or more closed shapes, and a region
added later covers the ones before it (a sky first, then a sun on top). The black line work is
not drawn by hand: it is derived from the same geometry, so every visible stretch of a region's
outline becomes a stroke and the lines always sit exactly on the fill edges. Decorative details
(whiskers, pupils, smiles) are added between regions and are hidden by the regions that come
after them, just as if they were painted in that order.

Needs python3-shapely (Debian package).
"""

import math
import re

from shapely.geometry import LineString, MultiLineString, Polygon, box
from shapely.ops import linemerge, polylabel, unary_union

INK = "#1a1a1a"
WHITE = "#ffffff"
SIZE = 655
MAIN = 5  # stroke width of region outlines
FINE = 3  # stroke width of small details


def fmt(v):
    v = round(v, 1)
    if v == 0:
        v = 0.0
    s = f"{v:.1f}"
    return s[:-2] if s.endswith(".0") else s


def fp(p):
    return f"{fmt(p[0])},{fmt(p[1])}"


def on_circle(cx, cy, r, deg):
    """Point on a circle; 0 degrees points right, 90 points down (SVG y axis)."""
    a = math.radians(deg)
    return (cx + r * math.cos(a), cy + r * math.sin(a))


# ----------------------------------------------------------------------------------------------
# Paths: subpaths of straight and cubic segments. Everything else (arcs, quadratics, smooth
# curves through points) is turned into these, so the files only use M, L, C and Z.


class Sub:
    def __init__(self, start):
        self.start = start
        self.segs = []  # ("L", p) or ("C", c1, c2, p)
        self.closed = False

    def end(self):
        return self.segs[-1][-1] if self.segs else self.start


def _arc_to_cubics(p0, rx, ry, phi_deg, large, sweep, p1):
    """SVG elliptical arc (endpoint form) as a list of cubic segments."""
    x1, y1 = p0
    x2, y2 = p1
    if rx == 0 or ry == 0 or (x1 == x2 and y1 == y2):
        return [("L", p1)]
    rx, ry = abs(rx), abs(ry)
    phi = math.radians(phi_deg)
    cp, sp = math.cos(phi), math.sin(phi)
    dx, dy = (x1 - x2) / 2, (y1 - y2) / 2
    x1p = cp * dx + sp * dy
    y1p = -sp * dx + cp * dy
    lam = (x1p / rx) ** 2 + (y1p / ry) ** 2
    if lam > 1:
        rx *= math.sqrt(lam)
        ry *= math.sqrt(lam)
    num = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p
    den = rx * rx * y1p * y1p + ry * ry * x1p * x1p
    co = math.sqrt(max(0.0, num / den))
    if large == sweep:
        co = -co
    cxp = co * rx * y1p / ry
    cyp = -co * ry * x1p / rx
    cx = cp * cxp - sp * cyp + (x1 + x2) / 2
    cy = sp * cxp + cp * cyp + (y1 + y2) / 2

    def ang(ux, uy, vx, vy):
        a = math.atan2(ux * vy - uy * vx, ux * vx + uy * vy)
        return a

    t1 = ang(1, 0, (x1p - cxp) / rx, (y1p - cyp) / ry)
    dt = ang((x1p - cxp) / rx, (y1p - cyp) / ry, (-x1p - cxp) / rx, (-y1p - cyp) / ry)
    if not sweep and dt > 0:
        dt -= 2 * math.pi
    elif sweep and dt < 0:
        dt += 2 * math.pi
    n = max(1, math.ceil(abs(dt) / (math.pi / 2) - 1e-9))
    d = dt / n
    k = 4 / 3 * math.tan(d / 4)
    segs = []

    def P(t):
        x = rx * math.cos(t)
        y = ry * math.sin(t)
        return (cx + cp * x - sp * y, cy + sp * x + cp * y)

    def D(t):
        x = -rx * math.sin(t)
        y = ry * math.cos(t)
        return (cp * x - sp * y, sp * x + cp * y)

    t = t1
    for i in range(n):
        a, b = t, t + d
        pa, pb = P(a), P(b)
        da, db = D(a), D(b)
        c1 = (pa[0] + k * da[0], pa[1] + k * da[1])
        c2 = (pb[0] - k * db[0], pb[1] - k * db[1])
        if i == n - 1:
            pb = p1
        segs.append(("C", c1, c2, pb))
        t = b
    return segs


_TOKEN = re.compile(r"[MmLlHhVvCcSsQqTtAaZz]|[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?")


def parse_path(d):
    toks = _TOKEN.findall(d)
    i = 0
    subs = []
    cur = (0.0, 0.0)
    cmd = None
    prev_c = None  # last cubic control point (for S)
    prev_q = None  # last quadratic control point (for T)

    def nums(k):
        nonlocal i
        vals = [float(t) for t in toks[i : i + k]]
        if len(vals) < k or any(t.isalpha() for t in toks[i : i + k]):
            raise ValueError(f"bad path data near token {i}: {d!r}")
        i += k
        return vals

    while i < len(toks):
        if toks[i].isalpha():
            cmd = toks[i]
            i += 1
        elif cmd is None:
            raise ValueError(f"path must start with a command: {d!r}")
        rel = cmd.islower()
        C = cmd.upper()
        ox, oy = cur if rel else (0.0, 0.0)
        if C == "Z":
            sub = subs[-1]
            if math.dist(sub.end(), sub.start) > 1e-6:
                sub.segs.append(("L", sub.start))
            sub.closed = True
            cur = sub.start
            prev_c = prev_q = None
            continue
        if C == "M":
            x, y = nums(2)
            cur = (ox + x, oy + y)
            subs.append(Sub(cur))
            cmd = "l" if rel else "L"
            prev_c = prev_q = None
            continue
        sub = subs[-1]
        if C in "LHV":
            if C == "L":
                x, y = nums(2)
                p = (ox + x, oy + y)
            elif C == "H":
                (x,) = nums(1)
                p = (ox + x, cur[1])
            else:
                (y,) = nums(1)
                p = (cur[0], oy + y)
            sub.segs.append(("L", p))
            cur = p
            prev_c = prev_q = None
        elif C == "C":
            a = nums(6)
            c1 = (ox + a[0], oy + a[1])
            c2 = (ox + a[2], oy + a[3])
            p = (ox + a[4], oy + a[5])
            sub.segs.append(("C", c1, c2, p))
            cur, prev_c, prev_q = p, c2, None
        elif C == "S":
            a = nums(4)
            c1 = (2 * cur[0] - prev_c[0], 2 * cur[1] - prev_c[1]) if prev_c else cur
            c2 = (ox + a[0], oy + a[1])
            p = (ox + a[2], oy + a[3])
            sub.segs.append(("C", c1, c2, p))
            cur, prev_c, prev_q = p, c2, None
        elif C in "QT":
            if C == "Q":
                a = nums(4)
                q = (ox + a[0], oy + a[1])
                p = (ox + a[2], oy + a[3])
            else:
                a = nums(2)
                q = (2 * cur[0] - prev_q[0], 2 * cur[1] - prev_q[1]) if prev_q else cur
                p = (ox + a[0], oy + a[1])
            c1 = (cur[0] + 2 / 3 * (q[0] - cur[0]), cur[1] + 2 / 3 * (q[1] - cur[1]))
            c2 = (p[0] + 2 / 3 * (q[0] - p[0]), p[1] + 2 / 3 * (q[1] - p[1]))
            sub.segs.append(("C", c1, c2, p))
            cur, prev_c, prev_q = p, None, q
        elif C == "A":
            a = nums(7)
            p = (ox + a[5], oy + a[6])
            sub.segs.extend(_arc_to_cubics(cur, a[0], a[1], a[2], int(a[3]), int(a[4]), p))
            cur, prev_c, prev_q = p, None, None
        else:
            raise ValueError(f"unsupported path command {cmd}")
    return subs


def smooth_subpath(points, closed=True, tension=1.0):
    """A smooth curve through the points (Catmull-Rom as cubics).

    A point given as (x, y, 0) is a sharp corner: the curve arrives and leaves it without
    rounding.
    """
    pts = [(p[0], p[1]) for p in points]
    sharp = [len(p) > 2 for p in points]
    n = len(pts)
    sub = Sub(pts[0])

    def tangent(k):
        if sharp[k % n] if closed else sharp[k]:
            return (0.0, 0.0)
        if closed:
            a, b = pts[(k - 1) % n], pts[(k + 1) % n]
        else:
            a = pts[max(k - 1, 0)]
            b = pts[min(k + 1, n - 1)]
        return ((b[0] - a[0]) * tension / 6, (b[1] - a[1]) * tension / 6)

    last = n if closed else n - 1
    for k in range(last):
        p1, p2 = pts[k], pts[(k + 1) % n]
        t1, t2 = tangent(k), tangent(k + 1)
        c1 = (p1[0] + t1[0], p1[1] + t1[1])
        c2 = (p2[0] - t2[0], p2[1] - t2[1])
        if t1 == (0.0, 0.0) and t2 == (0.0, 0.0):
            sub.segs.append(("L", p2))
        else:
            sub.segs.append(("C", c1, c2, p2))
    sub.closed = closed
    return sub


def subs_to_d(subs):
    out = []
    for s in subs:
        parts = [f"M{fp(s.start)}"]
        segs = s.segs
        if s.closed and segs and segs[-1][0] == "L" and math.dist(segs[-1][1], s.start) < 1e-6:
            segs = segs[:-1]
        for seg in segs:
            if seg[0] == "L":
                parts.append(f"L{fp(seg[1])}")
            else:
                parts.append(f"C{fp(seg[1])} {fp(seg[2])} {fp(seg[3])}")
        if s.closed:
            parts.append("Z")
        out.append(" ".join(parts))
    return " ".join(out)


def _round_pt(p):
    return (round(p[0], 1), round(p[1], 1))


def sample_sub(sub, step=0.8):
    """Points along a subpath, using the rounded coordinates that the file will hold."""
    pts = [_round_pt(sub.start)]
    cur = pts[0]
    for seg in sub.segs:
        if seg[0] == "L":
            p = _round_pt(seg[1])
            pts.append(p)
            cur = p
        else:
            c1, c2, p = (_round_pt(q) for q in seg[1:])
            est = math.dist(cur, c1) + math.dist(c1, c2) + math.dist(c2, p)
            n = max(6, math.ceil(est / step))
            for j in range(1, n + 1):
                t = j / n
                u = 1 - t
                x = u**3 * cur[0] + 3 * u * u * t * c1[0] + 3 * u * t * t * c2[0] + t**3 * p[0]
                y = u**3 * cur[1] + 3 * u * u * t * c1[1] + 3 * u * t * t * c2[1] + t**3 * p[1]
                pts.append((x, y))
            cur = p
    return pts


# ----------------------------------------------------------------------------------------------
# Shapes


def _attrs(d):
    return " ".join(f'{k}="{v}"' for k, v in d.items())


def fill_attrs():
    return {"fill": WHITE}


def stroke_attrs(sw):
    return {
        "fill": "none",
        "stroke": INK,
        "stroke-width": fmt(sw),
        "stroke-linecap": "round",
        "stroke-linejoin": "round",
    }


class Shape:
    tag = "path"

    def __init__(self, sw=MAIN, line=True):
        self.sw = sw
        self.line = line  # False: the outline is left undrawn (e.g. it runs along the edge)

    def geom_attrs(self):
        raise NotImplementedError

    def rings(self):
        raise NotImplementedError

    def element(self, extra):
        a = dict(self.geom_attrs())
        a.update(extra)
        return f"<{self.tag} {_attrs(a)}/>"

    def polygon(self):
        polys = [Polygon(r).buffer(0) for r in self.rings() if len(r) >= 3]
        return unary_union(polys)


class Rect(Shape):
    tag = "rect"

    def __init__(self, x, y, w, h, rx=0, **kw):
        super().__init__(**kw)
        self.x, self.y, self.w, self.h, self.rx = x, y, w, h, min(rx, w / 2, h / 2)

    def geom_attrs(self):
        a = {"x": fmt(self.x), "y": fmt(self.y), "width": fmt(self.w), "height": fmt(self.h)}
        if self.rx:
            a["rx"] = fmt(self.rx)
        return a

    def rings(self):
        x, y, w, h, r = self.x, self.y, self.w, self.h, self.rx
        if not r:
            return [[(x, y), (x + w, y), (x + w, y + h), (x, y + h)]]
        pts = []
        for cx, cy, a0 in ((x + w - r, y + r, -90), (x + w - r, y + h - r, 0),
                           (x + r, y + h - r, 90), (x + r, y + r, 180)):
            for j in range(13):
                pts.append(on_circle(cx, cy, r, a0 + j * 90 / 12))
        return [pts]


class Circle(Shape):
    tag = "circle"

    def __init__(self, cx, cy, r, **kw):
        super().__init__(**kw)
        self.cx, self.cy, self.r = cx, cy, r

    def geom_attrs(self):
        return {"cx": fmt(self.cx), "cy": fmt(self.cy), "r": fmt(self.r)}

    def rings(self):
        n = max(48, int(self.r * 1.5))
        return [[on_circle(self.cx, self.cy, self.r, 360 * j / n) for j in range(n)]]


class Ellipse(Shape):
    tag = "ellipse"

    def __init__(self, cx, cy, rx, ry, rot=0, **kw):
        super().__init__(**kw)
        self.cx, self.cy, self.rx, self.ry, self.rot = cx, cy, rx, ry, rot

    def geom_attrs(self):
        a = {"cx": fmt(self.cx), "cy": fmt(self.cy), "rx": fmt(self.rx), "ry": fmt(self.ry)}
        if self.rot:
            a["transform"] = f"rotate({fmt(self.rot)} {fmt(self.cx)} {fmt(self.cy)})"
        return a

    def rings(self):
        n = max(48, int(max(self.rx, self.ry) * 1.5))
        c, s = math.cos(math.radians(self.rot)), math.sin(math.radians(self.rot))
        pts = []
        for j in range(n):
            t = 2 * math.pi * j / n
            x, y = self.rx * math.cos(t), self.ry * math.sin(t)
            pts.append((self.cx + c * x - s * y, self.cy + s * x + c * y))
        return [pts]


class Poly(Shape):
    tag = "polygon"

    def __init__(self, points, **kw):
        super().__init__(**kw)
        self.points = points

    def geom_attrs(self):
        return {"points": " ".join(fp(p) for p in self.points)}

    def rings(self):
        return [[_round_pt(p) for p in self.points]]


class Path(Shape):
    tag = "path"

    def __init__(self, d=None, subs=None, **kw):
        super().__init__(**kw)
        self.subs = subs if subs is not None else parse_path(d)

    def geom_attrs(self):
        return {"d": subs_to_d(self.subs)}

    def rings(self):
        return [sample_sub(s) for s in self.subs]


def Blob(points, tension=1.0, **kw):
    """A closed smooth shape through the points; (x, y, 0) marks a sharp corner."""
    return Path(subs=[smooth_subpath(points, True, tension)], **kw)


def Star(cx, cy, ro, ri, n=5, rot=-90, **kw):
    pts = []
    for k in range(2 * n):
        r = ro if k % 2 == 0 else ri
        pts.append(on_circle(cx, cy, r, rot + 180 * k / n))
    return Poly(pts, **kw)


def RegPoly(cx, cy, r, n, rot=-90, **kw):
    return Poly([on_circle(cx, cy, r, rot + 360 * k / n) for k in range(n)], **kw)


def Tube(center, widths, round_end=True, **kw):
    """A smooth band of the given widths along a centre line (seaweed, tentacles, tails).

    The start is cut square (meant to hide under another shape); the end is rounded.
    """
    n = len(center)
    left, right = [], []
    for k, (x, y) in enumerate(center):
        a = center[max(k - 1, 0)]
        b = center[min(k + 1, n - 1)]
        tx, ty = b[0] - a[0], b[1] - a[1]
        ln = math.hypot(tx, ty) or 1.0
        nx, ny = -ty / ln, tx / ln
        w = widths[k] / 2
        left.append((x + nx * w, y + ny * w))
        right.append((x - nx * w, y - ny * w))
    ex, ey = center[-1]
    px, py = center[-2]
    ln = math.hypot(ex - px, ey - py) or 1.0
    tip = (ex + (ex - px) / ln * widths[-1] * 0.5, ey + (ey - py) / ln * widths[-1] * 0.5)
    pts = [left[0] + (0,)] + left[1:] + ([tip] if round_end else []) + right[::-1][:-1] + [
        right[0] + (0,)]
    return Blob(pts, **kw)


def ellipse_point_x(cx, cy, rx, ry, x, top=True):
    dy = ry * math.sqrt(max(0.0, 1 - ((x - cx) / rx) ** 2))
    return (x, cy - dy if top else cy + dy)


def EllipseBand(cx, cy, rx, ry, x1, x2, bend=0, **kw):
    """A stripe across an upright ellipse between x1 and x2, its sides bowed by bend."""
    t1 = ellipse_point_x(cx, cy, rx, ry, x1)
    t2 = ellipse_point_x(cx, cy, rx, ry, x2)
    b2 = ellipse_point_x(cx, cy, rx, ry, x2, top=False)
    b1 = ellipse_point_x(cx, cy, rx, ry, x1, top=False)
    d = (
        f"M{fp(t1)} A{fmt(rx)},{fmt(ry)} 0 0,1 {fp(t2)} Q{fmt(x2 + bend)},{fmt(cy)} {fp(b2)} "
        f"A{fmt(rx)},{fmt(ry)} 0 0,1 {fp(b1)} Q{fmt(x1 + bend)},{fmt(cy)} {fp(t1)} Z"
    )
    return Path(d, **kw)


def transformed(shape, angle=0.0, scale=1.0, dx=0.0, dy=0.0):
    """The shape rotated by angle degrees and scaled about the origin, then moved by dx, dy.

    Lets a figure be drawn upright around (0, 0) and then placed tilted in the picture; the
    result is written out with plain coordinates, so the file needs no transforms.
    """
    c, s = math.cos(math.radians(angle)) * scale, math.sin(math.radians(angle)) * scale

    def T(p):
        return (c * p[0] - s * p[1] + dx, s * p[0] + c * p[1] + dy)

    kw = {"sw": shape.sw, "line": shape.line}
    if isinstance(shape, Circle):
        x, y = T((shape.cx, shape.cy))
        return Circle(x, y, shape.r * scale, **kw)
    if isinstance(shape, Ellipse):
        x, y = T((shape.cx, shape.cy))
        return Ellipse(x, y, shape.rx * scale, shape.ry * scale, shape.rot + angle, **kw)
    if isinstance(shape, Poly):
        return Poly([T(p) for p in shape.points], **kw)
    if isinstance(shape, Rect):
        x, y, w, h, r = shape.x, shape.y, shape.w, shape.h, shape.rx
        if r:
            d = (f"M{x + r},{y} L{x + w - r},{y} A{r},{r} 0 0,1 {x + w},{y + r} "
                 f"L{x + w},{y + h - r} A{r},{r} 0 0,1 {x + w - r},{y + h} L{x + r},{y + h} "
                 f"A{r},{r} 0 0,1 {x},{y + h - r} L{x},{y + r} A{r},{r} 0 0,1 {x + r},{y} Z")
        else:
            d = f"M{x},{y} L{x + w},{y} L{x + w},{y + h} L{x},{y + h} Z"
        return transformed(Path(d, **kw), angle, scale, dx, dy)
    if isinstance(shape, Path):
        subs = []
        for sub in shape.subs:
            n = Sub(T(sub.start))
            n.closed = sub.closed
            n.segs = [(seg[0],) + tuple(T(q) for q in seg[1:]) for seg in sub.segs]
            subs.append(n)
        return Path(subs=subs, **kw)
    raise TypeError(type(shape))


# ----------------------------------------------------------------------------------------------
# Pictures


class Region:
    def __init__(self, name, shapes):
        self.name = name
        self.shapes = shapes


class Detail:
    """Decorative line work: an open or closed stroke, or a small black filled shape."""

    def __init__(self, shape, filled, sw):
        self.shape = shape
        self.filled = filled
        self.sw = sw


class Picture:
    def __init__(self, num, title):
        self.num = num
        self.title = title
        self.items = []

    @property
    def pid(self):
        return f"pic{self.num:02d}"

    def region(self, name, *shapes):
        self.items.append(Region(name, list(shapes)))

    def stroke(self, d, sw=FINE):
        """An open decorative line."""
        self.items.append(Detail(Path(d), False, sw))

    def curve(self, points, sw=FINE, tension=1.0):
        """An open decorative smooth line through the points."""
        self.items.append(Detail(Path(subs=[smooth_subpath(points, False, tension)]), False, sw))

    def outline(self, shape, sw=FINE):
        """A closed decorative outline that does not make a region of its own."""
        self.items.append(Detail(shape, False, sw))

    def ink(self, shape):
        """A small solid black shape (pupils, nostrils)."""
        self.items.append(Detail(shape, True, 0))

    def dot(self, cx, cy, r):
        self.ink(Circle(cx, cy, r))

    # -- geometry ----------------------------------------------------------------------------

    def regions(self):
        return [it for it in self.items if isinstance(it, Region)]

    def _covers_after(self):
        """For each item: the union of all region shapes that come after it."""
        covers = [None] * len(self.items)
        acc = None
        for idx in range(len(self.items) - 1, -1, -1):
            covers[idx] = acc
            it = self.items[idx]
            if isinstance(it, Region):
                u = unary_union([s.polygon() for s in it.shapes])
                acc = u if acc is None else unary_union([acc, u])
        return covers

    def build(self):
        covers = self._covers_after()
        inner = box(0.6, 0.6, SIZE - 0.6, SIZE - 0.6)
        regions_svg = []
        lines_svg = []
        stats = []
        rk = 0
        for idx, it in enumerate(self.items):
            cover = covers[idx]
            if isinstance(it, Region):
                rk += 1
                body = "\n".join("      " + s.element(fill_attrs()) for s in it.shapes)
                regions_svg.append(
                    f"    <!-- {it.name} -->\n"
                    f'    <g data-clip="" inkscape:label="r{rk}" id="{self.pid}-r{rk}">\n'
                    f"{body}\n    </g>"
                )
                polys = [s.polygon() for s in it.shapes]
                mine = unary_union(polys)
                vis = mine if cover is None else mine.difference(cover)
                vis = vis.intersection(box(0, 0, SIZE, SIZE))
                stats.append((rk, it.name, vis))
                out = []
                for j, s in enumerate(it.shapes):
                    if not s.line:
                        continue
                    others = [p for k, p in enumerate(polys) if k != j]
                    if cover is not None:
                        others.append(cover)
                    hide = unary_union(others).buffer(0.35) if others else None
                    out.extend(self._line_for(s, s.sw, hide, inner))
                if out:
                    lines_svg.append(f"    <!-- {it.name} -->")
                    lines_svg.extend("    " + o for o in out)
            else:
                hide = cover.buffer(0.35) if cover is not None else None
                if it.filled:
                    poly = it.shape.polygon()
                    if hide is None or not poly.intersects(hide):
                        lines_svg.append("    " + it.shape.element({"fill": INK}))
                    else:
                        left = poly.difference(hide)
                        for g in getattr(left, "geoms", [left]):
                            if g.is_empty or g.area < 2:
                                continue
                            pts = list(g.simplify(0.1).exterior.coords)[:-1]
                            d = "M" + " L".join(fp(p) for p in pts) + " Z"
                            lines_svg.append(f'    <path d="{d}" fill="{INK}"/>')
                else:
                    lines_svg.extend("    " + o for o in self._line_for(it.shape, it.sw, hide,
                                                                        inner, closed=None))
        return regions_svg, lines_svg, stats

    @staticmethod
    def _line_for(shape, sw, hide, inner, closed=True):
        rings = shape.rings()
        if isinstance(shape, Path):
            flags = [s.closed for s in shape.subs]
        else:
            flags = [True] * len(rings)
        geoms = []
        for r, c in zip(rings, flags):
            pts = list(r) + ([r[0]] if c else [])
            geoms.append(LineString(pts))
        full = MultiLineString(geoms) if len(geoms) > 1 else geoms[0]
        vis = full
        if hide is not None:
            vis = vis.difference(hide)
        vis = vis.intersection(inner)
        if vis.is_empty:
            return []
        if abs(vis.length - full.length) < 0.5:
            return [shape.element(stroke_attrs(sw))]
        if vis.geom_type == "MultiLineString":
            vis = linemerge(vis)
        parts = getattr(vis, "geoms", [vis])
        ds = []
        for g in parts:
            if g.geom_type != "LineString" or g.length < 2.0:
                continue
            pts = list(g.simplify(0.08).coords)
            d = f"M{fp(pts[0])} " + " ".join(f"L{fp(p)}" for p in pts[1:])
            if math.dist(pts[0], pts[-1]) < 0.05:
                d = f"M{fp(pts[0])} " + " ".join(f"L{fp(p)}" for p in pts[1:-1]) + " Z"
            ds.append(d)
        if not ds:
            return []
        return [f'<path d="{" ".join(ds)}" {_attrs(stroke_attrs(sw))}/>']

    def svg(self):
        regions_svg, lines_svg, stats = self.build()
        p = self.pid
        text = (
            '<svg xmlns="http://www.w3.org/2000/svg" '
            'xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" '
            f'width="{SIZE}" height="{SIZE}" viewBox="0 0 {SIZE} {SIZE}">\n'
            f"  <!-- {self.title} -->\n"
            f'  <g data-symbol="Picture{self.num}" data-origin="327.5 327.5">\n'
            + "\n".join(regions_svg)
            + f'\n    <g inkscape:label="lines" id="{p}-lines">\n'
            + "\n".join("  " + ln for ln in lines_svg)
            + "\n    </g>\n"
            f'    <g data-clip="" inkscape:label="baseMC" id="{p}-baseMC"/>\n'
            "  </g>\n</svg>\n"
        )
        return text, stats


def region_report(stats):
    """Per region: visible area, the radius of the largest circle that fits, pieces, slivers."""
    rows = []
    for rk, name, vis in stats:
        geoms = [g for g in getattr(vis, "geoms", [vis]) if not g.is_empty and g.area > 0]
        if not geoms:
            rows.append((rk, name, 0, 0, 0, ["HIDDEN"]))
            continue
        radii = []
        for g in geoms:
            try:
                c = polylabel(g, 0.5)
                radii.append(g.boundary.distance(c) if g.contains(c) else 0)
            except Exception:
                radii.append(0)
        notes = []
        best = max(radii)
        if best < 9:
            notes.append("SMALL")
        pieces = sum(1 for g, r in zip(geoms, radii) if r >= 2.5)
        slivers = [round(r, 1) for g, r in zip(geoms, radii) if 2.5 <= r < 7]
        if slivers:
            notes.append(f"SLIVER{slivers}")
        rows.append((rk, name, round(vis.area), round(best, 1), pieces, notes))
    return rows
