/*
 * Turns what the code generators produce into named bytes ready for writing. The SVG path runs one
 * generator for each chosen canvas and merges the results, while the Stylebook path runs one for
 * the whole document. Both pass through dataOfResources, where the two flags and the end of each
 * name decide what is kept.
 */
#include "export/QMExportedCode.h"

#include "codegen/core/QMCodeStylebook.h"
#include "codegen/web/QMCodeSVG.h"
#include "document/QMCanvas.h"
#include "document/QMDocument.h"

QMExportResources QMExportedCode::dataOfResources(const QMCodeResources &resources, bool sources, bool images)
{
    static const char *const kImageExtensions[] = {".png", ".jpg", ".gif"};
    static const char *const kSourceExtensions[] = {".m", ".swift", ".html", ".h", ".js", ".cs", ".css", ".svg"};
    const auto endsWithOneOf = [](const QString &name, const auto &extensions) {
        // The comparison is case-sensitive, so "A.PNG" matches neither list and is left out.
        return std::any_of(std::begin(extensions), std::end(extensions),
                           [&](const char *extension) { return name.endsWith(QLatin1String(extension)); });
    };
    QMExportResources data;
    for (const auto &[name, resource] : resources) {
        // The name picks the branch and the stored type must then agree: a ".png" entry that holds
        // text, or an ".svg" entry that holds bytes, is dropped silently. With images off, a
        // ".png" name falls to the second test and fails there too.
        if (images && endsWithOneOf(name, kImageExtensions)) {
            if (const auto *bytes = std::get_if<QByteArray>(&resource))
                data.emplace(name, *bytes);
        } else if (sources && endsWithOneOf(name, kSourceExtensions)) {
            if (const auto *text = std::get_if<QString>(&resource))
                data.emplace(name, text->toUtf8());
        }
    }
    return data;
}

QMExportResources QMExportedCode::svgResourcesForCanvas(QMDocument &document, QMCanvas *canvas, bool sources, bool images)
{
    std::vector<QMCanvas *> canvases;
    if (canvas) {
        canvases.push_back(canvas);
    } else {
        // These pointers are borrowed, so the document must keep its canvases alive until the loop
        // below is done.
        for (const auto &each : document.allCanvases())
            canvases.push_back(each.get());
    }
    QMExportResources data;
    for (QMCanvas *each : canvases) {
        // The generator takes shared ownership, so a canvas passed in must already be held by a
        // shared_ptr; shared_from_this throws otherwise.
        const auto shared = std::dynamic_pointer_cast<QMCanvas>(each->shared_from_this());
        const auto graphics = each->allNonHiddenGraphics();
        const auto code = QMCodeSVG::codeForCanvas(shared, QMCode::GraphicSet(graphics.begin(), graphics.end()),
                                                   document.sharedLibrary());
        if (!code)
            continue;
        // Generation comes first, then the resources are read. A canvas for which no generator was
        // made has been skipped, and the others still yield their files.
        code->generate();
        data.merge(dataOfResources(code->resources(), sources, images));
    }
    return data;
}

QMExportResources QMExportedCode::stylebookResources(QMDocument &document, bool sources, bool images)
{
    const auto stylebook = QMCodeStylebook::stylebookCodeWithIdentifier(
        document.stylebookIdentifier(), document.projectName(), document.authorName(), document.companyName(),
        document.desks(), document.sharedLibrary(), document.operatingSystem(), document.memoryManagement(),
        document.iosVersion(), document.osxVersion());
    // A null generator gives an empty result, not an error.
    return stylebook ? dataOfResources(stylebook->resources(), sources, images) : QMExportResources();
}
