/*
 * Lays out the window as three panes side by side, and the sidebar's sections as a stack. The
 * library can collapse, the inspector's width is fixed from the style, and the working area
 * absorbs the rest. Dragging, resizing and toggling all end in one check, which compares the
 * library's real width with a remembered flag and posts a notification only when the two disagree.
 * Until three panes are installed, toggling and that check do nothing.
 */
#include "ui/shell/QMLibrarySplitView.h"

#include <QEvent>
#include <QPainter>
#include <QSplitterHandle>
#include <QStyle>

#include "artwork/QMStylebook.h"
#include "platform/NotificationCenter.h"
#include "ui/controls/QMControlDrawing.h"

namespace {

class QMLibrarySplitHandle : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The first 26 points belong to the toolbar's strip.
        QPainter painter(this);
        const QRect all = rect();
        // A handle shorter than 26 points gets the darker colour alone; one of 600 gets 26 dark
        // points and 574 in the ordinary separator colour.
        painter.fillRect(QRect(all.left(), all.top(), all.width(), std::min(26, all.height())),
                         QMControlDrawing::qColor(QMStylebook::darkerSeparatorColor()));
        if (all.height() > 26)
            painter.fillRect(QRect(all.left(), all.top() + 26, all.width(), all.height() - 26),
                             QMControlDrawing::qColor(QMStylebook::separatorColor()));
    }
};

} // namespace

QMLibrarySplitView::QMLibrarySplitView(QWidget *parent) : QSplitter(Qt::Horizontal, parent)
{
    setObjectName(QStringLiteral("librarySplitView"));
    setHandleWidth(1);
    setOpaqueResize(true);
    connect(this, &QSplitter::splitterMoved, this, [this] { didResizeSubviews(); });
}

void QMLibrarySplitView::setPanes(QWidget *library, QWidget *workingArea, QWidget *inspector)
{
    // The order matters: the indices 0, 1 and 2 used below and in the other methods are these
    // insertion positions.
    addWidget(library);
    addWidget(workingArea);
    addWidget(inspector);
    library->setMinimumWidth(kLibraryMinimumWidth);
    library->setMaximumWidth(kLibraryMaximumWidth);
    setCollapsible(0, true);
    setCollapsible(1, false);
    setCollapsible(2, false);
    setStretchFactor(0, 0);
    setStretchFactor(1, 1);
    setStretchFactor(2, 0);
    // The inspector's divider cannot be grabbed.
    handle(2)->setEnabled(false);
    scrollerSettingsDidChange();
}

int QMLibrarySplitView::inspectorPartWidth() const
{
    // Transient scroll bars float over the content, so they need no width of their own.
    if (style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this))
        return kInspectorWidth;
    return kInspectorWidth + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

void QMLibrarySplitView::scrollerSettingsDidChange()
{
    // A style change can arrive before the panes are installed, when there is no widget 2 to size.
    if (count() >= 3)
        widget(2)->setFixedWidth(inspectorPartWidth());
}

void QMLibrarySplitView::changeEvent(QEvent *event)
{
    QSplitter::changeEvent(event);
    if (event->type() == QEvent::StyleChange)
        scrollerSettingsDidChange();
}

void QMLibrarySplitView::toggleLibraryPart()
{
    if (isLibraryPartUnavailable())
        return;
    QList<int> parts = sizes();
    // The library and the working area trade width between themselves and the inspector's entry
    // stays as it is. Reopening from 0, 800, 260 asks for 220, 580, 260; collapsing that asks for
    // 0, 800, 260 again.
    const int spare = parts[0] + parts[1];
    parts[0] = m_isLibraryPartCollapsed ? kLibraryReopenedWidth : 0;
    parts[1] = std::max(0, spare - parts[0]);
    setSizes(parts);
    // QSplitter does not emit splitterMoved for setSizes, so the flag has to be brought up to date
    // here.
    didResizeSubviews();
}

QSplitterHandle *QMLibrarySplitView::createHandle()
{
    return new QMLibrarySplitHandle(orientation(), this);
}

void QMLibrarySplitView::resizeEvent(QResizeEvent *event)
{
    QSplitter::resizeEvent(event);
    didResizeSubviews();
}

void QMLibrarySplitView::didResizeSubviews()
{
    if (isLibraryPartUnavailable())
        return;
    const bool collapsed = sizes().value(0) == 0;
    if (collapsed == m_isLibraryPartCollapsed)
        return;
    // Stored before posting, so an observer that asks this view during the notification reads the
    // new state.
    m_isLibraryPartCollapsed = collapsed;
    qm::NotificationCenter::defaultCenter().post(QString::fromLatin1(kCollapseStatusDidChangeNotification), this);
}

QMLibrarySidebarSplitView::QMLibrarySidebarSplitView(QWidget *parent) : QSplitter(Qt::Vertical, parent)
{
    setObjectName(QStringLiteral("librarySidebarSplitView"));
    setHandleWidth(0);
    setChildrenCollapsible(false);
}

void QMLibrarySidebarSplitView::addSection(QWidget *section)
{
    section->setMinimumHeight(kMinimumSectionHeight);
    addWidget(section);
}
