#!/usr/bin/env python3
"""The window following the hand on a large drawing, under Xvfb with real X input (xdotool).

Opens a drawing of the generator of cli-vs-rsvg.py (10,000 paths by default) in `quillmark-window`
with QM_TRACE_CANVAS_EVENTS set, which prints when the canvas view took input and when each of
its paints and each code pane update ended: the grouped drawing (mixed shapes in groups of 25) and
the flat one (paths of a colour each, all straight in the canvas), and times
- open to ready: from launch until the imported drawing is painted and its code is in the
  code pane (and how many code pane updates the opening took);
- a click that selects one shape (in the grouped drawing after a double click entered its
  group): from the press until the first paint after it;
- a drag of 30 moves, one every 33 ms: the time from the press on the selected shape to the first
  paint after it (and until the first move was sent, which that paint answers), for each move whether a paint ended before the next move was sent, the time from each move to the first paint after it, and the time from the release
  until the last paint and code update the drag caused (the settling).
Each round starts the window afresh. Prints the medians over the rounds.

    bench/window-drag.py [--build build/release] [--rounds 3] [--paths 10000] [--kinds grouped,flat]
                         [--moves 30] [--drags 1]
"""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "bench"))
from windowbench import (KINDS, TimedEvents, drawing_on_private_display, kinds_argument,  # noqa: E402
                         moves_followed, print_medians, trace_event, window_geometry)


def of_kind(kind):
    return lambda event: event[1] == kind


def xdotool(env, *args):
    subprocess.run(["xdotool", *args], env=env, check=True)
    return time.monotonic()


