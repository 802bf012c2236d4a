/*
 * Connects the widgets of a colour popover to the selected library colour. While the popover
 * shows, bindings on the selection pick the colour up, choose the panel and refresh the derived
 * controls; edits of operation and amount go back through the item controller and return by the
 * same bindings. The parent pop-up instead writes through a callback, after which operation and
 * amount are guessed anew. bindColor must run before anything that needs m_color, and is undone on
 * closing and in the destructor.
 */
#include "ui/inspectors/QMColorViewController.h"

#include <cmath>

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSlider>

#include "document/QMDocument.h"
#include "library/QMColor.h"
#include "library/QMLibrary.h"
#include "library/QMNullItem.h"
#include "ui/controls/QMBinding.h"
#include "ui/controls/QMColorPreviewView.h"
#include "ui/controls/QMLibraryMenus.h"
#include "ui/controls/QMMenuAdditions.h"
#include "ui/controls/QMObjectController.h"
#include "ui/controls/QMParentColorPopUpButton.h"
#include "ui/controls/QMPopover.h"
#include "ui/inspectors/QMColorPickerController.h"
#include "ui/inspectors/QMColorPickerMagnifier.h"

namespace {

constexpr int kEditorWidth = 252;
constexpr int kDerivedPanelHeight = 64;

// The amount slider: Alt with an arrow key takes the alternate increment.
class AmountSlider : public QSlider {
public:
    using QSlider::QSlider;
    int alternateIncrement = 10;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const int key = event->key();
        const bool up = key == Qt::Key_Right || key == Qt::Key_Up;
        const bool down = key == Qt::Key_Left || key == Qt::Key_Down;
        if ((event->modifiers() & Qt::AltModifier) && (up || down)) {
            // Moves by way of the slider's action because the controller listens to
            // actionTriggered, which a plain setValue does not emit. The position is kept in
            // range, so a step up from 95 stops at 100.
            setSliderPosition(value() + (up ? alternateIncrement : -alternateIncrement));
            triggerAction(SliderMove);
            return;
        }
        QSlider::keyPressEvent(event);
    }
};

QString selectionPath(const char *key)
{
    return QMObjectController::selectionPrefix() + QLatin1String(key);
}

} // namespace

