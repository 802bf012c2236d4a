/*
 * Exercises the static message list of the logger and the parameter assertion macro that reports
 * to it. The first test clears the list before and after itself because the list outlives a test.
 * A scoped capture lets a failed assertion be recorded and the caller go on; without one, the
 * death test shows that a debug build aborts.
 */
#include <gtest/gtest.h>

#include "platform/Logger.h"

using namespace qm;

TEST(Logger, CapturesAssertFailedDiagnostics)
{
    Logger::clear();
    Logger::assertFailed("Invalid variable kind for symbol parameter.");
    Logger::log("plain");
    EXPECT_EQ(Logger::messages(),
              (QStringList{"ASSERT FAILED: Invalid variable kind for symbol parameter.", "plain"}));
    Logger::clear();
    EXPECT_TRUE(Logger::messages().isEmpty());
}

namespace {
int checkedIndex(int index, int count)
{
    // The macro yields the condition's value, so the caller can still bail out after a captured
    // failure.
    if (!QM_ASSERT_PARAM(index >= 0 && index < count))
        return -1;
    return index;
}
} // namespace

TEST(Logger, ParameterAssertionsNameTheConditionAndFile)
{
    Logger::ScopedAssertionCapture capture;
    EXPECT_EQ(checkedIndex(1, 2), 1);
    EXPECT_TRUE(capture.failures().empty());
    EXPECT_EQ(checkedIndex(5, 2), -1);
    ASSERT_EQ(capture.failures().size(), 1u);
    const AssertionFailure &f = capture.failures()[0];
    EXPECT_EQ(f.message, "Invalid parameter not satisfying: index >= 0 && index < count");
    // The file is reported by its base name, without directory or extension.
    EXPECT_EQ(f.file, "LoggerTest");
    EXPECT_TRUE(Logger::messages().last().contains("Invalid parameter not satisfying: index >= 0 && index < count"));
}

#ifndef NDEBUG
TEST(LoggerDeathTest, ParameterAssertionsAbortInDebugBuilds)
{
    // This style starts the test binary afresh for the child instead of merely forking, which
    // matters once other threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(checkedIndex(-1, 2), "Invalid parameter not satisfying: index >= 0");
}
#endif
