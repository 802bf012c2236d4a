/*
 * Runs the popover that edits one variable and swaps its value view when the variable or its kind
 * changes. Both changes take the same path: willChangeKind commits and detaches the old state,
 * m_kind is updated, and didChangeKind attaches the new one. Value views are built on first use
 * and cached by kind. Edits reach the variable through an object controller, through a struct
 * bridge for single components, or through an expression controller. updateViews then fits the
 * header and the popover to the current value view.
 */
#include "ui/inspectors/QMVariableViewController.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include "document/QMDocument.h"
#include "library/QMValueProviderExpression.h"
#include "library/QMVariable.h"
#include "platform/NumberFormatter.h"
#include "ui/QMErrorController.h"
#include "ui/QMErrorPanel.h"
#include "ui/browsers/items/QMArgumentList.h"
#include "ui/browsers/items/QMExpressionErrorLabel.h"
#include "ui/browsers/items/QMExpressionTextView.h"
#include "ui/browsers/items/QMFunctionExpressionController.h"
#include "ui/controls/QMBinding.h"
#include "ui/controls/QMMenuAdditions.h"
#include "ui/controls/QMObjectController.h"
#include "ui/controls/QMPopUpButton.h"
#include "ui/controls/QMPopover.h"
#include "ui/inspectors/QMPointBindingController.h"
#include "ui/inspectors/QMRectBindingController.h"
#include "ui/inspectors/QMSizeBindingController.h"

namespace {

// Observers are told apart by the address in these pointers, not by the text, so the same pointer
// must be used to add, compare and remove.
const char *const kKindObservingContext = "QMVariableKindObservingContext";
const char *const kUsageObservingContext = "QMLibraryItemUsageObservingContext";
constexpr int kHeaderHeight = 74;
constexpr int kMinimumWidth = 230;

// The range test needs the four number kinds to stay consecutive in the enumeration, with Number
// first and Angle last.
bool isNumberKind(int kind)
{
    return kind >= QMVariableKindNumber && kind <= QMVariableKindAngle;
}

// The name without what is not a lower-case letter at either end: what a default name was.
QString trimmedToLowerCaseLetters(const QString &name)
{
    // For "number 2", first stays 0 and last moves from 8 to 6, which leaves "number". A name
    // without a lower-case letter gives an empty string.
    qsizetype first = 0, last = name.size();
    while (first < last && !name.at(first).isLower())
        ++first;
    while (last > first && !name.at(last - 1).isLower())
        --last;
    return name.mid(first, last - first);
}

// The observer calls take a plain void pointer, hence the cast; the text behind it is not written
// to.
void *context(const char *name)
{
    return const_cast<char *>(name);
}

} // namespace

