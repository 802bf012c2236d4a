/*
 * Builds the view of one inspector section and ties its controls to the selected objects. loadView
 * picks the controls by the section's identifier, and the add methods it calls queue a binding
 * spec for a control instead of binding it at once. setItems later runs the queued specs against a
 * controller and keeps what they make under m_bindings, so a change of controller means deleting
 * that one object and running the specs again. Values reach a control through a show function and
 * go back through a connectWrite function. Requests to edit an item or a connection pass on to the
 * panel.
 */
#include "ui/inspectors/QMItemInspectorController.h"

#include <cmath>

#include <QColorDialog>
#include <QLabel>
#include <QPushButton>
#include <QLocale>
#include <QRegularExpression>

#include "artwork/QMStylebook.h"
#include "foundation/QMValueBox.h"
#include "platform/qt/QtImage.h"
#include "document/QMDocument.h"
#include "ui/browsers/items/QMConnectionDestination.h"
#include "ui/browsers/items/QMLibraryItemWell.h"
#include "ui/browsers/items/QMLibraryPopUpButton.h"
#include "ui/browsers/items/QMVariableVisibilityPopUpButton.h"
#include "ui/controls/QMBinding.h"
#include "ui/controls/QMErrorLabel.h"
#include "ui/controls/QMNameFormatter.h"
#include "ui/controls/QMSegmentedControl.h"
#include "ui/inspectors/QMArcControl.h"
#include "ui/inspectors/QMInspectorCollapseHeader.h"
#include "ui/inspectors/QMSegmentedCellLineStyleProvider.h"
#include "ui/inspectors/QMSegmentedCellPictureProvider.h"
#include "ui/controls/QMCheckBoxButton.h"
#include "ui/controls/QMImageView.h"
#include "ui/controls/QMColorWell.h"
#include "ui/controls/QMSelectingArrayController.h"
#include "ui/controls/QMStepper.h"
#include "ui/controls/QMStringButton.h"
#include "ui/controls/QMStringButtonView.h"
#include "ui/controls/QMTextField.h"
#include "ui/inspectors/QMInspectorSectionTable.h"
#include "ui/inspectors/QMInspectorSectionText.h"
#include "ui/inspectors/QMInspectorTextScrollView.h"
#include "ui/inspectors/QMInspectorTextView.h"
#include "ui/inspectors/QMInspectorViewController.h"

namespace {

// The placeholders of number fields: an empty field for differing values, 0 otherwise.
QMBinding::Options numericBindingOptions()
{
    // This one is a text while the others are numbers: the show function of addNumberField tests
    // for the String type and then sets the text as it is, which leaves the field blank instead of
    // showing 0.
    QMBinding::Options options;
    options.multipleValuesPlaceholder = QString();
    options.noSelectionPlaceholder = 0;
    options.nullPlaceholder = 0;
    options.notApplicablePlaceholder = 0;
    return options;
}

// The platform's colour panel for a plain colour: the chosen colour goes to the binding.
void openColorDialog(QMColorWell *well, QMBinding *binding)
{
    const qm::Color c = well->color();
    auto *dialog = new QColorDialog(QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha)), well->window());
    dialog->setObjectName(well->objectName() + QStringLiteral("Dialog"));
    // open() below returns at once, so the dialog outlives this call and has to delete itself when
    // it closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QColorDialog::ShowAlphaChannel);
    dialog->setOption(QColorDialog::DontUseNativeDialog);
    // The binding is also the context of the connection. When setItems deletes the bindings, a
    // dialog that is still open is cut off, and a colour chosen in it then goes nowhere.
    QPointer<QMBinding> live(binding);
    QObject::connect(dialog, &QColorDialog::colorSelected, binding, [live](const QColor &color) {
        if (live)
            live->write(qm::Color{color.redF(), color.greenF(), color.blueF(), color.alphaF()});
    });
    dialog->open();
}

} // namespace

// All four cases without one clear value read as false, so a check box over differing objects
// shows off. addResizingControl replaces the first placeholder to get a third state.
QMBinding::Options QMItemInspectorController::booleanBindingOptions()
{
    QMBinding::Options options;
    options.multipleValuesPlaceholder = false;
    options.noSelectionPlaceholder = false;
    options.nullPlaceholder = false;
    options.notApplicablePlaceholder = false;
    return options;
}

// Makes no view; that waits for view() or setItems. The protocol may be null, which
// addConnectionDestinations reads as an empty name.
QMItemInspectorController::QMItemInspectorController(const QString &identifier, const QString &sectionName,
                                                     bool collapsibleHeader, const char *protocol, QObject *parent)
    : QObject(parent), m_identifier(identifier), m_sectionName(sectionName), m_isCollapsibleHeader(collapsibleHeader),
      m_protocol(protocol)
{
}

QMItemInspectorController::~QMItemInspectorController()
{
    // m_bindings is a child of this object and would otherwise die in the QObject destructor, when
    // the members that the binding functions reach through this are already gone. Before the first
    // binding it is null, and deleting null does nothing.
    delete m_bindings.data();
    // The view belongs to whatever holds it now, or to nobody.
    if (m_view && !m_view->parent())
        delete m_view.data();
}

QMInspectorViewController *QMItemInspectorController::inspectorViewController() const
{
    // The cast is unchecked and relies on setInspectorViewController, which takes a panel of just
    // this type. The result is null while no panel is set, so callers test it.
    return static_cast<QMInspectorViewController *>(m_panel.data());
}

// The panel has to be set before the view is loaded: loadView gives the library pop-ups and wells
// their library once, and without a panel library() is null.
void QMItemInspectorController::setInspectorViewController(QMInspectorViewController *panel)
{
    m_panel = panel;
}

namespace {

// A section's editor request goes unchanged to its panel, when it has one.
template <class Item>
void forwardEdit(QMInspectorViewController *panel,
                 void (QMInspectorViewController::*edit)(const std::shared_ptr<Item> &, QWidget *),
                 const std::shared_ptr<Item> &item, QWidget *view)
{
    if (panel)
        (panel->*edit)(item, view);
}

} // namespace

// The library pop-ups and wells have this section as their item editor, so their requests arrive
// here and go on to the panel, which keeps the popovers. The four methods below work the same way.
// forwardEdit deduces the item type from both the method pointer and the item, so the two must
// agree.
void QMItemInspectorController::editColor(const std::shared_ptr<QMColor> &color, QWidget *view)
{
    forwardEdit(inspectorViewController(), &QMInspectorViewController::editColor, color, view);
}

void QMItemInspectorController::editGradient(const std::shared_ptr<QMGradient> &gradient, QWidget *view)
{
    forwardEdit(inspectorViewController(), &QMInspectorViewController::editGradient, gradient, view);
}