QMColorViewController::QMColorViewController(QMObjectController *colorController, QMDocument *document,
                                             QWidget *popoverParent)
    : QMLibraryItemEditor(colorController, document, popoverParent)
{
    setObjectName(QStringLiteral("colorEditor"));
    popover()->setObjectName(QStringLiteral("colorEditorPopover"));
    popover()->setWindowTitle(QStringLiteral("Color Editor"));
    resize(kEditorWidth, 300);

    m_nameField = makeNameField(QRect(10, 8, kEditorWidth - 20, 22));
    m_parentPopUp = new QMParentColorPopUpButton(this);
    m_parentPopUp->setObjectName(QStringLiteral("parentColor"));
    m_parentPopUp->setGeometry(10, 38, kEditorWidth - 20, 22);

    m_basicView = new QWidget(this);
    m_basicView->setObjectName(QStringLiteral("colorBasicView"));
    m_picker = new QMColorPickerController(m_basicView);
    m_picker->move(10, 0);
    m_picker->setDocument(document);
    m_basicView->resize(kEditorWidth, m_picker->height());

    m_derivedView = new QWidget(this);
    m_derivedView->setObjectName(QStringLiteral("colorDerivedView"));
    m_derivedView->resize(kEditorWidth, kDerivedPanelHeight);
    m_operationMenu = new QComboBox(m_derivedView);
    m_operationMenu->setObjectName(QStringLiteral("operation"));
    // Indexed by operation code, so the titles must keep the order of the codes and cover each one
    // up to OperationNone.
    const char *operations[] = {"Highlight", "Shadow", "Alpha", "Saturation", "Hue", "Brightness", "Same Color"};
    for (int code = 0; code <= QMColor::OperationNone; ++code)
        m_operationMenu->addItem(QString::fromLatin1(operations[code]), code);
    m_operationMenu->setGeometry(10, 0, 150, 22);
    auto *slider = new AmountSlider(Qt::Horizontal, m_derivedView);
    m_slider = slider;
    m_slider->setObjectName(QStringLiteral("operationAmount"));
    // Whole percent for an amount of 0 to 1; the conversions are in the slot below and in
    // showDerivedValues.
    m_slider->setRange(0, 100);
    m_slider->setGeometry(10, 32, 150, 22);
    slider->alternateIncrement = 10;
    m_preview = new QMColorPreviewView(m_derivedView);
    m_preview->setGeometry(170, 0, 72, 54);

    m_parentPopUp->writeParent = [this](const QMLibraryItemPtr &parent) {
        if (!m_color)
            return;
        // Must be read before the parent changes, because a derived colour's value follows its
        // parent; the colorReplaced slot needs the earlier look.
        m_beforeParentChange = m_color->nsColor();
        // A colour derived from the edited one cannot become its parent.
        const QMLibraryItemPtr chosen = parent ? parent : QMNullItem::nullItem();
        if (m_color->isValidParentColor(chosen))
            m_color->setParentColor(chosen);
    };
    connect(m_parentPopUp, &QMParentColorPopUpButton::colorReplaced, this,
            [this](const qm::Color &) { guessDerivedFunctionAndAmountForColor(m_beforeParentChange); });
    // The activated signal comes from the user's choice and not from setCurrentIndex, so
    // showDerivedValues can set the menu without writing back.
    connect(m_operationMenu, &QComboBox::activated, this, [this](int index) {
        itemController()->setValueForBindingPath(qm::Value(m_operationMenu->itemData(index).toInt()),
                                                 selectionPath("operation"));
    });
    // When actionTriggered fires, sliderPosition is already the new place while value() still
    // holds the old one, hence the position is read: 35 is written as 0.35. Setting the value in
    // showDerivedValues does not fire it.
    connect(m_slider, &QSlider::actionTriggered, this, [this](int) {
        itemController()->setValueForBindingPath(qm::Value(m_slider->sliderPosition() / 100.0),
                                                 selectionPath("operationAmount"));
    });
    updateColorViews();
}

QMColorViewController::~QMColorViewController()
{
    // The pop-up is a child widget and is destroyed only after this body, so the callback holding
    // this pointer is dropped first, and the bindings with it.
    m_parentPopUp->writeParent = nullptr;
    bindColor(false);
}

void QMColorViewController::setColor(const std::shared_ptr<QMColor> &color)
{
    m_color = color;
    m_parentPopUp->setEditedColor(color);
    // The preview's first colour is set only here and thus keeps the value the colour had when it
    // was taken up, while showDerivedValues keeps renewing the second.
    m_preview->setColorA(color ? color->nsColor() : qm::Color());
}

void QMColorViewController::setIsDerived(bool derived)
{
    m_isDerived = derived;
    updateColorViews();
}

void QMColorViewController::updateColorViews()
{
    QWidget *shown = m_isDerived ? m_derivedView : m_basicView;
    QWidget *hidden = m_isDerived ? m_basicView : m_derivedView;
    hidden->hide();
    const int extra = m_isDerived ? kDerivedExtraHeight : kBasicExtraHeight;
    const int bottom = m_isDerived ? kDerivedBottom : kBasicBottom;
    // For the derived panel the height is 64 + 85 = 149 and the panel's top is 149 - 10 - 64 = 75.
    // The basic panel's top is 76 - 8 = 68 whatever the picker's height, which clears the parent
    // pop-up ending at 60.
    const QSize size(width(), shown->height() + extra);
    popover()->setContentSize(size);
    // Placed from the bottom edge, as the panel's y counts upwards.
    shown->move(0, size.height() - bottom - shown->height());
    shown->show();
}

// Keeps the look of a colour across a change of parent: getBestOperation is given the new parent's
// value and the earlier colour and fills in the operation and amount to use. A colour set to
// follow its parent unchanged is left alone, as is one without a real parent colour.
void QMColorViewController::guessDerivedFunctionAndAmountForColor(const qm::Color &previous)
{
    if (!m_color || !m_color->isDerived() || m_color->operation() == QMColor::OperationNone)
        return;
    const QMColor *parent = QMColor::asColor(m_color->parentColor());
    if (!parent)
        return;
    int operation = QMColor::OperationBrightness;
    double amount = 0;
    QMColor::getBestOperation(&operation, &amount, parent->nsColor(), previous);
    m_color->setOperation(operation);
    m_color->setOperationAmount(amount);
}

