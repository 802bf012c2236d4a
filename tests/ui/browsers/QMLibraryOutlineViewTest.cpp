// The library outline as a widget: delete keys, batch updates that refuse nesting and drop
// reloads, selection runs and the drop indicator drawn where the rows say.
#include <gtest/gtest.h>

#include <QDragEnterEvent>
#include <QMimeData>
#include <QTest>

#include "document/QMDocument.h"
#include "library/QMColor.h"
#include "library/QMLibrary.h"
#include "canvas/view/QMConnectionDestinationViewProtocol.h"
#include "platform/Logger.h"
#include "platform/NotificationCenter.h"
#include "ui/browsers/QMLibraryOutlineView.h"
#include "ui/browsers/QMLibraryOutlineViewDataSource.h"
#include "ui/browsers/QMLibrarySidebarViewController.h"

namespace {

using Sidebar = QMLibrarySidebarViewController;

class LibraryOutline : public testing::Test {
protected:
    void SetUp() override
    {
        QMDocument::registerArchiveClasses();
        document = QMDocument::makeDocument();
        library = document->library();
        sidebar = std::make_unique<Sidebar>(document.get(), &host);
        sidebar->setClock([this] { return now; });
        colors = sidebar->colorOutlineView();
        colors->setParent(&host);
        colors->setGeometry(0, 0, 200, 200);
        host.resize(200, 200);
        host.show();
        sky = library->addColorWithName(QStringLiteral("Sky"), qm::Color::rgb(0.2, 0.5, 0.9));
        now += 1;
        dark = library->addColorWithName(QStringLiteral("Dark"), qm::Color::rgb(0.1, 0.2, 0.4));
        QMColor::asColor(dark)->setParentColor(sky);
        now += 1;
        grass = library->addColorWithName(QStringLiteral("Grass"), qm::Color::rgb(0.2, 0.7, 0.2));
        now += 1;
    }
    void TearDown() override { sidebar.reset(); }
    QImage picture()
    {
        colors->viewport()->repaint();
        return colors->viewport()->grab().toImage();
    }