void QMItemInspectorController::editShadow(const std::shared_ptr<QMShadow> &shadow, QWidget *view)
{
    forwardEdit(inspectorViewController(), &QMInspectorViewController::editShadow, shadow, view);
}

void QMItemInspectorController::editImage(const std::shared_ptr<QMImage> &image, QWidget *view)
{
    forwardEdit(inspectorViewController(), &QMInspectorViewController::editImage, image, view);
}

void QMItemInspectorController::editVariable(const std::shared_ptr<QMVariable> &variable, QWidget *view)
{
    forwardEdit(inspectorViewController(), &QMInspectorViewController::editVariable, variable, view);
}

QWidget *QMItemInspectorController::lastViewUsedForEditingItem() const
{
    QMInspectorViewController *panel = inspectorViewController();
    return panel ? panel->lastViewUsedForEditingItem() : nullptr;
}

void QMItemInspectorController::stopEditing()
{
    if (QMInspectorViewController *panel = inspectorViewController())
        panel->stopEditing();
}

// Gives one path per queued spec and keeps duplicates: the two usage check boxes of
// QMCodeExportInspector both give items.selection.usage. The list is empty until the view is
// loaded, because the specs are queued while it is built, but it does not need a controller.
QStringList QMItemInspectorController::boundKeyPaths() const
{
    QStringList paths;
    for (const BindingSpec &spec : m_bindingSpecs)
        paths << spec.keyPath;
    return paths;
}

// The key strokeWidth becomes items.selection.strokeWidth, a path that starts at the controller
// and goes through its selection.
QString QMItemInspectorController::selectionKeyPath(const QString &key)
{
    return QStringLiteral("items.selection.%1").arg(key);
}

// Loading builds the controls and queues their specs but binds nothing; the controls get values
// once setItems has run.
QMInspectorView *QMItemInspectorController::view()
{
    if (!m_view)
        loadView();
    return m_view;
}

// Moves the controls from one controller to another, or to none when items is null. The view is
// loaded first because loading queues the specs that bindAll runs. The same controller given twice
// leaves the bindings alone.
void QMItemInspectorController::setItems(QMSelectingArrayController *items)
{
    if (!m_view)
        loadView();
    if (items == m_items && m_bindings)
        return;
    {
        // Unless the controller went first, which the bindings let be.
        const QMObjectController::KeyBatch letGo(m_itemsLifetime.expired() ? nullptr : m_items);
        // The bindings were made under this object and go with it. They are also the context of
        // the write connections, so these end too. The enclosing block closes the batch on the old
        // controller before m_items is replaced.
        delete m_bindings.data();
    }
    m_items = items;
    // A raw pointer cannot tell that its controller was deleted, but the weak pointer expires with
    // it. One that was never set counts as expired too, so the very first call takes the null
    // branch above as well.
    m_itemsLifetime = m_items ? m_items->lifetime() : std::weak_ptr<void>();
    if (m_items)
        bindAll();
}

// Runs the queued specs in the order their controls were added. The former m_bindings must be gone
// by now, as setItems sees to; otherwise the old bindings would live on beside the new ones. The
// new object has to exist before the loop, since the specs hand it on as the owner.
void QMItemInspectorController::bindAll()
{
    const QMObjectController::KeyBatch observe(m_items);
    m_bindings = new QObject(this);
    for (const BindingSpec &spec : m_bindingSpecs)
        spec.bind(m_items);
}

// Queues how to bind the control; the binding itself is made when bindAll calls the stored
// function, once for every controller that is set. show and connectWrite must therefore bear being
// used again for a new binding. A spec queued after setItems waits for the next controller. One
// control may have several specs, as the resizing control does for its six keys.
void QMItemInspectorController::addBinding(QWidget *control, const QString &key, Show show, const QMBinding::Options &options,
                                           ConnectWrite connectWrite)
{
    const QString path = selectionKeyPath(key);
    QPointer<QWidget> guard(control);
    m_bindingSpecs.push_back({path, [this, guard, path, show, options, connectWrite](QMSelectingArrayController *controller) {
        // The view may have been deleted since the spec was queued. The function given to the
        // binding tests the guard again, because the control can also go while the binding lives.
        if (!guard)
            return;
        auto *binding = new QMBinding(m_bindings, controller, path, [guard, show](const qm::Value &value) {
            if (guard)
                show(guard, value);
        }, options);
        connectWrite(guard, binding);
    }});
}

// Lays out two columns in the 260 wide view: 16 to 126 and 134 to 244, with a gap of 8 between
// them and a margin of 16 on both sides.
void QMItemInspectorController::addFrameFields(int positionRowY, int sizeRowY)
{
    addNumberField(QStringLiteral("X"), QStringLiteral("displayAnchorX"), 16, positionRowY, 110);
    addNumberField(QStringLiteral("Y"), QStringLiteral("displayAnchorY"), 134, positionRowY, 110);
    addNumberField(QStringLiteral("W"), QStringLiteral("displayWidth"), 16, sizeRowY, 110);
    addNumberField(QStringLiteral("H"), QStringLiteral("displayHeight"), 134, sizeRowY, 110);
}

// One view holds six buttons, and each button is bound to its own key with that view as the
// control. The show function therefore sets the captured button and then has the whole view
// repainted.
QWidget *QMItemInspectorController::addResizingControl(int x, int y)
{
    auto *springs = new QMStringButtonView(m_view);
    springs->setObjectName(QStringLiteral("resizingConstraints"));
    springs->setProperty("qmGeometryName", QStringLiteral("resizingConstraints"));
    springs->setGeometry(x, y, 80, 80);
    // The view is y up: its top spring is the margin at the frame's greatest y.
    const std::pair<QMStringButton *, const char *> buttons[] = {
        {springs->leftButton(), "flexibleMinX"},   {springs->rightButton(), "flexibleMaxX"},
        {springs->bottomButton(), "flexibleMinY"}, {springs->topButton(), "flexibleMaxY"},
        {springs->widthButton(), "flexibleWidth"}, {springs->heightButton(), "flexibleHeight"}};
    // Graphics that differ show the spring mixed.
    QMBinding::Options options = booleanBindingOptions();
    // The words do not matter, since the show function below looks only at the type: a String
    // means mixed. With the false from booleanBindingOptions, graphics that differ would look as
    // if their springs were off.
    options.multipleValuesPlaceholder = QStringLiteral("mixed");
    for (const auto &[button, key] : buttons) {
        QPointer<QMStringButton> guard(button);
        addBinding(springs, QString::fromLatin1(key), [guard](QWidget *view, const qm::Value &value) {
            if (!guard)
                return;
            guard->setState(value.type() == qm::Value::Type::String ? QMStringButton::Mixed
                            : value.toBool()                         ? QMStringButton::On
                                                                     : QMStringButton::Off);
            view->update();
        }, options, [guard](QWidget *, QMBinding *binding) {
            QPointer<QMBinding> live(binding);
            // Writes the state the button has after the click. On gives true, and both Off and
            // Mixed give false.
            QObject::connect(guard.data(), &QMStringButton::clicked, binding, [guard, live] {
                if (guard && live)
                    live->write(guard->state() == QMStringButton::On);
            });
        });
    }
    // Dimmed while the selection lies in no frame; hidden while it follows none.
    QPointer<QMStringButtonView> guard(springs);
    // Queued directly, because the view makes its own bindings here and puts them under
    // m_bindings, so that they go with the others. The path frameCompatibility serves
    // boundKeyPaths; the one handed to the view is that of hasFrame.
    m_bindingSpecs.push_back({selectionKeyPath(QStringLiteral("frameCompatibility")),
                              [this, guard](QMSelectingArrayController *controller) {
                                  if (guard)
                                      guard->bind(controller, selectionKeyPath(QStringLiteral("hasFrame")), m_bindings);
                              }});
    return springs;
}

