#!/usr/bin/env python3
"""Draws the interface sprites and packs them into one atlas: assets/sprites/atlas.png and
assets/sprites/atlas.json (each sprite's place in the image and its nine-slice border).

Standard library only and no randomness: running it again writes the same bytes. Every shape is a
signed distance field sampled once per pixel with a one-pixel soft edge, so sprites are smooth at
any size the canvas draws them.
Usage: scripts/make-sprites.py [OUTPUT_DIR]
"""
import json
import math
import os
import re
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# --- Shapes: each is a function (x, y) -> signed distance in pixels (negative inside).


def rounded_box(cx, cy, hw, hh, r):
    def d(x, y):
        qx = abs(x - cx) - hw + r
        qy = abs(y - cy) - hh + r
        out = math.hypot(max(qx, 0), max(qy, 0))
        return out + min(max(qx, qy), 0) - r
    return d


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width / 2


def polygon(points):
    """Convex or not: even-odd inside test, distance to the nearest edge."""
    def d(x, y):
        best = 1e9
        inside = False
        n = len(points)
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            ex, ey = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey)))
            best = min(best, math.hypot(x - ax - ex * t, y - ay - ey * t))
            if (ay > y) != (by > y) and x < ax + (y - ay) * ex / (by - ay):
                inside = not inside
        return -best if inside else best
    return d