QMVariableViewController::QMVariableViewController(QMObjectController *variableController, QMDocument *document,
                                                   QWidget *popoverParent)
    : QMLibraryItemEditor(variableController, document, popoverParent),
      m_pointBridge(std::make_unique<QMPointBindingController>()),
      m_sizeBridge(std::make_unique<QMSizeBindingController>()),
      m_rectBridge(std::make_unique<QMRectBindingController>()),
      m_expressionController(std::make_unique<QMExpressionController>()),
      m_functionController(std::make_unique<QMFunctionExpressionController>()),
      m_errorController(new QMErrorController(this))
{
    setObjectName(QStringLiteral("variableEditor"));
    popover()->setObjectName(QStringLiteral("variableEditorPopover"));
    popover()->setWindowTitle(QStringLiteral("Variable Editor"));
    resize(kMinimumWidth, 110);
    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("commonHeaderView"));
    m_header->setGeometry(0, 0, kMinimumWidth, kHeaderHeight);
    m_nameField = makeNameField(QRect(10, 8, kMinimumWidth - 120, 19));
    m_nameField->setParent(m_header);
    m_nameErrorLabel = new QLabel(m_header);
    m_nameErrorLabel->setObjectName(QStringLiteral("nameErrorLabel"));
    m_kindPopUp = new QMPopUpButton(m_header);
    m_kindPopUp->setObjectName(QStringLiteral("kind"));
    m_kindPopUp->setGeometry(10, 38, 110, 22);
    auto *menu = new QMenu(m_kindPopUp);
    // An entry without a title is a separator. The numbers become the menu items' tags, which the
    // handler below and updateKindOptions read back as kinds, so they must agree with the
    // QMVariableKind values.
    const struct {
        const char *title;
        int kind;
    } kinds[] = {{"Number", 0}, {"Percent", 1}, {"Fraction", 2}, {"Angle", 3}, {nullptr, -1}, {"Text", 4},
                 {"Boolean", 5}, {nullptr, -1}, {"Point", 6}, {"Size", 7}, {"Rectangle", 8}, {nullptr, -1},
                 {"Expression", 13}, {"Function", 14}};
    for (const auto &k : kinds) {
        if (!k.title) {
            menu->addSeparator();
            continue;
        }
        setMenuItemTag(menu->addAction(QString::fromLatin1(k.title)), k.kind);
    }
    m_kindPopUp->setMenu(menu);
    // Whether the variable is in use can change while the popover is open, so the choices are
    // worked out again each time the menu opens.
    connect(menu, &QMenu::aboutToShow, this, [this] { updateKindOptions(); });
    // This only sets the kind on the variable. The editor itself follows through the observer of
    // "kind", the same way as for a change made elsewhere.
    connect(m_kindPopUp, &QMPopUpButton::activated, this, [this](QAction *item) {
        if (m_variable)
            m_variable->setKind(menuItemTag(item));
    });
    m_usageLabel = new QLabel(QStringLiteral("Stylebook"), m_header);
    m_usageLabel->setObjectName(QStringLiteral("usageLabel"));
    m_usageLabel->resize(m_usageLabel->sizeHint().width(), 18);
    m_usagePopUp = new QComboBox(m_header);
    m_usagePopUp->setObjectName(QStringLiteral("usage"));
    m_usagePopUp->addItem(QStringLiteral("No"), int(QMLibraryItemUsageOrdinary));
    m_usagePopUp->addItem(QStringLiteral("Yes"), int(QMLibraryItemUsageStylebook));
    m_usagePopUp->resize(std::max(54, m_usagePopUp->sizeHint().width()), 22);
    // Qt emits activated for a choice by the user and not for setCurrentIndex, so showing the
    // variable's usage in didChangeKind does not write it back.
    connect(m_usagePopUp, &QComboBox::activated, this, [this](int index) {
        if (m_variable)
            m_variable->setUsage(m_usagePopUp->itemData(index).toInt());
    });
    layOutKindAndUsage(kMinimumWidth, true);
}

void QMVariableViewController::layOutKindAndUsage(int width, bool showsUsage)
{
    // Places the controls from right to left. With a width of 230, a pop-up 54 wide and a label 60
    // wide, the pop-up starts at 170 and the label at 106, which leaves 106 - 6 - 10 = 90 for the
    // kind pop-up. Its width is capped at 110.
    m_usagePopUp->move(width - 6 - m_usagePopUp->width(), 38);
    m_usageLabel->move(m_usagePopUp->x() - 4 - m_usageLabel->width(), 40);
    const int room = showsUsage ? m_usageLabel->x() - 6 - m_kindPopUp->x() : 110;
    m_kindPopUp->resize(std::min(110, room), m_kindPopUp->height());
}

QMVariableViewController::~QMVariableViewController()
{
    // The texts and the strip outlive the controllers by a moment: nothing may call back.
    for (QMExpressionController *controller : {m_expressionController.get(), static_cast<QMExpressionController *>(m_functionController.get())})
        if (QMExpressionTextView *text = controller->expressionTextView()) {
            text->setTextDidChange({});
            text->setExpressionDelegate(nullptr);
        }
    if (m_argumentList)
        m_argumentList->setDelegate(nullptr);
    // As a child object the binding would otherwise live until the base class is destroyed, when
    // the members its callback uses are already gone.
    delete m_contentBinding;
    removeObserversForVariable();
    // The bridges hold the variable as a bare pointer, so they let go while m_variable still keeps
    // it alive.
    m_pointBridge->disconnect();
    m_sizeBridge->disconnect();
    m_rectBridge->disconnect();
}