QMTextField *QMItemInspectorController::addNumberField(const QString &label, const QString &key, int x, int y, int width)
{
    auto *field = new QMTextField(m_view);
    // addConnectionDestinations takes the attribute's name from the object name, so it must stay
    // the bare key.
    field->setObjectName(key);
    field->setLabel(label);
    field->setGeometry(x, y, width, 20);
    // A value the field already shows, untouched since, is not formatted again.
    struct Shown {
        qm::Value value;
        QString text;
        bool valid = false;
    };
    // The show function is copied into the spec and on into each binding. The shared pointer gives
    // all copies one memory, which also lasts through a change of controller.
    const auto show = [last = std::make_shared<Shown>()](QWidget *control, const qm::Value &value) {
        auto *f = static_cast<QMTextField *>(control);
        // The text is compared as well as the value, so a field whose text was changed by other
        // means is written again. Typed text not yet taken fails the test too and gives way to the
        // model's value; addTextField does the opposite and keeps what was typed.
        if (last->valid && last->value == value && f->text() == last->text && !f->isModified())
            return;
        if (value.type() == qm::Value::Type::String)
            f->setText(value.toString());
        else
            f->setDoubleValue(value.toDouble());
        // Cleared before the text is remembered below. What is remembered is the text as the field
        // formatted it, since that is what the next call compares.
        f->setModified(false);
        *last = {value, f->text(), true};
    };
    addBinding(field, key, show, numericBindingOptions(), [](QWidget *control, QMBinding *binding) {
        static_cast<QMTextField *>(control)->writeNumbersTo(binding);
    });
    return field;
}

QAbstractButton *QMItemInspectorController::addCheckBox(const QString &title, const QString &key, int x, int y, int width)
{
    auto *box = new QMCheckBoxButton(m_view);
    box->setObjectName(key);
    box->setText(title);
    // Qt ignores setChecked on a button that is not checkable, so without this the bound state
    // would not show.
    box->setCheckable(true);
    box->setGeometry(x, y, width, 18);
    bindCheckedState(box, key);
    return box;
}

void QMItemInspectorController::bindCheckedState(QAbstractButton *button, const QString &key)
{
    const auto show = [](QWidget *control, const qm::Value &value) {
        static_cast<QAbstractButton *>(control)->setChecked(value.toBool());
    };
    addBinding(button, key, show, booleanBindingOptions(), [](QWidget *control, QMBinding *binding) {
        QPointer<QAbstractButton> guard(static_cast<QAbstractButton *>(control));
        QPointer<QMBinding> live(binding);
        // clicked comes from the user, whereas setChecked in the show function does not send it.
        // With toggled instead, each value arriving from the model would be written back to it.
        QObject::connect(guard.data(), &QAbstractButton::clicked, binding, [guard, live] {
            if (guard && live)
                live->write(guard->isChecked());
        });
    });
}

QAbstractButton *QMItemInspectorController::addCollapseHeader()
{
    auto *header = new QMInspectorCollapseHeader(m_view);
    // The key names the box and not the section. loadView binds the sections inside a collapsible
    // box to a key of the same form, which is how a click here reaches them.
    const QString key = QStringLiteral("isBoxVisible_%1").arg(QMInspectorSectionTable::boxOfSection(m_sectionName));
    header->setObjectName(key);
    // "CodeExport" reads "Code Export".
    QString title = m_sectionName;
    // The pattern matches the empty place between a small and a capital letter, so nothing is
    // replaced and a space goes in. A run of capitals stays whole: PDFExport is left as it is.
    title.replace(QRegularExpression(QStringLiteral("(?<=[a-z])(?=[A-Z])")), QStringLiteral(" "));
    header->setText(title);
    // Leaves the bottom rows and the right half to the section view's own click handling.
    header->setGeometry(4, 3, 200, 20);
    bindCheckedState(header, key);
    return header;
}

// A caption gets no object name, and by that addConnectionDestinations passes over it.
QWidget *QMItemInspectorController::addCaption(const QString &text, int x, int y, int width)
{
    auto *label = new QLabel(text, m_view);
    label->setGeometry(x, y, width, 16);
    QPalette palette = label->palette();
    const qm::Color c = QMStylebook::staticTextColor();
    palette.setColor(QPalette::WindowText, QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha)));
    label->setPalette(palette);
    return label;
}

namespace {
// Texts show no placeholders: an empty text stands for none, several values or no selection.
QMBinding::Options textBindingOptions()
{
    QMBinding::Options options;
    options.multipleValuesPlaceholder = QString();
    options.noSelectionPlaceholder = QString();
    options.nullPlaceholder = QString();
    options.notApplicablePlaceholder = QString();
    options.valueTransformerName = QStringLiteral("QMNonNilStringValueTransformer");
    return options;
}
} // namespace

