// Reading document archives from outside: defaults for missing keys, the version test, and
// damaged content refused or repaired without touching the open document.
#include "DocumentTestSupport.h"

#include <functional>

#include "platform/KeyedArchiver.h"

namespace {

// Each test encodes an archive in memory with only the keys it cares about, reads it into a fresh
// document and checks the resulting state, error or change records. The archive helper runs a
// callback on an archiver and returns the bytes, and emptyDesk supplies named desks that belong to
// no document. The archive classes are registered once for the suite, before anything is encoded
// or read.
class QMDocumentReadTest : public DocumentTest {
protected:
    static void SetUpTestSuite() { QMDocument::registerArchiveClasses(); }

    // A file holding only what fill writes at the top level.
    static QByteArray archive(const std::function<void(qm::KeyedArchiver &)> &fill)
    {
        // The archiver lives only for this call, so the bytes are taken after fill has written its
        // keys and before the archiver is destroyed.
        qm::KeyedArchiver archiver;
        fill(archiver);
        return archiver.encodedData();
    }
    static std::shared_ptr<QMDesk> emptyDesk(const QString &name)
    {
        auto desk = QMDesk::deskWithDocument(nullptr);
        desk->setName(name);
        return desk;
    }
};

TEST_F(QMDocumentReadTest, MissingKeysTakeTheirDefaults)
{
    auto desk = emptyDesk("Only");
    const QByteArray data = archive([&](qm::KeyedArchiver &a) {
        a.encodeObject(qm::ArchiveValue::arrayOf(QMDocument::DeskList{desk}), "desks");
        a.encodeInteger(50, "iosVersion");
        a.encodeInteger(8, "operatingSystem"); // no longer supported
    });
    auto document = QMDocument::makeDocument();
    // Switched off first, so that finding it on after the read proves the default was applied and
    // the old value not merely kept.
    document->setDrawGrid(false);
    ASSERT_TRUE(document->readFromData(data));
    // The stored 50 is raised to 60, and the stored system 8 is replaced by 1: values in the file
    // can be corrected too, not just absent ones.
    EXPECT_EQ(document->iosVersion(), 60);
    EXPECT_EQ(document->operatingSystem(), 1);
    EXPECT_TRUE(document->drawGrid());
    EXPECT_EQ(document->variableShowMode(), 1);
    EXPECT_EQ(document->stylebookName(), "StylebookName");
    EXPECT_TRUE(document->ignoredWarnings().empty());
    EXPECT_TRUE(document->orderedVisibleInspectorBoxes().hasSameElements(QMDocument::inspectorBoxesVisibleOnOpen()));
    ASSERT_EQ(document->desks().size(), 1u);
    EXPECT_EQ(document->desks().front()->name(), "Only");
    // The desk was encoded without a document, so this link can only have been set by the read.
    EXPECT_EQ(document->desks().front()->document(), document.get());
    // Without a library the document still has one, and it observes it.
    ASSERT_NE(document->library(), nullptr);
    EXPECT_EQ(document->library()->observer(), document.get());
    // A read is not an undoable step; there is no way back to the previous content through undo.
    EXPECT_FALSE(document->undoManager()->canUndo());
}

// The selected desk of a file may name a desk that is not among its desks.
TEST_F(QMDocumentReadTest, ForeignSelectedDeskSelectsTheFirstDesk)
{
    auto first = emptyDesk("First");
    auto second = emptyDesk("Second");
    const QByteArray data = archive([&](qm::KeyedArchiver &a) {
        a.encodeObject(qm::ArchiveValue::arrayOf(QMDocument::DeskList{first, second}), "desks");
        // Stranger is written under this key alone, so the count of two below also shows that it
        // is not added to the desks.
        a.encodeObject(qm::ArchiveValue(emptyDesk("Stranger")), "selectedDesk");
    });
    auto document = QMDocument::makeDocument();
    ASSERT_TRUE(document->readFromData(data));
    ASSERT_EQ(document->desks().size(), 2u);
    // Compared with the document's own front desk and not with first, because reading builds new
    // desk objects from the bytes.
    EXPECT_EQ(document->selectedDesk(), document->desks().front());
}

TEST_F(QMDocumentReadTest, RefusedFilesLeaveTheDocumentAsItWas)
{
    // The duplicate case puts this same object into the array twice; two separate desks sharing a
    // name would be a different case.
    auto desk = emptyDesk("Twice");
    // Code 3 marks a file that is too new, and 2 the other refusals here. The limit lies between
    // 23000 and 23001: neither version case has desks, yet 23001 gives 3 and 23000 gives 2, so the
    // version decides before the missing desks do.
    struct Case {
        const char *what;
        QByteArray data;
        int code;
    } cases[] = {
        {"not an archive", QByteArray("bplist00 nothing"), 2},
        {"newer", archive([](qm::KeyedArchiver &a) { a.encodeInteger(23001, "documentVersion"); }), 3},
        {"no desks", archive([](qm::KeyedArchiver &a) { a.encodeInteger(23000, "documentVersion"); }), 2},
        {"empty desks", archive([](qm::KeyedArchiver &a) { a.encodeObject(qm::ArchiveValue::array({}), "desks"); }), 2},
        {"desk twice", archive([&](qm::KeyedArchiver &a) {
             a.encodeObject(qm::ArchiveValue::arrayOf(QMDocument::DeskList{desk, desk}), "desks");
         }), 2},
        {"desks of the wrong class", archive([](qm::KeyedArchiver &a) {
             a.encodeObject(qm::ArchiveValue::strings({"Tab"}), "desks");
         }), 2},
        {"integer out of range", archive([&](qm::KeyedArchiver &a) {
             // A usable desk is included so that the refusal comes from the integer and not from
             // missing desks.
             a.encodeObject(qm::ArchiveValue::arrayOf(QMDocument::DeskList{emptyDesk("A")}), "desks");
             // The cast widens before the shift, since shifting a 32-bit int by 40 is undefined.
             // The result, 1099511627776, is far above the 32-bit maximum of 2147483647.
             a.encodeInteger(std::int64_t(1) << 40, "memoryManagement");
         }), 2},
    };
    for (const auto &c : cases) {
        auto document = QMDocument::makeDocument();
        document->setAuthorName("Kept");
        // A copy, so the comparison after the failed read is against the list as it was before.
        const auto desks = document->desks();
        // Attached after the author name is set, so that change cannot end up among the records
        // that must stay empty.
        ChangeRecorder recorder(document.get());
        QMDocument::ReadError error;
        EXPECT_FALSE(document->readFromData(c.data, &error)) << c.what;
        EXPECT_EQ(error.code, c.code) << c.what;
        EXPECT_FALSE(error.message.isEmpty()) << c.what;
        EXPECT_EQ(document->desks(), desks) << c.what;
        EXPECT_EQ(document->authorName(), "Kept") << c.what;
        EXPECT_TRUE(recorder.records.empty()) << c.what;
    }
}

TEST_F(QMDocumentReadTest, ReadingIsOneBatchAndRemembersTheSettings)
{
    auto desk = emptyDesk("Tab");
    const QByteArray data = archive([&](qm::KeyedArchiver &a) {
        a.encodeInteger(23000, "documentVersion");
        a.encodeObject(qm::ArchiveValue("Ann"), "authorName");
        a.encodeInteger(128, "operatingSystem");
        a.encodeObject(qm::ArchiveValue::arrayOf(QMDocument::DeskList{desk}), "desks");
    });
    auto document = QMDocument::makeDocument();
    ChangeRecorder recorder(document.get());
    ASSERT_TRUE(document->readFromData(data));
    // Three settings and the replaced desks arrive together as a single record.
    EXPECT_EQ(recorder.records.size(), 1u);
    EXPECT_TRUE(recorder.last().desksStructureDidChange);
    // Must be made after the read: it has read no file itself, yet starts with the system and
    // author of the file read last.
    auto next = QMDocument::makeDocument();
    EXPECT_EQ(next->operatingSystem(), 128);
    EXPECT_EQ(next->authorName(), "Ann");
}

} // namespace
