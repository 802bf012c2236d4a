#pragma once

#include <memory>
#include <vector>

#include <QPointF>
#include <QString>
#include <QWidget>

class QMArgumentList;
class QMArgumentView;
class QMFunctionArgument;
class QMShadowCutScroller;
class QTimer;

using QMFunctionArguments = std::vector<std::shared_ptr<QMFunctionArgument>>;

class QMArgumentListDelegate {
public:
    virtual ~QMArgumentListDelegate() = default;
    virtual void didChangeArgumentsInList(QMArgumentList *list) = 0;
};

// The arguments of a function as a sideways strip of tokens: it scrolls with momentum, shows an
// arrow at each end while content hides there, and reorders tokens dragged within it (scrolling
// by itself while a drag is held near an edge). Each finished reorder and each type choice is
// reported to the delegate once. The strip keeps copies of the arguments, so its changes reach
// the model only through the delegate.
class QMArgumentList : public QWidget {
public:
    static constexpr int kTokenHeight = 20;
    static constexpr int kTokenY = 3;
    static constexpr int kTokenGap = 5;

    explicit QMArgumentList(QWidget *parent = nullptr);
    ~QMArgumentList() override;

    // Places the strip at frame in its parent inside a clipping view of that frame, with the
    // arrow controls beside it.
    void placeInParent(const QRect &frame);
    QWidget *clipView() const { return m_clip; }
    QMShadowCutScroller *leftScroller() const { return m_leftScroller; }
    QMShadowCutScroller *rightScroller() const { return m_rightScroller; }

    bool isAnimated() const { return m_isAnimated; }
    void setIsAnimated(bool animated) { m_isAnimated = animated; }
    const QMFunctionArguments &arguments() const { return m_arguments; }
    void setArguments(const QMFunctionArguments &arguments);
    void setDelegate(QMArgumentListDelegate *delegate) { m_delegate = delegate; }
    const std::vector<QMArgumentView *> &argumentViews() const { return m_argumentViews; }

    void updateViews();
    void updateScrollers();
    // The left edge of what the clip shows, in strip coordinates.
    double scrollPosition() const { return m_scrollX; }
    void scrollByOffset(double offset);
    double velocity() const { return m_velocity; }
    void setVelocity(double velocity);
    void physicsTick();
    bool isCoasting() const;
    void scrollToLeft() { setVelocity(m_velocity + 0.3); }
    void scrollToRight() { setVelocity(m_velocity - 0.3); }
    // Whether each arrow is shown (faded in) or about to be.
    bool isLeftArrowShown() const { return m_leftShown; }
    bool isRightArrowShown() const { return m_rightShown; }

    void beginDragWithIdentifier(const QString &identifier);
    void endDrag();
    bool isDraggingInProgress() const { return !m_draggedIdentifier.isNull(); }
    // One step of following a token drag, the pointer at that place of the screen.
    void updateArgumentDragging(QPointF globalPosition);
    int indexOfViewAtPoint(QPointF point) const;
    void moveArgumentAtIndex(int from, int to);
    void changeTypeOfArgumentWithIdentifier(const QString &identifier, int type);
    void didChangeArguments();

    // The drag data that marks a token of this process.
    static QString tokenMimeType() { return QStringLiteral("application/x-quillmark-argument-token"); }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool isOwnTokenDrag(const class QMimeData *data) const;
    void fadeArrow(QMShadowCutScroller *arrow, bool shown);
    void placeStrip();

    bool m_isAnimated = false;
    QMFunctionArguments m_arguments;
    QMArgumentListDelegate *m_delegate = nullptr;
    std::vector<QMArgumentView *> m_argumentViews;
    QTimer *m_dragTimer = nullptr;
    QTimer *m_scrollTimer = nullptr;
    QString m_draggedIdentifier;
    QPointF m_lastDragPosition;
    double m_velocity = 0;
    double m_scrollX = 0;
    QWidget *m_clip = nullptr;
    QMShadowCutScroller *m_leftScroller = nullptr;
    QMShadowCutScroller *m_rightScroller = nullptr;
    bool m_leftShown = false;
    bool m_rightShown = false;
};
