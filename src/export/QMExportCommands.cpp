#include "export/QMExportCommands.h"

#include <pwd.h>
#include <unistd.h>

#include <variant>

#include <QCoreApplication>

#include "canvas/render/QMCanvasRenderer.h"
#include "canvas/render/QMDocumentRenderer.h"
#include "canvas/render/QMRenderingView.h"
#include "codegen/core/QMCode.h"
#include "codegen/core/QMCodeStylebook.h"
#include "document/QMCanvas.h"
#include "document/QMDocument.h"
#include "export/QMCanvasExporterSequence.h"
#include "export/QMExportProgressController.h"
#include "export/QMExportWriter.h"
#include "platform/DrawingContext.h"
#include "platform/Image.h"

namespace {

QByteArray resourceBytes(const QMCodeResource &resource)
{
    if (const auto *data = std::get_if<QByteArray>(&resource))
        return *data;
    return std::get<QString>(resource).toUtf8();
}

bool hasAnySuffix(const QString &name, std::initializer_list<const char *> suffixes)
{
    for (const char *suffix : suffixes)
        if (name.endsWith(QLatin1String(suffix)))
            return true;
    return false;
}

constexpr std::initializer_list<const char *> kExportedImageSuffixes = {".png", ".jpg", ".gif"};

QMDocument::ExportResources stylebookResourcesOfDocument(QMDocument &document, bool exportSources, bool exportImages)
{
    const auto stylebook = QMCodeStylebook::stylebookCodeWithIdentifier(
        document.stylebookIdentifier(), document.projectName(), document.authorName(), document.companyName(),
        document.desks(), document.sharedLibrary(), document.operatingSystem(), document.memoryManagement(),
        document.iosVersion(), document.osxVersion());
    QMDocument::ExportResources files;
    if (!stylebook->hasGenerator())
        return files;
    for (const auto &[name, resource] : stylebook->resources()) {
        if (exportImages && hasAnySuffix(name, kExportedImageSuffixes))
            files[name] = resourceBytes(resource);
        else if (exportSources
                 && hasAnySuffix(name, {".m", ".swift", ".html", ".h", ".js", ".cs", ".css", ".svg"}))
            files[name] = resourceBytes(resource);
    }
    return files;
}

QMDocument::ExportResources svgResourcesOfDocument(QMDocument &document, QMCanvas *only, bool exportSources,
                                                   bool exportImages)
{
    QMDocument::ExportResources files;
    for (const auto &canvas : document.allCanvases()) {
        if (only && canvas.get() != only)
            continue;
        QMCode::GraphicSet graphics;
        for (const auto &graphic : canvas->allNonHiddenGraphics())
            graphics.insert(graphic);
        const auto code = QMCode::codeForCanvas(canvas, graphics, document.sharedLibrary(), 32,
                                                document.memoryManagement(), document.iosVersion(),
                                                document.osxVersion(), document.resolutionBehavior(),
                                                document.stylebookIdentifier());
        if (!code)
            continue;
        code->generate();
        for (const auto &[name, resource] : code->resources()) {
            if (exportImages && hasAnySuffix(name, kExportedImageSuffixes))
                files[name] = resourceBytes(resource);
            else if (exportSources && name.endsWith(QLatin1String(".svg")))
                files[name] = resourceBytes(resource);
        }
    }
    return files;
}

std::optional<QByteArray> dataOfCanvasOfType(QMCanvas &canvas, int type, double scale)
{
    QByteArray data;
    switch (type) {
    case 1:
    case 3:
        data = QMExportCommands::bitmapDataOfCanvas(canvas, type == 3, scale);
        break;
    case 2:
        data = QMExportCommands::pdfDataOfCanvas(canvas, scale);
        break;
    case 5:
        data = QMRenderingView::EPSDataFromCanvas(canvas, scale);
        break;
    default:
        break;
    }
    if (data.isEmpty())
        return std::nullopt;
    return data;
}

} // namespace

QString QMExportCommands::userFullName()
{
    const passwd *entry = getpwuid(getuid());
    if (!entry || !entry->pw_gecos)
        return {};
    return QString::fromLocal8Bit(entry->pw_gecos).section(QLatin1Char(','), 0, 0);
}

QString QMExportCommands::creatorName()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("Quillmark") : QStringLiteral("Quillmark %1").arg(version);
}

QByteArray QMExportCommands::pdfDataOfCanvas(QMCanvas &canvas, double scale)
{
    const auto view = QMRenderingView::viewWithCanvas(canvas, scale);
    const qm::DocumentInfo info{canvas.name(), userFullName(), creatorName()};
    QByteArray data;
    {
        auto context = qm::DrawingContext::makeDocument(qm::DrawingContext::Target::PDF, &data, view->bounds().size, info);
        if (!context)
            return {};
        view->drawRect(*context, view->bounds());
        if (!context->finish())
            return {};
    }
    return data;
}

QByteArray QMExportCommands::bitmapDataOfCanvas(QMCanvas &canvas, bool tiff, double scale)
{
    const auto renderer = std::dynamic_pointer_cast<QMCanvasRenderer>(canvas.renderer());
    if (!renderer)
        return {};
    const std::uint32_t mode =
        canvas.isBackgroundExported() ? (QMCanvasRenderer::kBackground | QMCanvasRenderer::kContent)
                                      : QMCanvasRenderer::kContent;
    const qm::Image image = renderer->imageForRect(qm::Rect(0, 0, canvas.width(), canvas.height()), scale, mode);
    if (image.isNull())
        return {};
    qm::ImageEncodeOptions options;
    options.alpha = !image.isOpaque();
    return image.encode(tiff ? qm::ImageFileType::TIFF : qm::ImageFileType::PNG, options);
}

void QMExportCommands::install()
{
    QMCanvasExporterSequence::registerArchiveClasses();
    QMDocument::ExportServices services;
    services.makeProgressController = [](QMDocument &document) -> std::shared_ptr<QMCanvasExporterDelegate> {
        return std::make_shared<QMExportProgressController>(document);
    };
    services.makeRenderer = [](QMDocument &document, const QMDocument::CanvasList &canvases) {
        std::vector<QMCanvas *> included;
        for (const auto &canvas : canvases)
            included.push_back(canvas.get());
        return std::static_pointer_cast<qm::Object>(QMDocumentRenderer::rendererWithDocument(document, included));
    };
    services.stylebookResources = stylebookResourcesOfDocument;
    services.svgResources = svgResourcesOfDocument;
    services.dataOfCanvas = [](QMDocument &, QMCanvas &canvas, int type, double scale) {
        return dataOfCanvasOfType(canvas, type, scale);
    };
    services.writeResources = [](const QMDocument::ExportResources &files, const QString &folder,
                                 QMCanvasExporterDelegate *delegate) {
        const QMExportWriter::Result written = QMExportWriter::writeResources(files, folder, delegate);
        return QMDocument::ExportWriteResult{written.completed, written.message, written.informativeText};
    };
    QMDocument::setExportServices(std::move(services));
}
