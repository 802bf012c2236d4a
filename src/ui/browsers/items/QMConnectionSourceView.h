#pragma once

#include <memory>
#include <vector>

#include "ui/QMOverlayWindowHostView.h"
#include "ui/controls/QMControlView.h"

class QMDocument;
class QMVariable;
class QMConnectionSourceDrag;

// A connection circle: a variable's (its drag carries the variable) or one that makes a new
// item of the type the destination prefers. Pressed, it starts the connection drag, whose
// line it draws above the window through the overlay.
class QMConnectionSourceView : public QMControlView, public QMOverlayWindowHostView {
public:
    explicit QMConnectionSourceView(QWidget *parent = nullptr);
    ~QMConnectionSourceView() override;

    bool isConnected() const { return m_isConnected; }
    void setIsConnected(bool connected);
    bool isSelected() const { return m_isSelected; }
    void setIsSelected(bool selected);
    const std::shared_ptr<QMVariable> &variable() const { return m_variable; }
    void setVariable(std::shared_ptr<QMVariable> variable) { m_variable = std::move(variable); }
    QMDocument *document() const { return m_document; }
    void setDocument(QMDocument *document) { m_document = document; }
    const std::vector<int> &promisedTypes() const { return m_promisedTypes; }
    void setPromisedTypes(std::vector<int> types) { m_promisedTypes = std::move(types); }

    // Not in Stylebook mode: then it neither draws nor starts a drag.
    bool isAvailable() const;
    bool isDragging() const;

    bool isFlipped() const override { return true; }
    void drawControl(qm::DrawingContext &context, const qm::Rect &dirty) const override;
    QWidget *overlayHostWidget() override { return this; }
    QRectF overlayWindowRect() override;
    void drawOverlayWindow(QPainter &painter) override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_isConnected = false;
    bool m_isSelected = false;
    std::shared_ptr<QMVariable> m_variable;
    QMDocument *m_document = nullptr;
    std::vector<int> m_promisedTypes;
    std::unique_ptr<QMConnectionSourceDrag> m_drag;
};
