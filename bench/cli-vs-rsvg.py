#!/usr/bin/env python3
"""The command line against rsvg-convert on the same generated SVG files.

For each size (a one-rectangle file and drawings of 100 to 100,000 paths) and each kind of drawing
(`mixed`: paths, rectangles and ellipses of random paint in groups of 25, with a few gradients;
`colours`: one flat layer of paths each filled with a colour of its own) it runs
`quillmark quorbelvisk -s f.svg -cd o.m -pd o.png` and `rsvg-convert -o o.png f.svg`,
alternating which goes first, for several rounds, and prints the medians of CPU time (user +
system, from the kernel's accounting of each child) and peak memory (maximum resident set),
their ratios, the CPU time per path and the ratio of elapsed times.

    bench/cli-vs-rsvg.py [--program build/release/quillmark] [--rounds 5] [--sizes rect,100,1000,10000,100000]
                         [--kinds mixed,colours] [--baseline other/quillmark]

With --baseline a second build of the command line runs in the same rounds (the three programs
take turns going first), and its CPU time and peak memory are printed against this one's: on a
shared machine only runs side by side compare two builds. The two must write the same code bytes
and previews of the same pixels (compared decoded, with PIL where /usr/bin/python3 has it).
"""

import argparse
import filecmp
import math
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WIDTH, HEIGHT = 1200, 900


def colour(rng):
    return "#%02x%02x%02x" % (rng.randrange(256), rng.randrange(256), rng.randrange(256))


def n(value):
    return "%.2f" % value


def blob(rng):
    # A closed curved shape: a ring of cubic segments around a centre.
    cx, cy = rng.uniform(0, WIDTH), rng.uniform(0, HEIGHT)
    radius = rng.uniform(4, 60)
    count = rng.randint(3, 8)
    points = []
    for i in range(count):
        r = radius * rng.uniform(0.6, 1.2)
        angle = 6.283185307 * i / count
        points.append((cx + r * math.cos(angle), cy + r * math.sin(angle)))
    d = ["M%s %s" % (n(points[0][0]), n(points[0][1]))]
    for i in range(count):
        (x0, y0), (x1, y1) = points[i], points[(i + 1) % count]
        d.append("C%s %s %s %s %s %s" % (n(x0 + rng.uniform(-15, 15)), n(y0 + rng.uniform(-15, 15)),
                                         n(x1 + rng.uniform(-15, 15)), n(y1 + rng.uniform(-15, 15)),
                                         n(x1), n(y1)))
    d.append("Z")
    return " ".join(d)


def polyline(rng, closed):
    x, y = rng.uniform(0, WIDTH), rng.uniform(0, HEIGHT)
    d = ["M%s %s" % (n(x), n(y))]
    for _ in range(rng.randint(2, 12)):
        x += rng.uniform(-40, 40)
        y += rng.uniform(-40, 40)
        d.append("L%s %s" % (n(x), n(y)))
    if closed:
        d.append("Z")
    return " ".join(d)


def relative_curve(rng):
    # Relative commands with quadratic and smooth segments, as editors write them.
    x, y = rng.uniform(0, WIDTH), rng.uniform(0, HEIGHT)
    d = ["m%s,%s" % (n(x), n(y))]
    for _ in range(rng.randint(2, 6)):
        kind = rng.choice("cqsl")
        if kind == "c":
            d.append("c%s,%s %s,%s %s,%s" % tuple(n(rng.uniform(-30, 30)) for _ in range(6)))
        elif kind == "q":
            d.append("q%s,%s %s,%s" % tuple(n(rng.uniform(-30, 30)) for _ in range(4)))
        elif kind == "s":
            d.append("s%s,%s %s,%s" % tuple(n(rng.uniform(-30, 30)) for _ in range(4)))
        else:
            d.append("l%s,%s" % tuple(n(rng.uniform(-30, 30)) for _ in range(2)))
    d.append("z")
    return " ".join(d)


