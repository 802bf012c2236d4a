/*
 * Animates a variable over a canvas and writes one numbered file per frame. For an export,
 * variableForExport checks the settings, valueOfFrame turns a frame index into an eased value,
 * parametersOfFrame binds it to the variable's identifier, and the frame exporter draws with it.
 * Suffix, size and size type live in the frame exporter, so reading or changing them is forwarded
 * there. The exporterByChanging methods edit a copy and leave the receiver as it was;
 * importToCanvas and initWithCoder change the object itself.
 */
#include "export/QMCanvasExporterSequence.h"

#include <algorithm>
#include <cmath>

#include "document/QMCanvas.h"
#include "document/QMCanvasExporterDelegate.h"
#include "library/QMLibrary.h"
#include "library/QMVariable.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

void QMCanvasExporterSequence::initWithFrameExporter(QMCanvasExporter::Ptr frameExporter,
                                                     const std::shared_ptr<QMVariable> &variable, double minimalValue,
                                                     double maximalValue, std::int64_t numberOfFrames,
                                                     int sequenceEasing)
{
    m_frameExporter = std::move(frameExporter);
    m_variable = variable;
    m_minimalValue = minimalValue;
    m_maximalValue = maximalValue;
    m_numberOfFrames = numberOfFrames;
    m_sequenceEasing = sequenceEasing;
}

// makeEmpty is virtual, so a subclass that overrides it gets a copy of its own class. The variable
// is taken with lock() rather than variable(), so a copy made while the variable is out of its
// library still refers to it.
QMCanvasExporterSequence::Ptr QMCanvasExporterSequence::copy() const
{
    Ptr sequence = makeEmpty();
    sequence->initWithFrameExporter(m_frameExporter ? m_frameExporter->copy() : nullptr, m_variable.lock(),
                                    m_minimalValue, m_maximalValue, m_numberOfFrames, m_sequenceEasing);
    return sequence;
}

std::shared_ptr<QMVariable> QMCanvasExporterSequence::variable() const
{
    // Undo records keep a deleted variable alive; out of its library it animates nothing.
    auto variable = m_variable.lock();
    // Having a library pointer is not enough: the variable must also be found in that library's
    // list.
    if (!variable || !variable->library())
        return nullptr;
    const QMVariableList &variables = variable->library()->variables();
    return std::find(variables.begin(), variables.end(), variable) != variables.end() ? variable : nullptr;
}

double QMCanvasExporterSequence::size() const
{
    return m_frameExporter ? m_frameExporter->size() : 0;
}

int QMCanvasExporterSequence::sizeType() const
{
    return m_frameExporter ? m_frameExporter->sizeType() : 0;
}

QString QMCanvasExporterSequence::suffix() const
{
    return m_frameExporter ? m_frameExporter->suffix() : QString();
}

// The frame exporter makes the changed version of itself, and a copy of the sequence is wrapped
// around it. A null from a refused suffix passes through exporterByChangingFrameExporter and comes
// out as null; size and size type work the same way.
std::shared_ptr<qm::Archivable> QMCanvasExporterSequence::exporterByChangingSuffix(const QString &suffix) const
{
    return m_frameExporter ? exporterByChangingFrameExporter(m_frameExporter->exporterByChangingSuffix(suffix)) : nullptr;
}

std::shared_ptr<qm::Archivable> QMCanvasExporterSequence::exporterByChangingSize(double size) const
{
    return m_frameExporter ? exporterByChangingFrameExporter(m_frameExporter->exporterByChangingSize(size)) : nullptr;
}

std::shared_ptr<qm::Archivable> QMCanvasExporterSequence::exporterByChangingSizeType(int sizeType) const
{
    return m_frameExporter ? exporterByChangingFrameExporter(m_frameExporter->exporterByChangingSizeType(sizeType))
                           : nullptr;
}