// accept turns the typed text into the text to store; without it the text is stored as typed.
// shownOther is called when the binding brings a text other than the one it showed last, but not
// for the first text shown.
QMTextField *QMItemInspectorController::addTextField(const QString &key, int x, int y, int width, TextAcceptor accept,
                                                  std::function<void(QMTextField *field)> shownOther)
{
    auto *field = new QMTextField(m_view);
    field->setObjectName(key);
    // Names and other texts take no connections: variables bind numbers, switches and colours.
    field->setProperty("qmTakesNoConnection", true);
    field->setGeometry(x, y, width, 20);
    const QMBinding::Options options = textBindingOptions();
    addBinding(field, key, [shownOther](QWidget *control, const qm::Value &value) {
        auto *f = static_cast<QMTextField *>(control);
        // A change arriving from elsewhere must not wipe a half typed text. The text is not noted
        // as shown in that case either.
        if (f->isModified())
            return;
        // Against what the binding showed last: after a turned-back edit the field still holds
        // the typed text.
        const QString text = value.toString();
        // Invalid until a text has been shown once. If the field showed Icon, an edit was turned
        // back and Icon comes again, shownOther is not called and an error mark stays; if Arrow
        // comes, the mark is for another object and shownOther runs.
        const QVariant shown = f->property("qmShownValue");
        if (shownOther && shown.isValid() && shown.toString() != text)
            shownOther(f);
        f->setProperty("qmShownValue", text);
        f->setText(text);
    }, options, [accept](QWidget *control, QMBinding *binding) {
        QPointer<QMTextField> guard(static_cast<QMTextField *>(control));
        QPointer<QMBinding> live(binding);
        QObject::connect(guard.data(), &QLineEdit::editingFinished, binding, [guard, live, accept] {
            // editingFinished also comes when an untouched field loses the focus. Without the test
            // for a modified field, merely visiting one that is empty because the selected objects
            // differ would write the empty text to them.
            if (!guard || !live || !guard->isModified())
                return;
            // Cleared before the write, because the write can lead back into the show function,
            // which passes over a modified field.
            guard->setModified(false);
            const QString value = accept ? accept(guard.data(), guard->text()) : guard->text();
            live->write(value);
            // accept may have changed the text, so the field has to show what was stored. The
            // guard is tested anew since the write may have led to the field's deletion.
            if (guard && guard->text() != value)
                guard->setText(value);
        });
    });
    return field;
}

// The text view sits inside a frame, and the frame is what gets placed and resized. Its height
// follows the text, with maxLines handed to preferredHeight as the limit. The text is written when
// editing finishes, not on every key.
QMInspectorTextView *QMItemInspectorController::addTextView(const QString &key, int x, int y, int width, int maxLines)
{
    auto *frame = new QMInspectorTextScrollView(m_view);
    frame->setObjectName(key + QStringLiteral("Frame"));
    auto *text = new QMInspectorTextView();
    text->setObjectName(key);
    text->setProperty("qmTakesNoConnection", true);
    frame->setDocumentView(text);
    frame->setGeometry(x, y, width, text->preferredHeight(maxLines));
    // The panel lays the sections out again after the change that grew the text, not within it.
    QObject::connect(text, &QPlainTextEdit::textChanged, m_view, [this, frame, text, y, maxLines] {
        const int height = text->preferredHeight(maxLines);
        // A change that leaves the height alone ends here and costs the panel no new layout.
        if (height == frame->height())
            return;
        frame->resize(frame->width(), height);
        // Keeps 8 points below the frame: at y 8 with a height of 60 the section asks for 76.
        // Controls placed lower down are not moved, so the text view has to be the last control in
        // its section.
        m_view->setDesiredHeight(y + height + 8);
        if (QMInspectorViewController *panel = inspectorViewController())
            QMetaObject::invokeMethod(panel, [panel = QPointer<QMInspectorViewController>(panel)] {
                if (panel)
                    panel->refresh();
            }, Qt::QueuedConnection);
    });
    const QMBinding::Options options = textBindingOptions();
    addBinding(text, key, [](QWidget *control, const qm::Value &value) {
        static_cast<QMInspectorTextView *>(control)->showText(value.toString());
    }, options, [](QWidget *control, QMBinding *binding) {
        QPointer<QMInspectorTextView> guard(static_cast<QMInspectorTextView *>(control));
        QPointer<QMBinding> live(binding);
        QObject::connect(guard.data(), &QMInspectorTextView::editingFinished, binding, [guard, live] {
            if (guard && live)
                live->write(guard->toPlainText());
        });
    });
    return text;
}

// A text field whose accept function checks the typed name and whose shownOther function takes the
// error mark away. For the canvas name, with x 62 and width 182, the field ends at 244 and the
// mark covers 229 to 247, so the two overlap unless the field is narrowed.
QMTextField *QMItemInspectorController::addNameField(const QString &key, int x, int y, int width)
{
    auto *error = new QMErrorLabel(QStringLiteral("\u26A0"), m_view);
    error->setObjectName(key + QStringLiteral("ErrorLabel"));
    // The field gives the mark its place while it shows: the mark ends 3 points past the field.
    error->setGeometry(x + width + 3 - 18, y, 18, 20);
    error->hide();
    return addTextField(key, x, y, width, [this, label = QPointer<QWidget>(error)](QMTextField *field, const QString &typed) {
        // A new formatter for each edit takes the document and the selection as they are now, not
        // as they were when the field was built.
        QMNameFormatter formatter;
        formatter.setDocument(inspectorViewController() ? inspectorViewController()->document().get() : nullptr);
        formatter.setErrorLabel(label);
        formatter.setTextField(field);
        // Several objects take the text as typed: the check is of one object's name.
        if (m_items && m_items->selectedObjects().size() == 1)
            formatter.setNamedObject(m_items->selectedObjects().front().get());
        // When the formatter gives no value, the typed text is stored unchanged.
        return formatter.objectValueForString(typed).value_or(typed);
    }, [label = QPointer<QWidget>(error), width](QMTextField *field) {
        // A turned-back name's mark is about the graphic it was typed for.
        if (label)
            label->hide();
        // Back to the full width the field was built with, now that the mark needs no place.
        field->resize(width, field->height());
    });
}

QMLibrary *QMItemInspectorController::library() const
{
    QMInspectorViewController *panel = inspectorViewController();
    return panel && panel->document() ? panel->document()->library() : nullptr;
}

// Pickers do not go through addBinding: setTarget gets the controller, the path and the owner for
// whatever the picker makes, so no show function or placeholder is passed. A Picker needs a
// setTarget of that form. The template is defined in this source file, so it can be instantiated
// only here.
template <class Picker>
void QMItemInspectorController::bindPicker(Picker *picker, const QString &key)
{
    const QString path = selectionKeyPath(key);
    QPointer<Picker> guard(picker);
    m_bindingSpecs.push_back({path, [this, guard, path](QMSelectingArrayController *controller) {
        if (guard)
            guard->setTarget(controller, path, m_bindings);
    }});
}

