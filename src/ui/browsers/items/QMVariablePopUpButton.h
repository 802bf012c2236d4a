#pragma once

#include <set>

#include <QPointer>

#include "platform/NotificationCenter.h"
#include "platform/Value.h"
#include "ui/browsers/items/QMPopUpButtonWithVariables.h"
#include "ui/controls/QMPopUpButton.h"

class QMBinding;
class QMDocumentChanges;
class QMLibrary;
class QMLibraryItemEditorProtocol;
class QMObjectController;

// The variable that drives an attribute, picked among the library's variables of the types
// the attribute takes. Closed it holds only the current choice; a choice writes the target
// key path, and choosing the variable shown again opens its editor.
class QMVariablePopUpButton : public QMPopUpButton, public QMPopUpButtonWithVariables {
public:
    explicit QMVariablePopUpButton(QWidget *parent = nullptr);
    ~QMVariablePopUpButton() override;

    QMLibrary *library() const { return m_library; }
    void setLibrary(QMLibrary *library);
    void setItemEditor(QMLibraryItemEditorProtocol *editor) { m_itemEditor = editor; }
    const std::set<int> &includedVariableTypes() const { return m_includedVariableTypes; }
    void setIncludedVariableTypes(std::set<int> types) { m_includedVariableTypes = std::move(types); }
    // Binds the selected value to the key path of the controller; no key path unbinds.
    void setTarget(QMObjectController *controller, const QString &keyPath);
    const QString &targetKeyPath() const { return m_targetKeyPath; }

    const qm::Value &selectedVariableValue() const { return m_value; }
    void setSelectedVariableValue(const qm::Value &value);

    void updateMenu();
    void updateApparentSelection();
    void updateSelection();
    void documentDidChange(const QMDocumentChanges &changes);
    void menuDidChangeSelection(QAction *item) override;
    QPoint menuItemPosition() const override { return {6, 2}; }

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QAction *addVariableItem(QMenu *menu, const qm::Value &value, const QString &title);

    QMLibrary *m_library = nullptr;
    QMLibraryItemEditorProtocol *m_itemEditor = nullptr;
    std::set<int> m_includedVariableTypes;
    QString m_targetKeyPath;
    qm::Value m_value;
    QPointer<QMBinding> m_target;
    qm::NotificationCenter::ScopedObserver m_documentObserver;
};
