#pragma once

// Kept for code written before preconditions moved to the shared logger: the same check
// through QM_ASSERT_PARAM and its assertion handler.
#include "platform/Logger.h"

#define QM_PRECONDITION(condition) ((void)QM_ASSERT_PARAM(condition))