// kinds is a set of bits, one for each group in the menu: kNullItem | kShadows | kVariables offers
// None, the shadows and the variables. contents() is taken by reference, so the flags go straight
// into the pop-up.
QMLibraryPopUpButton *QMItemInspectorController::addLibraryPopUp(const QString &key, unsigned kinds, int x, int y, int width)
{
    auto *popUp = new QMLibraryPopUpButton(m_view);
    popUp->setObjectName(key);
    popUp->setProperty("qmGeometryName", key);
    popUp->setGeometry(x, y, width, 22);
    QMLibraryMenus::Contents &contents = popUp->contents();
    contents.includeNullItem = kinds & kNullItem;
    contents.nullItemTitle = QStringLiteral("None");
    contents.includeColors = kinds & kColors;
    contents.includeColorPalette = kinds & kColorPalette;
    contents.includeGradients = kinds & kGradients;
    contents.includeImages = kinds & kImages;
    contents.includeShadows = kinds & kShadows;
    contents.includeVariables = kinds & kVariables;
    popUp->setItemEditor(this);
    popUp->setLibrary(library());
    bindPicker(popUp, key);
    return popUp;
}

// The well shares its key with the pop-up beside it and needs a name of its own. As fill__VARWell
// no longer ends in __VAR, addConnectionDestinations also leaves it out.
QMLibraryItemWell *QMItemInspectorController::addLibraryWell(const QString &key, bool onlySolidColor, int x, int y, int width)
{
    auto *well = new QMLibraryItemWell(m_view);
    well->setObjectName(key + QStringLiteral("Well"));
    well->setProperty("qmGeometryName", key + QStringLiteral("Well"));
    well->setGeometry(x, y, width, 24);
    well->setOnlySolidColor(onlySolidColor);
    well->setItemEditor(this);
    well->setLibrary(library());
    bindPicker(well, key);
    return well;
}

// modelValues holds the number each segment stands for, in segment order. A segment is 30 wide and
// the frame adds 4, so three take 94 and reach from 16 to 110.
QWidget *QMItemInspectorController::addPictureSegments(const QString &key, std::shared_ptr<QMSegmentedCellImageProvider> pictures,
                                                         std::vector<int> modelValues, int x, int y)
{
    auto *segments = new QMSegmentedControl(m_view);
    segments->setObjectName(key);
    std::vector<QMSegmentedControl::Segment> list(modelValues.size());
    for (auto &segment : list)
        segment.width = 30;
    segments->setSegments(std::move(list));
    segments->setImageProvider(std::move(pictures));
    segments->setGeometry(x, y, int(30 * modelValues.size()) + 4, 22);
    // The list is moved away here, so this comes after the uses of its size above.
    bindSegmentsToValues(segments, key, std::move(modelValues));
    return segments;
}

void QMItemInspectorController::bindSegmentsToValues(QMSegmentedControl *segments, const QString &key,
                                                      std::vector<int> modelValues)
{
    // Looks the number up among the segments; one that is not in the list selects none, as -1.
    // Null is tested apart, so that it cannot pass for the number 0, which is a segment's value in
    // the lists used here.
    const auto show = [modelValues](QWidget *control, const qm::Value &value) {
        const auto found = std::find(modelValues.begin(), modelValues.end(), int(value.toDouble()));
        // Keeps a segmentSelected signal that the next line might cause from being taken for a
        // user's choice and written back.
        const QSignalBlocker quiet(control);
        static_cast<QMSegmentedControl *>(control)->setSelectedSegment(
            found == modelValues.end() || value.isNull() ? -1 : int(found - modelValues.begin()));
    };
    QMBinding::Options options;
    addBinding(segments, key, show, options, [modelValues](QWidget *control, QMBinding *binding) {
        QPointer<QMBinding> live(binding);
        QObject::connect(static_cast<QMSegmentedControl *>(control), &QMSegmentedControl::segmentSelected, binding,
                         [live, modelValues](int index) {
                             if (live && index >= 0 && std::size_t(index) < modelValues.size())
                                 live->write(modelValues[std::size_t(index)]);
                         });
    });
}

// Adds the controls of the section if it belongs to this group and returns the section's height; 0
// means that it does not. loadView goes on to the next group after a 0, so a branch that has added
// controls must return its height, or more controls would land on top of them.
int QMItemInspectorController::addLibraryItemControls()
{
    const QString &id = m_identifier;
    const unsigned shadows = kNullItem | kShadows | kVariables;
    // One row per attribute: its pop-up, then its well.
    const auto row = [this](const QString &caption, const QString &attribute, unsigned kinds, bool onlySolid, int y) {
        // The pop-up ends at 176 either way, 8 before the well: without a caption it runs from 16
        // and is 160 wide, with one it runs from 62 and is 114 wide.
        int x = 16;
        if (!caption.isEmpty()) {
            addCaption(caption, 16, y + 3, 44);
            x = 62;
        }
        // The suffix is part of the key the pickers are bound to, and addConnectionDestinations
        // recognises a picker's pop-up by it.
        const QString key = attribute + QStringLiteral("__VAR");
        addLibraryPopUp(key, kinds, x, y, 176 - x);
        addLibraryWell(key, onlySolid, 184, y - 1, 60)->setMakesShadows(kinds & kShadows);
    };
    if (id == QLatin1String("QMFillSettingsInspector")) {
        row({}, QStringLiteral("fill"), kNullItem | kColors | kColorPalette | kGradients | kImages | kVariables, false, 8);
        return 36;
    }
    if (id == QLatin1String("QMStrokePopUpInspector")) {
        row({}, QStringLiteral("strokeColor"), kNullItem | kColors | kColorPalette | kVariables, true, 8);
        return 36;
    }
    // Rows lie 28 apart: the first at 8, the second at 36, and 36 + 28 = 64 is the height.
    const auto pair = [&](const QString &outer, const QString &inner) {
        row(QStringLiteral("Outer"), outer, shadows, false, 8);
        row(QStringLiteral("Inner"), inner, shadows, false, 36);
        return 64;
    };
    if (id == QLatin1String("QMFillShadowInspector"))
        return pair(QStringLiteral("fillOuterShadow"), QStringLiteral("fillInnerShadow"));
    if (id == QLatin1String("QMTextShadowInspector"))
        return pair(QStringLiteral("textOuterShadow"), QStringLiteral("textInnerShadow"));
    if (id == QLatin1String("QMStrokeShadowInspector")) {
        row(QStringLiteral("Stroke"), QStringLiteral("strokeShadow"), shadows, false, 8);
        return 36;
    }
    if (id == QLatin1String("QMOvalInspector")) {
        auto *arc = new QMArcControl(m_view);
        arc->setObjectName(QStringLiteral("arc"));
        arc->setProperty("qmGeometryName", QStringLiteral("arc"));
        arc->setGeometry(16, 4, 84, 84);
        // The check box makes its own binding to isClosed in addCheckBox; the arc control merely
        // gets to know the button.
        arc->setClosedButton(addCheckBox(QStringLiteral("Closed"), QStringLiteral("isClosed"), 120, 36, 100));
        QPointer<QMArcControl> guard(arc);
        // The arc control makes its own bindings under m_bindings. The path startAngle is what
        // boundKeyPaths reports for it.
        m_bindingSpecs.push_back({selectionKeyPath(QStringLiteral("startAngle")), [this, guard](QMSelectingArrayController *controller) {
            if (guard)
                guard->setTarget(controller, m_bindings);
        }});
        return 92;
    }
    if (id == QLatin1String("QMVisibilityInspector")) {
        addCaption(QStringLiteral("Visibility"), 16, 11, 60);
        auto *popUp = new QMVariableVisibilityPopUpButton(m_view);
        const QString key = QStringLiteral("visibilityMode__VAR");
        popUp->setObjectName(key);
        popUp->setProperty("qmGeometryName", key);
        // There is no well in this section, so the pop-up reaches to 78 + 166 = 244, where a row's
        // well would end.
        popUp->setGeometry(78, 8, 166, 22);
        popUp->setItemEditor(this);
        popUp->setLibrary(library());
        bindPicker(popUp, key);
        return 36;
    }
    if (id == QLatin1String("QMGroupShadowInspector")) {
        row(QStringLiteral("Group"), QStringLiteral("shadow"), shadows, false, 8);
        return 36;
    }
    return 0;
}

