#include "import/QMImporter.h"

#include <new>

#include "document/QMCanvas.h"
#include "document/QMDocument.h"
#include "document/QMUndoManager.h"
#include "foundation/QMProgress.h"
#include "import/QMImporterDelegate.h"
#include "library/QMFont.h"
#include "platform/Logger.h"

QMImporter::QMImporter(const QByteArray &data, const QString &type, QMDocument &document)
    : m_data(data), m_UTI(type), m_document(std::static_pointer_cast<QMDocument>(document.shared_from_this()))
{
    QM_ASSERT_PARAM(type.size() > 0);
}

QMImporter::~QMImporter()
{
    // A current canvas keeps the document's name batch open.
    if (m_isAddingNames)
        m_document->endMultipleNamesAddition();
}

namespace {

// A title a file names itself with ("Q3/Q4 results") is no path: only an extension of its
// last part goes, and a name that is all extension (".hidden") keeps it.
QString titleLessPathExtension(const QString &title)
{
    const qsizetype slash = title.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = title.lastIndexOf(QLatin1Char('.'));
    if (dot <= slash + 1)
        return title;
    return title.left(dot);
}

} // namespace

// ---- Run ----------------------------------------------------------------------------------------

bool QMImporter::run()
{
    if (isCancelled())
        return false;
    if (m_mainProgress)
        m_mainProgress->setTitle(title().isEmpty() ? QString() : title());
    const bool setUp = performSetup();
    if (m_delegate)
        m_delegate->importWillBeginWithType(typeDescription(), title());
    const bool imported = setUp && performImport();
    if (m_mainProgress)
        m_mainProgress->finish();
    if (m_delegate) {
        if (isCancelled())
            m_delegate->importDidCancel();
        else if (m_fatalIssue)
            m_delegate->importFailedWithIssue(*m_fatalIssue);
        else
            m_delegate->importFinishedWithIssues(m_issues);
    }
    return imported;
}

bool QMImporter::guardedBlock(const std::function<bool()> &block)
{
    try {
        return block();
    } catch (const std::bad_alloc &) {
        qm::Logger::log(QStringLiteral("Import exception: not enough memory"));
        registerImportFailure(QStringLiteral("Not enough memory to import the file."));
        return false;
    } catch (const std::exception &e) {
        // The reader's reason names what failed (the block cut short, the bound passed).
        const QString reason = QString::fromLocal8Bit(e.what()).trimmed();
        qm::Logger::log(QStringLiteral("Import exception: %1").arg(reason));
        if (!reason.isEmpty()) {
            registerImportFailure(QStringLiteral("Unexpected error happened: %1.").arg(reason));
            return false;
        }
    } catch (...) {
        qm::Logger::log(QStringLiteral("Import exception"));
    }
    registerImportFailure(QStringLiteral("Unexpected error happened."));
    return false;
}

bool QMImporter::performSetup()
{
    guardedBlock([this] {
        setup();
        return true;
    });
    return !isCancelled() && !m_fatalIssue;
}

bool QMImporter::performImport()
{
    QMDocument &document = *m_document;
    QMUndoManager &undo = *document.undoManager();
    // The import is one undo group of its own, not part of an event's automatic group.
    undo.closeEventGroup();
    const bool groupsByEvent = undo.groupsByEvent();
    undo.setGroupsByEvent(false);
    undo.beginUndoGrouping();
    // A marker keeps the group from being dropped as empty, so that undoing it after a
    // failure never undoes the step before the import.
    const int marker = 0;
    undo.registerUndo(&marker, [] {});
    undo.disableUndoRegistration();
    document.beginChanges();

    const bool imported = importContent();

    document.endChanges();
    undo.enableUndoRegistration();
    undo.endUndoGrouping();
    undo.setGroupsByEvent(groupsByEvent);

    if (m_fatalIssue || isCancelled() || !imported) {
        document.performUndoAndPurgeRedo();
        return false;
    }
    undo.setActionName(QStringLiteral("Import"));
    // A group that holds the marker alone disappears with it (named first: naming after it
    // went would rename the step before).
    undo.removeAllActionsWithTarget(&marker);
    return true;
}

bool QMImporter::importContent()
{
    bool imported = false;
    try {
        if (wantsCanvas()) {
            std::shared_ptr<QMCanvas> canvas = m_preferredCanvas;
            if (!canvas) {
                canvas = createCanvasWithTitle(titleLessPathExtension(title()), size());
            }
            setCurrentCanvas(canvas);
        }
        imported = guardedBlock([this] { return import(); });
        finalizeCurrentCanvas();
    } catch (...) {
        // What the guard does not cover (making or completing the canvas) fails the import
        // as well; the caller's undo group still closes.
        registerImportFailure(QStringLiteral("Unexpected error happened."));
        setCurrentCanvas(nullptr);
    }
    return imported;
}

bool QMImporter::isCancelled()
{
    if (!m_isCancelled && m_delegate)
        m_isCancelled = m_delegate->importShouldCancel();
    return m_isCancelled;
}

// ---- Progress -------------------------------------------------------------------------------------

void QMImporter::setMainProgress(std::shared_ptr<QMProgress> progress)
{
    m_mainProgress = progress;
    m_currentProgress = std::move(progress);
}

std::shared_ptr<QMProgress> QMImporter::currentProgress()
{
    if (m_currentProgress && m_currentProgress->isFinished() && m_currentProgress != m_mainProgress) {
        m_currentProgress = m_currentProgress->findUnfinishedParent();
        if (!m_currentProgress)
            m_currentProgress = m_mainProgress;
    }
    if (!m_currentProgress)
        m_currentProgress = m_mainProgress;
    return m_currentProgress;
}

std::shared_ptr<QMProgress> QMImporter::startChildProgress(const QString &title,
                                                       const std::function<double(const QMProgress &)> &work,
                                                       double totalWork)
{
    std::shared_ptr<QMProgress> parent = currentProgress();
    if (!parent)
        return nullptr;
    auto child = parent->childForWork(work(*parent), totalWork);
    child->setTitle(title);
    m_currentProgress = child;
    return child;
}

std::shared_ptr<QMProgress> QMImporter::startProgressPhase(const QString &title, double fraction)
{
    return startChildProgress(title, [fraction](const QMProgress &p) { return fraction * p.remainingWork(); }, 1);
}

std::shared_ptr<QMProgress> QMImporter::splitProgressTo(const QString &title, double count)
{
    return startChildProgress(title, [](const QMProgress &) { return 1.0; }, count);
}

// ---- Issues ---------------------------------------------------------------------------------------

void QMImporter::registerIssue(const std::optional<QMImportIssue> &issue)
{
    if (!issue)
        return;
    for (const QMImportIssue &registered : m_issues)
        if (registered == *issue)
            return;
    if (issue->isFailure()) {
        qm::Logger::log(QStringLiteral("Import Failed: %1").arg(issue->message()));
        m_fatalIssue = issue;
    }
    m_issues.push_back(*issue);
}

void QMImporter::registerImportFailure(const QString &message)
{
    registerIssue(QMImportIssue(QMImportIssue::Failure, QMImportIssue::importFailure(), QString(), title(), message));
}