QMenu *QMVariableViewController::kindMenu() const
{
    return m_kindPopUp->menu();
}

QMObjectController &QMVariableViewController::variableControllerForKind(int kind)
{
    // The four number kinds share one controller.
    const int key = isNumberKind(kind) ? QMVariableKindNumber : kind;
    // The map holds pointers, so a controller keeps its address when others are added. The field
    // handlers rely on this, because they capture the controller by reference.
    auto &controller = m_kindControllers[key];
    if (!controller)
        controller = std::make_unique<QMObjectController>();
    return *controller;
}

QMExpressionController *QMVariableViewController::expressionControllerForKind(int kind) const
{
    if (kind == QMVariableKindExpression)
        return m_expressionController.get();
    if (kind == QMVariableKindFunction)
        return m_functionController.get();
    return nullptr;
}

QMExpressionTextView *QMVariableViewController::expressionTextViewForKind(int kind)
{
    QMExpressionController *controller = expressionControllerForKind(kind);
    // The text view is created together with the kind's value view, so asking for it early builds
    // that view, still hidden. Kinds without an expression controller give null.
    if (controller && !controller->expressionTextView())
        valueViewForKind(kind);
    return controller ? controller->expressionTextView() : nullptr;
}

bool QMVariableViewController::hasError() const
{
    // Only the kind on show counts; for a constant kind there is no controller and so no error.
    const QMExpressionController *controller = expressionControllerForKind(m_kind);
    return controller && controller->hasError();
}

bool QMVariableViewController::popoverShouldClose() const
{
    return !hasError() && QMLibraryItemEditor::popoverShouldClose();
}

void QMVariableViewController::popoverWillShow()
{
    m_nameField->setFocus(Qt::OtherFocusReason);
    // Drops the binding of an earlier show, so that one binding at most follows the selection.
    delete m_contentBinding;
    m_contentBinding = new QObject(this);
    // The host may pick another variable while the popover shows; the editor follows.
    new QMBinding(m_contentBinding, itemController(), QMObjectController::selectionPrefix() + QStringLiteral("kind"),
                  [this](const qm::Value &) { setVariable(std::dynamic_pointer_cast<QMVariable>(editedItem())); });
    // Sets the variable directly as well, without depending on the binding to report at once. If
    // it already did, setVariable returns early for the same variable.
    setVariable(std::dynamic_pointer_cast<QMVariable>(editedItem()));
    m_expressionController->interfaceWillShow();
    m_functionController->interfaceWillShow();
}

void QMVariableViewController::popoverWillClose()
{
    m_errorController->hideError();
    QMLibraryItemEditor::popoverWillClose();
}

void QMVariableViewController::setVariable(const std::shared_ptr<QMVariable> &variable)
{
    if (variable == m_variable)
        return;
    // Must run while m_variable is still the old variable, so that an edit in progress is
    // committed to that one and not to its successor.
    willChangeKind();
    // Observers have to be removed before the assignment, since removal works on whatever
    // m_variable points to.
    removeObserversForVariable();
    m_variable = variable;
    addObserversForVariable();
    // Without a variable the kind is -1, and didChangeKind then leaves everything detached.
    m_kind = variable ? variable->kind() : -1;
    m_nameField->setText(variable ? variable->name() : QString());
    didChangeKind();
}

void QMVariableViewController::addObserversForVariable()
{
    if (!m_variable)
        return;
    updateKindOptions(); // what the derived items' observation did once on each show
    m_variable->addObserver(this, QStringLiteral("usage"), 0, context(kUsageObservingContext));
    // The prior option brings two notices for one change. The first arrives before the kind
    // changes, in time for willChangeKind to commit and detach under the old kind.
    m_variable->addObserver(this, QStringLiteral("kind"), qm::KVObservingOptionPrior, context(kKindObservingContext));
}

void QMVariableViewController::removeObserversForVariable()
{
    if (!m_variable)
        return;
    m_variable->removeObserver(this, QStringLiteral("kind"), context(kKindObservingContext));
    m_variable->removeObserver(this, QStringLiteral("usage"), context(kUsageObservingContext));
}