// Null is accepted and gives a sequence that isValid refuses.
std::shared_ptr<qm::Archivable> QMCanvasExporterSequence::exporterByChangingVariable(
    const std::shared_ptr<QMVariable> &variable) const
{
    Ptr changed = copy();
    changed->m_variable = variable;
    return changed;
}

// Shared by the minimal and maximal value, with end naming the field to set. NaN and infinity are
// refused because they would spread into the frame values. The two ends are not compared: a
// minimum above the maximum makes the animation run backwards, so 10 to 0 has 7.5 at a linear t of
// 0.25.
std::shared_ptr<qm::Archivable> QMCanvasExporterSequence::exporterByChangingEnd(double value,
                                                                              double QMCanvasExporterSequence::*end) const
{
    if (!std::isfinite(value))
        return nullptr;
    Ptr changed = copy();
    (*changed).*end = value;
    return changed;
}

std::shared_ptr<qm::Archivable> QMCanvasExporterSequence::exporterByChangingMinimalValue(double value) const
{
    return exporterByChangingEnd(value, &QMCanvasExporterSequence::m_minimalValue);
}

std::shared_ptr<qm::Archivable> QMCanvasExporterSequence::exporterByChangingMaximalValue(double value) const
{
    return exporterByChangingEnd(value, &QMCanvasExporterSequence::m_maximalValue);
}

std::shared_ptr<qm::Archivable> QMCanvasExporterSequence::exporterByChangingSequenceEasing(int easing) const
{
    Ptr changed = copy();
    changed->m_sequenceEasing = easing;
    return changed;
}

std::shared_ptr<qm::Archivable> QMCanvasExporterSequence::exporterByChangingNumberOfFrames(
    std::int64_t numberOfFrames) const
{
    if (numberOfFrames < 1 || numberOfFrames > kMaximumNumberOfFrames)
        return nullptr;
    Ptr changed = copy();
    changed->m_numberOfFrames = numberOfFrames;
    return changed;
}

std::shared_ptr<qm::Archivable> QMCanvasExporterSequence::exporterByChangingFrameExporter(
    const std::shared_ptr<qm::Archivable> &frameExporter) const
{
    // The cast fails for null as well as for another class, which is how a refused edit of the
    // frame exporter ends up as null here.
    auto exporter = std::dynamic_pointer_cast<QMCanvasExporter>(frameExporter);
    if (!exporter)
        return nullptr;
    Ptr changed = copy();
    changed->m_frameExporter = std::move(exporter);
    return changed;
}

int QMCanvasExporterSequence::numberOfDigitsOfFrameIndex() const
{
    int digits = 1;
    // Counts divisions by ten: 9 frames give 1 digit, 10 give 2 and 10000 give 5. A count of 0
    // skips the loop and gives 1.
    for (std::int64_t n = m_numberOfFrames; n >= 10; n /= 10)
        ++digits;
    return digits;
}

double QMCanvasExporterSequence::parameterByEasing(double t, int easing)
{
    switch (easing) {
    case kEaseIn:
        return t * t;
    case kEaseOut:
        return 1 - (t - 1) * (t - 1);
    case kEaseInOut:
        return t < 0.5 ? 2 * t * t : 1 - 2 * (t - 1) * (t - 1);
    default:
        return t;
    }
}

double QMCanvasExporterSequence::valueOfFrame(std::int64_t k) const
{
    // One frame has no step: it shows the minimal value.
    const double t = m_numberOfFrames > 1 ? double(k) / double(m_numberOfFrames - 1) : 0.0;
    // Dividing by the count less one puts the last frame on t = 1. With 5 frames from 0 to 10,
    // frame k = 2 has t = 0.5, which is 5 when linear and 2.5 with ease-in.
    return m_minimalValue + parameterByEasing(t, m_sequenceEasing) * (m_maximalValue - m_minimalValue);
}

QString QMCanvasExporterSequence::filenameOfFrame(const QString &canvasIdentifier, std::int64_t frameNumber) const
{
    const QString number = QStringLiteral("%1").arg(frameNumber, numberOfDigitsOfFrameIndex(), 10, QLatin1Char('0'));
    return canvasIdentifier + number + suffix() + (m_frameExporter ? m_frameExporter->extension() : QString());
}

