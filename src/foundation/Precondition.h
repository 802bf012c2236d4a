#pragma once

#include <QtGlobal>

// Programming errors of callers stop the program with the condition or message named.
// Nothing from outside (documents, pasteboard, imported files) may reach these.
#define QM_PRECONDITION(condition)                                                        \
    do {                                                                                  \
        if (!(condition))                                                                 \
            qFatal("Invalid parameter not satisfying: %s", #condition);                   \
    } while (false)

#define QM_ASSERT_MESSAGE(condition, message)                                             \
    do {                                                                                  \
        if (!(condition))                                                                 \
            qFatal("%s", message);                                                        \
    } while (false)
