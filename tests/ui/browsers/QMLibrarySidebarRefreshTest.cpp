// The sidebar's lists against the library: seeded random edits (add, remove, reorder,
// re-parent, undo, redo, bursts) must leave every outline equal to a fresh build after each
// change record, on the incremental and on the reload path, fully expanded, with the
// selection kept as each path promises.
#include <gtest/gtest.h>

#include <random>

#include "document/QMDocument.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMLibrary.h"
#include "platform/UndoManager.h"
#include "ui/browsers/QMLibraryOutlineView.h"
#include "ui/browsers/QMLibrarySidebarViewController.h"

namespace {

using Sidebar = QMLibrarySidebarViewController;

// The tree a fresh outline shows, as "name(children)" text, from the library alone.
QString expectedTree(const QMLibraryItemList &items, const QMLibraryItemPtr &parent, bool nested)
{
    std::set<const QMLibraryItem *> listed;
    for (const auto &item : items)
        listed.insert(item.get());
    QString text;
    for (const auto &item : items) {
        QMLibraryItemPtr itemParent;
        if (nested)
            if (auto *color = QMColor::asColor(item); color && color->isDerived() && listed.count(color->parentColor().get()))
                itemParent = color->parentColor();
        if (itemParent != parent)
            continue;
        text += item->name() + QLatin1Char('(') + (nested ? expectedTree(items, item, nested) : QString()) + QLatin1Char(')');
    }
    return text;
}

QString shownTree(const QMLibraryOutlineView &outline, const QMLibraryItemPtr &parent)
{
    QString text;
    for (const auto &item : outline.shownChildren(parent))
        text += item->name() + QLatin1Char('(') + shownTree(outline, item) + QLatin1Char(')');
    return text;
}

bool everythingExpanded(const QMLibraryOutlineView &outline)
{
    for (int row = 0; row < outline.numberOfRows(); ++row) {
        const auto item = outline.itemAtRow(row);
        if (!outline.shownChildren(item).empty() && !outline.isItemExpanded(item))
            return false;
    }
    return true;
}

class SidebarRefresh : public testing::TestWithParam<unsigned> {
protected:
    void SetUp() override
    {
        QMDocument::registerArchiveClasses();
        document = QMDocument::makeDocument();
        library = document->library();
        sidebar = std::make_unique<Sidebar>(document.get());
        sidebar->setClock([this] { return now; });
        // Every outline taller than its rows, so that rectangles of rows are real.
        for (auto kind : {Sidebar::ColorKind, Sidebar::GradientKind})
            sidebar->outlineView(kind)->resize(300, 4000);
    }
    void TearDown() override { sidebar.reset(); }