def segment(ax, ay, bx, by, width):
    def d(x, y):
        ex, ey = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey)))
        return math.hypot(x - ax - ex * t, y - ay - ey * t) - width / 2
    return d


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def subtract(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def star_points(cx, cy, outer, inner, n=5):
    pts = []
    for i in range(n * 2):
        a = -math.pi / 2 + i * math.pi / n
        r = outer if i % 2 == 0 else inner
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


# --- Fills: (x, y) -> (r, g, b, a), components 0..1.


def solid(c):
    return lambda x, y: c


def vertical(top, bottom, h):
    def f(x, y):
        t = max(0.0, min(1.0, y / max(1, h - 1)))
        return tuple(top[i] + (bottom[i] - top[i]) * t for i in range(4))
    return f


def rgb(hexcode, a=1.0):
    v = int(hexcode, 16)
    return ((v >> 16 & 255) / 255, (v >> 8 & 255) / 255, (v & 255) / 255, a)


def shade(c, k):
    return (min(1, c[0] * k), min(1, c[1] * k), min(1, c[2] * k), c[3])


class Sprite:
    def __init__(self, w, h, border=0):
        self.w, self.h, self.border = w, h, border
        self.px = [(0.0, 0.0, 0.0, 0.0)] * (w * h)

    def layer(self, shape, fill):
        """Paints `fill` where `shape` is, over what is there (straight alpha)."""
        for y in range(self.h):
            for x in range(self.w):
                px, py = x + 0.5, y + 0.5
                cover = max(0.0, min(1.0, 0.5 - shape(px, py)))
                if cover <= 0:
                    continue
                r, g, b, a = fill(px, py)
                a *= cover
                i = y * self.w + x
                dr, dg, db, da = self.px[i]
                oa = a + da * (1 - a)
                if oa <= 0:
                    continue
                self.px[i] = ((r * a + dr * da * (1 - a)) / oa, (g * a + dg * da * (1 - a)) / oa,
                              (b * a + db * da * (1 - a)) / oa, oa)
        return self

    def stroke(self, points, width, c):
        """Paints `c` along the polyline, each segment only over the pixels near it (a map's road
        has hundreds of segments)."""
        cover = [0.0] * (self.w * self.h)
        half = width / 2
        for (ax, ay), (bx, by) in zip(points, points[1:]):
            seg = segment(ax, ay, bx, by, width)
            x0 = max(0, int(min(ax, bx) - half - 1))
            x1 = min(self.w, int(max(ax, bx) + half + 2))
            y0 = max(0, int(min(ay, by) - half - 1))
            y1 = min(self.h, int(max(ay, by) + half + 2))
            for y in range(y0, y1):
                for x in range(x0, x1):
                    k = max(0.0, min(1.0, 0.5 - seg(x + 0.5, y + 0.5)))
                    i = y * self.w + x
                    if k > cover[i]:
                        cover[i] = k
        return self.layer(lambda x, y: 0.5 - cover[int(y) * self.w + int(x)], solid(c))

    def rgba(self):
        out = bytearray()
        for r, g, b, a in self.px:
            out += bytes((round(r * 255), round(g * 255), round(b * 255), round(a * 255)))
        return out


def everywhere(x, y):
    return -1.0


# --- The sprites. Panels and buttons are nine-sliced: their corners keep their size on screen.


def panel(fill_top, fill_bottom, edge, size=64, radius=18, border=22, edge_width=4, frame=False):
    """frame: the edge is a ring, so a see-through fill shows what lies under it (a highlight
    round an option) instead of the edge's colour."""
    s = Sprite(size, size, border)
    half = size / 2
    outer = rounded_box(half, half, half - 1, half - 1, radius)
    inner = rounded_box(half, half, half - 1 - edge_width, half - 1 - edge_width,
                        radius - edge_width)
    s.layer(subtract(outer, inner) if frame else outer, solid(edge))
    s.layer(inner, vertical(fill_top, fill_bottom, size))
    return s


def flat(c, size=8):
    return Sprite(size, size).layer(everywhere, solid(c))


def icon_base(c, size=96):
    s = Sprite(size, size)
    s.layer(circle(size / 2, size / 2, size / 2 - 2), solid(shade(c, 0.6)))
    s.layer(circle(size / 2, size / 2, size / 2 - 6), vertical(shade(c, 1.25), c, size))
    return s


WHITE = (1, 1, 1, 1)
RED = rgb("d8352a")
ORANGE = rgb("f08c1a")
GOLD = rgb("f5c242")
GREEN = rgb("3fa34d")
BLUE = rgb("2f6fb5")
GREY = rgb("5a6270")
DARK = rgb("1d2330")


def star(filled):
    s = Sprite(96, 96)
    pts = star_points(48, 50, 44, 19)
    if filled:
        s.layer(polygon(pts), solid(shade(GOLD, 0.7)))
        s.layer(polygon(star_points(48, 50, 38, 16)), vertical(rgb("fff1a8"), GOLD, 96))
    else:
        s.layer(polygon(pts), solid(rgb("2a2f3a", 0.9)))
        s.layer(polygon(star_points(48, 50, 38, 16)), solid(rgb("4a5262", 0.9)))
    return s


def coin():
    s = Sprite(96, 96)
    s.layer(circle(48, 48, 44), solid(shade(GOLD, 0.65)))
    s.layer(circle(48, 48, 38), vertical(rgb("ffe68a"), GOLD, 96))
    s.layer(ring(48, 48, 28, 4), solid(shade(GOLD, 0.75)))
    s.layer(rounded_box(48, 48, 5, 16, 3), solid(shade(GOLD, 0.7)))
    return s


def lock():
    s = Sprite(96, 96)
    s.layer(subtract(ring(48, 38, 20, 9), rounded_box(48, 58, 40, 18, 0)), solid(rgb("c9ced6")))
    s.layer(rounded_box(48, 62, 30, 24, 6), vertical(rgb("ffd25a"), rgb("d49a1c"), 96))
    s.layer(circle(48, 58, 6), solid(DARK))
    s.layer(rounded_box(48, 68, 3, 9, 2), solid(DARK))
    return s


def arrow(direction, c=ORANGE):
    s = icon_base(c)
    if direction == "right":
        pts = [(36, 26), (70, 48), (36, 70)]
    elif direction == "left":
        pts = [(60, 26), (26, 48), (60, 70)]
    elif direction == "up":
        pts = [(26, 60), (48, 26), (70, 60)]
    else:
        pts = [(26, 36), (48, 70), (70, 36)]
    s.layer(polygon(pts), solid(WHITE))
    return s


def pedal(c, label_shape):
    s = Sprite(90, 130, 0)
    s.layer(rounded_box(45, 65, 43, 63, 16), solid(shade(c, 0.55)))
    s.layer(rounded_box(45, 65, 38, 58, 13), vertical(shade(c, 1.3), c, 130))
    for i in range(4):
        s.layer(rounded_box(45, 28 + i * 22, 26, 4, 3), solid(shade(c, 0.7)))
    if label_shape:
        s.layer(label_shape, solid(WHITE))
    return s


def steering_wheel():
    s = Sprite(160, 160)
    rim = ring(80, 80, 66, 16)
    spokes = union(segment(80, 80, 18, 80, 14), segment(80, 80, 142, 80, 14),
                   segment(80, 80, 80, 144, 14))
    s.layer(union(rim, spokes, circle(80, 80, 20)), solid(rgb("20242c")))
    s.layer(ring(80, 80, 66, 10), solid(rgb("3b414d")))
    s.layer(circle(80, 80, 14), solid(RED))
    s.layer(rounded_box(80, 16, 5, 8, 2), solid(ORANGE))  # the top mark shows the turn
    return s


def speaker(on):
    s = icon_base(BLUE)
    s.layer(polygon([(24, 40), (36, 40), (52, 26), (52, 70), (36, 56), (24, 56)]), solid(WHITE))
    if on:
        s.layer(subtract(ring(52, 48, 14, 5), rounded_box(40, 48, 12, 30, 0)), solid(WHITE))
        s.layer(subtract(ring(52, 48, 24, 5), rounded_box(40, 48, 12, 40, 0)), solid(WHITE))
    else:
        s.layer(union(segment(60, 36, 76, 60, 6), segment(76, 36, 60, 60, 6)), solid(WHITE))
    return s


def gear():
    s = icon_base(GREY)
    teeth = [rounded_box(48 + 26 * math.cos(a), 48 + 26 * math.sin(a), 6, 6, 2)
             for a in [i * math.pi / 4 for i in range(8)]]
    s.layer(subtract(union(circle(48, 48, 24), *teeth), circle(48, 48, 9)), solid(WHITE))
    return s


def play_icon(c):
    s = icon_base(c)
    s.layer(rounded_box(40, 48, 22, 16, 4), solid(WHITE))
    s.layer(polygon([(58, 48), (72, 38), (72, 58)]), solid(WHITE))
    return s


def controls_icon(kind):
    s = icon_base(GREY)
    if kind == "wheel":
        s.layer(union(ring(48, 48, 24, 6), segment(24, 48, 72, 48, 6), segment(48, 48, 48, 72, 6)),
                solid(WHITE))
    elif kind == "tilt":
        s.layer(rounded_box(48, 48, 14, 24, 4), solid(WHITE))
        s.layer(rounded_box(48, 48, 10, 18, 2), solid(GREY))
        s.layer(union(segment(18, 62, 28, 70, 4), segment(78, 34, 68, 26, 4)), solid(WHITE))
    else:
        s.layer(polygon([(20, 48), (38, 34), (38, 62)]), solid(WHITE))
        s.layer(polygon([(76, 48), (58, 34), (58, 62)]), solid(WHITE))
    return s


def avatar(i):
    tones = [rgb("f2c9a0"), rgb("d9a06b"), rgb("a8714a"), rgb("7a4e31"), rgb("e8b48a"),
             rgb("c58c5c")]
    backs = [rgb("2f6fb5"), rgb("d8352a"), rgb("3fa34d"), rgb("8b4fc2"), rgb("f08c1a"),
             rgb("19a0a0")]
    s = Sprite(96, 96)
    s.layer(circle(48, 48, 46), solid(backs[i]))
    s.layer(circle(48, 38, 17), solid(tones[i]))
    s.layer(subtract(circle(48, 96, 34), rounded_box(48, 100, 60, 4, 0)), solid(tones[i]))
    s.layer(rounded_box(48, 22, 18, 6, 4), solid(rgb("c8202a")))  # helmet
    return s


def avatar_frame():
    s = Sprite(96, 96)
    s.layer(ring(48, 48, 44, 6), solid(GOLD))
    return s


VEHICLE_COLOURS = ["d8352a", "f08c1a", "c8202a", "e04a1a", "f5f5f5", "3fa34d", "f5c242",
                   "8ac926", "b71c1c", "2f6fb5"]


def vehicle(n):
    c = rgb(VEHICLE_COLOURS[(n - 1) % len(VEHICLE_COLOURS)])
    s = Sprite(192, 96)
    s.layer(rounded_box(104, 50, 76, 22, 6), vertical(shade(c, 1.2), shade(c, 0.8), 96))
    s.layer(rounded_box(38, 44, 26, 28, 8), vertical(shade(c, 1.2), shade(c, 0.8), 96))
    s.layer(rounded_box(34, 34, 16, 11, 3), solid(rgb("a8d8f0")))  # window
    s.layer(rounded_box(110, 46, 62, 3, 1), solid(rgb("f5f5f5", 0.8)))  # stripe
    if n % 3 == 0:  # a ladder on top
        s.layer(union(segment(70, 24, 176, 24, 3), segment(70, 18, 176, 18, 3),
                      *[segment(76 + 12 * i, 18, 76 + 12 * i, 24, 2) for i in range(9)]),
                solid(rgb("d0d4da")))
    elif n % 3 == 1:  # a tank
        s.layer(rounded_box(120, 24, 44, 6, 5), solid(shade(c, 0.65)))
    s.layer(circle(34, 14, 5), solid(rgb("3b8cff")))  # beacon
    for wx in (40, 140, 166):
        s.layer(circle(wx, 74, 14), solid(rgb("1a1a1a")))
        s.layer(circle(wx, 74, 6), solid(rgb("9aa0a8")))
    return s


def check(shape_fill):
    s = Sprite(96, 96)
    s.layer(union(segment(24, 50, 42, 68, 12), segment(42, 68, 74, 30, 12)), solid(shape_fill))
    return s


def splash():
    s = Sprite(64, 36)
    s.layer(everywhere, vertical(rgb("ff8a2a"), rgb("7a1010"), 36))
    return s


def loading():
    s = Sprite(64, 36)
    s.layer(everywhere, vertical(rgb("242a36"), rgb("0e1118"), 36))
    return s


def bar(c):
    s = Sprite(64, 24, 10)
    s.layer(rounded_box(32, 12, 31, 11, 10), solid(shade(c, 0.6)))
    s.layer(rounded_box(32, 12, 28, 8, 7), vertical(shade(c, 1.3), c, 24))
    return s


def pause_icon():
    s = icon_base(GREY)
    s.layer(union(rounded_box(38, 48, 6, 20, 2), rounded_box(58, 48, 6, 20, 2)), solid(WHITE))
    return s


def lights_icon(on):
    s = icon_base(BLUE if on else GREY)
    lamp = union(circle(40, 48, 14), rounded_box(34, 48, 8, 14, 2))
    s.layer(lamp, solid(rgb("fff3b0") if on else rgb("c9ced6")))
    if on:
        s.layer(union(*[segment(60, 48 + dy, 76, 48 + dy * 1.6, 5) for dy in (-12, 0, 12)]),
                solid(rgb("fff3b0")))
    else:
        s.layer(segment(22, 72, 74, 24, 6), solid(RED))
    return s


def lamp():
    s = Sprite(48, 48)
    s.layer(circle(24, 24, 22), solid(rgb("fff3b0", 0.35)))
    s.layer(circle(24, 24, 14), vertical(rgb("fffbe0"), rgb("f5c242"), 48))
    return s


ROUTE_TOKEN = re.compile(r"^([SLR])(\d+(?:\.\d+)?)(?:/(\d+(?:\.\d+)?))?$")


def route_points(route, heading=0.0):
    """The road of a level's route ("S120 R90/25 ..."): straights and arcs, seen from above with
    the start heading up. Pieces it cannot read are skipped."""
    x = y = 0.0
    a = math.radians(heading)
    pts = [(x, y)]
    for token in str(route).split():
        m = ROUTE_TOKEN.match(token)
        if not m:
            continue
        kind, amount, radius = m.group(1), float(m.group(2)), float(m.group(3) or 20)
        if kind == "S":
            x += math.sin(a) * amount
            y -= math.cos(a) * amount
            pts.append((x, y))
            continue
        turn = math.radians(min(amount, 360.0)) * (1 if kind == "R" else -1)
        steps = max(2, int(abs(turn) / math.radians(15)))
        for _ in range(steps):
            step = turn / steps
            chord = 2 * radius * math.sin(abs(step) / 2)
            mid = a + step / 2
            x += math.sin(mid) * chord
            y -= math.cos(mid) * chord
            a += step
            pts.append((x, y))
    return pts


def route_map(level, size=128):
    s = Sprite(size, size)
    s.layer(rounded_box(size / 2, size / 2, size / 2 - 1, size / 2 - 1, 14), solid(rgb("1d3a24")))
    s.layer(rounded_box(size / 2, size / 2, size / 2 - 4, size / 2 - 4, 11),
            vertical(rgb("4f8a3c"), rgb("3a6e2c"), size))
    pts = route_points(level.get("route", ""), float(level.get("heading", 0) or 0))
    if len(pts) < 2:
        pts = [(0, 0), (0, -1)]
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    span = max(max(xs) - min(xs), max(ys) - min(ys), 1e-6)
    k = (size - 36) / span
    ox = (size - (max(xs) - min(xs)) * k) / 2 - min(xs) * k
    oy = (size - (max(ys) - min(ys)) * k) / 2 - min(ys) * k
    road = [(ox + px * k, oy + py * k) for px, py in pts]
    s.stroke(road, 9, rgb("2a2d33"))
    s.stroke(road, 2, rgb("e8e8e0"))
    (sx, sy), (fx, fy) = road[0], road[-1]
    s.layer(circle(sx, sy, 7), solid(rgb("3fd060")))
    s.layer(circle(fx, fy, 7), solid(RED))
    s.layer(ring(fx, fy, 7, 2), solid(WHITE))
    return s


def levels():
    """The levels of assets/levels/levels.json, or none when it cannot be read."""
    try:
        with open(os.path.join(ROOT, "assets", "levels", "levels.json"), encoding="utf-8") as f:
            data = json.load(f)
        found = data.get("levels", []) if isinstance(data, dict) else []
        return [l for l in found if isinstance(l, dict)]
    except (OSError, ValueError):
        return []


def build_sprites():
    sp = {}
    sp["blank"] = flat(WHITE)
    sp["fade"] = flat((0, 0, 0, 1))
    sp["dim"] = flat((0, 0, 0, 0.6))
    sp["splash"] = splash()
    sp["loading"] = loading()
    sp["results_background"] = loading()
    sp["button"] = panel(rgb("ffa640"), rgb("e0661a"), rgb("7a2e08"))
    sp["video_button"] = panel(rgb("5fd06c"), rgb("2c8a3a"), rgb("14451c"))
    sp["level_button"] = panel(rgb("4f8fd8"), rgb("2a5c9e"), rgb("122a4a"))
    sp["level_highlight"] = panel((1, 0.85, 0.3, 0.0), (1, 0.85, 0.3, 0.0), GOLD, edge_width=6,
                                  frame=True)
    sp["highlight"] = panel((1, 1, 1, 0.15), (1, 1, 1, 0.05), (1, 1, 1, 0.9), edge_width=5,
                            frame=True)
    # A chosen option: a gold frame with nothing over the option itself, so its text keeps its
    # contrast. A settings tab: dark, so that the chosen tab's green and the other's white read.
    sp["selected"] = panel((1, 0.85, 0.3, 0.0), (1, 0.85, 0.3, 0.0), GOLD, edge_width=7,
                           frame=True)
    sp["tab"] = panel(rgb("2a3142"), rgb("141822"), ORANGE)
    sp["panel"] = panel(rgb("2a3142", 0.95), rgb("171b25", 0.95), rgb("5a6478"))
    sp["dialog"] = panel(rgb("323a4e"), rgb("1c2130"), rgb("f08c1a"))
    sp["info_panel"] = panel(rgb("1d2330", 0.85), rgb("0f131b", 0.85), rgb("3c4558"))
    sp["offer_panel"] = panel(rgb("3a2a52"), rgb("1e1530"), GOLD)
    sp["pay_panel"] = panel(rgb("243a2a"), rgb("122016"), rgb("5fd06c"))
    sp["profile_panel"] = panel(rgb("2a3142"), rgb("171b25"), rgb("2f6fb5"))
    sp["coin_panel"] = panel(rgb("1d2330", 0.8), rgb("0f131b", 0.8), GOLD)
    sp["input"] = panel(rgb("f4f6fa"), rgb("d8dde6"), rgb("7a8496"), radius=10, border=14)
    sp["bar"] = bar(GREEN)
    sp["bar_back"] = bar(GREY)
    sp["slider"] = bar(BLUE)
    sp["scroll_track"] = bar(DARK)
    sp["star"] = star(True)
    sp["star_slot"] = star(False)
    sp["coin"] = coin()
    sp["lock"] = lock()
    sp["arrow_left"] = arrow("left")
    sp["arrow_right"] = arrow("right")
    sp["steer_left"] = arrow("left", GREY)
    sp["steer_right"] = arrow("right", GREY)
    sp["accelerate"] = pedal(GREEN, polygon([(30, 70), (45, 50), (60, 70)]))
    sp["brake"] = pedal(RED, rounded_box(45, 65, 14, 4, 2))
    sp["handbrake"] = pedal(GREY, circle(45, 65, 10))
    sp["steering_wheel"] = steering_wheel()
    sp["sound_on"] = speaker(True)
    sp["sound_off"] = speaker(False)
    sp["icon_settings"] = gear()
    sp["controls_wheel"] = controls_icon("wheel")
    sp["controls_tilt"] = controls_icon("tilt")
    sp["controls_buttons"] = controls_icon("buttons")
    sp["play"] = play_icon(GREEN)
    sp["pause"] = pause_icon()
    sp["lights_on"] = lights_icon(True)
    sp["lights_off"] = lights_icon(False)
    sp["lamp"] = lamp()
    sp["overlay"] = flat(WHITE)  # tinted by the scene
    sp["caption"] = panel(rgb("e0401e", 0.92), rgb("a82410", 0.92), rgb("ffd25a"), edge_width=6)
    sp["time_panel"] = panel(rgb("1d2330", 0.85), rgb("0f131b", 0.85), rgb("f08c1a"))
    sp["level_panel"] = panel(rgb("1d2330", 0.85), rgb("0f131b", 0.85), rgb("2f6fb5"))
    sp["hits_panel"] = panel(rgb("1d2330", 0.85), rgb("0f131b", 0.85), RED)
    known = levels()
    for n in range(1, 21):  # one map per level: the level's road when the level file has it
        sp["map_level_%d" % n] = route_map(known[n - 1] if n <= len(known) else {})
    sp["check"] = check(GREEN)
    sp["avatar_frame"] = avatar_frame()
    for i in range(6):
        sp["avatar_%d" % i] = avatar(i)
    for n in range(1, 11):
        sp["vehicle_%d" % n] = vehicle(n)
    return sp


# --- Packing and writing.


def pack(sprites, width=1024, pad=2):
    """Shelves, tallest first (then by name), so the layout is the same on every run."""
    order = sorted(sprites, key=lambda n: (-sprites[n].h, n))
    x = y = shelf = 0
    places = {}
    for name in order:
        s = sprites[name]
        if x + s.w + pad > width:
            x, y, shelf = 0, y + shelf, 0
        places[name] = (x + pad // 2, y + pad // 2)
        x += s.w + pad
        shelf = max(shelf, s.h + pad)
    return places, width, (y + shelf + 15) // 16 * 16


def png(width, height, rgba):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    rows = b"".join(b"\x00" + bytes(rgba[y * width * 4:(y + 1) * width * 4])
                    for y in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6,
                                                             0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


# Pictures that say something themselves: the layout check refuses text drawn across them (a
# button with one of these shows the icon alone, or has its text beside it).
ICONS = {"star", "star_slot", "coin", "lock", "arrow_left", "arrow_right", "steer_left",
         "steer_right", "accelerate", "brake", "handbrake", "steering_wheel", "sound_on",
         "sound_off", "icon_settings", "controls_wheel", "controls_tilt", "controls_buttons",
         "play", "pause", "lights_on", "lights_off", "check", "avatar_frame"}


def is_icon(name):
    return name in ICONS or name.startswith(("avatar_", "vehicle_"))


def names_in_scenes():
    """Every sprite the shipped scenes name, as a field or in a list of sprites."""
    found = set()
    scenes = os.path.join(ROOT, "assets", "scenes")
    for folder, _, files in os.walk(scenes):
        for f in files:
            if f.endswith(".json"):
                text = open(os.path.join(folder, f), encoding="utf-8").read()
                found.update(re.findall(r'"sprite":\s*"([^"]*)"', text))
    return found


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "assets", "sprites")
    os.makedirs(out, exist_ok=True)
    sprites = build_sprites()
    missing = sorted(n for n in names_in_scenes() if n and n not in sprites)
    if missing:
        print("make-sprites: the scenes name sprites with no drawing: " + ", ".join(missing),
              file=sys.stderr)
    places, width, height = pack(sprites)
    image = bytearray(width * height * 4)
    for name, (px, py) in places.items():
        s = sprites[name]
        data = s.rgba()
        for row in range(s.h):
            o = ((py + row) * width + px) * 4
            image[o:o + s.w * 4] = data[row * s.w * 4:(row + 1) * s.w * 4]
    with open(os.path.join(out, "atlas.png"), "wb") as f:
        f.write(png(width, height, image))
    index = {"image": "atlas.png", "width": width, "height": height,
             "sprites": {n: dict({"x": places[n][0], "y": places[n][1], "w": sprites[n].w,
                                  "h": sprites[n].h, "border": sprites[n].border},
                                 **({"icon": True} if is_icon(n) else {}))
                         for n in sorted(sprites)}}
    with open(os.path.join(out, "atlas.json"), "w", encoding="utf-8") as f:
        json.dump(index, f, indent=1, sort_keys=True)
        f.write("\n")
    print("make-sprites: %d sprites in a %dx%d atlas" % (len(sprites), width, height))
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
