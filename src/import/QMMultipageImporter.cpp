/*
 * Imports a document of several pages by giving each page its own canvas. All canvases are created
 * first, then each is made current, filled by importPageAtIndex and finalized. Subclasses supply
 * the number of pages, their sizes and their content. A failed page does not stop the following
 * ones, but cancelling does.
 */
#include "import/QMMultipageImporter.h"

#include <algorithm>

#include "document/QMCanvas.h"
#include "document/QMDocument.h"
#include "foundation/QMProgress.h"
#include "import/QMImporterDelegate.h"

bool QMMultipageImporter::import()
{
    // Without a delegate there is no limit. With 5 pages and a limit of 3, three canvases are made
    // and the progress counts to 3.
    const std::size_t count = std::min(numberOfPages(), delegate() ? delegate()->importPageLimit() : numberOfPages());
    if (count == 0) {
        registerIssue(QMImportIssue(QMImportIssue::Warning, QMImportIssue::emptyDocument(), title(), QString(),
                                    QStringLiteral("Document is empty.")));
        return false;
    }
    // Tests the real number of pages, not the limited one. A single page gets no canvas here.
    if (numberOfPages() == 1)
        return importPageAtIndex(0);

    const std::shared_ptr<QMProgress> pages = splitProgressTo(QStringLiteral("Pages"), double(count));
    const QString mainTitle = mainProgress() ? mainProgress()->title() : QString();
    const std::vector<std::shared_ptr<QMCanvas>> canvases = buildCanvasesForPages(count);
    bool allImported = true;
    // Runs over the canvases, since cancelling can leave fewer of them than count.
    for (std::size_t i = 0; i < canvases.size(); ++i) {
        const QString pageText = QStringLiteral("Page %1 of %2").arg(i + 1).arg(count);
        if (mainProgress())
            mainProgress()->setTitle(mainTitle.isEmpty() ? pageText : QStringLiteral("%1 (%2)").arg(mainTitle, pageText));
        setCurrentCanvas(canvases[i]);
        const bool imported = guardedBlock([this, i] { return importPageAtIndex(i); });
        allImported = allImported && imported;
        // Also done after a failed or cancelled page, so no canvas stays unfinished.
        finalizeCurrentCanvas();
        if (isCancelled())
            break;
        if (pages)
            pages->advanceWorkBy(1);
    }
    if (pages)
        pages->finish();
    return allImported;
}

// The third page of "Report" is called "Report (Page 3)", or "Page 3" without a title.
QString QMMultipageImporter::titleForPageAtIndex(std::size_t index) const
{
    if (numberOfPages() < 2)
        return title();
    const QString number = QString::number(index + 1);
    if (!title().isEmpty())
        return QStringLiteral("%1 (Page %2)").arg(title(), number);
    return QStringLiteral("Page %1").arg(number);
}

std::vector<std::shared_ptr<QMCanvas>> QMMultipageImporter::buildCanvasesForAllPages()
{
    return buildCanvasesForPages(numberOfPages());
}

std::vector<std::shared_ptr<QMCanvas>> QMMultipageImporter::buildCanvasesForPages(std::size_t count)
{
    std::vector<std::shared_ptr<QMCanvas>> canvases;
    document().beginMultipleNamesAdditionToNamespace(nullptr);
    // The desk's bounds grow by each new canvas: kept here instead of measured over all canvases
    // for every page.
    beginCanvasPlacementRun();
    try {
        // Cancelling ends the loop early, and the shorter list is returned.
        for (std::size_t i = 0; i < count && !isCancelled(); ++i)
            canvases.push_back(createCanvasWithTitle(titleForPageAtIndex(i), sizeForPageAtIndex(i)));
    } catch (...) {
        // Both runs must be closed on an exception too, in the reverse order of their opening.
        endCanvasPlacementRun();
        document().endMultipleNamesAddition();
        throw;
    }
    endCanvasPlacementRun();
    document().endMultipleNamesAddition();
    return canvases;
}
