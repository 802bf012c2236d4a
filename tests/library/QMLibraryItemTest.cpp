/*
 * Tests single library items: keys, renaming, usage, equivalence, the shared null item and
 * thumbnails. Items made with TestColor::make stand alone, while those from LibraryFixture belong
 * to a library whose observer logs each change and owns the undo manager. Taking the log first
 * discards the events of the set-up, so a comparison sees only the step under test.
 */
#include <gtest/gtest.h>

#include "LibraryTestSupport.h"
#include "library/QMNullItem.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Logger.h"
#include "platform/qt/QtImage.h"

namespace {

TEST(QMLibraryItemTest, KeysAreSerialNumbersThatFindLiveItems)
{
    auto a = TestColor::make("a");
    auto b = TestColor::make("b");
    EXPECT_NE(a->key(), b->key());
    EXPECT_EQ(QMLibraryItem::itemForKey(a->key()), a);
    const auto key = b->key();
    // Drops the last reference. The look-up by key must not own the item, or it would still be
    // found below; the key is copied first because b is empty from here on.
    b.reset();
    EXPECT_FALSE(QMLibraryItem::itemForKey(key));
}

TEST(QMLibraryItemTest, RenameToTheSameNameStillReports)
{
    LibraryFixture f;
    auto c = f.color("Accent");
    f.observer->take();
    // Ends the current event group so that the rename is recorded in a group of its own.
    f.observer->undoManager.closeEventGroup();
    f.observer->undoManager.beginUndoGrouping();
    c->setName("Accent");
    f.observer->undoManager.endUndoGrouping();
    // Even the identifier event is sent, with the same old and new value.
    EXPECT_EQ(f.observer->take(), QStringList({"beginChanges", "willChangeName Accent", "didChangeName Accent",
                                               "didChangeIdentifier accent accent", "endChanges"}));
    EXPECT_TRUE(f.observer->undoManager.canUndo());
    EXPECT_EQ(f.observer->undoManager.undoActionName(), "Change Name");
}

TEST(QMLibraryItemTest, DetachedItemsRenameQuietly)
{
    auto c = TestColor::make("First Name");
    c->setName("Second name");
    // Words are joined in camel case: "Second name" becomes secondName.
    EXPECT_EQ(c->identifier(), "secondName");
}

TEST(QMLibraryItemTest, StylebookUsageSpreadsToUsedItemsAndBack)
{
    LibraryFixture f;
    auto root = f.color("root");
    auto mid = f.color("mid");
    auto leaf = f.color("leaf");
    mid->uses = {root};
    leaf->uses = {mid};
    // The uses lists were assigned directly, so the library must be told to forget its derived
    // items; spreading from root to its users needs them.
    f.library->invalidateDerivedItemsCache();
    f.observer->take();
    f.observer->undoManager.closeEventGroup();

    f.observer->undoManager.beginUndoGrouping();
    // Usage 4 travels from an item to those it uses: leaf to mid to root.
    leaf->setUsage(4);
    f.observer->undoManager.endUndoGrouping();
    EXPECT_EQ(root->usage(), 4);
    EXPECT_EQ(mid->usage(), 4);
    const QStringList log = f.observer->take();
    // The change of leaf brackets the whole log, and root reports once although it is reached
    // through mid.
    EXPECT_EQ(log.count("willChangeUsage root"), 1);
    EXPECT_EQ(log.first(), "willChangeValue leaf");
    EXPECT_EQ(log.last(), "didChangeValue leaf");

    // Usage 0 travels the other way, from a used item to its users, so that mid and leaf do not
    // keep 4 above a root without it.
    root->setUsage(0);
    EXPECT_EQ(mid->usage(), 0);
    EXPECT_EQ(leaf->usage(), 0);

    // One undo step brings the whole chain back.
    f.observer->undoManager.undo();
    EXPECT_EQ(leaf->usage(), 4);
    EXPECT_EQ(mid->usage(), 4);
    EXPECT_EQ(root->usage(), 4);
}

TEST(QMLibraryItemTest, ParentValidityAndEquivalence)
{
    auto book = TestColor::make("book");
    auto param = TestColor::make("param");
    book->setUsage(4);
    param->setUsage(1);
    // The check is not symmetric: the item with usage 4 refuses the one with usage 1, but not the
    // reverse.
    EXPECT_FALSE(book->isValidParentLibraryItem(*param));
    EXPECT_TRUE(param->isValidParentLibraryItem(*book));

    auto accent3 = TestColor::make("Accent 3");
    EXPECT_TRUE(TestColor::make("Accent")->isEquivalentTo(*accent3));
    auto null = QMNullItem::nullItem();
    // The null item is equivalent only to itself, whichever side asks.
    EXPECT_FALSE(accent3->isEquivalentTo(*null));
    EXPECT_TRUE(null->isEquivalentTo(*null));
    EXPECT_FALSE(null->isEquivalentTo(*accent3));
}

TEST(QMLibraryItemTest, NullItemIsASingletonThroughArchives)
{
    registerLibraryTestClasses();
    auto null = QMNullItem::nullItem();
    EXPECT_EQ(null->name(), "NULL");
    EXPECT_EQ(null->description(), "QMNullItem");
    const QByteArray data = qm::KeyedArchiver::archivedDataWithRootObject(qm::ArchiveValue(null));
    auto back = qm::KeyedUnarchiver::unarchiveObjectWithData(data).toObjectOfClass<QMNullItem>();
    // Pointers are compared: decoding has to give back the one shared object, not a second null
    // item.
    EXPECT_EQ(back, null);
}

TEST(QMLibraryItemTest, NullItemThumbnailShowsTheRedLine)
{
    const qm::Image cached = QMNullItem::nullItem()->thumbnail();
    const QImage image = qm::toQImage(cached);
    ASSERT_EQ(image.width(), 32);
    // White inside the circle, red on the diagonal, transparent in the corners.
    // y up: the line runs from the lower left to the upper right pixel.
    const QColor onLine = image.pixelColor(16, 15);
    // QImage counts rows from the top, so row 15 of 32 is height 31 - 15 = 16, equal to the column
    // and thus on the diagonal.
    EXPECT_GT(onLine.red(), 200);
    EXPECT_LT(onLine.green(), 80);
    // Row 22 is height 9 at column 22: off the line, but about 9 pixels from the centre and so
    // inside the circle.
    const QColor offDiagonal = image.pixelColor(22, 22);
    EXPECT_GT(offDiagonal.green(), 200);
    // The lower left corner is on the diagonal too, so this also shows that the line ends at the
    // circle.
    EXPECT_EQ(image.pixelColor(0, 31).alpha(), 0);
    EXPECT_TRUE(QMNullItem::nullItem()->thumbnail().sharesPixelsWith(cached));
}

TEST(QMLibraryItemTest, BaseThumbnailIsAProgrammingError)
{
    // Leaves thumbnail without an override, so the call below reaches the base method.
    struct Bare : QMLibraryItem {
        Bare() : QMLibraryItem("bare") {}
        QString archiveClassName() const override { return "Bare"; }
    } bare;
    qm::Logger::clear();
    // The failed assertion is logged and the call still returns, with a null image.
    EXPECT_TRUE(bare.thumbnail().isNull());
    EXPECT_TRUE(qm::Logger::messages().contains("ASSERT FAILED: The thumbnail method should be overriden"));
}

TEST(QMLibraryItemTest, ThumbnailIsAnObservableKeyWithoutValue)
{
    LibraryFixture f;
    auto c = f.color("Accent");
    qm::Logger::clear();
    EXPECT_TRUE(c->valueForKey(QStringLiteral("thumbnail")).isNull());
    // The key must be known to the item: a null value alone is not enough, as nothing may be
    // logged either.
    EXPECT_TRUE(qm::Logger::messages().isEmpty()) << qm::Logger::messages().join(u'\n').toStdString();
}

} // namespace
