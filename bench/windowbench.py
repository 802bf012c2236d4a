"""What the window benchmarks share: the generated drawing, and the timed events a thread reads
from another process's output (the window's trace, the X server's repaint reports)."""

import contextlib
import importlib.util
import os
import re
import statistics
import subprocess
import sys
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


# The drawings of cli-vs-rsvg.py: "grouped", its mixed shapes in groups of 25; "flat", its
# paths of a colour each, every one straight in the canvas.
KINDS = ("grouped", "flat")


def drawing(kind, paths):
    """The SVG text of cli-vs-rsvg.py's drawing of `paths` shapes of that kind."""
    spec = importlib.util.spec_from_file_location("cli_vs_rsvg", os.path.join(ROOT, "bench", "cli-vs-rsvg.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module.mixed_drawing(paths) if kind == "grouped" else module.coloured_drawing(paths)


def kinds_argument(text):
    """The comma-separated kinds of drawing of a --kinds argument."""
    kinds = [k.strip() for k in text.split(",") if k.strip()]
    for kind in kinds:
        if kind not in KINDS:
            sys.exit("unknown kind of drawing: %s (%s)" % (kind, ", ".join(KINDS)))
    return kinds


TRACE = re.compile(r"qm-trace (\w+) ([0-9.]+)")


def trace_event(line):
    """(time, kind) of a line of the window's trace (QM_TRACE_CANVAS_EVENTS), or None."""
    match = TRACE.search(line)
    return (float(match.group(2)), match.group(1)) if match else None


def window_geometry(path):
    """The rectangles (x, y, width, height on the screen) of the window's map
    (QM_WINDOW_GEOMETRY_FILE), by name."""
    shapes = {}
    with open(path) as lines:
        for line in lines:
            parts = line.split()
            if len(parts) == 5:
                shapes[parts[0]] = tuple(int(v) for v in parts[1:])
    return shapes


class TimedEvents:
    """A process and the events `parse` finds in the lines of its standard output or error,
    each a tuple whose first field is a time of the monotonic clock."""

    def __init__(self, command, env, parse, stream="stderr"):
        self.events = []
        self.lock = threading.Lock()
        pipes = {stream: subprocess.PIPE}
        self.process = subprocess.Popen(command, env=env, stdout=pipes.get("stdout", subprocess.DEVNULL),
                                        stderr=pipes.get("stderr", subprocess.DEVNULL))
        self.parse = parse
        threading.Thread(target=self.read, args=(getattr(self.process, stream),), daemon=True).start()

    def read(self, lines):
        for raw in lines:
            event = self.parse(raw.decode(errors="replace"))
            if event:
                with self.lock:
                    self.events.append(event)

    def since(self, start, keep=None):
        """The times of the events at or after `start` that `keep` (if given) accepts."""
        with self.lock:
            return [e[0] for e in self.events if e[0] >= start and (keep is None or keep(e))]

    def wait_quiet(self, start, quiet=1.0, keep=None, deadline=300):
        """Waits until no event came for `quiet` seconds; the time of the last one (or `start`)."""
        limit = time.monotonic() + deadline
        while time.monotonic() < limit:
            events = self.since(start, keep)
            last = events[-1] if events else start
            if time.monotonic() - last >= quiet:
                return last
            time.sleep(0.05)
        sys.exit("%s did not settle" % os.path.basename(self.process.args[0]))

    def close(self):
        self.process.kill()
        self.process.wait()


@contextlib.contextmanager
def drawing_on_private_display(folder, paths, first_display, kinds=KINDS):
    """Writes the drawings of `paths` shapes of each kind into `folder` and starts a private
    Xvfb; yields the drawings' paths by kind, the display and an environment for programs on it."""
    svg = {}
    for kind in kinds:
        svg[kind] = os.path.join(folder, "drawing-%s.svg" % kind)
        with open(svg[kind], "w") as out:
            out.write(drawing(kind, paths))
    display = ":%d" % (first_display + os.getpid() % 400)
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(1)
        yield svg, display, dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb")
    finally:
        xvfb.kill()
        xvfb.wait()


def print_medians(rounds, indent=""):
    """One line per figure of the rounds (dictionaries with the same keys): median and values."""
    width = max(len(key) for key in rounds[0])
    for key in rounds[0]:
        values = [r[key] for r in rounds]
        print("%s%-*s median %8.3f  (%s)" % (indent, width, key, statistics.median(values),
                                            ", ".join("%.3f" % v for v in values)))


def moves_followed(sent, up, paints):
    """How many moves (times sent) had a paint before the next move (or the release at `up`),
    and each move's time to the first paint after it."""
    followed, latencies = 0, []
    for i, moment in enumerate(sent):
        following = [p for p in paints if p > moment]
        if following:
            latencies.append(following[0] - moment)
        before_next = sent[i + 1] if i + 1 < len(sent) else up
        if any(moment < p <= before_next for p in paints):
            followed += 1
    return followed, latencies