// An open magnifier vetoes closing even when the base class would agree.
bool QMColorViewController::popoverShouldClose() const
{
    if (!QMLibraryItemEditor::popoverShouldClose())
        return false;
    // The click that picks a colour off the screen lands outside.
    return !m_picker->pickerMagnifier()->isOpen();
}

void QMColorViewController::didPressEscape()
{
    if (!m_picker->pickerMagnifier()->isOpen())
        QMLibraryItemEditor::didPressEscape();
}

// Binding comes first, since m_color is taken up in a binding's callback and fillParentMenu gives
// up without it.
void QMColorViewController::popoverWillShow()
{
    bindColor(true);
    fillParentMenu();
    updateColorViews();
    m_picker->colorPickerWillShow();
}

void QMColorViewController::popoverWillClose()
{
    bindColor(false);
    QMLibraryItemEditor::popoverWillClose();
}

void QMColorViewController::bindColor(bool on)
{
    // The bindings hang on this one object, so deleting it drops them together and a second
    // bindColor(true) replaces them instead of doubling them. The picker's target is cleared as
    // well before the early return.
    delete m_bindings;
    m_bindings = nullptr;
    m_picker->setColorTarget(nullptr, QString(), QString());
    if (!on || !itemController())
        return;
    m_bindings = new QObject(this);
    QMObjectController *controller = itemController();
    // Fires for a new content too: the colour is taken from the selection first.
    new QMBinding(m_bindings, controller, selectionPath("isDerived"), [this](const qm::Value &value) {
        // A selection that is not a colour casts to null and clears the edited colour.
        auto color = std::dynamic_pointer_cast<QMColor>(editedItem());
        if (color != m_color)
            setColor(color);
        // A value that is not a Bool, such as one for an empty selection, counts as not derived.
        setIsDerived(value.type() == qm::Value::Type::Bool && value.toBool());
        showDerivedValues();
    });
    new QMBinding(m_bindings, controller, selectionPath("operation"), [this](const qm::Value &) { showDerivedValues(); });
    new QMBinding(m_bindings, controller, selectionPath("operationAmount"), [this](const qm::Value &) { showDerivedValues(); });
    const QString basic = selectionPath("basicNSColor");
    m_picker->setColorTarget(controller, basic, basic);
}

void QMColorViewController::showDerivedValues()
{
    if (!m_color)
        return;
    m_operationMenu->setCurrentIndex(m_operationMenu->findData(m_color->operation()));
    // Rounded, not cut: 0.29 * 100 comes out just below 29 in binary and would otherwise show as
    // 28.
    m_slider->setValue(int(std::lround(m_color->operationAmount() * 100)));
    m_slider->setEnabled(m_color->operation() != QMColor::OperationNone);
    m_preview->setColorB(m_color->nsColor());
}

void QMColorViewController::fillParentMenu()
{
    QMLibrary *library = document() ? document()->library() : nullptr;
    if (!library || !m_color)
        return;
    QMLibraryMenus::Contents contents;
    contents.includeNullItem = true;
    contents.nullItemTitle = QStringLiteral("No Parent Color");
    contents.includeColors = true;
    // Leaves the edited colour out of the list of its own possible parents.
    contents.excludedLibraryItem = m_color;
    QMenu *menu = QMLibraryMenus::menuWithLibrary(library, nullptr, contents, m_parentPopUp);
    if (!menu)
        return;
    m_parentPopUp->setMenu(menu);
    // Entries are matched by the address of the object they stand for; a colour without a parent
    // selects the entry of the shared null item. If no entry matches, the pop-up is given a null
    // selection.
    const void *parent = m_color->parentColor() ? m_color->parentColor().get() : QMNullItem::nullItem().get();
    QAction *selected = nullptr;
    eachMenuItem(menu, [&](QAction *item) {
        if (!selected && representedObjectAddress(item) == parent)
            selected = item;
    });
    m_parentPopUp->selectItem(selected);
}