    double now = 10;
    QWidget host;
    std::shared_ptr<QMDocument> document;
    QMLibrary *library = nullptr;
    std::unique_ptr<Sidebar> sidebar;
    QMLibraryOutlineView *colors = nullptr;
    QMLibraryItemPtr sky, dark, grass;
};

TEST_F(LibraryOutline, DeleteKeysRemoveTheSelectedItems)
{
    std::vector<QMLibraryItemList> asked;
    sidebar->setRemoveItemsHandler([&](const QMLibraryItemList &items) { asked.push_back(items); });
    colors->setFocus();
    for (auto key : {Qt::Key_Delete, Qt::Key_Backspace}) {
        colors->selectRowIndexes({2}, false);
        QTest::keyClick(colors, key);
    }
    EXPECT_EQ(asked, std::vector<QMLibraryItemList>({{grass}, {grass}}));
    // Other keys move the selection as in any tree.
    QTest::keyClick(colors, Qt::Key_Up);
    EXPECT_EQ(colors->selectedRowIndexes(), std::set<int>({1}));
    // Without a handler the library removes the item at once, as one undo step.
    sidebar->setRemoveItemsHandler(nullptr);
    colors->selectRowIndexes({2}, false);
    QTest::keyClick(colors, Qt::Key_Delete);
    EXPECT_EQ(library->colors(), QMLibraryItemList({sky, dark}));
    EXPECT_EQ(colors->numberOfRows(), 2);
}

TEST_F(LibraryOutline, BatchesRefuseNestingAndDropReloads)
{
    qm::Logger::clear();
    colors->beginUpdates();
    colors->beginUpdates();
    EXPECT_TRUE(qm::Logger::messages().join(QLatin1Char('\n')).contains(
        QStringLiteral("can't call beginUpdates while updates are in progress")));
    // Within a burst the sidebar reloads: dropped while the batch is open.
    now -= 0.9;
    library->addColorWithName(QStringLiteral("Late"), qm::Color::rgb(1, 1, 0));
    EXPECT_EQ(colors->numberOfRows(), 3);
    colors->endUpdates();
    EXPECT_FALSE(colors->isBeingUpdated());
    colors->reloadData();
    EXPECT_EQ(colors->numberOfRows(), 4);
    EXPECT_TRUE(colors->isItemExpanded(sky));
}

TEST_F(LibraryOutline, SelectionRunsCoverTheirRows)
{
    library->addColorWithName(QStringLiteral("Sand"), qm::Color::rgb(0.9, 0.8, 0.5));
    // Several rows keep their selection only in the list with the focus.
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    colors->setFocus();
    colors->selectRowIndexes({0, 1, 3}, false);
    ASSERT_EQ(colors->selectedRowIndexes(), std::set<int>({0, 1, 3}));
    const QImage shot = picture();
    const QColor background = shot.pixelColor(190, 2 * QMLibraryOutlineView::kRowHeight + 12);
    // Far right of each row, clear of text: rows 0, 1 and 3 highlighted, row 2 and below not.
    for (int row : {0, 1, 3})
        EXPECT_NE(shot.pixelColor(190, row * QMLibraryOutlineView::kRowHeight + 12), background) << row;
    EXPECT_EQ(shot.pixelColor(190, 4 * QMLibraryOutlineView::kRowHeight + 12), background);
}

TEST_F(LibraryOutline, DropIndicatorAtTheRowsOfTheTarget)
{
    auto *dataSource = sidebar->dataSource();
    std::unique_ptr<QMimeData> data(dataSource->writeItems(colors, {grass}, {}));
    dataSource->draggingSessionWillBegin();
    QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(colors->viewport(), &enter);
    const QColor line = colors->palette().color(QPalette::Active, QPalette::Highlight);
    const auto lineShows = [&](int x, int y) {
        const QColor pixel = picture().pixelColor(x, y);
        return std::abs(pixel.red() - line.red()) < 40 && std::abs(pixel.green() - line.green()) < 40 &&
               std::abs(pixel.blue() - line.blue()) < 40;
    };
    struct Case {
        QMLibraryItemPtr target;
        int index;
        int lineY;      // where the line runs
        int lineStartX; // where it starts
    };
    const int h = QMLibraryOutlineView::kRowHeight;
    // Between the two root colours: across the whole row at the top of the lower one. Among
    // Sky's derived colours: a circle from x 23, then the line.
    for (const Case &test : {Case{nullptr, 1, 2 * h, 0}, Case{sky, 0, h, 23 + 6}}) {
        QMLibraryItemPtr item = test.target;
        int index = test.index;
        const QMLibraryOutlineViewDataSource::Drag drag{data.get(), colors, {}, 0};
        ASSERT_NE(dataSource->validateDrop(colors, drag, &item, &index), QMLibraryOutlineViewDataSource::None);
        colors->refreshAndSetDropItem(test.target, test.index);
        EXPECT_EQ(colors->dropIndicatorReferenceRect().top(), test.lineY);
        EXPECT_TRUE(lineShows(test.lineStartX + 30, test.lineY)) << test.lineY;
        EXPECT_FALSE(lineShows(test.lineStartX + 30, test.lineY + h / 2));
    }
    // Gone once the drag leaves.
    QDragLeaveEvent leave;
    QApplication::sendEvent(colors->viewport(), &leave);
    EXPECT_FALSE(lineShows(60, h));
    dataSource->draggingSessionEnded(colors);
}

// Each row ends in its item's ring: a press there starts the connection of that item (of its
// own type) without selecting the row, the release ends it; a press on the name selects.
TEST_F(LibraryOutline, EachRowsRingStartsTheConnectionOfItsItem)
{
    std::vector<std::pair<QMLibraryItemPtr, qm::Value>> begun;
    int ended = 0;
    auto &center = qm::NotificationCenter::defaultCenter();
    qm::NotificationCenter::ScopedObserver begin(center, QString::fromLatin1(QMConnectionBeginNotification), document.get(),
                                                 [&](const qm::Notification &n) {
                                                     begun.emplace_back(n.userInfo.at(QStringLiteral("libraryItem")).toObject<QMLibraryItem>(),
                                                                        n.userInfo.at(QStringLiteral("promisedTypes")));
                                                 });
    qm::NotificationCenter::ScopedObserver end(center, QString::fromLatin1(QMConnectionEndNotification), document.get(),
                                               [&](const qm::Notification &) { ++ended; });
    const int row = colors->rowForItem(grass.get());
    const QRect ring = colors->connectionHandleRect(row);
    ASSERT_EQ(ring, QRect(200 - QMLibraryOutlineView::kRowHeight, colors->rectOfRow(row).y(), QMLibraryOutlineView::kRowHeight,
                          QMLibraryOutlineView::kRowHeight));
    QTest::mousePress(colors->viewport(), Qt::LeftButton, {}, ring.center());
    ASSERT_EQ(begun.size(), 1u);
    EXPECT_EQ(begun[0].first, grass);
    ASSERT_EQ(begun[0].second.toList().size(), 1u);
    EXPECT_EQ(begun[0].second.toList()[0].toInt(), 5) << "a colour promises a colour";
    EXPECT_TRUE(colors->isConnecting());
    EXPECT_TRUE(colors->selectedRowIndexes().empty()) << "the ring does not select its row";
    QTest::mouseRelease(colors->viewport(), Qt::LeftButton, {}, ring.center() - QPoint(60, 0));
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(colors->isConnecting());
    QTest::mouseClick(colors->viewport(), Qt::LeftButton, {}, QPoint(40, ring.center().y()));
    EXPECT_EQ(begun.size(), 1u);
    EXPECT_EQ(colors->selectedRowIndexes(), std::set<int>{row});
    // In the Stylebook the rings are off.
    document->setShowCanvas(false);
    colors->selectRowIndexes({}, false);
    QTest::mousePress(colors->viewport(), Qt::LeftButton, {}, ring.center());
    QTest::mouseRelease(colors->viewport(), Qt::LeftButton, {}, ring.center());
    EXPECT_EQ(begun.size(), 1u);
}

} // namespace
