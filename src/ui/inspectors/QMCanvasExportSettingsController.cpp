/*
 * Lays out the settings of one export row and turns edits into changed copies of the row's
 * exporter. Setters ask the current exporter for a copy with a property changed, and
 * replaceExporterWithExporter hands that copy to the row unless its files would collide with
 * another exporter's. The exporter's values are not cached here: getters read them from the row on
 * each call, and updateValues, updateFields and updatePopover carry them back to the controls.
 * Those three use controls that build creates, so build has to run before them.
 */
#include "ui/inspectors/QMCanvasExportSettingsController.h"

#include <cmath>
#include <optional>

#include <QAction>
#include <QLabel>
#include <QMenu>

#include "artwork/QMStylebook.h"
#include "document/QMCanvas.h"
#include "document/QMDocument.h"
#include "export/QMCanvasExporterGIF.h"
#include "export/QMCanvasExporterPDF.h"
#include "export/QMCanvasExporterPNG.h"
#include "export/QMCanvasExporterSVG.h"
#include "export/QMCanvasExporterSequence.h"
#include "export/QMCanvasExporterSequenceGIF.h"
#include "library/QMLibrary.h"
#include "library/QMVariable.h"
#include "platform/Logger.h"
#include "platform/qt/QtImage.h"
#include "ui/controls/QMErrorLabel.h"
#include "ui/controls/QMPopUpButton.h"
#include "ui/controls/QMPopover.h"
#include "ui/controls/QMStepper.h"
#include "ui/controls/QMTextField.h"
#include "ui/inspectors/QMCanvasExportInspectorController.h"

