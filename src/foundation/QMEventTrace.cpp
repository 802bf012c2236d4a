/*
 * Reads the environment variable once, on the first call, so setting it later in the process has
 * no effect.
 */
#include "foundation/QMEventTrace.h"

#include <cstdio>
#include <ctime>

#include <QtGlobal>

void QMEventTrace::note(const char *what)
{
    static const bool tracing = qEnvironmentVariableIsSet("QM_TRACE_CANVAS_EVENTS");
    if (!tracing)
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(stderr, "qm-trace %s %.6f\n", what, double(now.tv_sec) + double(now.tv_nsec) * 1e-9);
}