bool QMCanvasExporterSequence::hasValidNumberOfFrames() const
{
    return m_numberOfFrames >= 1 && m_numberOfFrames <= kMaximumNumberOfFrames;
}

QStringList QMCanvasExporterSequence::urlsForCanvas(QMCanvas &canvas) const
{
    QStringList names;
    if (!variable() || !hasValidNumberOfFrames())
        return names;
    // The range check above keeps the count small enough for int.
    names.reserve(int(m_numberOfFrames));
    // Counts from 1 as the file names do; resourcesForCanvas counts from 0 and adds 1, so both
    // give the same names.
    for (std::int64_t i = 1; i <= m_numberOfFrames; ++i)
        names.push_back(filenameOfFrame(canvas.identifier(), i));
    return names;
}

QMCanvasExporter::ParameterValues QMCanvasExporterSequence::parametersOfFrame(const QMVariable &variable,
                                                                             std::int64_t k) const
{
    QMCanvasExporter::ParameterValues parameters;
    // A variable without an identifier cannot be addressed by the drawing, so the map stays empty.
    if (!variable.identifier().isEmpty())
        parameters.emplace(variable.identifier(), qm::Value(valueOfFrame(k)));
    return parameters;
}

// The order of the checks decides what the user sees: a missing variable ends the export silently,
// even when the other settings are wrong too. A non-null result also guarantees a frame count
// within range and a non-null, valid frame exporter, which resourcesForCanvas relies on without
// checking again.
std::shared_ptr<QMVariable> QMCanvasExporterSequence::variableForExport(QMCanvas &canvas,
                                                                        QMCanvasExporterDelegate *delegate) const
{
    auto animated = variable();
    if (!animated)
        return nullptr;
    if (!hasValidNumberOfFrames()) {
        QMCanvasExporter::reportProblem(
            delegate, QStringLiteral("The sequence “%1” of “%2” has %3 frames, not 1 to %4; nothing was exported.")
                          .arg(filenameForCanvasName(canvas.identifier()), canvas.name())
                          .arg(m_numberOfFrames)
                          .arg(kMaximumNumberOfFrames));
        return nullptr;
    }
    if (!m_frameExporter || !m_frameExporter->isValid()) {
        QMCanvasExporter::reportProblem(
            delegate, QStringLiteral("The export settings of the sequence “%1” of “%2” are not valid; nothing was "
                                     "exported.")
                          .arg(filenameForCanvasName(canvas.identifier()), canvas.name()));
        return nullptr;
    }
    return animated;
}

QMExportResources QMCanvasExporterSequence::resourcesForCanvas(QMCanvas &canvas, qm::Object &renderer,
                                                               QMCanvasExporterDelegate *delegate) const
{
    const auto animated = variableForExport(canvas, delegate);
    if (!animated)
        return {};
    // From here on each return must be preceded by didEndUsingExporter, so that the delegate sees
    // a matching end after cancelling, failure or success.
    if (delegate)
        delegate->willUseExporterWithFrames(int(m_numberOfFrames));
    QMExportResources frames;
    for (std::int64_t k = 0; k < m_numberOfFrames; ++k) {
        // Asked before each frame is drawn; cancelling drops the frames made so far, so no partial
        // sequence is returned.
        if (delegate && delegate->exportShouldCancel()) {
            delegate->didEndUsingExporter();
            return {};
        }
        // Calls the overload that takes parameter values. The one without them announces an export
        // of one frame itself, which would disturb the count announced above.
        QMExportResources frame = m_frameExporter->resourcesForCanvas(canvas, renderer, parametersOfFrame(*animated, k),
                                                                      delegate);
        // The frame exporter reported why it made nothing; a sequence with a gap is no sequence.
        if (frame.size() != 1) {
            if (delegate)
                delegate->didEndUsingExporter();
            return {};
        }
        frames.emplace(filenameOfFrame(canvas.identifier(), k + 1), std::move(frame.begin()->second));
        if (delegate)
            delegate->didGenerateFrameWithinExporter();
    }
    if (delegate)
        delegate->didEndUsingExporter();
    return frames;
}

