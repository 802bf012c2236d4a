// A desk through its keyed archive: canvases once, the selection, state canvases and bounded
// sets referring to them; references from outside that point elsewhere are dropped.
#include "DocumentTestSupport.h"

#include "document/QMDeskViewSettings.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

namespace {

class QMDeskArchiveTest : public DocumentTest {
protected:
    // Runs once, before the first test of the suite, so the archive classes are registered by the
    // time an archive names one of them.
    static void SetUpTestSuite() { QMDocument::registerArchiveClasses(); }
    // Encodes and decodes through bytes alone, so whatever the result holds came out of the
    // archive and not from the live desk passed in.
    static std::shared_ptr<QMDesk> roundTrip(const std::shared_ptr<QMDesk> &desk)
    {
        const QByteArray data = qm::KeyedArchiver::archivedDataWithRootObject(qm::ArchiveValue(desk));
        return qm::KeyedUnarchiver::unarchiveObjectWithData(data).toObjectOfClass<QMDesk>();
    }
    // A desk archived with exactly the given keys.
    struct RawDesk : qm::Archivable {
        // Writes the keys of the desk. It runs during encoding, so what it captures by reference
        // must live until decodeRaw returns.
        std::function<void(qm::KeyedArchiver &)> fill;
        // The archive records this name in place of the struct's own, so decoding builds a real
        // QMDesk from the hand-written keys. RawDesk itself is only ever encoded, which is why its
        // initWithCoder can stay empty.
        QString archiveClassName() const override { return QStringLiteral("QMDesk"); }
        void encodeWithCoder(qm::KeyedArchiver &coder) override { fill(coder); }
        void initWithCoder(qm::KeyedUnarchiver &) override {}
    };
    // Gives a test control over which keys exist and what they hold, which encoding a real desk
    // would not allow. An ArchiveError raised while decoding passes straight through to the
    // caller, and the EXPECT_THROW checks below rely on that.
    static std::shared_ptr<QMDesk> decodeRaw(const std::function<void(qm::KeyedArchiver &)> &fill)
    {
        auto raw = std::make_shared<RawDesk>();
        raw->fill = fill;
        const QByteArray data = qm::KeyedArchiver::archivedDataWithRootObject(qm::ArchiveValue(raw));
        return qm::KeyedUnarchiver::unarchiveObjectWithData(data).toObjectOfClass<QMDesk>();
    }
    // The cast shares ownership of the same canvas and makes no copy, so using one canvas in
    // several values refers to one object. The duplicate and the foreign reference cases depend on
    // that identity.
    static qm::ArchiveValue canvasValue(const std::shared_ptr<QMCanvas> &canvas)
    {
        return qm::ArchiveValue(std::static_pointer_cast<qm::Archivable>(canvas));
    }
};

TEST_F(QMDeskArchiveTest, ControlDeskReadsBackWithSharedCanvases)
{
    auto document = QMDocument::makeDocument();
    // The second argument is the control value. It reads back as 1 below, together with the name
    // "Button", which the test never sets itself.
    auto desk = QMDesk::deskWithDocument(document.get(), 1);
    auto normal = QMCanvas::canvasWithDesk(desk.get());
    auto highlighted = QMCanvas::canvasWithDesk(desk.get());
    desk->setCanvases({normal, highlighted});
    desk->setSelectedCanvases({highlighted});
    desk->setSpecialCanvases({{"Normal", normal}, {"Highlighted", highlighted}});
    desk->setSetsOfBoundedCanvases({QMDesk::CanvasSet{normal, highlighted}});
    // The zoom is set through the document, yet it has to travel with the desk: the decoded desk
    // has no document to ask and answers from its own viewSettings().
    document->viewSettingsForDesk(desk.get())->setZoom(4);

    auto read = roundTrip(desk);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->document(), nullptr);
    EXPECT_EQ(read->name(), "Button");
    EXPECT_EQ(read->control(), 1);
    ASSERT_EQ(read->canvases().size(), 2u);
    auto readNormal = read->canvases()[0];
    auto readHighlighted = read->canvases()[1];
    // The canvas must point back to the decoded desk, not to the original, which is still alive
    // here.
    EXPECT_EQ(readNormal->desk(), read.get());
    // This and the following checks compare pointers, not contents. A canvas decoded separately
    // for the selection, the state canvases or the bounded set would look alike and still fail.
    EXPECT_EQ(read->singleSelectedCanvas(), readHighlighted);
    EXPECT_EQ(read->specialCanvases().value("Normal"), readNormal);
    EXPECT_EQ(read->specialCanvases().value("Highlighted"), readHighlighted);
    ASSERT_EQ(read->setsOfBoundedCanvases().size(), 1u);
    EXPECT_TRUE(read->setsOfBoundedCanvases()[0].hasSameElements({readNormal, readHighlighted}));
    ASSERT_NE(read->viewSettings(), nullptr);
    EXPECT_EQ(read->viewSettings()->zoom(), 4.0);
    // Decoding also makes the desk findable by its key, and the lookup returns this very object.
    EXPECT_EQ(QMDesk::deskForKey(read->key()), read);
}

