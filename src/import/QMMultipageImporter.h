#pragma once

#include <memory>
#include <vector>

#include "import/QMImporter.h"

// The base of importers whose input has pages. One page imports like any single drawing
// (into the preferred canvas or one new canvas); several pages get one new canvas each,
// made up front and filled page by page, each page guarded on its own: a failing page does
// not stop the others, and the run then undoes the whole import.
class QMMultipageImporter : public QMImporter {
public:
    static QString className() { return QStringLiteral("QMMultipageImporter"); }

    using QMImporter::QMImporter;

    bool wantsCanvas() const override { return numberOfPages() == 1; }
    bool import() override;

    virtual std::size_t numberOfPages() const { return 0; }
    // The title with " (Page n)" when there are several pages.
    virtual QString titleForPageAtIndex(std::size_t index) const;
    virtual qm::Size sizeForPageAtIndex(std::size_t) const { return size(); }
    // Imports one page into the current canvas; true on success.
    virtual bool importPageAtIndex(std::size_t index) = 0;

    std::vector<std::shared_ptr<QMCanvas>> buildCanvasesForAllPages();
    // Canvases for the first count pages (fewer when the import is cancelled meanwhile).
    std::vector<std::shared_ptr<QMCanvas>> buildCanvasesForPages(std::size_t count);
};
