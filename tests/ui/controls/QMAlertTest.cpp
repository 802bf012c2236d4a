#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>

#include "ui/controls/QMAlert.h"

namespace {

// Window managers draw the title beside their buttons and cut it short when the window is
// narrower; a message box is only as wide as its text.
TEST(Alert, IsWideEnoughForItsWholeTitle)
{
    const QFontMetrics title(QFontDatabase::systemFont(QFontDatabase::TitleFont));
    for (const QString &name : {QString(), QStringLiteral("Unsaved Changes and a Longer Title Than Its Text")}) {
        QMAlert alert;
        alert.setWindowTitle(name);
        alert.setText(QStringLiteral("OK?"));
        alert.show();
        QCoreApplication::processEvents();
        const QString shown = name.isEmpty() ? QGuiApplication::applicationDisplayName() : name;
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_GE(alert.width(), title.horizontalAdvance(shown) + 120) << shown.toStdString();
        alert.close();
    }
}

} // namespace