// A check box for one bit of a number. Reading and writing both go to the selected objects
// directly; the binding serves to tell when to look again and to end the click connection when it
// is deleted.
QAbstractButton *QMItemInspectorController::addFlagCheckBox(const QString &title, const QString &key, int flag, int x, int y,
                                                            int width)
{
    auto *box = new QMCheckBoxButton(m_view);
    // Several boxes can share one key, so the flag is part of the name: usage_1 and usage_2.
    box->setObjectName(QStringLiteral("%1_%2").arg(key).arg(flag));
    box->setProperty("qmGeometryName", box->objectName());
    box->setText(title);
    box->setCheckable(true);
    box->setGeometry(x, y, width, 18);
    // Objects that differ elsewhere still share the bit: each is asked.
    addBinding(box, key, [this, key, flag](QWidget *control, const qm::Value &) {
        // The box is on if every selected object has the bit. With usage 3 and 1 selected, the box
        // for 1 is on and the box for 2 is off. An empty selection starts from false, because the
        // loop would otherwise leave it true.
        bool all = m_items && !m_items->selectedObjects().empty();
        if (all)
            for (const auto &object : m_items->selectedObjects())
                all = all && (int(object->valueForKey(key).toDouble()) & flag);
        static_cast<QAbstractButton *>(control)->setChecked(all);
    }, booleanBindingOptions(), [this, key, flag](QWidget *control, QMBinding *binding) {
        QPointer<QAbstractButton> guard(static_cast<QAbstractButton *>(control));
        // Each object keeps its other flags, so the write goes to them one by one.
        QObject::connect(guard.data(), &QAbstractButton::clicked, binding, [this, guard, key, flag] {
            if (!guard || !m_items)
                return;
            // Read once before the loop: writing to the first object can run the show function,
            // which turns the box off again while other objects still lack the bit.
            const bool on = guard->isChecked();
            for (const auto &object : m_items->selectedObjects()) {
                const int value = int(object->valueForKey(key).toDouble());
                // With flag 2, switching on makes 3 out of 1, and switching off makes 1 out of 3.
                // An object that already has the wanted bit is not written, so it reports no
                // change.
                const int changed = on ? value | flag : value & ~flag;
                if (changed != value)
                    object->setValueForKey(changed, key);
            }
        });
    });
    return box;
}

QWidget *QMItemInspectorController::addColorWell(const QString &key, int x, int y)
{
    auto *well = new QMColorWell(m_view);
    well->setObjectName(key);
    well->setProperty("qmGeometryName", key);
    well->setAcceptClick(true);
    well->setGeometry(x, y, 60, 24);
    // Differing colours show as a mid grey. It is only displayed; the model changes when a colour
    // is chosen in the dialog.
    QMBinding::Options options;
    options.multipleValuesPlaceholder = qm::Color{0.5, 0.5, 0.5, 1};
    addBinding(well, key,
               [](QWidget *control, const qm::Value &value) {
                   // A value of another type, such as null, leaves the colour shown before in
                   // place.
                   if (value.type() == qm::Value::Type::Color)
                       static_cast<QMColorWell *>(control)->setColor(value.toColor());
               },
               options, [](QWidget *control, QMBinding *binding) {
                   QPointer<QMColorWell> guard(static_cast<QMColorWell *>(control));
                   QPointer<QMBinding> live(binding);
                   QObject::connect(guard.data(), &QMColorWell::activated, binding, [guard, live] {
                       if (guard && live)
                           openColorDialog(guard, live);
                   });
               });
    return well;
}