void QMVariableViewController::observeValueForKeyPath(const QString &, qm::KVObject *, const qm::KVChange &change,
                                                      void *observed)
{
    if (observed == context(kUsageObservingContext)) {
        // Usage does not affect which value view is shown, so a new layout is enough.
        updateViews();
    } else if (observed == context(kKindObservingContext)) {
        if (change.isPrior)
            willChangeKind();
        else if (m_variable)
            kindDidChangeTo(m_variable->kind());
    }
}

void QMVariableViewController::kindDidChangeTo(int kind)
{
    // A variable still named after the old kind's default is named after the new kind.
    if (trimmedToLowerCaseLetters(m_variable->name()) == QMVariable::defaultNameFromKind(m_kind) && document()) {
        // m_kind still holds the old kind here, which the test above needs; it is updated only
        // after the renaming. If the old default were "number", both "number" and "number 2" would
        // be replaced, while a name such as "margin" would be kept.
        const QString name = document()->firstAvailableNameForProposedName(QMVariable::defaultNameFromKind(kind),
                                                                           QMVariable::defaultName(), false, nullptr);
        m_variable->setName(name);
    }
    m_kind = kind;
    didChangeKind();
}

void QMVariableViewController::willChangeKind()
{
    // Ends any editing of the value view first, which commits it.
    m_kindPopUp->setFocus(Qt::OtherFocusReason);
    // Comes after the focus change, because a field that commits on losing focus writes through
    // these controllers or the bridges. Emptied or disconnected earlier, they would have no
    // variable to take the edit.
    for (auto &[kind, controller] : m_kindControllers)
        controller->setSelectedObjects({});
    m_expressionController->setValueProviderExpression(nullptr);
    m_functionController->setValueProviderExpression(nullptr);
    m_pointBridge->disconnect();
    m_sizeBridge->disconnect();
    m_rectBridge->disconnect();
}

void QMVariableViewController::didChangeKind()
{
    m_isConstant = false;
    // Without a variable, or with a kind that has no view here, the method stops with the
    // controllers empty and the bridges disconnected. The value view shown before stays in place.
    if (!m_variable || !QMVariable::isKnownKind(m_kind)
        || (m_kind > QMVariableKindRectangle && m_kind != QMVariableKindExpression && m_kind != QMVariableKindFunction))
        return;
    // Relies on the order of the enumeration: the constant kinds run up to Rectangle. The flag
    // decides whether updateViews shows the usage controls.
    m_isConstant = m_kind <= QMVariableKindRectangle;
    // Building the view comes first, so that on first use its bindings exist before the selection
    // is set, and an expression controller has its text view before it receives the expression.
    QWidget *view = valueViewForKind(m_kind);
    variableControllerForKind(m_kind).setSelectedObjects({m_variable});
    // The object controller is enough for numbers, text and booleans. The struct kinds also need
    // their bridge, because each field edits one component of a value that is stored whole.
    switch (m_kind) {
    case QMVariableKindPoint: m_pointBridge->connectToObject(m_variable.get(), QStringLiteral("pointValue")); break;
    case QMVariableKindSize: m_sizeBridge->connectToObject(m_variable.get(), QStringLiteral("sizeValue")); break;
    case QMVariableKindRectangle: m_rectBridge->connectToObject(m_variable.get(), QStringLiteral("rectValue")); break;
    case QMVariableKindExpression:
    case QMVariableKindFunction:
        // The cast gives null when the variable's provider is not an expression, and the
        // controller is then cleared.
        expressionControllerForKind(m_kind)->setValueProviderExpression(
            std::dynamic_pointer_cast<QMValueProviderExpression>(m_variable->valueProvider()));
        break;
    default: break;
    }
    if (QAction *item = menuItemForRepresentedObject(kindMenu(), nullptr, m_kind))
        m_kindPopUp->selectItem(item);
    // The indexes follow the order in which the constructor added the items: 0 is No, 1 is Yes.
    m_usagePopUp->setCurrentIndex(m_variable->usage() == QMLibraryItemUsageStylebook ? 1 : 0);
    setValueView(view);
}

