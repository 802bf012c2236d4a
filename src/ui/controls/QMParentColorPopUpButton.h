#pragma once

#include <functional>

#include "library/QMLibraryItem.h"
#include "platform/Color.h"
#include "ui/controls/QMPopUpButton.h"

class QMColor;

// Chooses the parent of a derived colour from a library menu and tells the receiver the
// previous parent's colour, which the change replaced.
class QMParentColorPopUpButton : public QMPopUpButton {
    Q_OBJECT

public:
    explicit QMParentColorPopUpButton(QWidget *parent = nullptr);

    // The colour being edited.
    void setEditedColor(std::shared_ptr<QMColor> color) { m_edited = std::move(color); }
    // Writes the chosen parent; without one the edited colour's parent is set directly.
    std::function<void(const QMLibraryItemPtr &parent)> writeParent;

    void menuDidChangeSelection(QAction *item) override;

signals:
    void colorReplaced(const qm::Color &previous);

private:
    std::shared_ptr<QMColor> m_edited;
};