// 12 frames of PNG give "##.png".
QString QMCanvasExporterSequence::extension() const
{
    return QString(numberOfDigitsOfFrameIndex(), QLatin1Char('#')) + extensionForPopover();
}

QString QMCanvasExporterSequence::extensionForPopover() const
{
    return m_frameExporter ? m_frameExporter->extension() : QString();
}

// A pattern for the whole sequence rather than the name of a file: "Icon" with 12 frames and
// suffix "@2x" gives "Icon##@2x.png", its marks standing where filenameOfFrame puts the digits.
QString QMCanvasExporterSequence::filenameForCanvasName(const QString &canvasName) const
{
    return canvasName + QString(numberOfDigitsOfFrameIndex(), QLatin1Char('#')) + suffix() + extensionForPopover();
}

// Can change without an edit of the sequence, because variable() looks at the library on each
// call.
bool QMCanvasExporterSequence::isValid() const
{
    return variable() && hasValidNumberOfFrames() && m_frameExporter && m_frameExporter->isValid();
}

bool QMCanvasExporterSequence::isCompatibleWithVariable(const std::shared_ptr<QMVariable> &variable) const
{
    return variable && variable->type() == 2 && variable->usage() == QMLibraryItemUsageParameter;
}

QMLibraryItemSet QMCanvasExporterSequence::usedLibraryItems() const
{
    QMLibraryItemSet items;
    if (auto animated = variable())
        items.insert(animated);
    return items;
}

// Points this sequence at the variable's counterpart in the given library. With no variable or no
// library it changes nothing; if the import yields no QMVariable, the reference becomes empty and
// variable() returns null.
void QMCanvasExporterSequence::importToCanvas(QMCanvas *, QMLibrary *library, const std::map<QString, QString> &)
{
    auto animated = m_variable.lock();
    if (!animated || !library)
        return;
    m_variable = std::dynamic_pointer_cast<QMVariable>(animated->importedToLibrary(library));
}

void QMCanvasExporterSequence::encodeWithCoder(qm::KeyedArchiver &coder)
{
    // Goes through variable(), so a variable that has left its library is archived as none.
    coder.encodeObject(variable().get(), QStringLiteral("variable"));
    coder.encodeDouble(m_minimalValue, QStringLiteral("minimalValue"));
    coder.encodeDouble(m_maximalValue, QStringLiteral("maximalValue"));
    coder.encodeInt32(m_sequenceEasing, QStringLiteral("sequenceEasing"));
    coder.encodeInt64(m_numberOfFrames, QStringLiteral("numberOfFrames"));
    coder.encodeObject(m_frameExporter.get(), QStringLiteral("frameExporter"));
}

void QMCanvasExporterSequence::initWithCoder(qm::KeyedUnarchiver &coder)
{
    // Only a weak reference is kept, so something else has to own the variable for it to outlast
    // decoding.
    m_variable = coder.decodeObjectOfClass<QMVariable>(QStringLiteral("variable"));
    m_minimalValue = coder.decodeDouble(QStringLiteral("minimalValue"));
    m_maximalValue = coder.decodeDouble(QStringLiteral("maximalValue"));
    m_sequenceEasing = coder.decodeInt(QStringLiteral("sequenceEasing"));
    m_numberOfFrames = coder.decodeInteger(QStringLiteral("numberOfFrames"));
    // Zero marks the count as unusable: hasValidNumberOfFrames refuses it, so the sequence lists
    // no files and exports none until a count in range is set.
    if (!hasValidNumberOfFrames())
        m_numberOfFrames = 0;
    m_frameExporter = coder.decodeObjectOfClass<QMCanvasExporter>(QStringLiteral("frameExporter"));
}
