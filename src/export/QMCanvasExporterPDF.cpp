/*
 * Turns a canvas into PDF, EPS, PNG or TIFF bytes through its own rendering, not the compiled
 * drawing. resourcesForCanvas uses the PDF branch of dataOfCanvas at scale 1, and the PDF and EPS
 * branches add the title, author and creator gathered by documentInfoOfCanvas.
 */
#include "export/QMCanvasExporterPDF.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

#include "QMShortVersion.h"
#include "canvas/render/QMCanvasRenderer.h"
#include "canvas/render/QMRenderingView.h"
#include "document/QMCanvas.h"
#include "platform/Logger.h"

// The document renderer and the parameter values are ignored, so different values give the same
// drawing.
QMExportResources QMCanvasExporterPDF::resourcesForCanvas(QMCanvas &canvas, qm::Object &, const ParameterValues &,
                                                          QMCanvasExporterDelegate *delegate) const
{
    const QString name = filenameForCanvasName(canvas.identifier());
    QByteArray data = dataOfCanvas(canvas, kPDF, 1.0);
    if (data.isEmpty()) {
        reportProblem(delegate, QStringLiteral("“%1” was not exported: the PDF document could not be made.").arg(name));
        return {};
    }
    return {{name, std::move(data)}};
}

QByteArray QMCanvasExporterPDF::dataOfCanvas(QMCanvas &canvas, int type, double scale)
{
    switch (type) {
    case kPDF:
        return QMRenderingView::PDFDataFromCanvas(canvas, scale, documentInfoOfCanvas(canvas));
    case kEPS:
        return QMRenderingView::EPSDataFromCanvas(canvas, scale, documentInfoOfCanvas(canvas));
    case kPNG:
    case kTIFF: {
        const auto renderer = std::dynamic_pointer_cast<QMCanvasRenderer>(canvas.renderer());
        if (!renderer)
            return {};
        // Content is drawn in both cases; the canvas's setting only adds the background.
        const std::uint32_t mode = canvas.isBackgroundExported()
                                       ? QMCanvasRenderer::kBackground | QMCanvasRenderer::kContent
                                       : QMCanvasRenderer::kContent;
        const qm::Image image = renderer->imageForRect(qm::Rect(qm::Point(), canvas.size()), scale, mode);
        if (image.isNull())
            return {};
        qm::ImageEncodeOptions options;
        options.alpha = !image.isOpaque();
        return image.encode(type == kPNG ? qm::ImageFileType::PNG : qm::ImageFileType::TIFF, options);
    }
    default:
        qm::Logger::log(QStringLiteral("ASSERT FAILED: %1").arg(QStringLiteral("export type not implemented")));
        return {};
    }
}

qm::DocumentInfo QMCanvasExporterPDF::documentInfoOfCanvas(const QMCanvas &canvas)
{
    return qm::DocumentInfo{canvas.name(), userFullName(), creator()};
}

QString QMCanvasExporterPDF::userFullName()
{
    // sysconf returns -1 when the system states no limit, hence the fallback size.
    long bufferSize = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size_t(bufferSize > 0 ? bufferSize : 16384));
    passwd entry{};
    passwd *found = nullptr;
    // getpwuid_r returns 0 with a null result when the user has no entry, so both are checked. The
    // strings of entry point into buffer, which must live until the name is converted.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_gecos)
        return {};
    // A field of "Full Name,Room,Phone" gives "Full Name".
    return QString::fromLocal8Bit(found->pw_gecos).section(QLatin1Char(','), 0, 0).trimmed();
}

QString QMCanvasExporterPDF::creator()
{
    return QStringLiteral("%1 %2").arg(QStringLiteral("Quillmark"), QStringLiteral(QM_SHORT_VERSION));
}