namespace {

constexpr int kExportSettingsWidth = 240;

// A null object gives null, so one test of the result covers a missing row, a row without an
// exporter and an object that is not an exporter.
const QMCanvasExporterInterface *settingsExporter(const qm::Archivable *object)
{
    return dynamic_cast<const QMCanvasExporterInterface *>(object);
}

const QMCanvasExporterSequence *settingsSequence(const qm::Archivable *object)
{
    return dynamic_cast<const QMCanvasExporterSequence *>(object);
}

// Each tag travels as its action's data: the activated handlers read it back to learn the choice,
// and selectItemWithTag searches for it. An empty list gives an empty menu, which is how the
// variable pop-up starts until updateVariablePopUp sets a filled one.
QMPopUpButton *addExportPopUp(QWidget *parent, const char *name, const QList<QPair<QString, int>> &items,
                              const QRect &frame)
{
    auto *popUp = new QMPopUpButton(parent);
    popUp->setObjectName(QString::fromLatin1(name));
    auto *menu = new QMenu();
    menu->setObjectName(QString::fromLatin1(name) + QStringLiteral("Menu"));
    for (const auto &[title, tag] : items) {
        QAction *item = menu->addAction(title);
        item->setData(tag);
    }
    popUp->setMenu(menu);
    popUp->setGeometry(frame);
    return popUp;
}

QMTextField *addExportField(QWidget *parent, const char *name, const QString &label, const QRect &frame)
{
    auto *field = new QMTextField(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setLabel(label);
    field->setGeometry(frame);
    return field;
}

// The variable an item of the variable menu stands for: its place in the library's list.
std::shared_ptr<QMVariable> libraryVariableOfItem(QMDocument *document, const QAction *item)
{
    // Null is also the ordinary answer for "No Variable", and setVariable passes it on to the
    // sequence like any other choice.
    if (!item || !document || !document->library())
        return nullptr;
    bool ok = false;
    // The menu's separator carries no data, so ok is false for it, and "No Variable" carries -1,
    // which the range check turns down. The upper bound covers a library list that has become
    // shorter since the menu was filled.
    const int index = item->data().toInt(&ok);
    const QMVariableList &variables = document->library()->variables();
    return ok && index >= 0 && size_t(index) < variables.size() ? variables[size_t(index)] : nullptr;
}

void selectItemWithTag(QMPopUpButton *popUp, int tag)
{
    if (!popUp->menu())
        return;
    // A separator has no data and would read as 0, so without the isSeparator test it could be
    // taken for the item whose tag is 0. The search ends at the first match.
    for (QAction *item : popUp->menu()->actions())
        if (!item->isSeparator() && item->data().toInt() == tag) {
            popUp->selectItem(item);
            return;
        }
    popUp->selectItem(nullptr);
}

} // namespace

QMCanvasExportSettingsController::QMCanvasExportSettingsController(QMDocument *document,
                                                                   QMCanvasExportInspectorController *row,
                                                                   QWidget *parent)
    : QWidget(parent), m_document(document), m_row(row)
{
    setObjectName(QStringLiteral("exportSettings"));
    // The formatter below needs the error label and suffix field that build makes. The update
    // calls come after that, because updateVariablePopUp already ends in updateValues, which
    // writes to every field and pop-up.
    build();
    m_suffixFormatter.setExportInspectorController(row);
    m_suffixFormatter.setErrorLabel(m_errorLabel);
    m_suffixFormatter.setTextField(m_suffixField);
    updateVariablePopUp();
    updateFields();
    updateValues();
    updatePopover();
}

QMCanvasExportSettingsController::~QMCanvasExportSettingsController() = default;

void QMCanvasExportSettingsController::build()
{
    m_exportTypeSettings = new QWidget(this);
    m_exportTypeSettings->setObjectName(QStringLiteral("exportTypeSettings"));
    m_exportTypeSettings->setGeometry(0, 0, kExportSettingsWidth, 30);
    m_exportTypePopUp = addExportPopUp(m_exportTypeSettings, "exportTypePopUp",
                                       {{QStringLiteral("PNG"), kPNG},
                                        {QStringLiteral("PDF"), kPDF},
                                        {QStringLiteral("SVG"), kSVG},
                                        {QStringLiteral("PNG Sequence"), kPNGSequence},
                                        {QStringLiteral("GIF Sequence"), kGIFSequence}},
                                       QRect(10, 5, 220, 20));
    connect(m_exportTypePopUp, &QMPopUpButton::activated, this,
            [this](QAction *item) { setExporterType(unsigned(item->data().toInt())); });

    m_suffixSettings = new QWidget(this);
    m_suffixSettings->setObjectName(QStringLiteral("suffixSettings"));
    m_suffixSettings->setGeometry(0, 0, kExportSettingsWidth, 30);
    auto *error = new QMErrorLabel(QStringLiteral("\u26A0"), m_suffixSettings);
    error->setObjectName(QStringLiteral("exportSuffixErrorLabel"));
    error->setGeometry(10, 5, 18, 20);
    error->hide();
    m_errorLabel = error;
    m_suffixField = addExportField(m_suffixSettings, "exportSuffixField", QString(), QRect(10, 5, 220, 20));
    m_suffixField->setPlaceholderText(QStringLiteral("Suffix"));
    // What reaches setSuffix is the formatter's output, not the raw text of the field. setSuffix
    // then refreshes the controls, so a suffix the row did not take is replaced by the one still
    // in force.
    connect(m_suffixField, &QLineEdit::editingFinished, this, [this] {
        if (!m_suffixField->isModified())
            return;
        m_suffixField->setModified(false);
        QString accepted;
        m_suffixFormatter.getObjectValue(&accepted, m_suffixField->text());
        setSuffix(accepted);
    });

    m_sizeSettings = new QWidget(this);
    m_sizeSettings->setObjectName(QStringLiteral("sizeSettings"));
    m_sizeSettings->setGeometry(0, 0, kExportSettingsWidth, 30);
    m_sizeField = addExportField(m_sizeSettings, "exportSizeField", QString(), QRect(10, 5, 105, 20));
    m_sizeTypePopUp = addExportPopUp(m_sizeSettings, "exportSizeTypePopUp",
                                     {{QStringLiteral("Scale"), QMCanvasExporter::kScale},
                                      {QStringLiteral("Width"), QMCanvasExporter::kWidth},
                                      {QStringLiteral("Height"), QMCanvasExporter::kHeight}},
                                     QRect(125, 5, 105, 20));
    connect(m_sizeTypePopUp, &QMPopUpButton::activated, this, [this](QAction *item) { setSizeType(item->data().toInt()); });
    commitNumber(m_sizeField, &QMCanvasExportSettingsController::setSize);

    m_sequenceSettings = new QWidget(this);
    m_sequenceSettings->setObjectName(QStringLiteral("sequenceSettings"));
    m_sequenceSettings->setGeometry(0, 0, kExportSettingsWidth, 84);
    m_variablePopUp = addExportPopUp(m_sequenceSettings, "exportVariablePopUp", {}, QRect(10, 5, 220, 20));
    connect(m_variablePopUp, &QMPopUpButton::activated, this,
            [this](QAction *item) { setVariable(libraryVariableOfItem(m_document, item)); });
    m_minimalValueField = addExportField(m_sequenceSettings, "exportMinimalValueField", QStringLiteral("F"),
                                         QRect(10, 31, 105, 20));
    m_maximalValueField = addExportField(m_sequenceSettings, "exportMaximalValueField", QStringLiteral("T"),
                                         QRect(125, 31, 105, 20));
    m_numberOfFramesField = addExportField(m_sequenceSettings, "exportNumberOfFramesField", QStringLiteral("N"),
                                           QRect(10, 57, 105, 20));
    m_easingPopUp = addExportPopUp(m_sequenceSettings, "exportEasingPopUp",
                                   {{QStringLiteral("Linear"), QMCanvasExporterSequence::kLinear},
                                    {QStringLiteral("Ease In"), QMCanvasExporterSequence::kEaseIn},
                                    {QStringLiteral("Ease Out"), QMCanvasExporterSequence::kEaseOut},
                                    {QStringLiteral("Ease In Out"), QMCanvasExporterSequence::kEaseInOut}},
                                   QRect(125, 57, 105, 20));
    connect(m_easingPopUp, &QMPopUpButton::activated, this,
            [this](QAction *item) { setSequenceEasing(item->data().toInt()); });
    commitNumber(m_minimalValueField, &QMCanvasExportSettingsController::setMinimalValue);
    commitNumber(m_maximalValueField, &QMCanvasExportSettingsController::setMaximalValue);
    commitNumber(m_numberOfFramesField, &QMCanvasExportSettingsController::setNumberOfFrames);
    // Only a starting size: the constructor's call of updatePopover sets the height again from the
    // groups that are shown.
    resize(kExportSettingsWidth, 100);
}

// Connects a number field to its setter. editingFinished also fires when a field merely loses
// focus, so the modified flag decides whether the user changed anything; without that test,
// tabbing through the popover would commit every field. Setters may therefore return early on a
// bad value without refreshing the field themselves.
void QMCanvasExportSettingsController::commitNumber(QMTextField *field,
                                                    void (QMCanvasExportSettingsController::*setter)(double))
{
    connect(field, &QLineEdit::editingFinished, this, [this, field, setter] {
        if (!field->isModified())
            return;
        // Cleared before the setter runs, so that a second editingFinished for the same edit, such
        // as Return followed by a loss of focus, does not commit it twice.
        field->setModified(false);
        if (const std::optional<double> v = QMTextField::parsedDouble(field->text()))
            (this->*setter)(*v);
        // A refused or unreadable value goes back to the exporter's.
        updateValues();
    });
}

// Returns its own reference, which in calls like exporter().get() ends with the statement. The raw
// pointers taken that way stay valid only because the row still holds the exporter, so a setter
// must read all it needs from them before it replaces the row's exporter.
QMCanvasExportSettingsController::ExporterPtr QMCanvasExportSettingsController::exporter() const
{
    return m_row ? m_row->exporter() : nullptr;
}

QString QMCanvasExportSettingsController::suffix() const
{
    const auto *e = settingsExporter(exporter().get());
    return e ? e->suffix() : QString();
}

double QMCanvasExportSettingsController::size() const
{
    const auto *e = settingsExporter(exporter().get());
    return e ? e->size() : 0;
}

int QMCanvasExportSettingsController::sizeType() const
{
    const auto *e = settingsExporter(exporter().get());
    return e ? e->sizeType() : 0;
}

unsigned QMCanvasExportSettingsController::exporterType() const
{
    const qm::Archivable *e = exporter().get();
    // A sequence is told apart by the class of its frame exporter, not by its own, so it has to be
    // looked at before the single-file classes. A sequence with another kind of frame exporter,
    // like a missing exporter, falls through to the log and yields kNoExporterType.
    if (const auto *sequence = settingsSequence(e)) {
        if (dynamic_cast<const QMCanvasExporterPNG *>(sequence->frameExporter().get()))
            return kPNGSequence;
        if (dynamic_cast<const QMCanvasExporterGIF *>(sequence->frameExporter().get()))
            return kGIFSequence;
    } else if (dynamic_cast<const QMCanvasExporterPNG *>(e)) {
        return kPNG;
    } else if (dynamic_cast<const QMCanvasExporterPDF *>(e)) {
        return kPDF;
    } else if (dynamic_cast<const QMCanvasExporterSVG *>(e)) {
        return kSVG;
    }
    qm::Logger::log(QStringLiteral("ASSERT FAILED: %1").arg(QStringLiteral("No tag corresponds to the current exporter type.")));
    return kNoExporterType;
}

double QMCanvasExportSettingsController::minimalValue() const
{
    const auto *sequence = settingsSequence(exporter().get());
    return sequence ? sequence->minimalValue() : 0;
}

double QMCanvasExportSettingsController::maximalValue() const
{
    const auto *sequence = settingsSequence(exporter().get());
    return sequence ? sequence->maximalValue() : 0;
}

std::int64_t QMCanvasExportSettingsController::numberOfFrames() const
{
    const auto *sequence = settingsSequence(exporter().get());
    return sequence ? sequence->numberOfFrames() : 0;
}

int QMCanvasExportSettingsController::sequenceEasing() const
{
    const auto *sequence = settingsSequence(exporter().get());
    return sequence ? sequence->sequenceEasing() : 0;
}

std::shared_ptr<QMVariable> QMCanvasExportSettingsController::variable() const
{
    const auto *sequence = settingsSequence(exporter().get());
    return sequence ? sequence->variable() : nullptr;
}

// Tells whether the exporter can draw at its size for every selected canvas; one failing canvas is
// enough for false. A sequence is judged by its frame exporter, which does the drawing. With no
// row or no selected canvas there is nothing to measure, so an exporter that exists passes.
bool QMCanvasExportSettingsController::canExport(const ExporterPtr &exporter) const
{
    const auto *sequence = settingsSequence(exporter.get());
    const auto *drawing = sequence ? sequence->frameExporter().get() : dynamic_cast<const QMCanvasExporter *>(exporter.get());
    if (!drawing)
        return false;
    // PDF and SVG draw at the canvas's own size.
    if (dynamic_cast<const QMCanvasExporterPDF *>(drawing) || dynamic_cast<const QMCanvasExporterSVG *>(drawing) || !m_row)
        return true;
    for (const auto &canvas : m_row->selectedCanvases())
        if (!drawing->exportSizeForCanvas(*canvas, nullptr, nullptr))
            return false;
    return true;
}

// The setters' way to the row, returning whether the row was given the exporter. A null or foreign
// object is refused, and so is one that would write a file another exporter of a selected canvas
// writes. On refusal the row keeps its exporter, and the controls must be refreshed to show it.
bool QMCanvasExportSettingsController::replaceExporterWithExporter(const ExporterPtr &exporter)
{
    const auto *candidate = settingsExporter(exporter.get());
    if (!m_row || !candidate || m_row->isConflictForExporter(*candidate))
        return false;
    m_row->replaceExporterWithExporter(exporter);
    return true;
}

// Lets an untouched suffix follow a change of size or type. If the current suffix equals the
// current exporter's default, the changed copy gets its own default; a suffix the user typed
// differs from the default and is kept. The test uses the exporter still in the row, so this has
// to run before the replacement.
QMCanvasExportSettingsController::ExporterPtr QMCanvasExportSettingsController::withDefaultSuffixRule(
    const ExporterPtr &changed) const
{
    const auto *current = settingsExporter(exporter().get());
    const auto *candidate = settingsExporter(changed.get());
    if (!current || !candidate || current->suffix() != current->defaultSuffix())
        return changed;
    ExporterPtr defaulted = candidate->exporterByChangingSuffix(candidate->defaultSuffix());
    // A default that would collide is given up in favour of the changed copy with its old suffix,
    // so that the new size is not refused just because of the suffix derived from it.
    const auto *withDefault = settingsExporter(defaulted.get());
    if (!withDefault || (m_row && m_row->isConflictForExporter(*withDefault)))
        return changed;
    return defaulted;
}

// An unchanged suffix makes no copy, so the row's exporter is not replaced for nothing. The
// refresh runs either way.
void QMCanvasExportSettingsController::setSuffix(const QString &suffix)
{
    const auto *current = settingsExporter(exporter().get());
    if (current && suffix != current->suffix())
        replaceExporterWithExporter(current->exporterByChangingSuffix(suffix));
    updateValues();
}

void QMCanvasExportSettingsController::setSize(double size)
{
    const auto *current = settingsExporter(exporter().get());
    // What the export cannot draw keeps the old size.
    if (!current || !std::isfinite(size) || size <= 0)
        return;
    // The copy is tried out with canExport before the row sees it, so a size that some selected
    // canvas cannot be drawn at leaves the row's exporter as it was.
    ExporterPtr changed = current->exporterByChangingSize(size);
    if (!changed || !canExport(changed))
        return;
    replaceExporterWithExporter(withDefaultSuffixRule(changed));
    updateValues();
}

// Changes the unit of the size and, for a single selected canvas, converts the number so that the
// output keeps its dimensions. With a symbol size of 200 by 100, scale 2 becomes width 400 or
// height 200. With several canvases, which may differ in size, or with none, the number is carried
// over as it stands.
void QMCanvasExportSettingsController::setSizeType(int type)
{
    const auto *current = settingsExporter(exporter().get());
    if (!current)
        return;
    double size = current->size();
    const auto canvases = m_row ? m_row->selectedCanvases() : std::vector<std::shared_ptr<QMCanvas>>();
    if (canvases.size() == 1) {
        // The export measures the symbol size, so the conversion does too.
        const qm::Size symbol = canvases.front()->symbolSize();
        double scale = 0;
        switch (current->sizeType()) {
        case QMCanvasExporter::kScale:
            scale = size;
            break;
        case QMCanvasExporter::kWidth:
            scale = size / symbol.width;
            break;
        case QMCanvasExporter::kHeight:
            scale = size / symbol.height;
            break;
        default:
            break;
        }
        // Only whole scales below 4 are converted. For a symbol 200 wide, width 400 gives scale 2
        // and is converted, while width 300 gives 1.5 and width 800 gives 4, so those numbers stay
        // and are read in the new unit. A symbol side of zero makes the division infinite or NaN,
        // which isfinite keeps out.
        if (std::isfinite(scale) && scale == std::floor(scale) && scale < 4) {
            if (type == QMCanvasExporter::kHeight)
                size = scale * symbol.height;
            else if (type == QMCanvasExporter::kWidth)
                size = scale * symbol.width;
            else if (type == QMCanvasExporter::kScale)
                size = scale;
        }
    }
    // Size and type change in two copies, but only the second goes to the row. The half-changed
    // one, for example 400 still read as a scale, is never exported or checked for conflicts.
    ExporterPtr changed = current->exporterByChangingSize(size);
    const auto *sized = settingsExporter(changed.get());
    if (sized)
        replaceExporterWithExporter(sized->exporterByChangingSizeType(type));
    if (m_sizeTypePopUp)
        m_sizeTypePopUp->setFocus();
    updateFields();
    updateValues();
}

// Builds an exporter of another class from the current one's settings. Suffix, size and size type
// are carried over every time; variable, range, frames and easing pass only from one sequence type
// to the other. A single-file exporter is not given them, so going from a sequence to PNG and back
// starts again with no variable, 0 to 100, 10 frames and linear easing.
void QMCanvasExportSettingsController::setExporterType(unsigned type)
{
    const auto *current = settingsExporter(exporter().get());
    if (!current)
        return;
    // Copied into locals while the row still holds the old exporter; the values must not be read
    // through current after the replacement below.
    const QString suffix = current->suffix();
    const double size = current->size();
    const int sizeType = current->sizeType();
    const auto *sequence = settingsSequence(exporter().get());
    std::shared_ptr<QMVariable> variable = sequence ? sequence->variable() : nullptr;
    const double minimal = sequence ? sequence->minimalValue() : 0;
    const double maximal = sequence ? sequence->maximalValue() : 100;
    const std::int64_t frames = sequence ? sequence->numberOfFrames() : 10;
    const int easing = sequence ? sequence->sequenceEasing() : QMCanvasExporterSequence::kLinear;
    // The same type again changes nothing (its suffix would otherwise dodge its own files).
    if (type == exporterType())
        return;
    ExporterPtr next;
    switch (type) {
    case kPNG:
        next = QMCanvasExporter::exporterWithSuffix<QMCanvasExporterPNG>(suffix, size, sizeType);
        break;
    case kPDF:
        next = QMCanvasExporter::exporterWithSuffix<QMCanvasExporterPDF>(suffix, size, sizeType);
        break;
    case kSVG:
        next = QMCanvasExporter::exporterWithSuffix<QMCanvasExporterSVG>(suffix, size, sizeType);
        break;
    case kPNGSequence:
        next = QMCanvasExporterSequence::sequenceWithSuffix<QMCanvasExporterSequence, QMCanvasExporterPNG>(
            suffix, size, sizeType, variable, minimal, maximal, frames, easing);
        break;
    case kGIFSequence:
        next = QMCanvasExporterSequence::sequenceWithSuffix<QMCanvasExporterSequenceGIF, QMCanvasExporterGIF>(
            suffix, size, sizeType, variable, minimal, maximal, frames, easing);
        break;
    default:
        qm::Logger::log(QStringLiteral("ASSERT FAILED: %1").arg(QStringLiteral("Selected item doesn't correspond to any exporter type.")));
        return;
    }
    // The default suffix is settled first, and then the result is made unique, so that the check
    // covers the suffix that will really be used. Without the second step a new type whose files
    // already exist in another exporter would be turned down by replaceExporterWithExporter.
    next = withDefaultSuffixRule(next);
    if (m_row)
        if (const auto *made = settingsExporter(next.get()))
            if (ExporterPtr resolved = made->exporterByChangingSuffix(m_row->conflictResolvingSuffixForExporter(*made)))
                next = resolved;
    replaceExporterWithExporter(next);
    // The new type may have gained or lost the sequence settings, so the variable menu is filled
    // again and the groups are stacked anew. This has to follow the replacement, as these calls
    // read the row's exporter.
    updateVariablePopUp();
    updatePopover();
    updateFields();
    updateValues();
    if (m_exportTypePopUp)
        m_exportTypePopUp->setFocus();
}

// Does nothing for an exporter that is not a sequence. It leaves the refresh to commitNumber,
// which calls updateValues after the setter; a caller that goes round commitNumber has to do that
// itself.
void QMCanvasExportSettingsController::setMinimalValue(double value)
{
    if (const auto *sequence = settingsSequence(exporter().get()))
        replaceExporterWithExporter(sequence->exporterByChangingMinimalValue(value));
}

void QMCanvasExportSettingsController::setMaximalValue(double value)
{
    if (const auto *sequence = settingsSequence(exporter().get()))
        replaceExporterWithExporter(sequence->exporterByChangingMaximalValue(value));
}

void QMCanvasExportSettingsController::setNumberOfFrames(double frames)
{
    // The fraction is dropped, so 10.7 gives 10 frames, while 0.9 is refused because it would give
    // none. The upper bound is the maximum plus one, not included, so that the maximum with a
    // fraction still truncates to the maximum.
    const auto *sequence = settingsSequence(exporter().get());
    // Truncated, within what one export draws (a cast of a larger double is undefined).
    if (!sequence || !std::isfinite(frames) || frames < 1
        || frames >= double(QMCanvasExporterSequence::kMaximumNumberOfFrames) + 1)
        return;
    replaceExporterWithExporter(sequence->exporterByChangingNumberOfFrames(std::int64_t(frames)));
    updateFields();
}

void QMCanvasExportSettingsController::setSequenceEasing(int easing)
{
    if (const auto *sequence = settingsSequence(exporter().get()))
        replaceExporterWithExporter(sequence->exporterByChangingSequenceEasing(easing));
}

// A null variable is a valid choice and takes the animated variable away. The refresh puts the
// menu back on the variable the row's exporter really has if the replacement was refused.
void QMCanvasExportSettingsController::setVariable(const std::shared_ptr<QMVariable> &variable)
{
    if (const auto *sequence = settingsSequence(exporter().get()))
        replaceExporterWithExporter(sequence->exporterByChangingVariable(variable));
    updateValues();
}

// Sets the labels at the right end of the fields: the unit depends on the size type and the
// extension on the exporter, so changes of either have to call this besides updateValues.
void QMCanvasExportSettingsController::updateFields()
{
    const auto *current = settingsExporter(exporter().get());
    if (!current)
        return;
    m_sizeField->setRightLabel(current->sizeType() == QMCanvasExporter::kScale ? QStringLiteral(" \u00D7")
                                                                               : QStringLiteral(" px"));
    m_suffixField->setRightLabel(current->extensionForPopover());
    m_sizeField->update();
    m_suffixField->update();
}

// Copies the row's exporter into the controls. The sequence controls are filled even while their
// group is hidden, using the getters' fallback of 0 or null for an exporter that is not a
// sequence.
void QMCanvasExportSettingsController::updateValues()
{
    const auto *current = settingsExporter(exporter().get());
    if (!current)
        return;
    if (!m_suffixField->hasFocus() || !m_suffixField->isModified())
        m_suffixField->setText(current->suffix());
    m_sizeField->setDoubleValue(current->size());
    selectItemWithTag(m_sizeTypePopUp, current->sizeType());
    selectItemWithTag(m_exportTypePopUp, int(exporterType()));
    m_minimalValueField->setDoubleValue(minimalValue());
    m_maximalValueField->setDoubleValue(maximalValue());
    m_numberOfFramesField->setDoubleValue(double(numberOfFrames()));
    selectItemWithTag(m_easingPopUp, sequenceEasing());
    for (QMTextField *field : {m_suffixField, m_sizeField, m_minimalValueField, m_maximalValueField, m_numberOfFramesField})
        field->setModified(false);
    if (QMenu *menu = m_variablePopUp->menu()) {
        const auto animated = variable();
        // The first action is "No Variable" and serves as the fallback: it stays chosen when the
        // sequence has no variable or when the variable is not in the menu. The comparison is by
        // identity, so two variables with the same name are not mixed up.
        QAction *chosen = menu->actions().isEmpty() ? nullptr : menu->actions().front();
        for (QAction *item : menu->actions())
            if (animated && libraryVariableOfItem(m_document, item) == animated)
                chosen = item;
        m_variablePopUp->selectItem(chosen);
    }
}

// Shows the groups that apply to the exporter, stacks them and fits the widget's height. The
// suffix and type groups stay for every exporter, the size group is for PNG and sequences, and the
// sequence group for sequences alone.
void QMCanvasExportSettingsController::updatePopover()
{
    const auto *current = settingsExporter(exporter().get());
    const bool isSequence = settingsSequence(exporter().get()) != nullptr;
    const bool isPNG = dynamic_cast<const QMCanvasExporterPNG *>(exporter().get()) != nullptr;
    m_sequenceSettings->setVisible(isSequence);
    m_sizeSettings->setVisible(current && (isSequence || isPNG));
    std::vector<QWidget *> groups;
    // isHidden reports only groups that were themselves switched off. isVisible would also be
    // false for all of them while the widget is not on screen, as during construction, and the
    // height would come out as 2.
    for (QWidget *group : {m_sequenceSettings, m_suffixSettings, m_sizeSettings, m_exportTypeSettings})
        if (!group->isHidden())
            groups.push_back(group);
    int height = 2;
    for (QWidget *group : groups)
        height += group->height();
    // Stacked from the bottom: the export type on top, the sequence at the foot.
    int y = 2;
    // y is the distance from the bottom edge, starting with a margin of 2. For PNG the height is 2
    // + 30 + 30 + 30 = 92, which puts the suffix at 60, the size at 30 and the type at 0. A
    // sequence adds 84 for a height of 176; its group lands at 90 and the other three keep their
    // places.
    for (QWidget *group : groups) {
        group->move(group->x(), height - y - group->height());
        y += group->height();
    }
    resize(width(), height);
    // An open popover is shown again at the row's button once the new height is set. Without a row
    // or button there is nothing to anchor it to, and it is left as it is.
    if (m_popover && m_popover->isShown()) {
        if (QWidget *anchor = m_row ? m_row->button() : nullptr)
            m_popover->showRelativeToRect(anchor->rect(), anchor, Qt::LeftEdge);
    }
}

// Builds a new menu with the library variables the sequence can animate. For an exporter that is
// not a sequence, or without a library, it holds only "No Variable".
void QMCanvasExportSettingsController::updateVariablePopUp()
{
    auto *menu = new QMenu();
    menu->setObjectName(QStringLiteral("exportVariablePopUpMenu"));
    menu->setTitle(QStringLiteral("Animated Variable"));
    QAction *none = menu->addAction(QStringLiteral("No Variable"));
    none->setData(-1);
    none->setIcon(QIcon(QPixmap::fromImage(qm::toQImage(QMStylebook::imageOfWarningIcon(2)))));
    const auto *sequence = settingsSequence(exporter().get());
    if (sequence && m_document && m_document->library()) {
        const QMVariableList &variables = m_document->library()->variables();
        bool first = true;
        for (size_t i = 0; i < variables.size(); ++i) {
            if (!sequence->isCompatibleWithVariable(variables[i]))
                continue;
            // The separator is added with the first compatible variable, so the menu does not end
            // in a separator when there is none.
            if (first)
                menu->addSeparator();
            first = false;
            QAction *item = menu->addAction(variables[i]->name());
            // The tag is the place in the whole library list, not in the menu. With variables A, B
            // and C of which B is not compatible, C gets 2, and libraryVariableOfItem finds it
            // again under that index. The tags hold only while the list keeps its order, so the
            // menu has to be rebuilt when the order changes.
            item->setData(int(i));
        }
    }
    m_variablePopUp->setMenu(menu);
    // The new menu has no selection from the exporter yet; updateValues chooses the item for its
    // variable, so this must come after setMenu.
    updateValues();
}
