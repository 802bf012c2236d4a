// A text drag from another program onto a function's argument strip, on a real X server: one
// child shows the strip, a second child starts a drag of plain text (with the strip's own token
// type forged into it) and xdotool carries it over the strip and lets go there. The strip must
// refuse every enter and move, the source must see no action taken, the order must stay and the
// strip's program must end cleanly under the sanitizers.
#include <cstdio>

#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QSocketNotifier>
#include <QTest>
#include <gtest/gtest.h>

#include <unistd.h>

#include "common/XSessionTestSupport.h"
#include "library/QMFunctionArgument.h"
#include "ui/browsers/items/QMArgumentList.h"

namespace argument_strip_x {

void report(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QString rectLine(const QString &name, const QRect &r)
{
    return QStringLiteral("%1 %2,%3,%4,%5").arg(name).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QRect rectOf(const QString &line)
{
    const QStringList n = line.section(QLatin1Char(' '), 1, 1).split(QLatin1Char(','));
    return n.size() == 4 ? QRect(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt()) : QRect();
}

QProcess *startChild(qmtest::XSession &session, const char *test)
{
    QProcessEnvironment extra;
    // Leaks of the X and GL libraries are not the strip's; every other check stays on.
    extra.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0:abort_on_error=1"));
    return session.start(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--gtest_also_run_disabled_tests"),
                          QStringLiteral("--gtest_filter=ArgumentStripXSessionChild.") + QString::fromLatin1(test)},
                         extra);
}

bool sanitizerSpoke(const QByteArray &errors)
{
    return errors.contains("AddressSanitizer") || errors.contains("runtime error") || errors.contains("LeakSanitizer");
}

TEST(ArgumentStripXSession, RefusesATextDragFromAnotherProgram)
{
    qmtest::XSession session({1024, 600});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    QProcess *stripChild = startChild(session, "DISABLED_ShowsTheStrip");
    qmtest::ChildLines strip(stripChild);
    const QRect stripRect = rectOf(strip.waitFor(QStringLiteral("strip ")));
    ASSERT_TRUE(stripRect.isValid()) << strip.seenText() << stripChild->readAllStandardError().toStdString();
    QProcess *sourceChild = startChild(session, "DISABLED_DragsText");
    qmtest::ChildLines source(sourceChild);
    const QRect sourceRect = rectOf(source.waitFor(QStringLiteral("source ")));
    ASSERT_TRUE(sourceRect.isValid()) << source.seenText() << sourceChild->readAllStandardError().toStdString();

    ASSERT_TRUE(session.mouseMove(sourceRect.center()));
    ASSERT_TRUE(session.mouseDown());
    ASSERT_FALSE(source.waitFor(QStringLiteral("dragging")).isEmpty()) << source.seenText();
    // Over the strip in steps, then to and fro on it until it has heard of the drag.
    const QPoint from = sourceRect.center(), to = stripRect.center();
    for (int i = 1; i <= 8; ++i)
        ASSERT_TRUE(session.mouseMove(from + (to - from) * i / 8));
    QString entered;
    for (int i = 0; i < 20 && entered.isEmpty(); ++i) {
        ASSERT_TRUE(session.mouseMove(to + QPoint(i % 2 ? 6 : -6, 0)));
        entered = strip.waitFor(QStringLiteral("enter "), 500);
    }
    EXPECT_EQ(entered, QStringLiteral("enter accepted=0 order=A B C")) << strip.seenText();
    ASSERT_TRUE(session.mouseUp());
    EXPECT_EQ(source.waitFor(QStringLiteral("ended ")), QStringLiteral("ended action=0")) << source.seenText();

    stripChild->write("quit\n");
    stripChild->closeWriteChannel();
    EXPECT_EQ(strip.waitFor(QStringLiteral("order ")), QStringLiteral("order A B C")) << strip.seenText();
    ASSERT_TRUE(stripChild->waitForFinished(20000));
    for (const QString &line : strip.seen()) {
        EXPECT_FALSE(line.contains(QStringLiteral("accepted=1"))) << line.toStdString();
        EXPECT_FALSE(line.startsWith(QStringLiteral("drop"))) << line.toStdString();
    }
    const QByteArray errors = stripChild->readAllStandardError();
    EXPECT_FALSE(sanitizerSpoke(errors)) << errors.toStdString();
    EXPECT_EQ(stripChild->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(stripChild->exitCode(), 0) << errors.toStdString();
}

// Children run by the test above on the X display.

// The strip of three arguments, reporting each drag event it answered; "quit" on its standard
// input ends it with its order.
class ReportingStrip : public QMArgumentList {
public:
    using QMArgumentList::QMArgumentList;
    QString order() const
    {
        QStringList names;
        for (const auto &argument : arguments())
            names << argument->identifier();
        return names.join(QLatin1Char(' '));
    }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        QMArgumentList::dragEnterEvent(event);
        report(QStringLiteral("enter accepted=%1 order=%2").arg(int(event->isAccepted())).arg(order()));
    }
    void dragMoveEvent(QDragMoveEvent *event) override
    {
        QMArgumentList::dragMoveEvent(event);
        report(QStringLiteral("move accepted=%1 order=%2").arg(int(event->isAccepted())).arg(order()));
    }
    void dropEvent(QDropEvent *event) override
    {
        QMArgumentList::dropEvent(event);
        report(QStringLiteral("drop accepted=%1 order=%2").arg(int(event->isAccepted())).arg(order()));
    }
};

TEST(ArgumentStripXSessionChild, DISABLED_ShowsTheStrip)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("QMArgumentStrip"));
    window.setGeometry(100, 100, 400, 60);
    auto *strip = new ReportingStrip(&window);
    strip->placeInParent(QRect(20, 10, 300, 26));
    QMFunctionArguments arguments;
    for (const char *name : {"A", "B", "C"})
        arguments.push_back(std::make_shared<QMFunctionArgument>(QString::fromLatin1(name), std::vector<int>{2}));
    strip->setArguments(arguments);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    report(rectLine(QStringLiteral("strip"), QRect(strip->mapToGlobal(QPoint()), strip->size())));
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        // Any line, or the end of the input, ends the child.
        char buffer[64];
        [[maybe_unused]] const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        input.setEnabled(false);
        report(QStringLiteral("order ") + strip->order());
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
}

// A label that drags the text "A", carrying the strip's token type too, as another program
// might; it reports the action the drop took.
class TextSource : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void mousePressEvent(QMouseEvent *) override
    {
        auto *data = new QMimeData;
        data->setText(QStringLiteral("A"));
        data->setData(QMArgumentList::tokenMimeType(), "A");
        auto *drag = new QDrag(this);
        drag->setMimeData(data);
        report(QStringLiteral("dragging"));
        const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction);
        report(QStringLiteral("ended action=%1").arg(int(action)));
        QCoreApplication::quit();
    }
};

TEST(ArgumentStripXSessionChild, DISABLED_DragsText)
{
    TextSource label(QStringLiteral("drag me"));
    label.setWindowTitle(QStringLiteral("QMTextSource"));
    label.setGeometry(100, 300, 200, 60);
    label.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
    report(rectLine(QStringLiteral("source"), QRect(label.mapToGlobal(QPoint()), label.size())));
    QCoreApplication::exec();
}

} // namespace argument_strip_x
