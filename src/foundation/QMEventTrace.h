#pragma once

// With QM_TRACE_CANVAS_EVENTS set, note() prints "qm-trace <what> <monotonic seconds>" on
// standard error: the window benchmarks read when input arrived, when the canvas view's paints
// ended, when an import finished and when the code pane showed new text.
class QMEventTrace {
public:
    static void note(const char *what);
};
