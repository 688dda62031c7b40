#!/usr/bin/env python3
"""Draws the full-screen and tool button images of the control bar and the file icon of the tool
menu's rows, at twice their size in points (24x24 and 16x16).

fullscreen: four corner brackets pointing out; fullscreen_selected: the brackets pointing in.
tool: three slider lines with knobs; tool_selected: the same in the accent colour.
tool_file_icon: a folder outline.
Usage: draw_surface_images.py OUTPUT_DIR
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "RightSideContainer", "tools"))
from draw_entrance_images import capsule, render, union, write_png  # noqa: E402

S = 2
ICON = (235, 235, 240, 230)
ACCENT = (32, 142, 255, 255)


def brackets(w, h, inward):
    m, arm, t = 5 * S, 5 * S, 1.1 * S
    shapes = []
    for cx, sx in ((m, 1), (w - m, -1)):
        for cy, sy in ((m, 1), (h - m, -1)):
            if inward:
                # The corner sits inside; its arms reach back toward the window's corner.
                ix, iy = cx + sx * arm, cy + sy * arm
                shapes.append(capsule(ix, iy, ix - sx * arm, iy, t))
                shapes.append(capsule(ix, iy, ix, iy - sy * arm, t))
            else:
                shapes.append(capsule(cx, cy, cx + sx * arm, cy, t))
                shapes.append(capsule(cx, cy, cx, cy + sy * arm, t))
    return union(*shapes)


def sliders(w, h):
    shapes = []
    for k, knob in ((-1, 0.35), (0, 0.7), (1, 0.45)):
        y = h / 2 + k * 6 * S
        x0, x1 = 5 * S, w - 5 * S
        shapes.append(capsule(x0, y, x1, y, 0.9 * S))
        kx = x0 + (x1 - x0) * knob
        shapes.append(capsule(kx, y, kx, y, 2.2 * S))
    return union(*shapes)


def folder(w, h):
    t = 0.9 * S
    l, r, top, bottom = 2 * S, w - 2 * S, 4 * S, h - 3 * S
    tab = 6 * S
    return union(
        capsule(l, top, l + tab, top, t),
        capsule(l + tab, top, l + tab + 1.5 * S, top + 2 * S, t),
        capsule(l + tab + 1.5 * S, top + 2 * S, r, top + 2 * S, t),
        capsule(r, top + 2 * S, r, bottom, t),
        capsule(r, bottom, l, bottom, t),
        capsule(l, bottom, l, top, t),
    )


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    w = h = 24 * S
    write_png(f"{out}/fullscreen.png", w, h, render(w, h, [(brackets(w, h, False), ICON)]))
    write_png(f"{out}/fullscreen_selected.png", w, h, render(w, h, [(brackets(w, h, True), ICON)]))
    write_png(f"{out}/tool.png", w, h, render(w, h, [(sliders(w, h), ICON)]))
    write_png(f"{out}/tool_selected.png", w, h, render(w, h, [(sliders(w, h), ACCENT)]))
    f = 16 * S
    write_png(f"{out}/tool_file_icon.png", f, f, render(f, f, [(folder(f, f), ICON)]))


if __name__ == "__main__":
    main()
