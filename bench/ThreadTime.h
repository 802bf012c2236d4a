#pragma once

#include <ctime>

// CPU seconds of the calling thread: what a step cost the thread that waits for its workers.
inline double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}
