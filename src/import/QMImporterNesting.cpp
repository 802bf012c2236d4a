#include "document/QMCanvas.h"
#include "foundation/QMProgress.h"
#include "import/QMImportIssue.h"
#include "import/QMImporter.h"
#include "import/QMImporterDelegate.h"

namespace {

// What a nested importer tells its outer importer, which acts as its delegate: canvases and
// images go on to the outer delegate, issues are registered with the outer importer, and
// cancelling the outer importer cancels the nested one.
class NestedImportRelay : public QMImporterDelegate {
public:
    explicit NestedImportRelay(QMImporter &outer) : m_outer(outer) {}

    void importWillStartSequence(unsigned) override {}
    void importWillBeginWithType(const QString &, const QString &title) override
    {
        if (!title.isEmpty())
            m_outer.setTitle(title);
    }
    void importCreatedCanvas(const std::shared_ptr<QMCanvas> &canvas) override
    {
        if (QMImporterDelegate *delegate = m_outer.delegate())
            delegate->importCreatedCanvas(canvas);
    }
    void importFinishedCanvas(const std::shared_ptr<QMCanvas> &canvas,
                              const std::vector<std::shared_ptr<QMGraphic>> &graphics, const qm::Rect &box) override
    {
        if (QMImporterDelegate *delegate = m_outer.delegate())
            delegate->importFinishedCanvas(canvas, graphics, box);
    }
    bool importShouldCancel() override { return m_outer.isCancelled(); }
    void importDidUpdateProgressTo(double, const QString &) override {}
    void importResultedInImage(const std::shared_ptr<QMImage> &image, bool created) override
    {
        if (QMImporterDelegate *delegate = m_outer.delegate())
            delegate->importResultedInImage(image, created);
    }
    void importFinishedWithIssues(const std::vector<QMImportIssue> &issues) override
    {
        for (const QMImportIssue &issue : issues)
            m_outer.registerIssue(issue);
    }
    void importFailedWithIssue(const QMImportIssue &issue) override { m_outer.registerIssue(issue); }
    void importDidCancel() override {}
    void importDidEndSequence() override {}

private:
    QMImporter &m_outer;
};

} // namespace

bool QMImporter::importNestedData(const QByteArray &data, const QString &type)
{
    const Ptr nested = importerForData(data, type, document());
    if (!nested) {
        registerIssue(issueOfUnsupportedFile(QUrl(), type));
        return false;
    }
    NestedImportRelay relay(*this);
    // Canvases of its own are named after this importer's input.
    nested->setTitle(title());
    nested->setPreferredCanvas(m_preferredCanvas);
    nested->setPreferredPosition(m_preferredPosition);
    nested->setDelegate(&relay);
    if (const std::shared_ptr<QMProgress> progress = currentProgress())
        nested->setMainProgress(progress->childForWork(progress->remainingWork(), 1));
    if (nested->isCancelled())
        return false;
    const bool setUp = nested->performSetup();
    relay.importWillBeginWithType(nested->typeDescription(), nested->title());
    // Inside this importer's undo group and change batch: a failure here undoes this whole
    // import, nothing of it is left behind.
    const bool imported = setUp && nested->importContent();
    if (nested->mainProgress())
        nested->mainProgress()->finish();
    if (nested->isCancelled())
        return false;
    if (nested->fatalIssue())
        relay.importFailedWithIssue(*nested->fatalIssue());
    else
        relay.importFinishedWithIssues(nested->issues());
    return imported && !nested->fatalIssue();
}
