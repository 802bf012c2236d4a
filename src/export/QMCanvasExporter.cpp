/*
 * The common part of the canvas exporters: from a suffix, a size and the meaning of that size it
 * works out the file name, scale and pixel dimensions of an export. An export enters through the
 * three-argument resourcesForCanvas, which checks isValid and then calls the overload that a
 * concrete exporter overrides, or else reports the problem to the delegate. The methods that
 * change a setting return an altered copy and leave the exporter alone. Decoding takes sizes
 * unchecked, which is why validity is judged at export time.
 */
#include "export/QMCanvasExporter.h"

#include <algorithm>
#include <cmath>

#include <QHash>

#include "document/QMCanvas.h"
#include "document/QMCanvasExporterDelegate.h"
#include "document/QMExportFileName.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Logger.h"

namespace {

// Products that miss a whole number by rounding noise (100 / 30 × 30) do not gain a pixel,
// as in the canvas renderer's bitmaps.
double pixelsUp(double value)
{
    // A real fraction still gains its pixel: 30.2 gives 31, while 30.00000005 gives 30.
    return std::ceil(value - 1e-7);
}

} // namespace

void QMCanvasExporter::initWithSuffix(const QString &suffix, double size, int sizeType)
{
    m_suffix = suffix;
    m_size = size;
    m_sizeType = sizeType;
}

std::shared_ptr<qm::Archivable> QMCanvasExporter::exporterByChangingSuffix(const QString &suffix) const
{
    // Callers get null for a suffix that may not go into a file name.
    if (!QMExportFileName::isSafeSuffix(suffix))
        return nullptr;
    // Changing a copy means that whoever else holds this exporter sees no difference.
    Ptr changed = copy();
    changed->m_suffix = suffix;
    return changed;
}

std::shared_ptr<qm::Archivable> QMCanvasExporter::exporterByChangingSize(double size) const
{
    // Zero and negative sizes pass here; isValid rejects them later if the exporter uses its size.
    if (!std::isfinite(size))
        return nullptr;
    Ptr changed = copy();
    changed->m_size = size;
    return changed;
}

std::shared_ptr<qm::Archivable> QMCanvasExporter::exporterByChangingSizeType(int sizeType) const
{
    Ptr changed = copy();
    changed->m_sizeType = sizeType;
    return changed;
}

QStringList QMCanvasExporter::urlsForCanvas(QMCanvas &canvas) const
{
    return {filenameForCanvasName(canvas.identifier())};
}

QMExportResources QMCanvasExporter::resourcesForCanvas(QMCanvas &canvas, qm::Object &renderer,
                                                       QMCanvasExporterDelegate *delegate) const
{
    // The delegate gets the same sequence of calls for invalid settings as for valid ones: one
    // frame announced, one generated, then the end.
    if (delegate)
        delegate->willUseExporterWithFrames(1);
    QMExportResources resources;
    if (isValid())
        resources = resourcesForCanvas(canvas, renderer, ParameterValues(), delegate);
    else
        reportProblem(delegate, QStringLiteral("The export settings of “%1” (“%2”) are not valid; nothing was exported.")
                                    .arg(canvas.name(), filenameForCanvasName(canvas.identifier())));
    if (delegate) {
        delegate->didGenerateFrameWithinExporter();
        delegate->didEndUsingExporter();
    }
    return resources;
}

QMExportResources QMCanvasExporter::resourcesForCanvas(QMCanvas &, qm::Object &, const ParameterValues &,
                                                       QMCanvasExporterDelegate *) const
{
    // Reached when a subclass does not override this overload; it logs and returns empty resources
    // instead of stopping the program.
    qm::Logger::log(QStringLiteral("ASSERT FAILED: %1")
                        .arg(QStringLiteral("This method should be only called for specific exporter (subclass of this class)")));
    return {};
}

