"""What the window benchmarks share: the generated drawing, and the timed events a thread reads
from another process's output (the window's trace, the X server's repaint reports)."""

import importlib.util
import os
import subprocess
import sys
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def mixed_drawing(paths):
    """The SVG text of cli-vs-rsvg.py's drawing of `paths` mixed shapes."""
    spec = importlib.util.spec_from_file_location("cli_vs_rsvg", os.path.join(ROOT, "bench", "cli-vs-rsvg.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module.mixed_drawing(paths)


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
