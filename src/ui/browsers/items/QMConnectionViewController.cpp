/*
 * Lets the user pick the variable, and for numbers the offset, that drives one attribute of the
 * selected items. setConnection stores which attribute is meant; popoverWillShow then builds the
 * key paths from it, binds the pop-up and the offset field to the selection and lays out the row;
 * popoverWillClose undoes the bindings and reports the end of editing. The popover calls both
 * through the hooks set in the constructor, so setConnection has to come before the showing.
 */
#include "ui/browsers/items/QMConnectionViewController.h"

#include <QLabel>

#include "document/QMDocument.h"
#include "graphics/QMGraphic.h"
#include "ui/QMPopoverStatusUpdateProtocol.h"
#include "ui/browsers/items/QMConnectionButton.h"
#include "ui/browsers/items/QMConnectionDestination.h"
#include "ui/browsers/items/QMVariablePopUpButton.h"
#include "ui/controls/QMBinding.h"
#include "ui/controls/QMInterfacePalette.h"
#include "ui/controls/QMPopover.h"
#include "ui/controls/QMSelectingArrayController.h"
#include "ui/controls/QMStepper.h"
#include "ui/controls/QMTextField.h"

namespace {

// Both widths count from x = 8: 8 + 159 = 167 ends 6 short of the offset view at 173, and 8 + 257
// = 265 ends where the offset view would, at 173 + 92.
constexpr int kPopUpWidthWithOffset = 159;
constexpr int kPopUpWidthAlone = 257;

// Several values, no selection, null and not applicable all read as 0, so the offset field has a
// number to show in these states too.
QMBinding::Options zeroPlaceholders()
{
    QMBinding::Options options;
    options.multipleValuesPlaceholder = 0;
    options.noSelectionPlaceholder = 0;
    options.nullPlaceholder = 0;
    options.notApplicablePlaceholder = 0;
    return options;
}

} // namespace

QMConnectionViewController::QMConnectionViewController(QMSelectingArrayController *items, QMDocument *document,
                                                       QMLibraryItemEditorProtocol *itemEditor, QWidget *popoverParent)
    : m_items(items), m_itemEditor(itemEditor)
{
    setObjectName(QStringLiteral("connectionViewController"));
    resize(273, 38);
    m_popupButton = new QMVariablePopUpButton(this);
    m_popupButton->setObjectName(QStringLiteral("connectionVariablePopUp"));
    m_popupButton->setGeometry(8, 8, kPopUpWidthAlone, 22);
    m_popupButton->setItemEditor(itemEditor);
    m_popupButton->setLibrary(document ? document->library() : nullptr);
    m_offsetView = new QWidget(this);
    m_offsetView->setObjectName(QStringLiteral("connectionOffsetView"));
    m_offsetView->setGeometry(173, 8, 92, 22);
    auto *plus = new QLabel(QStringLiteral("+"), m_offsetView);
    plus->setGeometry(0, 3, 10, 16);
    m_offsetTextField = new QMTextField(m_offsetView);
    m_offsetTextField->setObjectName(QStringLiteral("connectionOffset"));
    m_offsetTextField->setGeometry(12, 1, 80, 20);
    // The popover's parent is popoverParent, not this view, so it can go first; the QPointer then
    // reads null.
    m_popover = new QMPopover(popoverParent);
    m_popover->setObjectName(QStringLiteral("connectionPopover"));
    m_popover->setAppearance(QMInterfacePalette::popoverAppearance());
    m_popover->setContentWidget(this);
    m_popover->popoverWillShow = [this] { popoverWillShow(); };
    m_popover->popoverWillClose = [this] { popoverWillClose(); };
}

QMConnectionViewController::~QMConnectionViewController()
{
    // Deleted here, before QWidget's destructor takes down the text field. After a closing the
    // QPointer is already null, and deleting null does nothing.
    delete m_offsetBinding.data();
}

void QMConnectionViewController::setConnection(const QString &attribute, const QString &attributeValueKeyPath,
                                               const QString &type, QWidget *control)
{
    m_attribute = attribute;
    m_attributeValueKeyPath = attributeValueKeyPath;
    m_type = type;
    m_control = control;
}

void QMConnectionViewController::popoverWillShow()
{
    if (auto *button = dynamic_cast<QMConnectionButton *>(m_control.data()))
        button->setIsHighlighted(true);
    // The last selected object alone decides which variable types are offered; with no selection,
    // or when it is not a graphic, the set stays empty.
    std::set<int> types;
    const auto &selected = m_items ? m_items->selectedObjects() : std::vector<std::shared_ptr<qm::KVObject>>();
    if (!selected.empty())
        if (const auto *graphic = dynamic_cast<const QMGraphic *>(selected.back().get()))
            for (const int type : graphic->typesOfAttribute(m_attribute))
                types.insert(type);
    m_popupButton->setIncludedVariableTypes(types);
    // A key path of width, for example, gives items.selection.width__VAR here and
    // items.selection.width__VAROFFSET for the offset.
    m_popupButton->setTarget(m_items, QStringLiteral("items.selection.%1__VAR").arg(m_attributeValueKeyPath));
    // Covers a second showing without a closing between: the earlier binding would otherwise go on
    // writing into the field.
    delete m_offsetBinding.data();
    if (m_items) {
        // The callback holds a guarded pointer because the binding can report a value after the
        // field is gone. A modified field is skipped, so a number being typed is not overwritten
        // by the model.
        QPointer<QMTextField> field(m_offsetTextField);
        m_offsetBinding = new QMBinding(this, m_items, QStringLiteral("items.selection.%1__VAROFFSET").arg(m_attributeValueKeyPath),
                                        [field](const qm::Value &value) {
                                            if (field && !field->isModified())
                                                field->setDoubleValue(value.toDouble());
                                        },
                                        zeroPlaceholders());
        m_offsetTextField->writeNumbersTo(m_offsetBinding);
    }
    // Kind 2 is treated as a number; other kinds hide the offset, and the pop-up takes over its
    // room.
    const bool number = QMConnectionDestination::valueKindOfType(m_type) == 2;
    m_offsetView->setVisible(number);
    const QRect frame = m_popupButton->geometry();
    m_popupButton->setGeometry(frame.x(), frame.y(), number ? kPopUpWidthWithOffset : kPopUpWidthAlone, frame.height());
}

void QMConnectionViewController::popoverWillClose()
{
    delete m_offsetBinding.data();
    m_offsetTextField->bindValue({});
    m_popupButton->setTarget(nullptr, QString());
    if (auto *button = dynamic_cast<QMConnectionButton *>(m_control.data()))
        button->setIsHighlighted(false);
    // Told last, when the bindings are gone and the button's highlight is off.
    if (m_statusDelegate)
        m_statusDelegate->editingWasStopped();
}