bool QMCanvasExporter::isEqualToExporter(const QMCanvasExporterInterface &other) const
{
    // The typeid test keeps two different subclasses with the same settings apart. Null and empty
    // strings compare equal in Qt, so the null state of the suffix is compared separately.
    const auto *exporter = dynamic_cast<const QMCanvasExporter *>(&other);
    // An unordered comparison (a NaN) counts as different.
    return exporter && typeid(*exporter) == typeid(*this) && exporter->m_suffix == m_suffix
        && exporter->m_suffix.isNull() == m_suffix.isNull() && exporter->m_size == m_size
        && exporter->m_sizeType == m_sizeType;
}

std::size_t QMCanvasExporter::exporterHash() const
{
    // Size and size type are left out, so exporters that differ only in those share a hash and
    // isEqualToExporter has to tell them apart.
    return std::size_t(qHash(m_suffix + extension()));
}

QString QMCanvasExporter::filenameForCanvasName(const QString &canvasName) const
{
    return filenameOfExporter(*this, canvasName);
}

bool QMCanvasExporter::isValid() const
{
    // A null suffix (none in the archive, or one the decoder dropped) names like the empty one.
    if (!m_suffix.isNull() && !QMExportFileName::isSafeSuffix(m_suffix))
        return false;
    // An exporter that does not use its size is valid whatever the size fields hold.
    if (!usesSize())
        return true;
    return std::isfinite(m_size) && m_size > 0 && (m_sizeType == kScale || m_sizeType == kWidth || m_sizeType == kHeight);
}

QString QMCanvasExporter::filenameOfExporter(const QMCanvasExporterInterface &exporter, const QString &canvasName)
{
    // A null suffix (an archive without a usable one) names like the empty one.
    return canvasName + exporter.suffix() + exporter.extension();
}

QString QMCanvasExporter::defaultSuffixForExporter(const QMCanvasExporterInterface &exporter)
{
    // A width or height of 2 is a number of pixels, not a factor, so it must not earn “@2x”.
    if (exporter.sizeType() != kScale)
        return QString(QLatin1String(""));
    if (exporter.size() == 2)
        return QStringLiteral("@2x");
    if (exporter.size() == 3)
        return QStringLiteral("@3x");
    return QString(QLatin1String(""));
}

std::vector<std::shared_ptr<qm::Archivable>> QMCanvasExporter::sortedExportersForSet(
    const std::vector<std::shared_ptr<qm::Archivable>> &exporters)
{
    std::vector<std::shared_ptr<qm::Archivable>> sorted = exporters;
    // An object that is not an exporter gets a pair of null strings and so sorts to the front.
    const auto keyOf = [](const std::shared_ptr<qm::Archivable> &object) {
        const auto *e = dynamic_cast<const QMCanvasExporterInterface *>(object.get());
        return e ? std::make_pair(e->suffix(), e->extension()) : std::make_pair(QString(), QString());
    };
    // The extension decides only between equal suffixes; when both match, the stable sort keeps
    // the given order.
    std::stable_sort(sorted.begin(), sorted.end(), [&](const auto &a, const auto &b) {
        const auto ka = keyOf(a), kb = keyOf(b);
        const int bySuffix = ka.first.compare(kb.first);
        return bySuffix != 0 ? bySuffix < 0 : ka.second.compare(kb.second) < 0;
    });
    return sorted;
}

void QMCanvasExporter::getExportSize(qm::Size *pixels, double *scale, QMCanvas &canvas) const
{
    const qm::Size symbol = canvas.symbolSize();
    const double v = m_size;
    double s = 0, w = 0, h = 0;
    // For a symbol of 100 × 50, scale 2 gives 200 × 100, width 30 gives scale 0.3 and 30 × 15, and
    // height 25 gives scale 0.5 and 50 × 25. The side that was asked for comes straight from the
    // size, not through the scale, so division noise cannot alter it.
    switch (m_sizeType) {
    case kScale:
        s = v;
        w = pixelsUp(symbol.width * s);
        h = pixelsUp(symbol.height * s);
        break;
    case kWidth:
        // A symbol without width makes the scale infinite or NaN, which exportSizeForCanvas
        // refuses.
        s = v / symbol.width;
        w = pixelsUp(v);
        h = pixelsUp(symbol.height * s);
        break;
    case kHeight:
        s = v / symbol.height;
        w = pixelsUp(symbol.width * s);
        h = pixelsUp(v);
        break;
    // An unknown type leaves everything zero, which exportSizeForCanvas refuses as well.
    default:
        break;
    }
    if (pixels)
        *pixels = qm::Size(w, h);
    if (scale)
        *scale = s;
}

