// The eyedropper on a real X server: one child shows four quadrants of known colours, another
// the colour picker in its popover; xdotool opens the eyedropper, moves over each quadrant and
// clicks, or presses Escape. The picker must take each colour exactly, opaque; the magnifier
// must fly to the button and close, keep its lens on the screen and, at twice the pixel
// ratio, capture 64 × 64 pixels and read column 32, row 31.
#include <cstdio>

#include <QApplication>
#include <QDeadlineTimer>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

#include "common/QStringPrinting.h"
#include "common/XSessionTestSupport.h"
#include "ui/controls/QMColorButton.h"
#include "ui/controls/QMObjectController.h"
#include "ui/controls/QMPopover.h"
#include "ui/inspectors/QMColorPickerController.h"
#include "ui/inspectors/QMColorPickerToolButtonCell.h"
#include "ui/inspectors/QMMagnifierView.h"
#include "ui/inspectors/QMMagnifierWindow.h"

namespace {

const QSize kScreen(1600, 1000);
// The quadrants' window (physical pixels) and colours: top left, top right, bottom left, bottom right.
const QRect kQuadrants(0, 400, 400, 400);
const QColor kColors[4] = {QColor(200, 30, 40), QColor(20, 180, 60), QColor(30, 60, 210), QColor(240, 220, 10)};

void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QRect parseRect(const QString &text)
{
    const QStringList n = text.split(QLatin1Char(','));
    return n.size() == 4 ? QRect(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt()) : QRect();
}

// The picker child's report lines, read as they come.
class PickerRun {
public:
    PickerRun(qmtest::XSession &session, int scale) : m_session(session)
    {
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        if (scale != 1)
            extra.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
        m_child = session.start(QCoreApplication::applicationFilePath(),
                                {QStringLiteral("--gtest_also_run_disabled_tests"),
                                 QStringLiteral("--gtest_filter=EyedropperXSessionChild.DISABLED_ShowsThePicker")},
                                extra);
        m_eyedropper = parseRect(waitFor(QStringLiteral("eyedropper "), 30000).mid(11));
    }

    QRect eyedropper() const { return m_eyedropper; }
    // Everything read so far, for failure messages.
    std::string seen() const { return m_lines.join(QLatin1Char('\n')).toStdString(); }
    QString errors() { return QString::fromLocal8Bit(m_child->readAllStandardError()); }

    // The first line from now on that starts with the prefix; empty when none comes in time.
    QString waitFor(const QString &prefix, int timeoutMs = 10000)
    {
        const QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            while (m_child->canReadLine()) {
                const QString line = QString::fromUtf8(m_child->readLine()).trimmed();
                m_lines << line;
                if (line.startsWith(prefix))
                    return line;
            }
            if (deadline.hasExpired() || m_child->state() == QProcess::NotRunning)
                return {};
            m_child->waitForReadyRead(100);
        }
    }
    // Lines that arrived without being waited for, from now on.
    QStringList drain()
    {
        qmtest::XSession::settle(300);
        m_child->waitForReadyRead(100);
        QStringList lines;
        while (m_child->canReadLine())
            lines << QString::fromUtf8(m_child->readLine()).trimmed();
        return lines;
    }

    bool openEyedropper()
    {
        return m_session.click(m_eyedropper.center()) && !waitFor(QStringLiteral("state open=1")).isEmpty();
    }

private:
    qmtest::XSession &m_session;
    QProcess *m_child = nullptr;
    QRect m_eyedropper;
    QStringList m_lines;
};

bool startQuadrants(qmtest::XSession &session)
{
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    session.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_also_run_disabled_tests"),
                   QStringLiteral("--gtest_filter=EyedropperXSessionChild.DISABLED_ShowsFourQuadrants")},
                  extra);
    return session.waitForWindow(QStringLiteral("QMQuadrants")) != 0;
}

QPoint quadrantCentre(int i)
{
    return kQuadrants.topLeft() + QPoint(i % 2 ? 300 : 100, i / 2 ? 300 : 100);
}

QString movedTo(QPoint p)
{
    return QStringLiteral("moved at=%1,%2 ").arg(p.x()).arg(p.y());
}

QString colorLine(const QColor &c)
{
    return QStringLiteral("color %1 %2 %3 255").arg(c.red()).arg(c.green()).arg(c.blue());
}

