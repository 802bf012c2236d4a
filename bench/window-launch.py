#!/usr/bin/env python3
"""Launch of the application window against the command line's preview render.

Writes a drawing of 5,000 mixed paths (the generator of cli-vs-rsvg.py) and, alternating which
goes first, times in wall-clock seconds
- the window: `quillmark-window drawing.svg` under the offscreen platform, from launch until the
  canvas view has painted the imported drawing (QM_QUIT_AFTER_FIRST_CANVAS_PAINT ends the run
  after the first paint once the import is over and the tiles under it are rendered; the
  window reports how many graphics that canvas held, and a run that painted fewer than the
  drawing's paths fails);
- the command line: `quillmark quorbelvisk -s drawing.svg -cd o.m -pd o.png`, import, code and
  preview.
The window's time is taken when it says it has painted the drawing (after that paint); its
whole run, which also fills the code pane on a worker and waits for it before it ends, is
printed beside it. It prints the medians and their ratio; the goal is at most 1.5.

    bench/window-launch.py [--build build/release] [--rounds 5] [--paths 5000]
"""

import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "bench"))
from windowbench import drawing  # noqa: E402


def timed(command, env, least_graphics=0):
    """Seconds to the window's report of its painted canvas (to the end for the command line),
    and to the end."""
    start = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    painted_at, lines = None, []
    for raw in process.stderr:
        line = raw.decode(errors="replace")
        lines.append(line)
        if painted_at is None and "painted a canvas of" in line:
            painted_at = time.monotonic() - start
    returncode = process.wait(timeout=600)
    elapsed = time.monotonic() - start
    stderr = "".join(lines)
    if returncode != 0:
        sys.exit("failed (%d): %s\n%s" % (returncode, " ".join(command), stderr[-2000:]))
    if least_graphics:
        # The window says what its first counted paint showed: the whole drawing, or the run
        # does not count.
        painted = re.findall(r"painted a canvas of (\d+) graphics", stderr)
        if not painted or int(painted[-1]) < least_graphics:
            sys.exit("the window quit before painting the whole drawing (%s graphics of at least %d)"
                     % (painted[-1] if painted else "no report", least_graphics))
        return painted_at, elapsed
    return elapsed, elapsed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--paths", type=int, default=5000)
    args = parser.parse_args()
    window_program = os.path.join(args.build, "quillmark-window")
    program = os.path.join(args.build, "quillmark")
    with tempfile.TemporaryDirectory() as folder:
        svg = os.path.join(folder, "drawing.svg")
        with open(svg, "w") as out:
            out.write(drawing("grouped", args.paths))
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", QM_QUIT_AFTER_FIRST_CANVAS_PAINT="1",
                   XDG_CONFIG_HOME=os.path.join(folder, "config"))
        window_command = [window_program, svg]
        cli_command = [program, "quorbelvisk", "-s", svg, "-cd", os.path.join(folder, "o.m"),
                       "-pd", os.path.join(folder, "o.png")]
        window_times, window_ends, cli_times = [], [], []
        for round_index in range(args.rounds):
            pairs = [(window_command, args.paths), (cli_command, 0)]
            if round_index % 2:
                pairs.reverse()
            for command, least_graphics in pairs:
                first, end = timed(command, env, least_graphics)
                if least_graphics:
                    window_times.append(first)
                    window_ends.append(end)
                else:
                    cli_times.append(end)
        window, cli = statistics.median(window_times), statistics.median(cli_times)
        window_end = statistics.median(window_ends)
        print("paths %d, rounds %d" % (args.paths, args.rounds))
        print("window, launch to first painted canvas: %.3f s (%s)" % (window, ", ".join("%.3f" % t for t in window_times)))
        print("window, launch to its end (code pane filled): %.3f s (%s)"
              % (window_end, ", ".join("%.3f" % t for t in window_ends)))
        print("command line, import, code and preview: %.3f s (%s)" % (cli, ", ".join("%.3f" % t for t in cli_times)))
        print("ratio %.2f (goal at most 1.5); to the window's end %.2f" % (window / cli, window_end / cli))


if __name__ == "__main__":
    main()