def one_round(args, kind, svg, folder, env):
    geometry_file = os.path.join(folder, "geometry")
    if os.path.exists(geometry_file):
        os.remove(geometry_file)
    window_env = dict(env, QM_TRACE_CANVAS_EVENTS="1", QM_WINDOW_GEOMETRY_FILE=geometry_file,
                      XDG_CONFIG_HOME=os.path.join(folder, "config"))
    launched = time.monotonic()
    window = TimedEvents([os.path.join(args.build, "quillmark"), svg], window_env, trace_event)
    try:
        # Ready: the import has ended, its code is in the pane ("code" is traced once the
        # highlighted text is shown, which follows the generation by seconds on a large
        # drawing) and the window is idle.
        limit = time.monotonic() + 300
        while time.monotonic() < limit:
            imported = window.since(launched, of_kind("import"))
            if imported and window.since(imported[0], of_kind("code")):
                break
            time.sleep(0.05)
        window.wait_quiet(launched, quiet=2.0)
        codes = window.since(launched, of_kind("code"))
        paints = window.since(launched, of_kind("paint"))
        if not codes or not paints or not os.path.exists(geometry_file):
            sys.exit("the window showed no code or painted nothing")
        ready = max(codes[-1], paints[-1]) - launched
        view = window_geometry(geometry_file)["canvasView"]
        x, y = view[0] + view[2] // 2, view[1] + view[3] // 2

        profiler = None

        def start_profiler():
            nonlocal profiler
            profiler = subprocess.Popen(["perf", "record", "-q", *os.environ.get("QM_PERF_EVENT", "-F 500").split(), "--call-graph", "dwarf,32768",
                                         "-o", args.perf, "-p", str(window.process.pid)],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(0.3)

        if args.perf and args.perf_drag <= 1:
            start_profiler()

        # A double click enters the imported group under the pointer; then a click on the
        # drawing selects the one shape under it, and the drag moves that shape. The flat
        # drawing's shapes are the canvas's own: the click alone selects one.
        xdotool(env, "mousemove", str(x), str(y))
        window.wait_quiet(time.monotonic(), quiet=0.5)
        if kind == "grouped":
            entered = xdotool(env, "click", "--repeat", "2", "--delay", "80", "1")
            window.wait_quiet(entered, quiet=1.0)
        pressed = xdotool(env, "mousedown", "1")
        xdotool(env, "mouseup", "1")
        window.wait_quiet(pressed, quiet=1.0)
        # The selection may show before the release is even sent.
        after = window.since(pressed, of_kind("paint"))
        click = (after[0] - pressed) if after else float("nan")
        figures = {"ready": ready, "open_code_updates": len(codes), "click": click}
        marks = [("ready", launched + ready), ("click", pressed)]

        # The drags: a move every 33 ms; each later drag starts where the one before let go,
        # on the shape it moved.
        for drag in range(args.drags):
            if args.perf and drag + 1 == args.perf_drag and drag > 0:
                start_profiler()
            down = xdotool(env, "mousedown", "1")
            sent = []
            for i in range(args.moves):
                target = down + 0.033 * (i + 1)
                time.sleep(max(0.0, target - time.monotonic()))
                sent.append(xdotool(env, "mousemove", str(x + 3 * (i + 1)), str(y + 2 * (i + 1))))
            time.sleep(max(0.0, down + 0.033 * (args.moves + 1) - time.monotonic()))
            up = xdotool(env, "mouseup", "1")
            window.wait_quiet(up, quiet=1.5)
            x, y = x + 3 * args.moves, y + 2 * args.moves
            paints = window.since(down, of_kind("paint"))
            followed, latencies = moves_followed(sent, up, paints)
            after_up = [t for t in window.since(up) if t > up]
            settle = (max(after_up) - up) if after_up else 0.0
            last_paint = [p for p in paints if p > up]
            suffix = "" if drag == 0 else "_%d" % (drag + 1)
            figures.update({
                "press" + suffix: (paints[0] - down) if paints else float("nan"),
                "first_move_sent" + suffix: sent[0] - down if sent else float("nan"),
                "followed" + suffix: followed,
                "move_latency" + suffix: statistics.median(latencies) if latencies else float("nan"),
                "settle" + suffix: settle,
                "settle_paint" + suffix: (max(last_paint) - up) if last_paint else 0.0,
                "drag_code_updates" + suffix: len([c for c in window.since(down, of_kind("code")) if c <= up + settle]),
            })
            marks += [("down", down), ("up", up)] + [("sent", t) for t in sent]
        if profiler:
            profiler.send_signal(signal.SIGINT)
            profiler.wait()
        if args.trace:
            with window.lock:
                marks += [(kind, moment) for moment, kind in window.events]
            for kind, moment in sorted(marks, key=lambda mark: mark[1]):
                print("%8.3f %s" % (moment - launched, kind))
        return figures
    finally:
        window.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--paths", type=int, default=10000)
    parser.add_argument("--kinds", type=kinds_argument, default=list(KINDS), help="grouped, flat or both")
    parser.add_argument("--moves", type=int, default=30)
    parser.add_argument("--trace", action="store_true", help="print every traced event of each round")
    parser.add_argument("--drags", type=int, default=1, help="drags one after another in each round")
    parser.add_argument("--perf", help="record the drags with perf into this file (one round)")
    parser.add_argument("--perf-drag", type=int, default=1,
                        help="start recording just before this drag (1: before the group is entered)")
    args = parser.parse_args()
    if not shutil.which("Xvfb") or not shutil.which("xdotool"):
        sys.exit("needs Xvfb and xdotool")
    with tempfile.TemporaryDirectory() as folder:
        with drawing_on_private_display(folder, args.paths, 90, args.kinds) as (svg, _, env):
            # Alternated, so both drawings meet the same machine.
            rounds = {kind: [] for kind in args.kinds}
            for _ in range(args.rounds):
                for kind in args.kinds:
                    rounds[kind].append(one_round(args, kind, svg[kind], folder, env))
    print("paths %d, rounds %d, moves %d every 33 ms" % (args.paths, args.rounds, args.moves))
    for kind in args.kinds:
        print(kind)
        print_medians(rounds[kind], "  ")

if __name__ == "__main__":
    main()