TEST(EyedropperXSession, TakesEachQuadrantsColourAndFliesToTheButton)
{
    qmtest::XSession session(kScreen);
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    ASSERT_TRUE(startQuadrants(session));
    PickerRun picker(session, 1);
    ASSERT_TRUE(picker.eyedropper().isValid()) << picker.errors().toStdString();

    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(picker.openEyedropper());
        ASSERT_TRUE(session.mouseMove(quadrantCentre(i)));
        ASSERT_FALSE(picker.waitFor(movedTo(quadrantCentre(i))).isEmpty()) << picker.seen();
        ASSERT_TRUE(session.xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        EXPECT_EQ(picker.waitFor(QStringLiteral("color ")), colorLine(kColors[i]));
        // The frame's spot lands on the button's spot, 13.5 points in from its lower left.
        const QString closed = picker.waitFor(QStringLiteral("closing spot="));
        ASSERT_FALSE(closed.isEmpty());
        const QStringList spot = closed.mid(13).split(QLatin1Char(','));
        const QPoint buttonSpot(picker.eyedropper().left() + 13, picker.eyedropper().bottom() + 1 - 14);
        EXPECT_LE(std::abs(spot.value(0).toInt() - buttonSpot.x()), 1) << closed.toStdString();
        EXPECT_LE(std::abs(spot.value(1).toInt() - buttonSpot.y()), 1) << closed.toStdString();
        // The outside click went to the magnifier: the popover stayed open.
        EXPECT_EQ(picker.waitFor(QStringLiteral("state open=0")), QStringLiteral("state open=0 popover=1"));
    }

    // Escape closes at once and leaves the colour.
    ASSERT_TRUE(picker.openEyedropper());
    ASSERT_TRUE(session.mouseMove(quadrantCentre(0)));
    ASSERT_FALSE(picker.waitFor(movedTo(quadrantCentre(0))).isEmpty());
    ASSERT_TRUE(session.key(QStringLiteral("Escape")));
    EXPECT_EQ(picker.waitFor(QStringLiteral("state open=0"), 2000), QStringLiteral("state open=0 popover=1"));
    for (const QString &line : picker.drain())
        EXPECT_FALSE(line.startsWith(QStringLiteral("color "))) << line.toStdString();

    // At the screen's right edge the lens stays on the screen.
    ASSERT_TRUE(picker.openEyedropper());
    ASSERT_TRUE(session.mouseMove({kScreen.width() - 1, 300}));
    const QString moved = picker.waitFor(movedTo({kScreen.width() - 1, 300}));
    const QRect lens = parseRect(moved.section(QLatin1Char(' '), 4, 4).mid(5));
    ASSERT_TRUE(lens.isValid()) << moved.toStdString();
    EXPECT_TRUE(QRect(QPoint(), kScreen).contains(lens)) << moved.toStdString();
    ASSERT_TRUE(session.key(QStringLiteral("Escape")));
    EXPECT_FALSE(picker.waitFor(QStringLiteral("state open=0")).isEmpty());
}