bool QMCanvasExporter::exportSizeForCanvas(QMCanvas &canvas, ExportSize *size, QString *problem) const
{
    qm::Size pixels;
    double scale = 0;
    getExportSize(&pixels, &scale, canvas);
    // A NaN fails these comparisons, so it never fits. The product is taken in double, where it
    // cannot overflow as an int would.
    const bool fits = std::isfinite(scale) && scale > 0 && pixels.width >= 1 && pixels.height >= 1
                   && pixels.width <= kMaxSide && pixels.height <= kMaxSide
                   && pixels.width * pixels.height <= kMaxPixelCount;
    if (!fits) {
        if (problem) {
            // Numbers are quoted only when they are finite; otherwise the message says that there
            // is no size.
            const bool finite = std::isfinite(pixels.width) && std::isfinite(pixels.height);
            *problem = finite && std::isfinite(scale)
                           ? QStringLiteral("“%1” would be %2 × %3 pixels; an image takes 1 to %4 pixels a side and "
                                            "at most %5 pixels.")
                                 .arg(filenameForCanvasName(canvas.identifier()))
                                 .arg(pixels.width, 0, 'f', 0)
                                 .arg(pixels.height, 0, 'f', 0)
                                 .arg(kMaxSide)
                                 .arg(kMaxPixelCount, 0, 'f', 0)
                           : QStringLiteral("“%1” has no finite size.").arg(filenameForCanvasName(canvas.identifier()));
        }
        return false;
    }
    // Converted to int only after the limits are checked, since converting a NaN or an
    // out-of-range double is undefined. On failure the caller's size stays untouched.
    if (size)
        *size = ExportSize{int(pixels.width), int(pixels.height), scale};
    return true;
}

QString QMCanvasExporter::description() const
{
    return QStringLiteral("<%1: 0x%2 '%3.%4'>")
        .arg(archiveClassName())
        .arg(quintptr(this), 0, 16)
        .arg(m_suffix, extension());
}

void QMCanvasExporter::encodeWithCoder(qm::KeyedArchiver &coder)
{
    // A null suffix is recorded by leaving the key out, which keeps it distinct from an empty one.
    if (!m_suffix.isNull())
        coder.encodeObject(qm::ArchiveValue(m_suffix), QStringLiteral("suffix"));
    coder.encodeDouble(m_size, QStringLiteral("size"));
    coder.encodeInt32(m_sizeType, QStringLiteral("sizeType"));
}

void QMCanvasExporter::initWithCoder(qm::KeyedUnarchiver &coder)
{
    const QString suffix = coder.decodeString(QStringLiteral("suffix"));
    // An unsafe suffix is dropped without failing the decoding; the exporter then names its files
    // as if it had none.
    m_suffix = QMExportFileName::isSafeSuffix(suffix) ? suffix : QString();
    // A missing size becomes 0, which isValid rejects for an exporter that uses its size.
    m_size = coder.containsValueForKey(QStringLiteral("size")) ? coder.decodeDouble(QStringLiteral("size")) : 0.0;
    m_sizeType = coder.containsValueForKey(QStringLiteral("sizeType")) ? coder.decodeInt(QStringLiteral("sizeType")) : 0;
}

void QMCanvasExporter::reportProblem(QMCanvasExporterDelegate *delegate, const QString &message)
{
    QMCanvas::reportExportProblem(delegate, message);
}
