// The error balloon on a real X server: a child shows an editor window on Xvfb, typing a "!"
// into it shows the balloon, and the X input focus, the typing and a click on the balloon are
// all driven by xdotool. The balloon must never take the focus from the editor.
#include <cstdio>

#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

#include "common/QStringPrinting.h"
#include "common/XSessionTestSupport.h"
#include "ui/QMErrorController.h"
#include "ui/QMErrorPanel.h"

namespace {

const char kEditorTitle[] = "QMBalloonEditor";

void report(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Reads the child's report lines as they come.
class ChildReports {
public:
    explicit ChildReports(QProcess *child) : m_child(child) {}

    // The last line starting with the prefix that arrived within the time; empty when none.
    QString waitFor(const QString &prefix, int timeoutMs = 10000)
    {
        const QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            m_text += QString::fromUtf8(m_child->readAllStandardOutput());
            QString last;
            for (const QString &line : m_text.split(QLatin1Char('\n')))
                if (line.startsWith(prefix))
                    last = line;
            if (!last.isEmpty() || deadline.hasExpired())
                return last;
            m_child->waitForReadyRead(100);
        }
    }
    // Forgets what arrived so far, so that waitFor sees only later lines.
    void forget()
    {
        m_child->waitForReadyRead(50);
        m_child->readAllStandardOutput();
        m_text.clear();
    }

private:
    QProcess *m_child;
    QString m_text;
};

quint64 focusedWindow(const qmtest::XSession &session)
{
    QByteArray out;
    if (!session.xdotool({QStringLiteral("getwindowfocus"), QStringLiteral("-f")}, &out))
        return 0;
    return out.trimmed().toULongLong();
}

TEST(ErrorPanelXSession, TheBalloonNeverTakesTheFocusFromTheEditor)
{
    qmtest::XSession session({800, 600});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    QProcess *child = session.start(QCoreApplication::applicationFilePath(),
                                    {QStringLiteral("--gtest_also_run_disabled_tests"),
                                     QStringLiteral("--gtest_filter=ErrorPanelXSessionChild.DISABLED_ShowsAnEditor")},
                                    extra);
    ChildReports reports(child);
    const quint64 editor = session.waitForWindow(QString::fromLatin1(kEditorTitle));
    ASSERT_NE(editor, 0u) << child->readAllStandardError().constData();
    ASSERT_FALSE(reports.waitFor(QStringLiteral("ready")).isEmpty());
    ASSERT_TRUE(session.focus(editor));
    ASSERT_EQ(focusedWindow(session), editor);

    ASSERT_TRUE(session.type(QStringLiteral("a+!")));
    const QString shown = reports.waitFor(QStringLiteral("shown "));
    ASSERT_FALSE(shown.isEmpty()) << child->readAllStandardError().constData();
    const QStringList numbers = shown.mid(6).split(QLatin1Char(' '));
    ASSERT_EQ(numbers.size(), 4);
    const QRect balloon(numbers[0].toInt(), numbers[1].toInt(), numbers[2].toInt(), numbers[3].toInt());
    qmtest::XSession::settle(300);

    // The balloon is on the screen: its yellow body covers much of its frame.
    const QImage screen = session.screenshot(balloon);
    ASSERT_FALSE(screen.isNull());
    int yellow = 0;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x) {
            const QColor c = screen.pixelColor(x, y);
            yellow += c.red() > 200 && c.green() > 150 && c.blue() < 150;
        }
    EXPECT_GT(yellow, balloon.width() * balloon.height() / 3);

    // The editor keeps the X focus and the typing.
    EXPECT_EQ(focusedWindow(session), editor);
    reports.forget();
    ASSERT_TRUE(session.type(QStringLiteral("b")));
    EXPECT_EQ(reports.waitFor(QStringLiteral("text ")), QStringLiteral("text a+!b"));

    // A click on the balloon fades it; the focus stays with the editor, which still types.
    reports.forget();
    ASSERT_TRUE(session.click(balloon.center() + QPoint(0, 4)));
    EXPECT_FALSE(reports.waitFor(QStringLiteral("hidden")).isEmpty());
    EXPECT_EQ(focusedWindow(session), editor);
    ASSERT_TRUE(session.type(QStringLiteral("c")));
    EXPECT_EQ(reports.waitFor(QStringLiteral("text ")), QStringLiteral("text a+!bc"));
    EXPECT_EQ(reports.waitFor(QStringLiteral("state ")), QStringLiteral("state active=1 editorFocus=1"));
}

// Run by the test above in a child on the X display: an editor whose text shows the balloon
// while it holds a "!", reporting the text, the focus, the balloon's frame and its hiding.
TEST(ErrorPanelXSessionChild, DISABLED_ShowsAnEditor)
{
    QWidget window;
    window.setWindowTitle(QString::fromLatin1(kEditorTitle));
    window.setGeometry(100, 100, 420, 200);
    auto *layout = new QVBoxLayout(&window);
    auto *editor = new QLineEdit(&window);
    layout->addWidget(editor);
    layout->addStretch(1);
    QMErrorController controller;
    QObject::connect(editor, &QLineEdit::textChanged, editor, [&](const QString &text) {
        report(QStringLiteral("text ") + text);
        if (text.contains(QLatin1Char('!')) && !controller.isShown() && !text.contains(QLatin1Char('b'))) {
            controller.showError(PLError(PLRange{}, nullptr, QStringLiteral("Expected an operand.")),
                                 QRect(4, 4, 40, editor->height() - 8), editor);
            QMErrorPanel *panel = controller.panel();
            const QRect frame = panel->frameGeometry();
            report(QStringLiteral("shown %1 %2 %3 %4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height()));
            QObject::connect(panel->windowHandle(), &QWindow::visibleChanged, panel, [](bool visible) {
                if (!visible)
                    report(QStringLiteral("hidden"));
            });
        }
    });
    // The application's own account of the focus, after each change of the text.
    QObject::connect(editor, &QLineEdit::textChanged, editor, [&] {
        report(QStringLiteral("state active=%1 editorFocus=%2")
                   .arg(QApplication::activeWindow() == &window)
                   .arg(QApplication::focusWidget() == editor));
    });
    window.show();
    editor->setFocus();
    QTimer::singleShot(300, &window, [] { report(QStringLiteral("ready")); });
    QTimer::singleShot(60000, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
}

} // namespace
