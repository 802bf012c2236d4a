#pragma once

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "common/XSessionTestSupport.h"
#include "document/CanvasTestSupport.h"

// A document to show in the canvas host on an X display of its own, with a scratch folder to
// save it into; skipped where no X server starts.
class CanvasHostTest : public CanvasTest {
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        if (!session.isRunning())
            GTEST_SKIP() << session.error().toStdString();
        ASSERT_TRUE(folder.isValid());
        QMDocument::registerArchiveClasses();
    }

    qmtest::XSession session;
    QTemporaryDir folder;
};
