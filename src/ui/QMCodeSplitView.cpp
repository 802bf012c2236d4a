#include "ui/QMCodeSplitView.h"

#include <cmath>

#include <QChildEvent>
#include <QPainter>
#include <QSplitterHandle>

#include "theme/QMStyle.h"

namespace {

// The divider, drawn in the theme's separator colour.
class SeparatorHandle : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const qm::Color &color = QMStyle::separatorColor();
        QPainter(this).fillRect(rect(), QColor::fromRgbF(float(color.red), float(color.green), float(color.blue),
                                                          float(color.alpha)));
    }
};

} // namespace

QMCodeSplitView::QMCodeSplitView(QWidget *parent) : QSplitter(Qt::Horizontal, parent)
{
    setChildrenCollapsible(false);
    setHandleWidth(1);
}

QSplitterHandle *QMCodeSplitView::createHandle()
{
    return new SeparatorHandle(orientation(), this);
}

void QMCodeSplitView::childEvent(QChildEvent *event)
{
    QSplitter::childEvent(event);
    // Keeps each pane 100 points wide, so the divider stays that far from either edge.
    auto *pane = qobject_cast<QWidget *>(event->child());
    if (event->type() == QEvent::ChildPolished && pane && !qobject_cast<QSplitterHandle *>(pane))
        pane->setMinimumWidth(kMinimumPaneWidth);
}

void QMCodeSplitView::switchToSingleView()
{
    if (m_hasSingleView)
        return;
    m_hasSingleView = true;
    // Hidden, or without a width of its own, the view has no share to measure and keeps the
    // ratio it had.
    if (isVisible() && width() > 0) {
        const QWidget *left = widget(0);
        m_splitRatio = (left ? left->width() : 0) / double(width());
    }
    if (QWidget *right = widget(1))
        right->hide();
}

void QMCodeSplitView::switchToDoubleView()
{
    if (!m_hasSingleView)
        return;
    m_hasSingleView = false;
    QWidget *right = widget(1);
    if (!right)
        return;
    right->show();
    const int total = width();
    const int left = int(std::lround(m_splitRatio * total));
    setSizes({left, std::max(0, total - left - handleWidth())});
}
