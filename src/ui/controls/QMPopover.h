#pragma once

#include <functional>

#include <QPointer>
#include <QRect>
#include <QWidget>

class QMouseEvent;

#include "ui/controls/QMPopoverView.h"

// A popover of our own: a frameless window holding a content widget over a gradient
// background (QMPopoverView), shown next to a rectangle of a view on one of its edges. Around
// the background it shows the theme's window colour in a frame of its own: the platform
// popover's material, which a window without a compositor cannot leave see-through.
// A click outside closes it when popoverShouldClose agrees. It is no Qt::Popup, whose
// pointer grab would keep the eyedropper from reading clicks elsewhere.
class QMPopover : public QWidget {

public:
    explicit QMPopover(QWidget *parent = nullptr);
    ~QMPopover() override;

    // Owned by the popover from now on; its size is the content size.
    void setContentWidget(QWidget *content);
    QWidget *contentWidget() const { return m_content; }
    QSize contentSize() const;

    // What a new background view gets; one shown already keeps what it was made with.
    const QMPopoverAppearance &appearance() const { return m_appearance; }
    void setAppearance(const QMPopoverAppearance &appearance) { m_appearance = appearance; }

    // The room the background takes around the content on each side.
    static constexpr int kBorder = 13;

    // Shows the popover beside rect (in view's coordinates) on that edge of it.
    void showRelativeToRect(const QRect &rect, QWidget *view, Qt::Edge edge);
    // Closes when popoverShouldClose agrees (or is not set); true when it closed.
    bool performClose();
    // Closes at once, asking no one (Escape, an explicit close).
    void closeDirectly();
    // Resizes the content; a shown popover keeps its place and grows its background with it.
    void setContentSize(const QSize &size);
    // The platform popover's transparency has no counterpart here: it is always opaque.
    void turnOffTransparency() {}

    QMPopoverView *backgroundView() const;
    // The press outside a popover while it closes that popover, else null: the control under
    // it can tell that the press has already closed the editor it opened.
    static const QMouseEvent *pressClosingPopover() { return s_pressClosingPopover; }
    bool isShown() const { return m_shown; }

    std::function<bool()> popoverShouldClose;
    std::function<void()> popoverWillShow;
    std::function<void()> popoverDidShow;
    std::function<void()> popoverWillClose;
    std::function<void()> popoverDidClose;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void finishClose();

    QPointer<QWidget> m_content;
    QMPopoverAppearance m_appearance{7, 5, {0.905, 0.723, 0.114, 1}, {0.993, 0.932, 0.464, 1}};
    bool m_shown = false;
    bool m_closing = false;
    static const QMouseEvent *s_pressClosingPopover;
};