def paint(rng, gradients):
    """Fill and stroke attributes: mostly flat fills, some strokes, a few gradients and opacities."""
    attributes = []
    roll = rng.random()
    if roll < 0.07 and gradients:
        attributes.append('fill="url(#%s)"' % rng.choice(gradients))
    elif roll < 0.85:
        attributes.append('fill="%s"' % colour(rng))
    else:
        attributes.append('fill="none"')
    if roll >= 0.85 or rng.random() < 0.3:
        attributes.append('stroke="%s" stroke-width="%s"' % (colour(rng), n(rng.uniform(0.5, 4))))
        if rng.random() < 0.3:
            attributes.append('stroke-linecap="round" stroke-linejoin="round"')
    if rng.random() < 0.1:
        attributes.append('opacity="%s"' % n(rng.uniform(0.3, 0.9)))
    return " ".join(attributes)


def shape(rng, index, gradients):
    ident = ' id="path%d"' % index if rng.random() < 0.4 else ""
    roll = rng.random()
    if roll < 0.45:
        return '<path%s d="%s" %s/>' % (ident, blob(rng), paint(rng, gradients))
    if roll < 0.65:
        closed = rng.random() < 0.5
        return '<path%s d="%s" %s/>' % (ident, polyline(rng, closed), paint(rng, gradients))
    if roll < 0.80:
        return '<path%s d="%s" %s/>' % (ident, relative_curve(rng), paint(rng, gradients))
    if roll < 0.90:
        return '<rect%s x="%s" y="%s" width="%s" height="%s" %s/>' % (
            ident, n(rng.uniform(0, WIDTH)), n(rng.uniform(0, HEIGHT)), n(rng.uniform(2, 80)),
            n(rng.uniform(2, 80)), paint(rng, gradients))
    if roll < 0.96:
        return '<circle%s cx="%s" cy="%s" r="%s" %s/>' % (
            ident, n(rng.uniform(0, WIDTH)), n(rng.uniform(0, HEIGHT)), n(rng.uniform(2, 40)),
            paint(rng, gradients))
    return '<ellipse%s cx="%s" cy="%s" rx="%s" ry="%s" %s/>' % (
        ident, n(rng.uniform(0, WIDTH)), n(rng.uniform(0, HEIGHT)), n(rng.uniform(2, 40)),
        n(rng.uniform(2, 40)), paint(rng, gradients))


