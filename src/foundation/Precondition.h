#pragma once

#include <QtGlobal>

// Programming errors of callers stop the program with the condition or message named
// (QM_ASSERT_PARAM in platform/Logger.h is the form that can let release builds go on).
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
