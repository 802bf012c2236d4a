/*
 * Backs the graphics tests with an in-memory document and canvas that count what graphics report,
 * and with one scenario that drives a property setter through undo, redo and batches. A graphic's
 * will/did reports each open and close a batch on the canvas, and the outermost close delivers the
 * key changes that were left pending. The fixture wires document, canvas and root group together
 * and empties the undo stack after each graphic it makes, so a test's first undo reaches the
 * test's own change.
 */
#include "GraphicTestSupport.h"

#include <gtest/gtest.h>

#include "graphics/QMGraphic.h"
#include "platform/Archivable.h"
#include "platform/ArchiveValue.h"
#include "platform/KeyedArchiver.h"
#include "platform/NumberFormatter.h"

FakeDocument::FakeDocument() : m_undo(std::make_unique<qm::UndoManager>()), m_library(QMLibrary::library())
{
}

QString FakeDocument::firstAvailableNameForProposedName(const QString &proposedName, const QString &defaultName,
                                                        QMGraphicCanvas *)
{
    // With "Group" already taken, a second request yields "Group 2" and a third "Group 3". Every
    // name handed out is remembered for the document's lifetime, whichever canvas asks.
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
    // Two nested reports leave a maximum of 2, while changeDepth itself is back at 0 once each
    // will has met its did.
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
    // The two-argument arg() fills both places at once, so a percent sequence inside the old
    // identifier is not substituted.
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
    // Swapped out before the loop because a flush may mark a graphic as pending again; that entry
    // lands in the emptied set and waits for the next outermost endChanges().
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
    // Cleared before the graphics unlock, so marks set during unlocking survive. The autoresizing
    // flag drops last, and every graphic still sees it on while it unlocks.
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

// The canvas keeps raw pointers to the document and to the graphics. Members are declared as
// document, canvas, root, so the fixture releases its root before either of the others goes away.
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
    // The open event group has to be closed first, so that the steps from creating the graphic are
    // on the stack when it is emptied.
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

void CountingObserver::observeValueForKeyPath(const QString &keyPath, qm::KVObject *, const qm::KVChange &change, void *)
{
    if (change.isPrior)
        ++priors;
    else
        ++notices, keys.append(keyPath);
}

void PrintTo(const SetterCase &c, std::ostream *os)
{
    *os << c.key;
}

void expectSetterPattern(GraphicFixture &f, QMGraphic &g, const SetterCase &c)
{
    const QString key = QString::fromLatin1(c.key);
    qm::UndoManager &undo = *f.document.m_undo;
    const qm::Value original = g.valueForKey(key);
    const qm::Value final = c.second.isNull() ? c.first : c.second;
    // A row whose final value equals the starting one would prove nothing. This check returns
    // before the observer is registered; the later ones don't return, so removeObserver() is
    // always reached.
    ASSERT_FALSE(original == final) << c.key;

    CountingObserver observer;
    g.addObserver(&observer, key, qm::KVObservingOptionPrior);
    f.canvas.selection.insert(&g);

    // The explicit group makes both changes a single undo step.
    undo.beginUndoGrouping();
    g.setValueForKey(c.first, key);
    if (!c.second.isNull())
        g.setValueForKey(c.second, key);
    undo.endUndoGrouping();
    EXPECT_TRUE(g.valueForKey(key) == final) << c.key;
    EXPECT_EQ(undo.undoActionName(), QString::fromLatin1(c.actionName));
    EXPECT_EQ(f.canvas.changeDepth, 0);
    EXPECT_EQ(f.canvas.willChanges, f.canvas.didChanges);
    EXPECT_EQ(f.canvas.batchLevel, 0);
    // Outside an explicit batch each setter is its own batch: one notice per change.
    EXPECT_EQ(observer.notices, c.second.isNull() ? 1 : 2) << c.key;
    EXPECT_EQ(observer.priors, observer.notices) << c.key;

    observer.notices = 0;
    undo.undo();
    EXPECT_TRUE(g.valueForKey(key) == original) << c.key;
    // A coalesced property restores with one step; others replay each change.
    const int expectedSteps = (c.coalesced || c.second.isNull()) ? 1 : 2;
    EXPECT_EQ(observer.notices, expectedSteps) << c.key;
    undo.redo();
    EXPECT_TRUE(g.valueForKey(key) == final) << c.key;

    // Inside a batch: one will-change at the first change, one did-change at the end.
    undo.undo();
    observer.notices = observer.priors = 0;
    // This holds the batch level at 1, so each setter's own batch goes to 2 and back without
    // flushing.
    f.canvas.beginChanges();
    g.setValueForKey(c.first, key);
    if (!c.second.isNull())
        g.setValueForKey(c.second, key);
    EXPECT_EQ(observer.notices, 0) << c.key;
    EXPECT_EQ(observer.priors, 1) << c.key;
    f.canvas.endChanges();
    EXPECT_EQ(observer.notices, 1) << c.key;
    EXPECT_TRUE(g.pendingKeyChanges().empty()) << c.key;

    // An unselected graphic notifies nobody.
    f.canvas.selection.erase(&g);
    undo.undo();
    observer.notices = observer.priors = 0;
    g.setValueForKey(c.first, key);
    EXPECT_EQ(observer.notices + observer.priors, 0) << c.key;
    g.removeObserver(&observer, key);
}

QByteArray archiveWithKeys(const QString &className, const std::function<void(qm::KeyedArchiver &)> &write)
{
    // Only ever encoded, so decoding is left empty; the class name comes from the caller instead
    // of the local type.
    struct Writer : qm::Archivable {
        QString name;
        std::function<void(qm::KeyedArchiver &)> write;
        QString archiveClassName() const override { return name; }
        void encodeWithCoder(qm::KeyedArchiver &coder) override { write(coder); }
        void initWithCoder(qm::KeyedUnarchiver &) override {}
    };
    auto writer = std::make_shared<Writer>();
    writer->name = className;
    writer->write = write;
    return qm::KeyedArchiver::archivedDataWithRootObject(qm::ArchiveValue(writer));
}

QString shortest(double v)
{
    return QString::fromStdString(qm::NumberFormatter::shortest(v));
}