def mixed_drawing(paths, seed=45):
    """An SVG of `paths` shapes, in groups of 25 (some moved), with a few shared gradients."""
    rng = random.Random(seed + paths)
    lines = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
             % (WIDTH, HEIGHT, WIDTH, HEIGHT), "<defs>"]
    gradients = []
    for g in range(min(8, max(1, paths // 100))):
        name = "gradient%d" % g
        gradients.append(name)
        lines.append('<linearGradient id="%s" x1="0" y1="0" x2="1" y2="1">'
                     '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/>'
                     "</linearGradient>" % (name, colour(rng), colour(rng)))
    lines.append("</defs>")
    for index in range(paths):
        if index % 25 == 0:
            if index:
                lines.append("</g>")
            if rng.random() < 0.2:
                lines.append('<g transform="translate(%s %s)">' % (n(rng.uniform(-20, 20)),
                                                                  n(rng.uniform(-20, 20))))
            else:
                lines.append("<g>")
        lines.append(shape(rng, index, gradients))
    if paths:
        lines.append("</g>")
    lines.append("</svg>")
    return "\n".join(lines) + "\n"


def coloured_drawing(paths, seed=46):
    """An SVG of `paths` closed paths without groups, each filled with a colour no other has."""
    rng = random.Random(seed + paths)
    lines = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
             % (WIDTH, HEIGHT, WIDTH, HEIGHT)]
    # Distinct colours in a shuffled order, so neighbours differ in every channel.
    step = 0x9E3779 | 1
    for index in range(paths):
        value = (index * step) % 0x1000000
        d = blob(rng) if index % 2 else polyline(rng, True)
        lines.append('<path d="%s" fill="#%06x"/>' % (d, value))
    lines.append("</svg>")
    return "\n".join(lines) + "\n"


def drawing(kind, size):
    if size == "rect":
        return one_rectangle()
    return coloured_drawing(int(size)) if kind == "colours" else mixed_drawing(int(size))


def one_rectangle():
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">\n'
            '<rect x="10" y="10" width="80" height="60" fill="#3070c0"/>\n</svg>\n')


def measure(command):
    """CPU seconds (user + system), peak resident memory in MiB and elapsed seconds of one run
    of `command`."""
    start = time.monotonic()
    with open(os.devnull, "wb") as null:
        process = subprocess.Popen(command, stdout=null, stderr=subprocess.PIPE)
        stderr = process.stderr.read()
        # wait4 gives this child's own resource use.
        _, status, usage = os.wait4(process.pid, 0)
        elapsed = time.monotonic() - start
        process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        sys.exit("failed (%d): %s\n%s" % (process.returncode, " ".join(command),
                                          stderr.decode(errors="replace")))
    return usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0, elapsed


def same_preview_pixels(ours, base):
    """'identical' or 'DIFFER' by decoded RGBA pixels; by bytes where PIL is missing."""
    try:
        from PIL import Image
    except ImportError:
        return "identical bytes" if filecmp.cmp(ours, base, shallow=False) else "DIFFER (bytes; no PIL)"
    with Image.open(ours) as a, Image.open(base) as b:
        same = a.size == b.size and a.convert("RGBA").tobytes() == b.convert("RGBA").tobytes()
    return "identical" if same else "DIFFER"


def case_paths(case):
    size = case.split("/")[-1]
    return 1 if size == "rect" else int(size)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", default=os.path.join(ROOT, "build/release/quillmark"))
    parser.add_argument("--rsvg", default=shutil.which("rsvg-convert") or "rsvg-convert")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--sizes", default="rect,100,1000,10000,100000",
                        help="comma-separated: 'rect' for the one-rectangle file, or path counts")
    parser.add_argument("--kinds", default="mixed,colours",
                        help="comma-separated kinds of drawing: mixed, colours")
    parser.add_argument("--baseline", help="another build of the command line to run in the same rounds")
    parser.add_argument("--keep", help="write the SVG files and outputs into this folder")
    parser.add_argument("--generate", nargs=3, metavar=("KIND", "SIZE", "FILE"), help=argparse.SUPPRESS)
    arguments = parser.parse_args()
    if arguments.generate:
        kind, size, path = arguments.generate
        with open(path, "w") as file:
            file.write(drawing(kind, size))
        return
    if not os.access(arguments.program, os.X_OK):
        sys.exit("no executable at %s (build the release first)" % arguments.program)

    folder = arguments.keep or tempfile.mkdtemp(prefix="qm-cli-bench-")
    os.makedirs(folder, exist_ok=True)
    sizes = [s.strip() for s in arguments.sizes.split(",") if s.strip()]
    kinds = [k.strip() for k in arguments.kinds.split(",") if k.strip()]
    for kind in kinds:
        if kind not in ("mixed", "colours"):
            sys.exit("unknown kind of drawing: %s" % kind)
    # A case is "rect" (once, whatever the kinds) or "<kind>/<paths>".
    cases = (["rect"] if "rect" in sizes else []) + ["%s/%s" % (kind, size) for kind in kinds
                                                      for size in sizes if size != "rect"]
    files = {}
    for case in cases:
        kind, size = case.split("/") if "/" in case else ("mixed", case)
        path = os.path.join(folder, "%s.svg" % case.replace("/", "-"))
        # Written by a child: a child's peak memory counts the parent's size when it forks,
        # so this process must not grow by the largest drawing.
        subprocess.run([sys.executable, os.path.abspath(__file__), "--generate", kind, size, path], check=True)
        files[case] = path

    def output(case, who, suffix):
        return os.path.join(folder, "%s-%s.%s" % (case.replace("/", "-"), who, suffix))

    programs = {"qm": arguments.program}
    if arguments.baseline:
        programs["base"] = arguments.baseline
    results = {case: {who: [] for who in list(programs) + ["rsvg"]} for case in cases}
    for round_index in range(arguments.rounds):
        for case in cases:
            svg = files[case]
            commands = {who: [program, "quorbelvisk", "-s", svg, "-cd", output(case, who, "m"),
                              "-pd", output(case, who, "png")]
                        for who, program in programs.items()}
            commands["rsvg"] = [arguments.rsvg, "-o", output(case, "rsvg", "png"), svg]
            order = list(commands)
            # Each takes its turn going first.
            shift = round_index % len(order)
            for who in order[shift:] + order[:shift]:
                results[case][who].append(measure(commands[who]))
        print("round %d of %d done" % (round_index + 1, arguments.rounds), file=sys.stderr)

    print("%-15s %10s %10s %7s %10s %10s %7s %12s %12s %8s" % (
        "paths", "cpu qm s", "cpu rsvg s", "ratio", "rss qm MiB", "rss rsvg", "ratio",
        "qm us/path", "rsvg us/path", "wall"))
    per_path = {}
    for case in cases:
        qm_cpu = statistics.median(c for c, _, _ in results[case]["qm"])
        rsvg_cpu = statistics.median(c for c, _, _ in results[case]["rsvg"])
        qm_rss = statistics.median(m for _, m, _ in results[case]["qm"])
        rsvg_rss = statistics.median(m for _, m, _ in results[case]["rsvg"])
        qm_wall = statistics.median(w for _, _, w in results[case]["qm"])
        rsvg_wall = statistics.median(w for _, _, w in results[case]["rsvg"])
        paths = case_paths(case)
        per_path[case] = qm_cpu / paths
        print("%-15s %10.3f %10.3f %6.2fx %10.1f %10.1f %6.2fx %12.2f %12.2f %7.2fx" % (
            case, qm_cpu, rsvg_cpu, qm_cpu / rsvg_cpu, qm_rss, rsvg_rss, qm_rss / rsvg_rss,
            1e6 * qm_cpu / paths, 1e6 * rsvg_cpu / paths, qm_wall / rsvg_wall))
    for kind in kinds:
        small, large = "%s/10000" % kind, "%s/100000" % kind
        if small in per_path and large in per_path:
            print("%s: qm CPU per path at 100,000 against 10,000: %.2fx"
                  % (kind, per_path[large] / per_path[small]))
    if arguments.baseline:
        print("%-15s %10s %10s %7s %10s %10s %7s" % (
            "paths", "cpu qm s", "cpu base s", "ratio", "rss qm MiB", "rss base", "ratio"))
        for case in cases:
            cpu = {who: statistics.median(c for c, _, _ in results[case][who]) for who in ("qm", "base")}
            rss = {who: statistics.median(m for _, m, _ in results[case][who]) for who in ("qm", "base")}
            print("%-15s %10.3f %10.3f %6.2fx %10.1f %10.1f %6.2fx" % (
                case, cpu["qm"], cpu["base"], cpu["qm"] / cpu["base"], rss["qm"], rss["base"],
                rss["qm"] / rss["base"]))
        # A change for speed keeps every byte of the code and every pixel of the preview (whose
        # encoding may change: RGB or RGBA, how it is compressed).
        for case in cases:
            same_code = filecmp.cmp(output(case, "qm", "m"), output(case, "base", "m"), shallow=False)
            same_pixels = same_preview_pixels(output(case, "qm", "png"), output(case, "base", "png"))
            print("%-15s code %s, preview pixels %s, preview %.2fx the base's bytes" % (
                case, "identical" if same_code else "DIFFER", same_pixels,
                os.path.getsize(output(case, "qm", "png")) / os.path.getsize(output(case, "base", "png"))))
    print("load average at the end: %.1f" % os.getloadavg()[0])
    if not arguments.keep:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
