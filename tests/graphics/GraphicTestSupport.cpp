#include "GraphicTestSupport.h"

#include "graphics/QMGraphic.h"

FakeDocument::FakeDocument() : m_undo(std::make_unique<qm::UndoManager>()), m_library(QMLibrary::library())
{
}

QString FakeDocument::firstAvailableNameForProposedName(const QString &proposedName, const QString &defaultName,
                                                        QMGraphicCanvas *)
{
    QString base = proposedName.isEmpty() ? defaultName : proposedName;
    QString name = base;
    for (int n = 2; m_usedNames.contains(name); ++n)
        name = QStringLiteral("%1 %2").arg(base).arg(n);
    m_usedNames.append(name);
    return name;
}

void FakeCanvas::graphicWillChange(QMGraphic &)
{
    ++willChanges;
    ++changeDepth;
    maxChangeDepth = std::max(maxChangeDepth, changeDepth);
    beginChanges();
}

void FakeCanvas::graphicDidChange(QMGraphic &)
{
    ++didChanges;
    --changeDepth;
    endChanges();
}

void FakeCanvas::graphicWillChangeName(QMGraphic &, const QString &oldIdentifier, const QString &newIdentifier)
{
    nameReports.append(QStringLiteral("will %1>%2").arg(oldIdentifier, newIdentifier));
}

void FakeCanvas::graphicDidChangeName(QMGraphic &, const QString &oldIdentifier, const QString &newIdentifier)
{
    nameReports.append(QStringLiteral("did %1>%2").arg(oldIdentifier, newIdentifier));
}

void FakeCanvas::endChanges()
{
    if (--batchLevel > 0)
        return;
    // The document has finished its model changes.
    std::set<QMGraphic *> flushing;
    flushing.swap(pending);
    for (QMGraphic *g : flushing)
        g->flushPendingKeyChanges();
}

void FakeCanvas::lockAutoresizing()
{
    autoresizing = true;
    for (QMGraphic *g : graphics)
        g->lockAutoresizing();
}

void FakeCanvas::unlockAutoresizing()
{
    invalid.clear();
    for (QMGraphic *g : graphics)
        g->unlockAutoresizing();
    autoresizing = false;
}

void FakeCanvas::setGraphicInvalid(QMGraphic &graphic, bool isInvalid)
{
    if (isInvalid)
        invalid.insert(&graphic);
    else
        invalid.erase(&graphic);
}

GraphicFixture::GraphicFixture() : canvas(&document)
{
    root = QMGraphic::makeWithCanvas<FakeGroup>(&canvas);
    canvas.m_root = root.get();
    canvas.graphics.push_back(root.get());
    document.m_undo->closeEventGroup();
    document.m_undo->removeAllActions();
}

std::shared_ptr<FakeGroup> GraphicFixture::makeGroup(FakeGroup *parent)
{
    auto g = QMGraphic::makeWithCanvas<FakeGroup>(&canvas);
    (parent ? parent : root.get())->addGraphic(g);
    canvas.graphics.push_back(g.get());
    document.m_undo->closeEventGroup();
    document.m_undo->removeAllActions();
    return g;
}

std::shared_ptr<QMRectangularGraphic> GraphicFixture::makeRect(FakeGroup *parent)
{
    auto g = QMRectangularGraphic::rectangularGraphicWithCanvas(&canvas);
    (parent ? parent : root.get())->addGraphic(g);
    canvas.graphics.push_back(g.get());
    document.m_undo->closeEventGroup();
    document.m_undo->removeAllActions();
    return g;
}