// Follows the same rule as addLibraryItemControls: it returns the height of a section it knows, or
// 0 after adding nothing.
int QMItemInspectorController::addCanvasSettingControls()
{
    const QString &id = m_identifier;
    if (id == QLatin1String("QMCanvasSymbolInspector")) {
        addCheckBox(QStringLiteral("Available as Symbol"), QStringLiteral("isAvailableAsSymbol"), 16, 9, 228)
            ->setProperty("qmGeometryName", QStringLiteral("isAvailableAsSymbol"));
        return 36;
    }
    if (id == QLatin1String("QMCodeExportInspector")) {
        // The canvas's usage bits: 1 a drawing method, 2 an image method.
        addCaption(QStringLiteral("Generate"), 16, 11, 60);
        addFlagCheckBox(QStringLiteral("Drawing"), QStringLiteral("usage"), 1, 80, 9, 80);
        addFlagCheckBox(QStringLiteral("Image"), QStringLiteral("usage"), 2, 164, 9, 80);
        return 36;
    }
    if (id == QLatin1String("QMCanvasScissorsInspector")) {
        // None, left and right, top and bottom, all four: the mode's bits in segment order.
        addCaption(QStringLiteral("Slicing"), 16, 11, 52);
        QWidget *segments = addPictureSegments(QStringLiteral("scissorsMode"), QMSegmentedCellPictureProvider::scissors(),
                                               {0, 1, 2, 3}, 70);
        segments->setProperty("qmGeometryName", segments->objectName());
        // Cap insets apply only to a canvas that is generated as an image.
        addBinding(segments, QStringLiteral("supportsCustomCapInsets"),
                   [](QWidget *control, const qm::Value &value) { control->setEnabled(value.toBool()); },
                   booleanBindingOptions(), [](QWidget *, QMBinding *) {});
        return 36;
    }
    if (id == QLatin1String("QMCanvasGridInspector")) {
        // The section has no header of its own: the caption names the grid.
        addCaption(QStringLiteral("Grid"), 16, 11, 52);
        addColorWell(QStringLiteral("gridColor"), 70, 7);
        return 36;
    }
    if (id == QLatin1String("QMCanvasBackgroundInspector")) {
        addCaption(QStringLiteral("Color"), 16, 11, 52);
        addColorWell(QStringLiteral("backgroundColor"), 70, 7);
        addCheckBox(QStringLiteral("Image"), QStringLiteral("useBackgroundImage"), 140, 9, 104)
            ->setProperty("qmGeometryName", QStringLiteral("useBackgroundImage"));
        addNumberField(QStringLiteral("X"), QStringLiteral("backgroundOffsetX"), 16, 36, 110);
        addNumberField(QStringLiteral("Y"), QStringLiteral("backgroundOffsetY"), 134, 36, 110);
        addBackgroundImageControls(62);
        // The image well starts at 62 and is 44 high, and 8 points follow: 62 + 44 + 8 = 114.
        return 114;
    }
    // The layout grid: a check box that switches its columns or rows on, their size and gutter.
    const auto guides = [this](const QString &title, const QString &enabledKey, const QString &sizeLabel,
                               const QString &sizeKey, const QString &gutterKey) {
        addCheckBox(title, enabledKey, 16, 9, 228)->setProperty("qmGeometryName", enabledKey);
        addNumberField(sizeLabel, sizeKey, 16, 34, 110);
        addNumberField(QStringLiteral("G"), gutterKey, 134, 34, 110);
        // The fields end at 34 + 20 = 54, and 8 more give the height.
        return 62;
    };
    if (id == QLatin1String("QMCanvasColumnGuidesInspector"))
        return guides(QStringLiteral("Columns"), QStringLiteral("isColumnsLayoutMagnetEnabled"), QStringLiteral("W"),
                      QStringLiteral("layoutMagnetColumnWidth"), QStringLiteral("layoutMagnetGutterWidth"));
    if (id == QLatin1String("QMCanvasRowGuidesInspector"))
        return guides(QStringLiteral("Rows"), QStringLiteral("isRowsLayoutMagnetEnabled"), QStringLiteral("H"),
                      QStringLiteral("layoutMagnetRowHeight"), QStringLiteral("layoutMagnetGutterHeight"));
    return 0;
}

void QMItemInspectorController::addBackgroundImageControls(int y)
{
    // The well shows the image; a double click, a dropped or pasted file or the button below
    // chooses another, which every selected canvas takes.
    auto *well = new QMImageView(m_view);
    const QString key = QStringLiteral("backgroundImage");
    well->setObjectName(key);
    well->setProperty("qmGeometryName", key);
    well->setGeometry(70, y, 70, 44);
    auto *choose = new QPushButton(QStringLiteral("Choose…"), m_view);
    choose->setObjectName(QStringLiteral("chooseBackgroundImage"));
    choose->setProperty("qmGeometryName", choose->objectName());
    choose->setGeometry(148, y + 11, 96, 22);
    // The button writes nothing itself. It opens the well's dialog, and the one way to the model
    // is the well's activated signal connected below.
    QObject::connect(choose, &QPushButton::clicked, well, &QMImageView::openImageWithDialog);
    addBinding(well, key, [](QWidget *control, const qm::Value &value) {
        const auto image = QMValueBox<qm::Image>::unbox(value);
        auto *view = static_cast<QMImageView *>(control);
        // Read before the image is set and put back afterwards, so the name lasts even if setImage
        // drops it. Without an image it is not put back.
        const QUrl url = view->url();
        view->setImage(image ? qm::toQImage(*image) : QImage());
        // The file the image came from stays named while the image is the one it gave.
        if (image)
            view->setUrl(url);
    }, QMBinding::Options(), [](QWidget *control, QMBinding *binding) {
        QPointer<QMImageView> guard(static_cast<QMImageView *>(control));
        QPointer<QMBinding> live(binding);
        // The model holds a boxed qm::Image and the well a QImage, so the picture is converted and
        // boxed here, and the show function above does the reverse.
        QObject::connect(guard.data(), &QMImageView::activated, binding, [guard, live] {
            if (guard && live)
                live->write(QMValueBox<qm::Image>::box(std::make_shared<qm::Image>(qm::imageFromQImage(guard->image()))));
        });
    });
}

// QMPositionInspector gives Position. remove() takes out every occurrence, not just the one at the
// start or the end.
QString QMItemInspectorController::placeholderTitle() const
{
    QString name = m_identifier;
    name.remove(QStringLiteral("QM")).remove(QStringLiteral("Inspector"));
    return name;
}