void QMVariableViewController::setValueView(QWidget *view)
{
    if (m_valueView && m_valueView != view)
        m_valueView->hide();
    m_valueView = view;
    if (view)
        view->show();
    updateViews();
}

void QMVariableViewController::updateKindOptions()
{
    if (!m_variable)
        return;
    const bool used = m_variable->isBeingUsed();
    const int type = m_variable->type();
    const QList<QAction *> items = kindMenu()->actions();
    bool nothingShown = true; // since the start or the last separator
    for (qsizetype i = 0; i < items.size(); ++i) {
        QAction *item = items[i];
        // A separator shows only if some item since the previous separator does. With the number
        // kinds visible and Text and Boolean hidden, the first separator shows and the second does
        // not, so two never stand side by side.
        if (item->isSeparator()) {
            item->setVisible(!nothingShown && i + 1 < items.size());
            nothingShown = true;
            continue;
        }
        const int kind = menuItemTag(item);
        bool hidden;
        // A function in use must stay a function. Any other variable in use may become an
        // expression or a kind of the same type, and an unused one may become anything in the
        // menu.
        if (m_variable->kind() == QMVariableKindFunction && used)
            hidden = kind != QMVariableKindFunction;
        else
            hidden = used && kind != QMVariableKindExpression && QMVariable::typeFromKind(kind) != type;
        item->setVisible(!hidden);
        if (!hidden)
            nothingShown = false;
    }
    // No separator may end what is shown.
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        if (!items[i]->isVisible())
            continue;
        if (!items[i]->isSeparator())
            break;
        items[i]->setVisible(false);
    }
}

void QMVariableViewController::updateViews()
{
    if (!m_valueView)
        return;
    const QSize value = m_valueView->size();
    const int hw = m_header->width();
    const int w = std::max(value.width(), kMinimumWidth);
    // The header is 74 high, so adding 70 gives the overlap of 4. A number view of 230 by 40 makes
    // a popover of 230 by 110; an expression view of 300 by 84 makes one of 300 by 154.
    const int h = value.height() + 70;
    // The header overlaps the top 4 points of the value view below it.
    m_valueView->move(0, h - value.height());
    const bool constant = m_isConstant;
    // A constant kind gives up 44 more points to the right of the name. With a header width of 230
    // the field ends at 120 and the error label starts at 142; otherwise they are at 164 and 186.
    // The gap is 22 both times.
    const int errorX = hw - (constant ? 88 : 44);
    m_nameErrorLabel->setGeometry(errorX, kHeaderHeight - 49 - 16, 40, 16);
    m_nameField->resize(hw - (constant ? 120 : 76), 19);
    m_usagePopUp->setVisible(constant);
    m_usageLabel->setVisible(constant);
    layOutKindAndUsage(w, constant);
    m_header->setGeometry(0, 0, w, kHeaderHeight);
    // A value view created later is stacked above the header and would cover its lowest 4 points.
    m_header->raise();
    popover()->setContentSize(QSize(w, h));
}

