#pragma once

#include <memory>

#include "platform/MenuItem.h"
#include "platform/NotificationCenter.h"
#include "ui/controls/QMControlView.h"

class QMDesk;
class QMDocument;
class QMTabNameField;
class QMAlert;

// One desk tab of the tab bar: the desk's name, a click selects the desk, a double click
// renames it, the close button (left end, while hovered, not on a lone desk) deletes it after
// a question, and the context menu adds a canvas of a preset size to it. Without a desk it is
// the Stylebook tab, which switches the middle area to the Stylebook.
class QMTabView : public QMControlView {
public:
    static constexpr double kDefaultWidth = 200;
    static constexpr double kMinimalWidth = 100;
    // What the delete question's first button answers.
    static constexpr int kDeleteReturnCode = 1000;

    QMTabView(const std::shared_ptr<QMDesk> &desk, QMDocument *document, QWidget *parent = nullptr);

    std::shared_ptr<QMDesk> desk() const { return m_desk.lock(); }
    // Identity only: the desk may be gone.
    const QMDesk *deskPointer() const { return m_deskPointer; }
    QMDocument *document() const { return m_document; }
    void setDocument(QMDocument *document) { m_document = document; }
    QMTabNameField *label() const { return m_label; }

    bool isBeingDragged() const { return m_isBeingDragged; }
    void setBeingDragged(bool dragged) { m_isBeingDragged = dragged; }
    bool isStylebook() const { return !m_deskPointer; }
    bool isCloseEnabled() const;
    bool isSelected() const;
    bool isMouseOver() const;
    bool isMouseOverCloseRect() const;
    // A square at the left end, y up.
    qm::Rect closeRect() const;

    // The question before a desk is deleted (open while it shows); its answer goes to
    // modalSheetClosed.
    QMAlert *deleteQuestion() const { return m_question; }
    void modalSheetClosed(int returnCode);
    // "Add New Canvas..." with the presets for this tab's desk.
    qm::MenuItem::Ptr canvasPresetMenu() const;
    static qm::MenuItem::Ptr canvasPresetMenuForDesk(const std::shared_ptr<QMDesk> &desk);
    // Commits a rename in progress (Escape, a click that closes popovers).
    void endEditingDeskName();

    void drawControl(qm::DrawingContext &context, const qm::Rect &dirty) const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    // Tabs without a desk (add, overflow) use the bar's own press handling.
    void postClosePopovers() const;

private:
    std::weak_ptr<QMDesk> m_desk;
    const QMDesk *m_deskPointer = nullptr;
    QMDocument *m_document = nullptr;
    QMTabNameField *m_label = nullptr;
    QMAlert *m_question = nullptr;
    bool m_isBeingDragged = false;
    qm::NotificationCenter::ScopedObserver m_closePopovers;
    qm::NotificationCenter::ScopedObserver m_escape;
};