// Builds the view and queues its binding specs. The first match in the chain wins: a collapsible
// header is recognised before the identifier is looked at, then come the sections named here, then
// the groups, whose helpers add their controls while the condition is evaluated. A section nobody
// knows gets a title as placeholder.
void QMItemInspectorController::loadView()
{
    // Made without a parent; as long as it has none, the destructor deletes it.
    m_view = new QMInspectorView();
    m_view->setObjectName(m_identifier);
    m_view->resize(260, 40);
    const QString id = m_identifier;
    const auto is = [&id](const char *name) { return id == QLatin1String(name); };
    int height = 40;
    if (m_isCollapsibleHeader) {
        // The disclosure header opens and closes its box in the document's visible boxes.
        m_view->setClickDelegate(addCollapseHeader());
        height = 26;
    } else if (is("QMPositionInspector")) {
        addCaption(QStringLiteral("Position"), 16, 6, 100);
        addCaption(QStringLiteral("Size"), 16, 50, 100);
        addFrameFields(24, 68);
        addCaption(QStringLiteral("Resizing"), 16, 96, 100);
        addResizingControl(16, 114);
        // The resizing control ends at 114 + 80 = 194.
        height = 200;
    } else if (is("QMBezierPositionInspector")) {
        addFrameFields(8, 34);
        height = 62;
    } else if (is("QMCanvasInspector")) {
        addCaption(QStringLiteral("Name"), 16, 11, 44);
        addTextField(QStringLiteral("name"), 62, 8, 182);
        addNumberField(QStringLiteral("W"), QStringLiteral("width"), 16, 36, 110);
        addNumberField(QStringLiteral("H"), QStringLiteral("height"), 134, 36, 110);
        height = 64;
    } else if (is("QMTransformationInspector")) {
        addNumberField(QStringLiteral("R"), QStringLiteral("displayRotation"), 16, 8, 110);
        addNumberField(QStringLiteral("S"), QStringLiteral("displayScaleX"), 134, 8, 110);
        // The offset of the shape from its anchor.
        addCaption(QStringLiteral("Offset"), 16, 36, 100);
        addNumberField(QStringLiteral("X"), QStringLiteral("displayX"), 16, 54, 110);
        addNumberField(QStringLiteral("Y"), QStringLiteral("displayY"), 134, 54, 110);
        height = 82;
    } else if (is("QMBezierInspector")) {
        // Cap and join segments follow the platform's style numbers: butt, round, square and
        // miter, round, bevel.
        addPictureSegments(QStringLiteral("lineCapStyle"),
                           std::make_shared<QMSegmentedCellLineStyleProvider>(QMSegmentedCellLineStyleProvider::Kind::Cap),
                           {0, 1, 2}, 16);
        addPictureSegments(QStringLiteral("lineJoinStyle"),
                           std::make_shared<QMSegmentedCellLineStyleProvider>(QMSegmentedCellLineStyleProvider::Kind::Join),
                           {0, 1, 2}, 134);
        height = 36;
    } else if (is("QMStrokeSettingsInspector")) {
        addNumberField(QStringLiteral("W"), QStringLiteral("strokeWidth"), 16, 8, 110);
        height = 36;
    } else if (is("QMDashPatternInspector")) {
        addCheckBox(QStringLiteral("Dash Pattern"), QStringLiteral("hasStrokePattern"), 16, 8, 110);
        addNumberField(QStringLiteral("D"), QStringLiteral("strokePatternDash"), 16, 30, 70);
        addNumberField(QStringLiteral("G"), QStringLiteral("strokePatternGap"), 94, 30, 70);
        addNumberField(QStringLiteral("P"), QStringLiteral("strokePatternPhase"), 172, 30, 70);
        height = 58;
    } else if (const int canvasHeight = addCanvasSettingControls()) {
        height = canvasHeight;
    } else if (const int contentHeight = addContentControls()) {
        height = contentHeight;
    } else if (const int shapeHeight = addShapeControls()) {
        height = shapeHeight;
    } else if (const int libraryHeight = addLibraryItemControls()) {
        height = libraryHeight;
    } else if (const int ownHeight = addOwnControls()) {
        height = ownHeight;
    } else {
        // Its controls come with their own editors; until then the section says what it is.
        auto *title = new QMInspectorSectionText(placeholderTitle(), m_view);
        title->setObjectName(QStringLiteral("placeholder"));
        title->setGeometry(8, 10, 244, 20);
    }
    // The view started out 40 high and takes its real height now that the controls are known.
    m_view->setDesiredHeight(height);
    m_view->resize(260, height);
    // Has to come after the controls are made, because it finds them by searching the view's
    // children.
    if (!m_isCollapsibleHeader)
        addConnectionDestinations();
    // A section's content is active while its box is open; headers and plain sections always.
    const QString box = m_isCollapsibleHeader ? QString() : QMInspectorSectionTable::collapsibleBoxOfSection(m_sectionName);
    if (box.isEmpty()) {
        m_view->setIsActive(true);
        return;
    }
    // Binds the view itself, for reading only. When a header names the same box, its click changes
    // this value and the section hides or shows. With nothing selected the placeholder is false,
    // so the section is hidden.
    addBinding(m_view, QStringLiteral("isBoxVisible_%1").arg(box),
               [](QWidget *view, const qm::Value &open) { static_cast<QMInspectorView *>(view)->setSectionHidden(!open.toBool()); },
               booleanBindingOptions(), [](QWidget *, QMBinding *) {});
}

// ---- Connections ----

QMDocument *QMItemInspectorController::connectionDocument() const
{
    QMInspectorViewController *panel = inspectorViewController();
    return panel ? panel->document().get() : nullptr;
}

void QMItemInspectorController::editConnectionOfAttribute(const QString &attribute, const QString &attributeValueKeyPath,
                                                          const QString &type, QWidget *control)
{
    if (QMInspectorViewController *panel = inspectorViewController())
        panel->editConnectionOfAttribute(attribute, attributeValueKeyPath, type, control);
}

// A binding that only reads. The control serves as the guard: once it is deleted, show is no
// longer called. As this queues a spec like any other, it has to run before setItems to take
// effect for that controller.
void QMItemInspectorController::bindConnectionKey(QWidget *control, const QString &key,
                                                  std::function<void(const qm::Value &)> show,
                                                  const QMBinding::Options &options)
{
    addBinding(control, key, [show](QWidget *, const qm::Value &value) { show(value); }, options,
               [](QWidget *, QMBinding *) {});
}

// Gives the number fields, check boxes and library pop-ups a connection destination, judging by
// the kind of widget. Only direct children of the view are looked at, so a text view inside its
// frame is not found.
void QMItemInspectorController::addConnectionDestinations()
{
    // Only graphics take connections; canvases and the Stylebook answer no variable keys.
    const QLatin1String protocol(m_protocol ? m_protocol : "");
    if (protocol == QLatin1String("QMCanvasProtocol") || protocol == QLatin1String("QMStylebookProtocol"))
        return;
    // The list is complete before the loop starts, so controls added to the view during the loop
    // are not visited.
    const QList<QWidget *> controls = m_view->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *control : controls) {
        const QString key = control->objectName();
        // Leaves out captions, which have no name, header buttons, whose key is the state of a box
        // and not an attribute, and the text controls marked when they were built.
        if (key.isEmpty() || key.startsWith(QStringLiteral("isBoxVisible_")) || control->property("qmTakesNoConnection").toBool())
            continue;
        // The object name is the attribute, less the five characters of __VAR for a pop-up:
        // fill__VAR becomes fill, of type color, and visibilityMode__VAR becomes visibilityMode,
        // of type bool.
        if (auto *field = qobject_cast<QMTextField *>(control))
            QMConnectionDestination::load(
                std::make_unique<QMConnectionDestinationControls>(this, key, QStringLiteral("real"), field, nullptr));
        else if (dynamic_cast<QMCheckBoxButton *>(control))
            QMConnectionDestination::load(
                std::make_unique<QMConnectionDestinationControls>(this, key, QStringLiteral("bool"), nullptr, control));
        else if (key.endsWith(QStringLiteral("__VAR")) && dynamic_cast<QMPopUpButtonWithVariables *>(control)
                 && !dynamic_cast<QMLibraryItemWell *>(control)) // the well shares its pop-up's attribute
            QMConnectionDestination::load(std::make_unique<QMConnectionDestinationControls>(
                this, key.chopped(5),
                dynamic_cast<QMVariableVisibilityPopUpButton *>(control) ? QStringLiteral("bool") : QStringLiteral("color"),
                nullptr, control));
    }
}