QWidget *QMVariableViewController::valueViewForKind(int kind)
{
    // The reference points into the map, so assigning to view below also fills the cache.
    QWidget *&view = m_valueViews[kind];
    if (view)
        return view;
    switch (kind) {
    // The four number views differ only in their unit caption and share one object controller.
    case QMVariableKindNumber: view = makeNumberView(QString()); break;
    case QMVariableKindPercent: view = makeNumberView(QStringLiteral("%")); break;
    case QMVariableKindFraction: view = makeNumberView(QStringLiteral("0…1")); break;
    case QMVariableKindAngle: view = makeNumberView(QStringLiteral("°")); break;
    case QMVariableKindText: {
        view = new QWidget(this);
        view->resize(kMinimumWidth, 40);
        auto *field = new QLineEdit(view);
        field->setObjectName(QStringLiteral("stringValue"));
        field->setGeometry(10, 10, kMinimumWidth - 20, 22);
        trackEditing(field);
        QMObjectController &controller = variableControllerForKind(kind);
        const QString path = QMObjectController::selectionPrefix() + QStringLiteral("stringValue");
        new QMBinding(field, &controller, path, [field](const qm::Value &v) {
            field->setText(v.type() == qm::Value::Type::String ? v.toString() : QString());
        });
        // editingFinished also comes when focus merely leaves the field. The modified flag is set
        // by typing and cleared by setText, so an untouched field writes nothing.
        connect(field, &QLineEdit::editingFinished, field, [&controller, field, path] {
            if (field->isModified())
                controller.setValueForBindingPath(qm::Value(field->text()), path);
            // Pressing Return and then leaving the field emits the signal twice; clearing the flag
            // keeps the second from writing again.
            field->setModified(false);
        });
        break;
    }
    case QMVariableKindBoolean: {
        view = new QWidget(this);
        view->resize(kMinimumWidth, 34);
        auto *box = new QCheckBox(QStringLiteral("Value"), view);
        box->setObjectName(QStringLiteral("boolValue"));
        box->setGeometry(10, 8, 120, 20);
        QMObjectController &controller = variableControllerForKind(kind);
        const QString path = QMObjectController::selectionPrefix() + QStringLiteral("boolValue");
        // setChecked does not emit clicked, so a value coming in is not sent back to the
        // controller.
        new QMBinding(box, &controller, path, [box](const qm::Value &v) { box->setChecked(v.toBool()); });
        connect(box, &QCheckBox::clicked, box, [&controller, path](bool on) { controller.setValueForBindingPath(qm::Value(on), path); });
        break;
    }
    case QMVariableKindPoint: view = makeStructView({QStringLiteral("X"), QStringLiteral("Y")}, kind); break;
    case QMVariableKindSize: view = makeStructView({QStringLiteral("W"), QStringLiteral("H")}, kind); break;
    case QMVariableKindRectangle:
        view = makeStructView({QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("W"), QStringLiteral("H")}, kind);
        break;
    case QMVariableKindExpression:
    case QMVariableKindFunction: view = makeExpressionView(kind); break;
    // For an unknown kind the view on show is returned and nothing is cached.
    default: return m_valueView;
    }
    // New views start hidden; setValueView shows the one that is wanted.
    view->hide();
    return view;
}

QWidget *QMVariableViewController::makeNumberView(const QString &unit)
{
    auto *view = new QWidget(this);
    view->resize(kMinimumWidth, 40);
    auto *field = new QLineEdit(view);
    field->setObjectName(QStringLiteral("doubleValue"));
    field->setGeometry(10, 10, 120, 22);
    trackEditing(field);
    auto *label = new QLabel(unit, view);
    // The unit is a caption and does not scale the value: 50 typed in the percent view is stored
    // as 50.
    label->setGeometry(136, 12, 40, 18);
    QMObjectController &controller = variableControllerForKind(QMVariableKindNumber);
    const QString path = QMObjectController::selectionPrefix() + QStringLiteral("doubleValue");
    new QMBinding(field, &controller, path, [field](const qm::Value &v) {
        field->setText(v.isNumber() ? qm::NumberFormatter::qformat("%g", v.toDouble()) : QString());
    });
    connect(field, &QLineEdit::editingFinished, field, [&controller, field, path] {
        bool ok = false;
        const double value = field->text().toDouble(&ok);
        // The text is rounded to six significant digits by %g, so 0.12345678 shows as 0.123457.
        // Without the modified test, just leaving the field would store the rounded number. Text
        // that does not parse leaves the variable unchanged.
        if (field->isModified() && ok)
            controller.setValueForBindingPath(qm::Value(value), path);
        field->setModified(false);
    });
    return view;
}

