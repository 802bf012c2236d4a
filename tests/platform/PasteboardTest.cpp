#include <gtest/gtest.h>

#include <memory>

#include "platform/Pasteboard.h"

using qm::MemoryPasteboard;
using qm::Pasteboard;

// The general pasteboard: the one set for the process, else the system pasteboard the
// interface installs, else the process's own in-memory one.
TEST(Pasteboard, GeneralPasteboardPrefersTheSetOneThenTheSystemOne)
{
    Pasteboard &inProcess = Pasteboard::generalPasteboard();
    EXPECT_NE(dynamic_cast<MemoryPasteboard *>(&inProcess), nullptr);
    inProcess.declareTypes({Pasteboard::stringType()});
    ASSERT_TRUE(inProcess.setString(QStringLiteral("kept"), Pasteboard::stringType()));

    auto system = std::make_shared<MemoryPasteboard>();
    auto set = std::make_shared<MemoryPasteboard>();
    Pasteboard::setSystemPasteboard(system);
    EXPECT_EQ(&Pasteboard::generalPasteboard(), system.get());
    Pasteboard::setGeneralPasteboard(set);
    EXPECT_EQ(&Pasteboard::generalPasteboard(), set.get());
    Pasteboard::setGeneralPasteboard(nullptr);
    EXPECT_EQ(&Pasteboard::generalPasteboard(), system.get());
    Pasteboard::setSystemPasteboard(nullptr);
    EXPECT_EQ(&Pasteboard::generalPasteboard(), &inProcess);
    EXPECT_EQ(inProcess.stringForType(Pasteboard::stringType()), QStringLiteral("kept"));
}
