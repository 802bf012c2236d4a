#pragma once

#include <cstddef>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <unordered_set>
#include <vector>

#include "document/QMDocument.h"
#include "import/QMImportIssue.h"
#include "import/QMImporterDelegate.h"

class QMImportProgressSheet;

// Posted after an import put an image into the library, object the document, user info
// {"item": the image}: the library sidebar opens the image's editor.
inline constexpr const char *QMEditLibraryItemNotification = "QMEditLibraryItemNotification";

// The delegate of every import the user starts in a document, one per document: it shows
// the progress sheet and answers Cancel, lays the canvases a sequence created out in a grid
// next to each other (as an undo step of its own), shows the failure of an importer in an
// alert and its warnings in a notice, opens the editor of an imported image and focuses the
// canvas view on the result.
// The sheet and the alert come from the registered QMImportUserInterface; without one,
// callers read the failure from lastFailure().
class QMImportProgressController : public QMDocument::ImportDelegate,
                                   public QMImporterDelegate,
                                   public std::enable_shared_from_this<QMImportProgressController> {
public:
    explicit QMImportProgressController(QMDocument &document);
    ~QMImportProgressController() override;

    // The document's controller (made on first use).
    static std::shared_ptr<QMImportProgressController> forDocument(QMDocument &document);
    // Makes every document make its controller of this class.
    static void registerWithDocuments();

    void deleteInitialCanvasAfterImport() override;

    void importWillStartSequence(unsigned count) override;
    void importWillBeginWithType(const QString &typeDescription, const QString &title) override;
    void importCreatedCanvas(const std::shared_ptr<QMCanvas> &canvas) override;
    void importFinishedCanvas(const std::shared_ptr<QMCanvas> &canvas,
                              const std::vector<std::shared_ptr<QMGraphic>> &graphics,
                              const qm::Rect &boundingBox) override;
    bool importShouldCancel() override;
    void importDidUpdateProgressTo(double progress, const QString &title) override;
    void importResultedInImage(const std::shared_ptr<QMImage> &image, bool created) override;
    void importFinishedWithIssues(const std::vector<QMImportIssue> &issues) override;
    void importFailedWithIssue(const QMImportIssue &issue) override;
    void importDidCancel() override;
    void importDidEndSequence() override;
    std::size_t importPageLimit() const override { return m_pageLimit; }
    // The command line writes one page: the pages past the limit are not imported at all.
    void setPageLimit(std::size_t limit) { m_pageLimit = limit; }

    // The failure of the last sequence (cleared when the next one starts), or of the last
    // import that found no importer; kept after it was shown.
    const std::optional<QMImportIssue> &lastFailure() const { return m_lastFailure; }
    // The warnings the importers of the last sequence finished with, in order.
    const std::vector<QMImportIssue> &lastWarnings() const { return m_lastWarnings; }
    // The notice of an import's warnings: each message once, in order, with its count when
    // said again; past a few messages the rest are counted.
    static QString noticeTextForWarnings(const std::vector<QMImportIssue> &warnings);
    // From the start of a sequence until its end has been shown.
    bool isImporting() const { return m_isInSequence || m_isFinishPending; }
    // The status text of the progress sheet for a progress title.
    QString statusTextForTitle(const QString &title) const;
    // (rows, columns) of a grid for that many canvases.
    static std::pair<unsigned, unsigned> gridForCanvasCount(unsigned count);

private:
    using CanvasGroup = std::vector<std::shared_ptr<QMCanvas>>;

    QMImportProgressSheet *progressViewController();
    void finalizeCurrentCanvasGroup();
    CanvasGroup &canvasGroupForSize(qm::Size size);
    void incrementImportIndex();
    void positionAllCanvasGroups();
    void alignCanvasGroupToGrid(const CanvasGroup &group, qm::Point &topLeftOrigin);
    static qm::Point topLeftOriginOfCanvas(const QMCanvas &canvas);
    void finishImportingProgress();

    QMDocument *m_document;
    std::unique_ptr<QMImportProgressSheet> m_progressViewController;
    unsigned m_importCount = 0;
    unsigned m_importIndex = 0;
    bool m_isInSequence = false;
    bool m_isFinishPending = false;
    CanvasGroup m_importedCanvases;
    qm::Rect m_importedRectInSingleCanvas;
    std::optional<CanvasGroup> m_currentCanvasGroup;
    std::vector<std::shared_ptr<CanvasGroup>> m_canvasGroupsInOrder;
    std::vector<std::pair<qm::Size, std::shared_ptr<CanvasGroup>>> m_canvasGroupsBySize;
    // Canvases the running sequence made; only these are laid out.
    std::unordered_set<const QMCanvas *> m_createdCanvases;
    std::shared_ptr<QMCanvas> m_canvasToDelete;
    std::shared_ptr<QMImage> m_imageToEdit;
    std::optional<QMImportIssue> m_issueToAlert;
    std::optional<QMImportIssue> m_lastFailure;
    std::vector<QMImportIssue> m_lastWarnings;
    // The warnings not shown yet: only the sequence that found them shows them.
    std::vector<QMImportIssue> m_warningsToShow;
    std::size_t m_pageLimit = std::numeric_limits<std::size_t>::max();
};