QWidget *QMVariableViewController::makeStructView(const QStringList &labels, int kind)
{
    auto *view = new QWidget(this);
    view->resize(kMinimumWidth, labels.size() > 2 ? 66 : 40);
    qm::KVObject *bridge = kind == QMVariableKindPoint  ? static_cast<qm::KVObject *>(m_pointBridge.get())
                           : kind == QMVariableKindSize ? static_cast<qm::KVObject *>(m_sizeBridge.get())
                                                        : m_rectBridge.get();
    // The bridge's component keys, in the order of the labels.
    const QStringList keys = kind == QMVariableKindSize ? QStringList{QStringLiteral("width"), QStringLiteral("height")}
                                                        : QStringList{QStringLiteral("x"), QStringLiteral("y"),
                                                                      QStringLiteral("width"), QStringLiteral("height")};
    const QString valueKey = kind == QMVariableKindPoint ? QStringLiteral("pointValue")
                             : kind == QMVariableKindSize ? QStringLiteral("sizeValue")
                                                          : QStringLiteral("rectValue");
    std::vector<QLineEdit *> fields;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        auto *field = new QLineEdit(view);
        field->setObjectName(QStringLiteral("component%1").arg(i));
        field->setPlaceholderText(labels[i]);
        // Fields fill two columns row by row: index 3 goes to x 120, y 36. The second row ends at
        // 58, within the height of 66.
        field->setGeometry(10 + int(i % 2) * 110, 10 + int(i / 2) * 26, 100, 22);
        trackEditing(field);
        fields.push_back(field);
        // Setting a key on the bridge stores that component and writes the whole struct to the
        // variable, with the other components as the bridge last loaded them. The key is captured
        // by value because the list is local.
        connect(field, &QLineEdit::editingFinished, field, [bridge, field, key = keys[i]] {
            bool ok = false;
            const double value = field->text().toDouble(&ok);
            if (field->isModified() && ok)
                bridge->setValueForKey(qm::Value(value), key);
            field->setModified(false);
        });
    }
    // The fields show the value's components whenever it changes.
    QMObjectController &controller = variableControllerForKind(kind);
    // Reading does not go through the bridge: the whole value is taken from the object controller
    // and split here. A value of another type, such as nil when the selection is emptied, clears
    // the fields.
    new QMBinding(view, &controller, QMObjectController::selectionPrefix() + valueKey, [fields](const qm::Value &v) {
        std::vector<double> parts;
        if (v.type() == qm::Value::Type::Point)
            parts = {v.toPoint().x, v.toPoint().y};
        else if (v.type() == qm::Value::Type::Size)
            parts = {v.toSize().width, v.toSize().height};
        else if (v.type() == qm::Value::Type::Rect)
            parts = {v.toRect().origin.x, v.toRect().origin.y, v.toRect().size.width, v.toRect().size.height};
        for (std::size_t i = 0; i < fields.size(); ++i)
            fields[i]->setText(i < parts.size() ? qm::NumberFormatter::qformat("%g", parts[i]) : QString());
    });
    return view;
}

QWidget *QMVariableViewController::makeExpressionView(int kind)
{
    const bool function = kind == QMVariableKindFunction;
    auto *view = new QWidget(this);
    view->setObjectName(function ? QStringLiteral("functionView") : QStringLiteral("expressionView"));
    // The function view is 30 points taller for the argument strip, which spans 66 to 92 and
    // pushes the error label from 66 down to 96.
    view->resize(300, function ? 114 : 84);
    auto *text = new QMExpressionTextView(view);
    text->setObjectName(QStringLiteral("expressionText"));
    text->setProperty("qmGeometryName", QStringLiteral("expressionText"));
    text->setGeometry(10, 8, 280, 52);
    auto *label = new QMExpressionErrorLabel(view);
    label->setGeometry(10, function ? 96 : 66, 80, 16);
    QMExpressionController *controller = expressionControllerForKind(kind);
    // From here on the controller reports a text view, which is how expressionTextViewForKind
    // knows that this view has been built.
    controller->setExpressionTextView(text);
    controller->setErrorLabel(label);
    controller->setErrorController(m_errorController);
    if (function) {
        m_argumentList = new QMArgumentList(view);
        m_argumentList->setObjectName(QStringLiteral("argumentList"));
        m_argumentList->placeInParent(QRect(19, 66, 262, 26));
        m_functionController->setArgumentListView(m_argumentList);
    }
    return view;
}
