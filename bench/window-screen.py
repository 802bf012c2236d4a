#!/usr/bin/env python3
"""The window on a large drawing as the screen shows it, beside a peer editor, under Xvfb.

Both editors are timed the same way from outside: xdamage-trace (bench/xdamage-trace.c, built
on the fly) reports every area the X server was asked to repaint in a top-level window, and
xdotool gives the input. For each editor, on the same generated drawings of cli-vs-rsvg.py
(10,000 paths by default: the grouped drawing of mixed shapes in groups of 25, and the flat one of
paths of a colour each, all straight in the canvas), each round starts it afresh and times
- open to ready: from launch until the screen last changed and the editor last used the
  processor, before two seconds with neither (work on the interface thread that paints nothing,
  such as filling a code pane, counts);
- a click that selects one shape (in the grouped drawing after a double click entered its
  group): from the press until the first repaint near the pointer;
- a drag of that shape, 30 moves, one every 33 ms: the time from the press on the selected shape
  to the first repaint near the pointer (and, beside it, until the first move was sent: neither
  editor repaints at the press itself, so the first repaint answers that move), how many moves got a repaint near the pointer
  before the next move was sent, the median time from a move to that repaint, and the time from
  the release until the last repaint near the pointer (settle) and anywhere (settle_any: the code
  pane too).
"Near the pointer" is the box the drag sweeps, widened by 150 pixels, so rulers, status bars and
the code pane count only in settle_any. Prints the medians over the rounds.

    bench/window-screen.py [--build build/release] [--peer inkscape] [--rounds 3] [--paths 10000]
                           [--kinds grouped,flat]
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "bench"))
from windowbench import KINDS, TimedEvents, drawing_on_private_display, kinds_argument, moves_followed, print_medians  # noqa: E402


def damage_event(line):
    """A repaint: (time, window-relative x, y, width, height)."""
    parts = line.split()
    return (float(parts[0]),) + tuple(int(v) for v in parts[1:]) if len(parts) == 5 else None


def near(box):
    """Whether a repaint meets the box (left, top, right, bottom)."""
    left, top, right, bottom = box
    return lambda e: e[1] < right and e[1] + e[3] > left and e[2] < bottom and e[2] + e[4] > top


def processor_seconds(pid):
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def wait_ready(process, damage, launched, quiet=2.0, deadline=300):
    """The last moment the screen changed or the editor worked, before `quiet` seconds of neither."""
    busy_until, last_cpu, last_poll = launched, 0.0, launched
    limit = time.monotonic() + deadline
    while time.monotonic() < limit:
        time.sleep(0.1)
        now = time.monotonic()
        cpu = processor_seconds(process.pid)
        # Busy when it used more than a tenth of a processor since the last look.
        if cpu - last_cpu > 0.1 * (now - last_poll):
            busy_until = now
        last_cpu, last_poll = cpu, now
        painted = damage.since(launched)
        last = max(busy_until, painted[-1] if painted else launched)
        if painted and now - last >= quiet:
            return last
    sys.exit("the editor did not settle")


def xdotool(env, *args):
    out = subprocess.run(["xdotool", *args], env=env, check=True, stdout=subprocess.PIPE, text=True).stdout
    return time.monotonic(), out


def main_window(env, pid):
    _, found = xdotool(env, "search", "--sync", "--onlyvisible", "--pid", str(pid))
    best = None
    for window in found.split():
        _, shape = xdotool(env, "getwindowgeometry", "--shell", window)
        values = dict(line.split("=", 1) for line in shape.split())
        x, y, w, h = (int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
        if not best or w * h > best[2] * best[3]:
            best = (x, y, w, h)
    return best


def one_round(args, editor, kind, svg, folder, env, damage):
    home = tempfile.mkdtemp(dir=folder)
    run_env = dict(env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"))
    geometry_file = os.path.join(home, "geometry")
    if editor == "quillmark":
        command = [os.path.join(args.build, "quillmark"), svg]
        run_env["QM_WINDOW_GEOMETRY_FILE"] = geometry_file
    else:
        command = [editor, svg]
    launched = time.monotonic()
    process = subprocess.Popen(command, env=run_env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        ready = wait_ready(process, damage, launched) - launched
        if editor == "quillmark":
            with open(geometry_file) as lines:
                view = next(tuple(int(v) for v in line.split()[1:]) for line in lines if line.startswith("canvasView "))
            x, y = view[0] + view[2] // 2, view[1] + view[3] // 2
            origin = (0, 0)
        else:
            wx, wy, ww, wh = main_window(env, process.pid)
            # The peer's canvas lies between its tool bars (about 135 pixels) and its palette
            # and status bar (about 90).
            x, y = wx + ww // 2, wy + 135 + (wh - 225) // 2
            origin = (wx, wy)
        reach = 150 + 3 * args.moves
        box = (x - origin[0] - reach, y - origin[1] - reach, x - origin[0] + reach, y - origin[1] + reach)

        xdotool(env, "mousemove", str(x), str(y))
        damage.wait_quiet(time.monotonic(), quiet=0.5)
        # Both editors import the drawing's groups; a double click enters the one under the
        # pointer, so that the click and the drag take one shape, not a group of them. The flat
        # drawing's shapes are the canvas's own.
        if kind == "grouped":
            entered, _ = xdotool(env, "click", "--repeat", "2", "--delay", "80", "1")
            damage.wait_quiet(entered, quiet=1.0)
        pressed, _ = xdotool(env, "mousedown", "1")
        xdotool(env, "mouseup", "1")
        damage.wait_quiet(pressed, quiet=1.0)
        after = damage.since(pressed, near(box))
        click = (after[0] - pressed) if after else float("nan")

        down, _ = xdotool(env, "mousedown", "1")
        sent = []
        for i in range(args.moves):
            time.sleep(max(0.0, down + 0.033 * (i + 1) - time.monotonic()))
            sent.append(xdotool(env, "mousemove", str(x + 3 * (i + 1)), str(y + 2 * (i + 1)))[0])
        time.sleep(max(0.0, down + 0.033 * (args.moves + 1) - time.monotonic()))
        up, _ = xdotool(env, "mouseup", "1")
        damage.wait_quiet(up, quiet=1.5)
        close_by = damage.since(down, near(box))
        followed, latencies = moves_followed(sent, up, close_by)
        pressed_drag = [p for p in close_by if p > down]
        after_up = [p for p in close_by if p > up]
        anywhere = [p for p in damage.since(up) if p > up]
        return {
            "ready": ready,
            "click": click,
            "press": (pressed_drag[0] - down) if pressed_drag else float("nan"),
            "first_move_sent": sent[0] - down if sent else float("nan"),
            "followed": followed,
            "move_latency": statistics.median(latencies) if latencies else float("nan"),
            "settle": (max(after_up) - up) if after_up else 0.0,
            "settle_any": (max(anywhere) - up) if anywhere else 0.0,
        }
    finally:
        process.kill()
        process.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    parser.add_argument("--peer", default="inkscape", help="the peer editor's command; '' for none")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--paths", type=int, default=10000)
    parser.add_argument("--kinds", type=kinds_argument, default=list(KINDS), help="grouped, flat or both")
    parser.add_argument("--moves", type=int, default=30)
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool", "cc"):
        if not shutil.which(tool):
            sys.exit("needs " + tool)
    editors = ["quillmark"] + ([args.peer] if args.peer and shutil.which(args.peer) else [])
    if args.peer and len(editors) == 1:
        print("%s is not installed: timing quillmark alone" % args.peer)
    with tempfile.TemporaryDirectory() as folder:
        tracer = os.path.join(folder, "xdamage-trace")
        subprocess.run(["cc", "-O2", "-o", tracer, os.path.join(ROOT, "bench", "xdamage-trace.c"), "-lX11", "-lXdamage"],
                       check=True)
        with drawing_on_private_display(folder, args.paths, 500, args.kinds) as (svg, display, env):
            damage = TimedEvents([tracer, display], os.environ, damage_event, stream="stdout")
            results = {(kind, editor): [] for kind in args.kinds for editor in editors}
            # Alternated, so both meet the same machine.
            for _ in range(args.rounds):
                for kind in args.kinds:
                    for editor in editors:
                        results[kind, editor].append(one_round(args, editor, kind, svg[kind], folder, env, damage))
            damage.close()
    print("paths %d, rounds %d, moves %d every 33 ms" % (args.paths, args.rounds, args.moves))
    for (kind, editor), rounds in results.items():
        print("%s drawing, %s" % (kind, editor))
        print_medians(rounds, "  ")

if __name__ == "__main__":
    main()
