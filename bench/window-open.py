#!/usr/bin/env python3
"""Opening documents in the window: `quillmark-window document.qmvd` under a private Xvfb, timed
from launch to the canvas view's first paint (the window's trace, QM_TRACE_CANVAS_EVENTS), in
wall-clock seconds. The documents take turns, each round starting with another one; the window
is closed after its first paint. By default: a chain of 3,000 and one of 10,000 variables
(bench/variables-chain.py), and any documents named on the command line. Given --build more than
once, each round opens every document in every build, the builds alternating.

    bench/window-open.py [--build build/release ...] [--rounds 5] [--chains 3000,10000] [doc.qmvd ...]
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "bench"))
from windowbench import TimedEvents, print_medians, trace_event  # noqa: E402


def first_paint(program, document, env, deadline=120):
    """Seconds from launch to the window's first canvas paint."""
    start = time.monotonic()
    window = TimedEvents([program, document], env, trace_event)
    try:
        limit = start + deadline
        while time.monotonic() < limit:
            paints = window.since(start, lambda e: e[1] == "paint")
            if paints:
                return paints[0] - start
            if window.process.poll() is not None:
                sys.exit("the window ended before it painted %s" % document)
            time.sleep(0.01)
        sys.exit("no paint within %d s: %s" % (deadline, document))
    finally:
        window.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", action="append")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--chains", default="3000,10000")
    parser.add_argument("documents", nargs="*")
    args = parser.parse_args()
    builds = args.build or [os.path.join(ROOT, "build", "release")]
    with tempfile.TemporaryDirectory() as folder:
        documents = list(args.documents)
        for count in [int(c) for c in args.chains.split(",") if c.strip()]:
            path = os.path.join(folder, "generated-chain-%d.qmvd" % count)
            subprocess.run([sys.executable, os.path.join(ROOT, "bench", "variables-chain.py"), "--count",
                            str(count), path], check=True)
            documents.append(path)
        display = ":%d" % (600 + os.getpid() % 300)
        xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            time.sleep(1)
            env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", QM_TRACE_CANVAS_EVENTS="1",
                       XDG_CONFIG_HOME=os.path.join(folder, "config"))
            rounds = []
            runs = [(build, document) for document in documents for build in builds]
            for round_index in range(args.rounds):
                turn = round_index % len(runs)
                times = {}
                for build, document in runs[turn:] + runs[:turn]:
                    name = os.path.basename(document)
                    if len(builds) > 1:
                        name = "%s %s" % (os.path.basename(os.path.normpath(build)), name)
                    times[name] = first_paint(os.path.join(build, "quillmark-window"), document, env)
                rounds.append({name: times[name] for name in sorted(times)})
                print("round %d: %s" % (round_index + 1,
                                        ", ".join("%s %.3f" % (n, t) for n, t in rounds[-1].items())), flush=True)
        finally:
            xvfb.kill()
            xvfb.wait()
        print("launch to first paint (s), load %s" % open("/proc/loadavg").read().split()[0])
        print_medians(rounds, "  ")


if __name__ == "__main__":
    main()
