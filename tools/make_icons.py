#!/usr/bin/env python3
"""Draws the game's launcher icon: a hand-drawn car (a thick stroke for the body, two wheels, the
driver's head) on a rounded sky tile over a strip of road, as PNGs for the hicolor theme and as SVG.

    tools/make_icons.py        rewrite packaging/linux/icons/
"""
import math
import pathlib
import struct
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUT = ROOT / "packaging" / "linux" / "icons"
APP_ID = "org.sketchmobile.Sketchmobile"
SIZES = [16, 24, 32, 48, 64, 128, 256, 512]

# The picture in a 256 x 256 design space, y down.
SKY_TOP, SKY_BOTTOM = (0x5f, 0xc8, 0xf5), (0xc9, 0xef, 0xff)
ROAD, ROAD_EDGE, MARK = (0x4a, 0x4f, 0x5c), (0x7b, 0xd3, 0x89), (0xff, 0xff, 0xff)
BODY, BODY_DARK = (0xff, 0x5a, 0x5f), (0xd6, 0x40, 0x4a)
TYRE, HUB, SKIN, HAIR = (0x2b, 0x2d, 0x33), (0xc8, 0xcc, 0xd4), (0xff, 0xd3, 0xa8), (0x6b, 0x3e, 0x26)
# The body stroke, as the player would draw it: one wobbly line from the tail to the nose.
STROKE = [(40, 150), (52, 128), (70, 120), (92, 118), (104, 98), (124, 88), (148, 90), (162, 112),
          (186, 118), (208, 126), (220, 148), (196, 160), (120, 162), (60, 162), (40, 150)]
STROKE_W = 17
WHEELS = [(82, 168, 25), (180, 168, 25)]
HEAD = (130, 70, 15)
CORNER = 52


def inside_tile(x, y):
    r = CORNER
    cx = min(max(x, r), 256 - r)
    cy = min(max(y, r), 256 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def dist_to_segment(px, py, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def colour_at(x, y):
    """The colour of one design-space point, or None outside the tile."""
    if not inside_tile(x, y):
        return None
    for cx, cy, r in WHEELS:
        d = math.hypot(x - cx, y - cy)
        if d <= r * 0.42:
            return HUB
        if d <= r:
            return TYRE
    d = min(dist_to_segment(x, y, STROKE[i], STROKE[i + 1]) for i in range(len(STROKE) - 1))
    if d <= STROKE_W / 2:
        return BODY if d < STROKE_W * 0.3 else BODY_DARK
    hx, hy, hr = HEAD
    if math.hypot(x - hx, y - hy) <= hr:
        return HAIR if y < hy - hr * 0.35 else SKIN
    if 176 <= y < 184:
        return ROAD_EDGE
    if y >= 184:
        if 208 <= y <= 214 and int(x) % 48 < 26:
            return MARK
        return ROAD
    t = y / 184
    return tuple(round(SKY_TOP[i] + (SKY_BOTTOM[i] - SKY_TOP[i]) * t) for i in range(3))


def render(size, samples=4):
    rows = []
    step = 256 / size
    for j in range(size):
        row = bytearray()
        for i in range(size):
            acc = [0, 0, 0, 0]
            for sj in range(samples):
                for si in range(samples):
                    c = colour_at((i + (si + 0.5) / samples) * step, (j + (sj + 0.5) / samples) * step)
                    if c is not None:
                        acc[0] += c[0]
                        acc[1] += c[1]
                        acc[2] += c[2]
                        acc[3] += 1
            n = samples * samples
            a = acc[3]
            if a:
                row += bytes([round(acc[0] / a), round(acc[1] / a), round(acc[2] / a), round(255 * a / n)])
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def png(rows, size):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def hexc(c):
    return "#%02x%02x%02x" % c


def svg():
    pts = " ".join("%d,%d" % p for p in STROKE)
    wheels = "".join(
        f'<circle cx="{x}" cy="{y}" r="{r}" fill="{hexc(TYRE)}"/><circle cx="{x}" cy="{y}" r="{r * 0.42:.1f}" fill="{hexc(HUB)}"/>'
        for x, y, r in WHEELS)
    hx, hy, hr = HEAD
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">
<defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="184" gradientUnits="userSpaceOnUse">
<stop offset="0" stop-color="{hexc(SKY_TOP)}"/><stop offset="1" stop-color="{hexc(SKY_BOTTOM)}"/></linearGradient>
<clipPath id="tile"><rect width="256" height="256" rx="{CORNER}"/></clipPath></defs>
<g clip-path="url(#tile)">
<rect width="256" height="256" fill="url(#sky)"/>
<rect y="176" width="256" height="8" fill="{hexc(ROAD_EDGE)}"/><rect y="184" width="256" height="72" fill="{hexc(ROAD)}"/>
{''.join(f'<rect x="{x}" y="208" width="26" height="6" fill="{hexc(MARK)}"/>' for x in range(0, 256, 48))}
<circle cx="{hx}" cy="{hy}" r="{hr}" fill="{hexc(SKIN)}"/>
<path d="M{hx - hr},{hy - hr * 0.35:.1f} A{hr},{hr} 0 0 1 {hx + hr},{hy - hr * 0.35:.1f} Z" fill="{hexc(HAIR)}"/>
<polyline points="{pts}" fill="none" stroke="{hexc(BODY_DARK)}" stroke-width="{STROKE_W}" stroke-linecap="round" stroke-linejoin="round"/>
<polyline points="{pts}" fill="none" stroke="{hexc(BODY)}" stroke-width="{STROKE_W * 0.6:.1f}" stroke-linecap="round" stroke-linejoin="round"/>
{wheels}
</g></svg>
"""


def main():
    for s in SIZES:
        d = OUT / f"{s}x{s}"
        d.mkdir(parents=True, exist_ok=True)
        (d / f"{APP_ID}.png").write_bytes(png(render(s), s))
    d = OUT / "scalable"
    d.mkdir(parents=True, exist_ok=True)
    (d / f"{APP_ID}.svg").write_text(svg())


if __name__ == "__main__":
    main()
