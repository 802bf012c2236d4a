#!/usr/bin/env python3
"""Clicks on shapes of the flat drawing in the window, under Xvfb with real X input (xdotool).

Opens the flat drawing of cli-vs-rsvg.py (paths of a colour each, straight in the canvas) as a
user opens it (`quillmark drawing.svg`, which hands over to `quillmark-window`), zooms to 100 %
with Ctrl+1, finds shapes on the screen by their own colour (a pixel whose neighbours 2 pixels
away share it, so the click lands well inside the visible part of the topmost shape there) and
clicks each once, 0.7 s apart so no two clicks make a double click. A click that selected the
canvas instead of a shape is a miss: the inspector then shows what a click on the canvas's title
showed before. Prints each click and the misses; the status is 1 when a click missed.

    bench/window-clicks.py [--build build/release] [--paths 10000] [--clicks 40] [--seed 1]
"""

import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "bench"))
from windowbench import TimedEvents, drawing_on_private_display, trace_event, window_geometry  # noqa: E402

FILL = re.compile(r'fill="#([0-9a-f]{6})"')


class Screen:
    """The root window's pixels, 8 bits a channel."""

    def __init__(self, display, folder):
        path = os.path.join(folder, "screen.ppm")
        subprocess.run(["import", "-display", display, "-window", "root", "-depth", "8", path], check=True)
        with open(path, "rb") as file:
            magic, size, _, self.pixels = file.read().split(b"\n", 3)
        if magic != b"P6":
            sys.exit("unexpected screenshot format")
        self.width, self.height = (int(v) for v in size.split())

    def colour(self, x, y):
        i = 3 * (y * self.width + x)
        return self.pixels[i] << 16 | self.pixels[i + 1] << 8 | self.pixels[i + 2]

    def region(self, box):
        x, y, w, h = box
        return b"".join(self.pixels[3 * (row * self.width + x):3 * (row * self.width + x + w)]
                        for row in range(y, y + h))


def differing(a, b):
    return sum(1 for p, q in zip(a[::3], b[::3]) if p != q)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    parser.add_argument("--paths", type=int, default=10000)
    parser.add_argument("--clicks", type=int, default=40)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool", "import"):
        if not shutil.which(tool):
            sys.exit("needs %s" % tool)
    misses = []
    with tempfile.TemporaryDirectory() as folder:
        with drawing_on_private_display(folder, args.paths, 150, ["flat"]) as (svg, display, env):
            with open(svg["flat"]) as file:
                index_of_colour = {int(c, 16): i for i, c in enumerate(FILL.findall(file.read()))}
            geometry_file = os.path.join(folder, "geometry")
            window_env = dict(env, QM_TRACE_CANVAS_EVENTS="1", QM_WINDOW_GEOMETRY_FILE=geometry_file,
                              XDG_CONFIG_HOME=os.path.join(folder, "config"))
            launched = time.monotonic()
            window = TimedEvents([os.path.join(args.build, "quillmark"), svg["flat"]], window_env, trace_event)

            def xdotool(*arguments):
                return subprocess.run(["xdotool", *arguments], env=env, check=True,
                                      capture_output=True, text=True).stdout

            def click(x, y):
                xdotool("mousemove", str(x), str(y))
                time.sleep(0.7)
                pressed = time.monotonic()
                xdotool("click", "1")
                window.wait_quiet(pressed, quiet=1.0)
                return Screen(display, folder)

            try:
                limit = time.monotonic() + 300
                while time.monotonic() < limit:
                    imported = window.since(launched, lambda e: e[1] == "import")
                    if imported and window.since(imported[0], lambda e: e[1] == "code"):
                        break
                    time.sleep(0.1)
                window.wait_quiet(launched, quiet=2.0)
                geometry = window_geometry(geometry_file)
                inspector = geometry["inspectorPane"]
                # Below the name field, where a shape's inspector and the canvas's differ.
                inspector = (inspector[0], inspector[1] + inspector[3] // 5, inspector[2], inspector[3] * 3 // 10)
                titles = [key for key in geometry if key.startswith("canvasTitle_")]
                if not titles:
                    sys.exit("no canvas title on the screen")
                tx, ty, tw, th = geometry[titles[0]]
                canvas_selected = click(tx + tw // 2, ty + th // 2).region(inspector)

                view = geometry["canvasView"]
                xdotool("mousemove", str(view[0] + view[2] // 2), str(view[1] + view[3] // 2))
                under = xdotool("getmouselocation", "--shell")
                xdotool("windowfocus", "--sync", re.search(r"WINDOW=(\d+)", under).group(1))
                zoomed = time.monotonic()
                xdotool("key", "ctrl+1")
                window.wait_quiet(zoomed, quiet=1.5)
                if "canvasZoom_100" not in window_geometry(geometry_file):
                    sys.exit("the view did not zoom to 100 %")

                screen = Screen(display, folder)
                vx, vy, vw, vh = view
                margin = 8
                inside = {}
                for y in range(vy + margin, vy + vh - margin):
                    for x in range(vx + margin, vx + vw - margin):
                        colour = screen.colour(x, y)
                        if colour in index_of_colour and all(
                                screen.colour(x + dx, y + dy) == colour for dx in (-2, 0, 2) for dy in (-2, 0, 2)):
                            inside.setdefault(colour, []).append((x, y))
                rng = random.Random(args.seed)
                colours = sorted(inside)
                rng.shuffle(colours)
                for colour in colours[:args.clicks]:
                    x, y = rng.choice(inside[colour])
                    left = differing(click(x, y).region(inspector), canvas_selected)
                    missed = left < len(canvas_selected) // 60
                    print("path %5d at %4d %4d: %s" % (index_of_colour[colour], x, y,
                                                     "MISSED, the canvas was selected" if missed else "selected"),
                          flush=True)
                    if missed:
                        misses.append(index_of_colour[colour])
            finally:
                window.close()
    print("%d of %d clicks missed%s" % (len(misses), min(args.clicks, len(colours)),
                                         (": paths " + ", ".join(map(str, misses))) if misses else ""))
    sys.exit(1 if misses else 0)


if __name__ == "__main__":
    main()
