#pragma once

#include <QPointer>

#include "platform/NotificationCenter.h"
#include "platform/Value.h"
#include "ui/controls/QMPopUpButton.h"
#include "ui/browsers/items/QMPopUpButtonWithVariables.h"

class QMBinding;
class QMDocumentChanges;
class QMLibrary;
class QMLibraryItemEditorProtocol;
class QMObjectController;

// Decides when the inspected graphics are drawn: "Always Visible", or while a boolean
// variable is true. A retired mode (2 Retina only, 3 non-Retina only) shows as a red item
// while it is the value. Only a user's choice writes the model; choosing the chosen
// variable again opens its editor.
class QMVariableVisibilityPopUpButton : public QMPopUpButton, public QMPopUpButtonWithVariables {
public:
    explicit QMVariableVisibilityPopUpButton(QWidget *parent = nullptr);
    ~QMVariableVisibilityPopUpButton() override;

    QMLibrary *library() const { return m_library; }
    void setLibrary(QMLibrary *library);
    void setItemEditor(QMLibraryItemEditorProtocol *editor) { m_itemEditor = editor; }
    // Binds the value (a variable or a mode number) to the key path; the binding belongs to
    // owner (the button when none).
    void setTarget(QMObjectController *controller, const QString &keyPath, QObject *owner = nullptr);

    const qm::Value &selectedVariableValue() const { return m_value; }
    void setSelectedVariableValue(const qm::Value &value);

    void updateApparentSelection();
    void updateMenu();
    void updateSelection();
    void documentDidChange(const QMDocumentChanges &changes);
    void menuDidChangeSelection(QAction *item) override;
    static QString titleForVariableName(const QString &name);

    QPoint menuItemPosition() const override { return {6, 2}; }
    qm::Color textColor() const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void setMenuOfItems(QMenu *menu);
    static QAction *addDefaultItem(QMenu *menu);

    QMLibrary *m_library = nullptr;
    QMLibraryItemEditorProtocol *m_itemEditor = nullptr;
    qm::Value m_value;
    QPointer<QMBinding> m_target;
    qm::NotificationCenter::ScopedObserver m_documentObserver;
};
