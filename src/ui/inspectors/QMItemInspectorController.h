#pragma once

#include <functional>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "ui/QMLibraryItemEditorProtocol.h"
#include "ui/controls/QMBinding.h"
#include "ui/inspectors/QMInspectorView.h"

class QMDocument;
class QMSelectingArrayController;
class QMInspectorViewController;
class QMTextField;
class QAbstractButton;

// One section of the inspector: a block of controls built in code whose values bind to
// "items.selection.<key>" of the panel's array controller while the section is shown, so one
// control edits every inspected object and shows an empty field when they differ. Sections
// whose own controls come later show their name as a placeholder.
class QMItemInspectorController : public QObject, public QMLibraryItemEditorProtocol {

public:
    QMItemInspectorController(const QString &identifier, const QString &sectionName, bool collapsibleHeader,
                              const char *protocol, QObject *parent = nullptr);
    ~QMItemInspectorController() override;

    const QString &identifier() const { return m_identifier; }
    const QString &sectionName() const { return m_sectionName; }
    bool isCollapsibleHeader() const { return m_isCollapsibleHeader; }
    const char *protocol() const { return m_protocol; }

    QMInspectorViewController *inspectorViewController() const;
    void setInspectorViewController(QMInspectorViewController *panel);

    // The panel's controller while the section is shown, null while hidden: bindings follow.
    QMSelectingArrayController *items() const { return m_items; }
    void setItems(QMSelectingArrayController *items);

    // Made on first use.
    QMInspectorView *view();
    bool isViewLoaded() const { return m_view != nullptr; }

    // Its controls' editor requests go to the panel.
    void editColor(const std::shared_ptr<QMColor> &color, QWidget *view) override;
    void editGradient(const std::shared_ptr<QMGradient> &gradient, QWidget *view) override;
    void editShadow(const std::shared_ptr<QMShadow> &shadow, QWidget *view) override;
    void editImage(const std::shared_ptr<QMImage> &image, QWidget *view) override;
    void editVariable(const std::shared_ptr<QMVariable> &variable, QWidget *view) override;
    QWidget *lastViewUsedForEditingItem() const override;
    void stopEditing() override;

    // The key paths the section's controls bind to.
    QStringList boundKeyPaths() const;

    // The key path of a model key through the selection.
    static QString selectionKeyPath(const QString &key);

protected:
    // What a section whose controls come later shows in their place.
    virtual QString placeholderTitle() const;
    // Adds a number field at (x, y) bound to the key; an empty field while the values differ.
    QMTextField *addNumberField(const QString &label, const QString &key, int x, int y, int width);
    // X and Y on one row, W and H on the next: the frame fields of position sections.
    void addFrameFields(int positionRowY, int sizeRowY);
    // Adds a check box bound to the boolean key.
    QAbstractButton *addCheckBox(const QString &title, const QString &key, int x, int y, int width);
    void addCaption(const QString &text, int x, int y, int width);

private:
    using Show = std::function<void(QWidget *, const qm::Value &)>;
    using ConnectWrite = std::function<void(QWidget *, QMBinding *)>;
    // Binds what the control shows to the key while the section is shown; connectWrite hooks
    // the control's edits to the binding.
    void addBinding(QWidget *control, const QString &key, Show show, const QMBinding::Options &options,
                    ConnectWrite connectWrite);
    void loadView();
    void bindAll();

    struct BindingSpec {
        QString keyPath;
        std::function<void(QMSelectingArrayController *)> bind; // makes the binding on that controller
    };

    QString m_identifier, m_sectionName;
    bool m_isCollapsibleHeader;
    const char *m_protocol;
    QPointer<QWidget> m_panel;
    QMSelectingArrayController *m_items = nullptr;
    QPointer<QMInspectorView> m_view;
    std::vector<BindingSpec> m_bindingSpecs;
    QPointer<QObject> m_bindings; // parent of the live bindings
};