TEST_F(QMDeskArchiveTest, OlderDesksAndForeignReferences)
{
    auto document = QMDocument::makeDocument();
    auto desk = document->desks().front();
    auto mine = desk->canvases().front();
    // The stranger is made with this desk, so only its absence from the "canvases" list can mark
    // it as foreign.
    auto stranger = QMCanvas::canvasWithDesk(desk.get()); // never added to the desk

    // Older desks: no control, no state canvases, no bounded sets; one "selectedCanvas".
    auto old = decodeRaw([&](qm::KeyedArchiver &a) {
        a.encodeObject(qm::ArchiveValue("Old"), "name");
        a.encodeObject(qm::ArchiveValue::array({canvasValue(mine), canvasValue(mine)}), "canvases");
        a.encodeObject(canvasValue(mine), "selectedCanvas");
    });
    EXPECT_EQ(old->name(), "Old");
    // Without a "control" key the value is 0.
    EXPECT_EQ(old->control(), 0);
    EXPECT_EQ(old->canvases().size(), 1u); // listed twice, kept once
    // The single "selectedCanvas" key still ends up as the selection, and as the same object as
    // the one kept in the list.
    EXPECT_EQ(old->singleSelectedCanvas(), old->canvases().front());
    EXPECT_TRUE(old->specialCanvases().empty());
    EXPECT_TRUE(old->setsOfBoundedCanvases().empty());
    EXPECT_EQ(old->viewSettings(), nullptr);

    // References to canvases that the desk does not hold are dropped.
    auto foreign = decodeRaw([&](qm::KeyedArchiver &a) {
        // The list holds only one canvas, while the three keys that follow refer to the other one.
        a.encodeObject(qm::ArchiveValue::array({canvasValue(mine)}), "canvases");
        a.encodeObject(qm::ArchiveValue::set({canvasValue(stranger)}), "selectedCanvases");
        a.encodeObject(qm::ArchiveValue::dictionary({{qm::ArchiveValue("Normal"), canvasValue(stranger)}}),
                       "specialCanvases");
        a.encodeObject(qm::ArchiveValue::set({qm::ArchiveValue::set({canvasValue(stranger)})}),
                       "setsOfBoundedCanvases");
    });
    // No name was written, so the desk falls back to this one.
    EXPECT_EQ(foreign->name(), "Tab");
    EXPECT_TRUE(foreign->selectedCanvases().empty());
    EXPECT_TRUE(foreign->specialCanvases().empty());
    // The inner set loses its only member and then goes as well; it does not stay behind as an
    // empty set.
    EXPECT_TRUE(foreign->setsOfBoundedCanvases().empty());

    // A value of the wrong type is an error, unlike a reference to a canvas the desk lacks, which
    // is dropped quietly. Here a string stands where a canvas belongs, and below one stands where
    // an inner set belongs.
    EXPECT_THROW(decodeRaw([](qm::KeyedArchiver &a) { a.encodeObject(qm::ArchiveValue::strings({"x"}), "canvases"); }),
                 qm::ArchiveError);
    EXPECT_THROW(decodeRaw([](qm::KeyedArchiver &a) {
                     a.encodeObject(qm::ArchiveValue::set({qm::ArchiveValue("x")}), "setsOfBoundedCanvases");
                 }),
                 qm::ArchiveError);
}

TEST_F(QMDeskArchiveTest, CapLinesFollowAcrossABoundedSetWithoutEcho)
{
    auto document = QMDocument::makeDocument();
    auto desk = document->desks().front();
    auto normal = desk->canvases().front();
    auto highlighted = QMCanvas::canvasWithDesk(desk.get());
    auto selected = QMCanvas::canvasWithDesk(desk.get());
    auto alone = QMCanvas::canvasWithDesk(desk.get());
    for (const auto &c : {highlighted, selected, alone})
        desk->addCanvas(c);
    // All four get the same size, so positions such as left 12, right 80, top 30 and bottom 10 fit
    // each of them.
    for (const auto &c : {normal, highlighted, selected, alone})
        c->setBounds(qm::Rect(0, 0, 100, 40));
    desk->setSetsOfBoundedCanvases({QMDesk::CanvasSet{normal, highlighted, selected}});
    const double aloneLeft = alone->capLeftPosition();

    // What a canvas reports after one of its cap lines moved.
    desk->capPositionWasChangedInCanvas(normal.get(), 12, 80, 30, 10);
    for (const auto &c : {highlighted, selected}) {
        EXPECT_EQ(c->capLeftPosition(), 12);
        EXPECT_EQ(c->capRightPosition(), 80);
        EXPECT_EQ(c->capTopPosition(), 30);
        EXPECT_EQ(c->capBottomPosition(), 10);
    }
    // The flag must be down again once the call returns, which shows that passing the positions on
    // has ended.
    EXPECT_FALSE(desk->updatingCanvasCapPositions());
    EXPECT_EQ(alone->capLeftPosition(), aloneLeft);
    // The change of a canvas outside the set must not reach its members: highlighted keeps 12 and
    // does not take 1.
    desk->capPositionWasChangedInCanvas(alone.get(), 1, 99, 39, 1); // in no set: alone
    EXPECT_EQ(highlighted->capLeftPosition(), 12);
}

} // namespace