    double now = 100;
    std::shared_ptr<QMDocument> document;
    QMLibrary *library = nullptr;
    std::unique_ptr<Sidebar> sidebar;
};

TEST_P(SidebarRefresh, RandomEditsLeaveEveryOutlineAsAFreshBuild)
{
    std::mt19937 random(GetParam());
    const auto pick = [&](std::size_t n) { return std::size_t(std::uniform_int_distribution<std::size_t>(0, n - 1)(random)); };
    int serial = 0;
    int checks = 0, animated = 0, reloaded = 0;
    QMLibraryOutlineView *colors = sidebar->colorOutlineView();
    QMLibraryOutlineView *gradients = sidebar->gradientOutlineView();

    // What the selection should be after the next change record.
    QMLibraryItemPtr selectedBefore;
    int selectedRowBefore = -1;
    // Checked inside each change record, right after the sidebar's own observer.
    auto observer = QMDocument::observeChanges(document.get(), [&](const QMDocumentChanges &) {
        ++checks;
        EXPECT_EQ(shownTree(*colors, nullptr), expectedTree(library->colors(), nullptr, true));
        EXPECT_EQ(shownTree(*gradients, nullptr), expectedTree(library->gradients(), nullptr, false));
        EXPECT_TRUE(everythingExpanded(*colors));
        // The snapshot describes what the outline shows.
        EXPECT_EQ(sidebar->oldItems(Sidebar::ColorKind), library->colors());
        (sidebar->lastRefreshWasAnimated() ? animated : reloaded)++;
        if (!selectedBefore)
            return;
        const std::set<int> rows = colors->selectedRowIndexes();
        if (sidebar->lastRefreshWasAnimated()) {
            // Rows keep their items: the selected item stays selected while it is listed.
            const int row = colors->rowForItem(selectedBefore.get());
            EXPECT_EQ(rows, row < 0 ? std::set<int>() : std::set<int>{row});
        } else {
            // A reload keeps the row numbers that still exist.
            EXPECT_EQ(rows, selectedRowBefore < colors->numberOfRows() ? std::set<int>{selectedRowBefore} : std::set<int>());
        }
        EXPECT_EQ(sidebar->selectedColors().size(), rows.size());
        // One step can bring several records (an undo of several batches): each is checked
        // against the one before.
        selectedRowBefore = rows.empty() ? -1 : *rows.begin();
        selectedBefore = rows.empty() ? nullptr : colors->itemAtRow(selectedRowBefore);
    });

    for (int step = 0; step < 120; ++step) {
        // Bursts: a third of the steps come 0.1 s after the previous one.
        now += pick(3) == 0 ? 0.1 : 0.5;
        selectedBefore = nullptr;
        selectedRowBefore = -1;
        if (colors->numberOfRows() > 0 && pick(2) == 0) {
            selectedRowBefore = int(pick(std::size_t(colors->numberOfRows())));
            colors->selectRowIndexes({selectedRowBefore}, false);
            selectedBefore = colors->itemAtRow(selectedRowBefore);
        }
        const QMLibraryItemList list = library->colors();
        auto *undo = document->undoManager();
        switch (pick(8)) {
        case 0:
        case 1:
            library->addColorWithName(QStringLiteral("C%1").arg(++serial), qm::Color::hsb(pick(100) / 100.0, 0.5, 0.5));
            break;
        case 2:
            if (!list.empty())
                library->removeLibraryItem(list[pick(list.size())]);
            break;
        case 3: {
            QMLibraryItemList shuffled = list;
            std::shuffle(shuffled.begin(), shuffled.end(), random);
            library->setColors(shuffled);
            break;
        }
        case 4:
            if (list.size() >= 2) {
                auto *color = QMColor::asColor(list[pick(list.size())]);
                const auto parents = library->validParentColorsForColor(*color);
                QMLibraryItemList own;
                for (const auto &parent : parents)
                    if (std::find(list.begin(), list.end(), parent) != list.end())
                        own.push_back(parent);
                color->setParentColor(pick(3) == 0 || own.empty() ? nullptr : own[pick(own.size())]);
            }
            break;
        case 5:
            if (pick(2))
                library->addGradientWithName(QStringLiteral("G%1").arg(++serial), library->blackColor(), library->whiteColor());
            else if (!library->gradients().empty())
                library->removeLibraryItem(library->gradients()[pick(library->gradients().size())]);
            break;
        case 6:
            undo->closeEventGroup();
            if (undo->canUndo())
                undo->undo();
            break;
        default:
            undo->closeEventGroup();
            if (undo->canRedo())
                undo->redo();
            break;
        }
        if (pick(2))
            undo->closeEventGroup();
    }
    EXPECT_GT(checks, 60);
    // Both paths ran.
    EXPECT_GT(animated, 10);
    EXPECT_GT(reloaded, 5);
}

INSTANTIATE_TEST_SUITE_P(Seeds, SidebarRefresh, testing::Values(1u, 7u, 2024u, 99991u));

// A burst reloads instead of animating; the first change after a pause animates again.
TEST(SidebarRefreshPaths, BurstsWithinTheIntervalReload)
{
    QMDocument::registerArchiveClasses();
    auto document = QMDocument::makeDocument();
    double now = 10;
    Sidebar sidebar(document.get());
    sidebar.setClock([&] { return now; });
    struct Step {
        double advance;
        bool animated;
    };
    for (const Step step : {Step{0, true}, Step{0.39, false}, Step{0.39, false}, Step{0.4, true}, Step{1, true}}) {
        now += step.advance;
        document->library()->addColorWithName(QStringLiteral("Color"), qm::Color::rgb(1, 0, 0));
        EXPECT_EQ(sidebar.lastRefreshWasAnimated(), step.animated) << now;
    }
    EXPECT_EQ(sidebar.colorOutlineView()->numberOfRows(), int(document->library()->colors().size()));
}

} // namespace
