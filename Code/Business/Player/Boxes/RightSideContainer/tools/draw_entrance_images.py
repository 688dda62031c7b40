#!/usr/bin/env python3
"""Draws the four edge-button images of the right-side panel (at twice their size in points).

The entrance button (31x62) sits above the download button (31x50) on the window's right edge;
together they form one tab rounded on its left, so the upper image rounds its top-left corner
and the lower one its bottom-left corner. Selected variants carry the accent colour.
Usage: draw_entrance_images.py OUTPUT_DIR
"""
import math
import struct
import sys
import zlib

SCALE = 2
SAMPLES = 4  # per axis, for anti-aliased edges
TAB = (22, 22, 28, 200)
TAB_SELECTED = (30, 34, 44, 224)
EDGE = (255, 255, 255, 40)
ICON = (230, 230, 235, 255)
ACCENT = (32, 142, 255, 255)


def rounded_tab(w, h, r, top_left, bottom_left):
    def inside(x, y):
        if x < 0 or y < 0 or x >= w or y >= h:
            return False
        if top_left and x < r and y < r:
            return (x - r) ** 2 + (y - r) ** 2 <= r * r
        if bottom_left and x < r and y > h - r:
            return (x - r) ** 2 + (y - (h - r)) ** 2 <= r * r
        return True
    return inside


def capsule(x0, y0, x1, y1, radius):
    """A stroke from (x0, y0) to (x1, y1) with round caps."""
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy

    def inside(x, y):
        t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        px, py = x0 + t * dx, y0 + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= radius * radius
    return inside


def triangle(a, b, c):
    def sign(p, q, r):
        return (p[0] - r[0]) * (q[1] - r[1]) - (q[0] - r[0]) * (p[1] - r[1])

    def inside(x, y):
        p = (x, y)
        d1, d2, d3 = sign(p, a, b), sign(p, b, c), sign(p, c, a)
        neg = d1 < 0 or d2 < 0 or d3 < 0
        pos = d1 > 0 or d2 > 0 or d3 > 0
        return not (neg and pos)
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def render(w, h, layers):
    """layers: list of (inside function, rgba); painted in order with source-over."""
    pixels = bytearray()
    n = SAMPLES * SAMPLES
    for j in range(h):
        pixels.append(0)  # PNG filter type: none
        for i in range(w):
            r = g = b = a = 0.0
            for shape, colour in layers:
                hits = 0
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        if shape(i + (sx + 0.5) / SAMPLES, j + (sy + 0.5) / SAMPLES):
                            hits += 1
                if not hits:
                    continue
                sa = colour[3] / 255.0 * hits / n
                out_a = sa + a * (1 - sa)
                if out_a > 0:
                    r = (colour[0] * sa + r * a * (1 - sa)) / out_a
                    g = (colour[1] * sa + g * a * (1 - sa)) / out_a
                    b = (colour[2] * sa + b * a * (1 - sa)) / out_a
                a = out_a
            pixels += bytes((round(r), round(g), round(b), round(a * 255)))
    return bytes(pixels)


def write_png(path, w, h, raw):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def tab_layers(w, h, top_left, bottom_left, selected):
    r = 10 * SCALE
    outer = rounded_tab(w, h, r, top_left, bottom_left)
    inner = rounded_tab(w - 1, h - (1 if bottom_left else 0), r - 1, top_left, bottom_left)
    shifted = lambda x, y: inner(x - 1, y - (1 if top_left else 0))
    return [(outer, EDGE), (shifted, TAB_SELECTED if selected else TAB)]


def playlist_icon(w, h, colour):
    cx, cy = w / 2 + 1, h / 2 + 4  # a little low: the upper corner is rounded
    s = SCALE
    lines = []
    for k in (-1, 0, 1):
        y = cy + k * 5 * s
        lines.append(capsule(cx - 6 * s, y, cx - 6 * s, y, 1.3 * s))     # bullet
        lines.append(capsule(cx - 2.5 * s, y, cx + 6 * s, y, 1.1 * s))   # line
    return (union(*lines), colour)


def download_icon(w, h, colour):
    cx, cy = w / 2 + 1, h / 2 - 3
    s = SCALE
    stem = capsule(cx, cy - 7 * s, cx, cy + 1 * s, 1.2 * s)
    head = triangle((cx - 5 * s, cy + 0 * s), (cx + 5 * s, cy + 0 * s), (cx, cy + 5.5 * s))
    tray = capsule(cx - 6.5 * s, cy + 8.5 * s, cx + 6.5 * s, cy + 8.5 * s, 1.1 * s)
    return (union(stem, head, tray), colour)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    ew, eh = 31 * SCALE, 62 * SCALE
    dw, dh = 31 * SCALE, 50 * SCALE
    for selected, suffix in ((False, ""), (True, "_sel")):
        colour = ACCENT if selected else ICON
        layers = tab_layers(ew, eh, True, False, selected) + [playlist_icon(ew, eh, colour)]
        write_png(f"{out}/playlist_entrance{suffix}.png", ew, eh, render(ew, eh, layers))
        layers = tab_layers(dw, dh, False, True, selected) + [download_icon(dw, dh, colour)]
        write_png(f"{out}/download_entrance{suffix}.png", dw, dh, render(dw, dh, layers))


if __name__ == "__main__":
    main()
