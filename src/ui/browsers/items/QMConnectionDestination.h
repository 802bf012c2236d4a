#pragma once

#include <memory>
#include <vector>

#include <QPointer>
#include <QRect>
#include <QString>

#include "ui/browsers/items/QMConnectionButton.h"

class QMConnectionDestinationOwner;
class QMConnectionDestinationView;
class QMGraphic;
class QMLibraryItem;
class QWidget;

// One connectable attribute of an inspector section: a transparent destination view laid
// over its controls takes connection drops, and while a variable drives the attribute a
// connection button stands in for controls that do not list variables themselves.
class QMConnectionDestination {
public:
    // type: "number", "real", "string", "bool", "boolean", "color", "gradient", "shadow",
    // "image", "point", "rect", "rectangle" or "size"; "real" when empty.
    QMConnectionDestination(QMConnectionDestinationOwner *owner, const QString &attribute, const QString &type,
                            const QString &virtualAttributeSuffix = {});
    virtual ~QMConnectionDestination();
    QMConnectionDestination(const QMConnectionDestination &) = delete;
    QMConnectionDestination &operator=(const QMConnectionDestination &) = delete;

    // The expression value type of an attribute type name, 0 for none.
    static int valueKindOfType(const QString &type);

    // Makes the destination view over the controls (the view owns the destination) and binds
    // the bound state; call once the controls are in place.
    static QMConnectionDestinationView *load(std::unique_ptr<QMConnectionDestination> destination);

    QMConnectionDestinationOwner *owner() const { return m_owner; }
    const QString &attribute() const { return m_attribute; }
    const QString &type() const { return m_type; }
    QString attributeValueKeyPath() const;
    QMConnectionDestinationView *connectionDestinationView() const { return m_view; }
    bool usesVar() const { return m_usesVar; }
    virtual void setUsesVar(bool usesVar) { m_usesVar = usesVar; }

    // The area the controls take in their parent, and one of them (whose parent holds the view).
    virtual QRect frame() const { return {}; }
    virtual QWidget *anyControl() const { return nullptr; }

    // The inspected graphics; other inspected objects take no connections.
    std::vector<std::shared_ptr<QMGraphic>> targetGraphics() const;
    // The first offered type every target graphic takes for the attribute; the first offered
    // with no targets; 0 when none fits.
    int preferredTypeFromTypes(const std::vector<int> &types) const;
    bool canUseLibraryItemOfTypes(const std::vector<int> &types) const { return preferredTypeFromTypes(types) != 0; }
    // Binds the item to every target graphic in one change batch; no item: a new one of the
    // type holding the first target's value, whose editor then opens. Without targets nothing.
    void useLibraryItem(std::shared_ptr<QMLibraryItem> item, int type);
    void stopUsingVariable();

protected:
    virtual void didLoad() {}

private:
    QMConnectionDestinationOwner *m_owner;
    QString m_attribute, m_type, m_virtualAttributeSuffix;
    QMConnectionDestinationView *m_view = nullptr;
    bool m_usesVar = false;
};

// A destination over plain controls: a number field, or a check box or another control.
class QMConnectionDestinationControls : public QMConnectionDestination {
public:
    QMConnectionDestinationControls(QMConnectionDestinationOwner *owner, const QString &attribute, const QString &type,
                                    QWidget *textField, QWidget *control);

    QRect frame() const override;
    QWidget *anyControl() const override;
    void setUsesVar(bool usesVar) override;
    // Controls that list variables themselves show a bound variable on their own.
    bool shouldUseConnectionButton() const;
    QMConnectionButton *connectionButton() const { return m_button; }
    void clickOnConnectionButton(QMConnectionButton *sender);

protected:
    void didLoad() override;

private:
    QPointer<QWidget> m_textField, m_control;
    QPointer<QMConnectionButton> m_button;
};