TEST(EyedropperXSession, AtTwiceThePixelRatioTheCaptureIsSixtyFourPixels)
{
    qmtest::XSession session(kScreen);
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    ASSERT_TRUE(startQuadrants(session));
    PickerRun picker(session, 2);
    ASSERT_TRUE(picker.eyedropper().isValid()) << picker.errors().toStdString();
    ASSERT_TRUE(picker.openEyedropper());
    ASSERT_TRUE(session.mouseMove(quadrantCentre(1)));
    const QString moved = picker.waitFor(movedTo(quadrantCentre(1)));
    EXPECT_TRUE(moved.contains(QStringLiteral(" capture=64x64 pixel=32,31 "))) << moved.toStdString();
    ASSERT_TRUE(session.xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    EXPECT_EQ(picker.waitFor(QStringLiteral("color ")), colorLine(kColors[1]));
}

// Children run by the tests above on the X display.

TEST(EyedropperXSessionChild, DISABLED_ShowsFourQuadrants)
{
    class Quadrants : public QWidget {
    public:
        void paintEvent(QPaintEvent *) override
        {
            QPainter painter(this);
            const int w = width() / 2, h = height() / 2;
            for (int i = 0; i < 4; ++i)
                painter.fillRect(QRect(i % 2 * w, i / 2 * h, w, h), kColors[i]);
        }
    };
    Quadrants window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setWindowTitle(QStringLiteral("QMQuadrants"));
    window.setGeometry(kQuadrants);
    window.show();
    QTimer::singleShot(120000, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
}

// Reports: "eyedropper" with the button's frame; "state" whenever the magnifier opens or closes;
// "moved" for each capture with the pointer, the capture's size, the pixel read and the lens on the screen;
// "color" for each write; "closing spot=" where the frame's centre ends. Frames in physical pixels.
TEST(EyedropperXSessionChild, DISABLED_ShowsThePicker)
{
    QWidget host;
    host.setWindowFlags(Qt::FramelessWindowHint);
    host.setWindowTitle(QStringLiteral("QMPickerHost"));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    host.setGeometry(screen.width() / 2, 10, 120, 60);
    auto *button = new QMColorButton(&host);
    button->setGeometry(20, 20, 40, 24);
    QMObjectController target;
    target.setValueForKeyPath(qm::Value(qm::Color::rgb(0.5, 0.5, 0.5, 0.5)), QStringLiteral("color"));
    target.observeBindingPath(QStringLiteral("color"), [&target] {
        const qm::Color c = target.valueForKeyPath(QStringLiteral("color")).toColor();
        say(QStringLiteral("color %1 %2 %3 %4")
                .arg(qRound(c.red * 255))
                .arg(qRound(c.green * 255))
                .arg(qRound(c.blue * 255))
                .arg(qRound(c.alpha * 255)));
    });
    auto *picker = new QMColorPickerController;
    picker->setColorTarget(&target, QStringLiteral("color"), QStringLiteral("color"));
    host.show();
    const double ratio = host.devicePixelRatioF();
    const auto physical = [ratio](const QRect &r) {
        return QRect((QPointF(r.topLeft()) * ratio).toPoint(), (QSizeF(r.size()) * ratio).toSize());
    };

    QMColorPickerMagnifier *magnifier = picker->pickerMagnifier();
    QPointer<QMMagnifierWindow> watched;
    bool open = false;
    QImage lastCapture;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &host, [&] {
        QMMagnifierWindow *window = magnifier->magnifierWindow();
        if (window && window != watched) {
            watched = window;
            QObject::connect(window, &QMMagnifierWindow::aboutToClose, window, [window, &physical] {
                const qm::Rect spot = window->magnifierView()->spotRect();
                const QPoint centre = window->pos() + QPoint(int(spot.origin.x + 5),
                                                             QMMagnifierWindow::kSide - int(spot.origin.y + 5));
                const QRect p = physical(QRect(centre, QSize(1, 1)));
                say(QStringLiteral("closing spot=%1,%2").arg(p.x()).arg(p.y()));
            });
        }
        // Open once it holds the pointer, so that moves from now on reach it.
        const bool nowOpen = magnifier->isOpen() && window && window->hasGrabbedInput();
        if (nowOpen != open && (nowOpen || !magnifier->isOpen())) {
            open = nowOpen;
            say(QStringLiteral("state open=%1 popover=%2").arg(open).arg(picker->popover()->isShown()));
        }
        if (open && window && window->capturedImage().cacheKey() != lastCapture.cacheKey()) {
            lastCapture = window->capturedImage();
            QMMagnifierView *view = window->magnifierView();
            const qm::Rect lens = view->lensRect();
            const QRect lensOnScreen(window->pos() + QPoint(int(lens.origin.x), QMMagnifierWindow::kSide -
                                                                                  int(lens.origin.y + lens.size.height)),
                                     QSize(int(lens.size.width), int(lens.size.height)));
            const QPoint pixel = QMMagnifierView::pickedPixel(window->finalBackingScaleFactor());
            const QRect at = physical(QRect(window->pos() + QPoint(QMMagnifierWindow::kSide / 2, QMMagnifierWindow::kSide / 2), QSize(1, 1)));
            say(QStringLiteral("moved at=%1,%2 capture=%3x%4 pixel=%5,%6 lens=%7")
                    .arg(at.x())
                    .arg(at.y())
                    .arg(lastCapture.width())
                    .arg(lastCapture.height())
                    .arg(pixel.x())
                    .arg(pixel.y())
                    .arg(rectText(physical(lensOnScreen))));
        }
    });
    QTimer::singleShot(300, &host, [&] {
        picker->togglePopover(button);
        QTimer::singleShot(300, &host, [&] {
            QMColorPickerToolButtonCell *eyedropper = picker->eyedropperButton();
            say(QStringLiteral("eyedropper ") +
                rectText(physical(QRect(eyedropper->mapToGlobal(QPoint()), eyedropper->size()))));
            poll.start(20);
        });
    });
    QTimer::singleShot(120000, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
}

} // namespace
