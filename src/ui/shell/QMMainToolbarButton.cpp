/*
 * Shows a toolbar tool as a checkable button painted from a stylebook image. The button also
 * carries plain sender fields (state, enabled, bounds), which syncSender refreshes from the widget
 * whenever it is toggled, resized, enabled or disabled. A notification about the current tool can
 * set the checked state from outside, and a menu can be opened from the button with the choice
 * handed to a stored handler.
 */
#include "ui/shell/QMMainToolbarButton.h"

#include <QEvent>
#include <QMenu>
#include <QPainter>

#include "artwork/QMStylebook.h"
#include "platform/qt/QtImage.h"
#include "ui/shell/QMMenuBridge.h"

QMMainToolbarButton::QMMainToolbarButton(const QString &toolName, int tag, QWidget *parent)
    : QAbstractButton(parent), m_toolName(toolName)
{
    setObjectName(QStringLiteral("toolbarButton_") + toolName);
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    this->tag = tag;
    title = toolName;
    connect(this, &QAbstractButton::toggled, this, [this] { syncSender(); });
    resize(sizeHint());
}

QMMainToolbarButton::~QMMainToolbarButton() = default;

void QMMainToolbarButton::observeToolChangesOf(const void *sender)
{
    // The button owns the observer, so the callback's captured pointer does not outlive it. A
    // second call replaces the earlier observation.
    m_toolObserver = std::make_unique<qm::NotificationCenter::ScopedObserver>(
        qm::NotificationCenter::defaultCenter(), QString::fromLatin1(kToolDidChangeNotification), sender,
        [this](const qm::Notification &notification) {
            // A negative value means the button stands for no tool, so tool changes leave its
            // checked state alone.
            if (shownTool() < 0)
                return;
            const auto found = notification.userInfo.find(QStringLiteral("tool"));
            if (found == notification.userInfo.end())
                return;
            // When the checked state really changes, this emits toggled, which runs syncSender. If
            // tool 3 is announced, a button showing 3 becomes checked and one showing 2 unchecked.
            setChecked(found->second.toInt() == shownTool());
        });
}

void QMMainToolbarButton::syncSender()
{
    state = isChecked() ? 1 : 0;
    enabled = isEnabled();
    bounds = qm::Rect(0, 0, width(), height());
}

void QMMainToolbarButton::popUpMenu(const qm::MenuItem::Ptr &menu, qm::Point location)
{
    if (!menu)
        return;
    QMenu *popup = QMMenuBridge::makeMenu(menu, this, [this](const qm::MenuItem::Ptr &chosen) {
        // The handler is looked up when an item is chosen, so one set after the menu opened is
        // still used.
        if (m_menuHandler)
            m_menuHandler(chosen);
    });
    // popup returns at once, so the menu must outlive this call and deletes itself when it closes.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->popup(mapToGlobal(QPoint(int(location.x), int(location.y))));
}

double QMMainToolbarButton::drawingOpacity() const
{
    // The two factors multiply: disabled gives 0.4, an inactive window 0.6, and both together
    // 0.24.
    double opacity = isEnabled() ? 1.0 : 0.4;
    if (!isActiveWindow())
        opacity *= 0.6;
    return opacity;
}

void QMMainToolbarButton::paintEvent(QPaintEvent *)
{
    const double scale = devicePixelRatioF();
    // The image is requested for the screen's scale and tagged with the same ratio below, which
    // keeps it sharp on dense displays while the drawing rectangle stays in widget points.
    const qm::Image image = QMStylebook::toolbarButtonImage(m_toolName, qm::Size(width(), height()), isDown(),
                                                            isChecked(), scale);
    QImage picture = qm::toQImage(image);
    picture.setDevicePixelRatio(scale);
    QPainter painter(this);
    painter.setOpacity(drawingOpacity());
    painter.drawImage(QRectF(0, 0, width(), height()), picture);
}

bool QMMainToolbarButton::event(QEvent *event)
{
    // A child hears of its window's activation only through these, never as a change event.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        update();
    return QAbstractButton::event(event);
}

void QMMainToolbarButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::ActivationChange || event->type() == QEvent::EnabledChange) {
        syncSender();
        update();
    }
}

void QMMainToolbarButton::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    // The copied bounds would otherwise keep the old size until the next toggle or change of
    // state.
    syncSender();
}
