/*
 * Runs one eyedropper session. open() takes the snapshots, shows the window and grabs input; after
 * that each mouse move goes through updatePosition, which stores the new place and scale, and
 * capture, which crops a snapshot, feeds the view and passes the colour to the magnifier. A left
 * click or Escape is reported to the magnifier, while closeMagnifier ends the session, with or
 * without a flight depending on m_wasClosedByMouseDown. The snapshots are taken once, so later
 * changes on the screens do not appear in the lens.
 */
#include "ui/inspectors/QMMagnifierWindow.h"

#include <cmath>

#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "ui/inspectors/QMColorPickerMagnifier.h"
#include "ui/inspectors/QMMagnifierView.h"

namespace {

constexpr int kFlightMilliseconds = 200;

} // namespace

QMMagnifierWindow::QMMagnifierWindow(QMColorPickerMagnifier *magnifier)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint),
      m_magnifier(magnifier)
{
    setObjectName(QStringLiteral("magnifierWindow"));
    setWindowTitle(QStringLiteral("Magnifier"));
    setAttribute(Qt::WA_TranslucentBackground);
    // close() therefore deletes the window too, and pointers to it must not be used after
    // finishClosing.
    setAttribute(Qt::WA_DeleteOnClose);
    // Moves must arrive even with no button held.
    setMouseTracking(true);
    setFixedSize(kSide, kSide);
    m_view = new QMMagnifierView(this);
    m_view->setGeometry(0, 0, kSide, kSide);
    // Lets mouse events pass through the child view to this window's handlers.
    m_view->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QMMagnifierWindow::~QMMagnifierWindow()
{
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
    if (QWidget::keyboardGrabber() == this)
        releaseKeyboard();
}

void QMMagnifierWindow::open()
{
    // Read before the window maps, so the capture never shows the magnifier itself.
    for (QScreen *screen : QGuiApplication::screens()) {
        QImage pixels = screen->grabWindow(0).toImage();
        if (!pixels.isNull())
            m_snapshots.push_back({screen->geometry(), pixels});
    }
    setCursor(Qt::BlankCursor);
    updatePosition(QCursor::pos());
    show();
    raise();
    activateWindow();
    // X refuses a grab for a window that is not mapped yet.
    QElapsedTimer waited;
    waited.start();
    // Waits one second at most; user input stays queued meanwhile, so no click is handled before
    // the grab.
    while (windowHandle() && !windowHandle()->isExposed() && waited.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    grabMouse(Qt::BlankCursor);
    grabKeyboard();
    m_grabbed = true;
}

void QMMagnifierWindow::updatePosition(QPoint pointer)
{
    QScreen *screen = QGuiApplication::screenAt(pointer);
    // A pointer outside every screen has no screen of its own, so the window's screen is used.
    if (!screen)
        screen = this->screen();
    if (screen) {
        m_finalFrame = screen->geometry();
        m_finalScale = screen->devicePixelRatio();
    }
    m_finalLocation = pointer - QPoint(kSide / 2, kSide / 2);
    // Works from m_finalLocation, not the window's actual position, so it can run before the move.
    capture();
    move(m_finalLocation);
}

void QMMagnifierWindow::capture()
{
    // The 32-point square centred on the window, in the snapshot's pixels.
    const QRect square(m_finalLocation + QPoint((kSide - kCaptureSide) / 2, (kSide - kCaptureSide) / 2),
                       QSize(kCaptureSide, kCaptureSide));
    const int pixels = int(std::lround(kCaptureSide * m_finalScale));
    m_captured = QImage(pixels, pixels, QImage::Format_RGB32);
    m_captured.fill(Qt::black);
    // The first screen touching the square supplies all of it. Near a screen's edge copy() fills
    // the part outside the snapshot with zero pixels, which are black after the conversion; if no
    // snapshot matches, the black fill stays.
    for (const Snapshot &snapshot : m_snapshots) {
        if (!snapshot.frame.intersects(square))
            continue;
        // Measured from the snapshot itself: 3840 pixels over a 1920-point frame give 2, so a
        // square 100 points from the edge starts at pixel 200.
        const double ratio = snapshot.pixels.width() / double(std::max(snapshot.frame.width(), 1));
        const QPoint origin((square.topLeft() - snapshot.frame.topLeft()) * ratio);
        const QImage part = snapshot.pixels.copy(QRect(origin, QSize(pixels, pixels)));
        m_captured = part.convertToFormat(QImage::Format_RGB32);
        break;
    }
    // The screen under the pointer in the view's coordinates (y up).
    const QRect s = m_finalFrame.translated(-m_finalLocation);
    // Flips y: with the window's top at 356 on a 1080-point screen that starts at 0, s.y() is -356
    // and the rectangle's lower edge is 288 - 724 = -436.
    m_view->setCapture(m_captured, qm::Rect(s.x(), kSide - (s.y() + s.height()), s.width(), s.height()), m_finalScale);
    const qm::Color picked = QMMagnifierView::pixelColor(m_captured, m_finalScale);
    m_magnifier->setPickedComponents(picked.red, picked.green, picked.blue);
}

QRect QMMagnifierWindow::flightTarget() const
{
    QWidget *button = m_magnifier->pickerButton();
    if (!button)
        return geometry();
    // The frame's spot lands on the button's spot (13.5 points from its lower-left corner).
    const QPoint buttonBottomLeft = button->mapToGlobal(QPoint(0, button->height()));
    // The spot follows the lens, so clamping at a screen edge changes the target. With an
    // unclamped lens at scale 1 the spot's centre is (208.5, 206.5) from the window's top left,
    // and a button corner at (300, 700) gives (105, 480).
    const qm::Rect spot = m_view->spotRect();
    const double spotX = spot.origin.x + spot.size.width / 2, spotY = kSide - (spot.origin.y + spot.size.height / 2);
    return QRect(QPoint(int(std::lround(buttonBottomLeft.x() + 13.5 - spotX)),
                        int(std::lround(buttonBottomLeft.y() - 13.5 - spotY))),
                 size());
}

void QMMagnifierWindow::closeMagnifier()
{
    if (m_closing)
        return;
    // Set first, so that repeated calls, moves, clicks and Escape have no effect during the
    // flight.
    m_closing = true;
    m_grabbed = false;
    releaseMouse();
    releaseKeyboard();
    if (!m_wasClosedByMouseDown || !m_magnifier->pickerButton()) {
        finishClosing();
        return;
    }
    auto *flight = new QPropertyAnimation(this, "pos", this);
    flight->setDuration(kFlightMilliseconds);
    flight->setEndValue(flightTarget().topLeft());
    connect(flight, &QPropertyAnimation::finished, this, &QMMagnifierWindow::finishClosing);
    flight->start(QAbstractAnimation::DeleteWhenStopped);
}

void QMMagnifierWindow::finishClosing()
{
    unsetCursor();
    // Sent before close(), while receivers can still read the window's position.
    emit aboutToClose();
    close();
}

void QMMagnifierWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_closing)
        updatePosition(event->globalPosition().toPoint());
}

void QMMagnifierWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && !m_closing)
        m_wasClosedByMouseDown = true;
}

void QMMagnifierWindow::mouseReleaseEvent(QMouseEvent *event)
{
    // Requires a press seen by this window, so the release of a click begun earlier picks nothing.
    if (event->button() != Qt::LeftButton || !m_wasClosedByMouseDown || m_closing)
        return;
    m_view->setShowCentralPickerRectOnly(
        true, qm::Color::rgb(m_magnifier->r(), m_magnifier->g(), m_magnifier->b(), 1, m_magnifier->colorSpace()));
    m_magnifier->setLiveMode(false);
    m_magnifier->didPickColor();
}

void QMMagnifierWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && !m_closing) {
        // Makes closeMagnifier skip the flight, even when Escape comes between press and release.
        m_wasClosedByMouseDown = false;
        m_magnifier->magnifierCanceled();
        return;
    }
    QWidget::keyPressEvent(event);
}
