#pragma once

#include <QPointer>
#include <QWidget>

class QMBinding;
class QMConnectionButton;
class QMDocument;
class QMLibraryItemEditorProtocol;
class QMPopover;
class QMPopoverStatusUpdateProtocol;
class QMSelectingArrayController;
class QMTextField;
class QMVariablePopUpButton;

// The popover of a connection button: the variable that drives the attribute and, for
// numbers, the offset added to it. One serves every attribute in turn; closed, it holds no
// binding to the selection.
class QMConnectionViewController : public QWidget {
public:
    QMConnectionViewController(QMSelectingArrayController *items, QMDocument *document,
                               QMLibraryItemEditorProtocol *itemEditor, QWidget *popoverParent);
    ~QMConnectionViewController() override;

    QMPopover *popover() const { return m_popover; }
    QMVariablePopUpButton *popupButton() const { return m_popupButton; }
    QMTextField *offsetTextField() const { return m_offsetTextField; }
    QWidget *offsetView() const { return m_offsetView; }
    void setPopoverStatusUpdateDelegate(QMPopoverStatusUpdateProtocol *delegate) { m_statusDelegate = delegate; }

    // What the next showing edits; the control is the connection button that opens it.
    void setConnection(const QString &attribute, const QString &attributeValueKeyPath, const QString &type,
                       QWidget *control);
    const QString &type() const { return m_type; }
    const QString &attribute() const { return m_attribute; }

    void popoverWillShow();
    void popoverWillClose();

private:
    QMSelectingArrayController *m_items;
    QMLibraryItemEditorProtocol *m_itemEditor;
    QMPopoverStatusUpdateProtocol *m_statusDelegate = nullptr;
    QPointer<QMPopover> m_popover;
    QMVariablePopUpButton *m_popupButton;
    QWidget *m_offsetView;
    QMTextField *m_offsetTextField;
    QPointer<QMBinding> m_offsetBinding;
    QString m_type, m_attribute, m_attributeValueKeyPath;
    QPointer<QWidget> m_control;
};
