// Drops onto the library lists, as a table of list × payload × modifiers × source against
// the operation and what the library holds afterwards; and what a drag of colours offers
// other applications.
#include <gtest/gtest.h>

#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "document/QMDocument.h"
#include "foundation/ColorAdditions.h"
#include "import/QMAdobeColorImporter.h"
#include "import/QMImageImporter.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMImage.h"
#include "library/QMLibrary.h"
#include "library/QMShadow.h"
#include "platform/qt/MimeDataPasteboard.h"
#include "ui/browsers/QMLibraryOutlineView.h"
#include "ui/browsers/QMLibraryOutlineViewDataSource.h"
#include "ui/browsers/QMLibrarySidebarViewController.h"
#include "ui/controls/QMPopover.h"

namespace {

using Sidebar = QMLibrarySidebarViewController;
using DataSource = QMLibraryOutlineViewDataSource;

// A document and its sidebar, with the four lists moved into one plain host widget. Tests make two
// of these to drag between documents. The lists start at 0, 155, 310 and 465 and are 150 high, so
// the last ends at 615, inside the host's 620.
struct Window {
    Window()
    {
        // The classes have to be known before library items are written to a drag or read back
        // from one.
        QMDocument::registerArchiveClasses();
        // What the application's start-up installs.
        QMImageImporter::registerImporterClass();
        QMAdobeColorImporter::registerImporterClass();
        document = QMDocument::makeDocument();
        library = document->library();
        host.resize(300, 620);
        sidebar = std::make_unique<Sidebar>(document.get(), &host);
        int y = 0;
        for (auto kind : {Sidebar::ColorKind, Sidebar::GradientKind, Sidebar::ShadowKind, Sidebar::ImageKind}) {
            sidebar->outlineView(kind)->setParent(&host);
            sidebar->outlineView(kind)->setGeometry(0, y, 300, 150);
            y += 155;
        }
        host.show();
    }
    // The sidebar was given bare pointers to the document and the host, so it goes while both
    // still exist.
    ~Window() { sidebar.reset(); }
    QMLibraryOutlineView *outline(Sidebar::Kind kind) const { return sidebar->outlineView(kind); }
    DataSource *dataSource() const { return sidebar->dataSource(); }
    QMLibraryItemPtr color(const QString &name, const qm::Color &value) { return library->addColorWithName(name, value); }

    QWidget host;
    std::shared_ptr<QMDocument> document;
    // Owned by the document and valid only as long as that is.
    QMLibrary *library = nullptr;
    std::unique_ptr<Sidebar> sidebar;
};

// A drag written by a list of `from`, dropped onto a list of `to` (both may be the same).
struct Drop {
    QMLibraryItemPtr item; // proposed target (null: the root)
    // A place among the target's children; -1 names no such place, as when the pointer is on a row
    // and not between two.
    int index = 0;
    // In the list's own coordinates, those of rectOfRow, so a test can aim at the upper or lower
    // part of a row.
    double mouseY = 0;
    Qt::KeyboardModifiers modifiers;
};

// Plays both halves of a drop: validation first, then acceptance unless the answer was None.
// Validation gets the item and index by address and may point them elsewhere, so acceptance must
// use them as they stand afterwards. `drop` is a copy, so the caller's proposal stays unchanged.
// The drag session is not ended here; tests that go on to another drag do that themselves.
DataSource::Operation dropOnto(Window &to, Sidebar::Kind kind, const QMimeData *data, const QObject *source,
                               Drop drop)
{
    QMLibraryOutlineView *outline = to.outline(kind);
    const DataSource::Drag drag{data, source, drop.modifiers, drop.mouseY};
    const auto operation = to.dataSource()->validateDrop(outline, drag, &drop.item, &drop.index);
    if (operation != DataSource::None)
        to.dataSource()->acceptDrop(outline, drag, drop.item, drop.index);
    return operation;
}

// Takes over the data that writeItems hands out as a bare pointer. The caller must keep the result
// alive until the drop is done, because dropOnto only borrows it.
std::unique_ptr<QMimeData> dragOut(Window &from, Sidebar::Kind kind, const QMLibraryItemList &items,
                                   Qt::KeyboardModifiers modifiers = {})
{
    return std::unique_ptr<QMimeData>(from.dataSource()->writeItems(from.outline(kind), items, modifiers));
}

// The item must be a gradient. Locations come in the order of its main colours, so they can be
// compared with a plain list.
std::vector<double> locations(const QMLibraryItemPtr &gradient)
{
    std::vector<double> result;
    for (const auto &step : std::dynamic_pointer_cast<QMGradient>(gradient)->mainColors())
        result.push_back(step->location());
    return result;
}

TEST(LibraryOutlineDrop, ColoursOntoTheGradientAndShadowLists)
{
    Window w;
    const auto a = w.color(QStringLiteral("A"), qm::Color::rgb(1, 0, 0));
    const auto b = w.color(QStringLiteral("B"), qm::Color::rgb(0, 1, 0));
    const auto c = w.color(QStringLiteral("C"), qm::Color::rgb(0, 0, 1));
    // The source in every case below, which makes these drags within one document.
    auto *colors = w.outline(Sidebar::ColorKind);
    struct Case {
        Sidebar::Kind onto;
        QMLibraryItemList dragged;
        int index;
        DataSource::Operation operation;
        std::vector<double> stops; // of the new gradient; empty: none made
        bool shadow;
    };
    // The colours are spread evenly from 0 to 1, so three of them lie at 0, 0.5 and 1. A gradient
    // needs at least two colours and a place in the list; a shadow takes a single colour and
    // refuses two.
    const Case cases[] = {
        {Sidebar::GradientKind, {a, b}, 0, DataSource::Generic, {0, 1}, false},
        {Sidebar::GradientKind, {a, b, c}, 0, DataSource::Generic, {0, 0.5, 1}, false},
        {Sidebar::GradientKind, {a, b}, -1, DataSource::None, {}, false}, // no place to go
        {Sidebar::GradientKind, {a}, 0, DataSource::None, {}, false},
        {Sidebar::ShadowKind, {b}, 0, DataSource::Generic, {}, true},
        {Sidebar::ShadowKind, {a, b}, 0, DataSource::None, {}, false},
    };
    for (const Case &test : cases) {
        // All cases share one library, so each is measured against the counts it started with and
        // not against zero.
        const std::size_t gradients = w.library->gradients().size(), shadows = w.library->shadows().size();
        auto data = dragOut(w, Sidebar::ColorKind, test.dragged);
        EXPECT_EQ(dropOnto(w, test.onto, data.get(), colors, {nullptr, test.index, 0, {}}), test.operation)
            << test.dragged.size();
        // Ended after refused drops as well, so that no case starts with the drag state of the one
        // before.
        w.dataSource()->draggingSessionEnded(colors);
        EXPECT_EQ(w.library->gradients().size(), gradients + (test.stops.empty() ? 0 : 1));
        // The new gradient goes where it was dropped: at the start.
        if (!test.stops.empty()) {
            EXPECT_EQ(locations(w.library->gradients().front()), test.stops);
        }
        EXPECT_EQ(w.library->shadows().size(), shadows + (test.shadow ? 1 : 0));
        if (test.shadow) {
            const auto shadow = std::dynamic_pointer_cast<QMShadow>(w.library->shadows().back());
            // The drop supplies the colour alone; the offsets, blur and opacity checked below are
            // what a shadow made this way starts with.
            EXPECT_EQ(shadow->color(), test.dragged.front());
            EXPECT_EQ(shadow->xOffset(), 3);
            EXPECT_EQ(shadow->yOffset(), -3);
            EXPECT_EQ(shadow->blurRadius(), 5);
            EXPECT_EQ(shadow->opacity(), 1);
        }
    }
}

TEST(LibraryOutlineDrop, ColoursMoveAndNestKeepingTheirLook)
{
    Window w;
    const auto sky = w.color(QStringLiteral("Sky"), qm::Color::rgb(0.2, 0.5, 0.9));
    const auto dark = w.color(QStringLiteral("Dark"), qm::Color::rgb(0.1, 0.25, 0.45));
    // Puts Dark beneath Sky, so the rows are Sky 0, Dark 1 and Plain 2.
    QMColor::asColor(dark)->setParentColor(sky);
    const auto plain = w.color(QStringLiteral("Plain"), qm::Color::rgb(0.3, 0.7, 0.2));
    auto *colors = w.outline(Sidebar::ColorKind);
    ASSERT_EQ(colors->rowForItem(dark.get()), 1);

    // The lower half of the derived colour's row: after it, under the same parent.
    const qm::Color look = QMColor::asColor(plain)->nsColor();
    // The look had to be read before this point: once the drop gives the colour a parent, its
    // value is derived from that parent.
    const QRect darkRow = colors->rectOfRow(1);
    auto data = dragOut(w, Sidebar::ColorKind, {plain});
    // The proposal names Dark's row with no child index, and 0.8 of the row's height puts the
    // pointer in its lower half. Validation has to turn that into the place after Dark among Sky's
    // children, which the order {dark, plain} below confirms.
    EXPECT_EQ(dropOnto(w, Sidebar::ColorKind, data.get(), colors, {dark, -1, darkRow.y() + darkRow.height() * 0.8, {}}),
              DataSource::Generic);
    w.dataSource()->draggingSessionEnded(colors);
    EXPECT_EQ(QMColor::asColor(plain)->parentColor(), sky);
    EXPECT_EQ(colors->shownChildren(sky), QMLibraryItemList({dark, plain}));
    // Derived by the operation that comes closest to its old look.
    int operation = 0;
    double amount = 0;
    // The expected values come from the same search, given the new parent's colour and the old
    // look, so the test does not depend on which operation wins.
    QMColor::getBestOperation(&operation, &amount, QMColor::asColor(sky)->nsColor(), look);
    EXPECT_EQ(QMColor::asColor(plain)->operation(), operation);
    EXPECT_NEAR(QMColor::asColor(plain)->operationAmount(), amount, 1e-9);

    // A colour onto its own derived colour: a cycle, refused, nothing changes.
    const QMLibraryItemList before = w.library->colors();
    data = dragOut(w, Sidebar::ColorKind, {sky});
    // Plain is still row 2, now as Sky's second child. Whether the drop were taken as on Plain or
    // beside it, Sky would end up beneath itself.
    const QRect plainRow = colors->rectOfRow(2);
    EXPECT_EQ(dropOnto(w, Sidebar::ColorKind, data.get(), colors, {plain, -1, double(plainRow.y() + 2), {}}),
              DataSource::None);
    w.dataSource()->draggingSessionEnded(colors);
    EXPECT_EQ(w.library->colors(), before);
    EXPECT_FALSE(w.dataSource()->isDropAcceptable());
}

TEST(LibraryOutlineDrop, AltAppendsSelectedCopiesUnderFreeNames)
{
    Window w;
    // The two gradients run in opposite directions, black to white and white to black.
    const auto first = w.library->addGradientWithName(QStringLiteral("Dawn"), w.library->blackColor(), w.library->whiteColor());
    w.library->addGradientWithName(QStringLiteral("Dusk"), w.library->whiteColor(), w.library->blackColor());
    auto *gradients = w.outline(Sidebar::GradientKind);
    auto data = dragOut(w, Sidebar::GradientKind, {first});
    // The drop aims at index 0, but with Alt the copy goes to the end of the list; compare the
    // plain drop of colours, whose gradient lands at the index given.
    EXPECT_EQ(dropOnto(w, Sidebar::GradientKind, data.get(), gradients, {nullptr, 0, 0, Qt::AltModifier}),
              DataSource::Copy);
    ASSERT_EQ(w.library->gradients().size(), 3u);
    // "Dawn" is taken by the original, so the copy gets the number 2. It is the third gradient,
    // hence row 2 is the one selected.
    EXPECT_EQ(w.library->gradients().back()->name(), QStringLiteral("Dawn 2"));
    EXPECT_EQ(gradients->selectedRowIndexes(), std::set<int>({2}));
    // The copy keeps the stops of the original.
    EXPECT_EQ(locations(w.library->gradients().back()), locations(first));
}

TEST(LibraryOutlineDrop, ItemsOfAnotherDocumentAreCopied)
{
    // Two documents in one process: the source of the drag is a list, but not one of the target's.
    Window source, target;
    const auto red = source.color(QStringLiteral("Red"), qm::Color::rgb(1, 0, 0));
    const auto dark = source.color(QStringLiteral("Dark Red"), qm::Color::rgb(0.5, 0, 0));
    QMColor::asColor(dark)->setParentColor(red);
    auto data = dragOut(source, Sidebar::ColorKind, {dark});
    // The empty braces stand for a drop at the root, index 0, without modifiers. No Alt is held,
    // so the copying comes from the difference in documents alone.
    EXPECT_EQ(dropOnto(target, Sidebar::ColorKind, data.get(), source.outline(Sidebar::ColorKind), {}), DataSource::Copy);
    // With the colour it derives from.
    QStringList names;
    for (const auto &color : target.library->colors())
        names << color->name();
    // Only Dark Red was dragged, yet two colours arrive, and the parent comes first.
    EXPECT_EQ(names, QStringList({"Red", "Dark Red"}));
    // Library data without gradients is no drop for the gradient list.
    EXPECT_EQ(dropOnto(target, Sidebar::GradientKind, data.get(), source.outline(Sidebar::ColorKind), {}),
              DataSource::None);
}

// Library data that counts how often its items are read.
class CountingMimeData : public QMimeData {
public:
    // Mutable because retrieveData, where the counting happens, is const.
    mutable int libraryReads = 0;

protected:
    // QMimeData's data() fetches its bytes through this virtual, so each read of the library
    // format is seen here whoever asks. Other formats pass through uncounted.
    QVariant retrieveData(const QString &format, QMetaType type) const override
    {
        if (format == qm::MimeDataPasteboard::formatForType(QMDocument::libraryPasteboardType()))
            ++libraryReads;
        return QMimeData::retrieveData(format, type);
    }
};

TEST(LibraryOutlineDrop, AnotherDocumentsDataIsDecodedOncePerDrag)
{
    Window source, target;
    const auto red = source.color(QStringLiteral("Red"), qm::Color::rgb(1, 0, 0));
    // The drag is written in the usual way and then copied format by format, since writeItems
    // makes its own QMimeData and would not count.
    auto written = dragOut(source, Sidebar::ColorKind, {red});
    CountingMimeData data;
    for (const QString &format : written->formats())
        data.setData(format, written->data(format));
    QMLibraryOutlineView *colors = target.outline(Sidebar::ColorKind);
    // Marks the start of a drag; what was decoded during an earlier one is not used after this.
    target.dataSource()->draggingEntered();
    for (int move = 0; move < 5; ++move) {
        // Fresh for every move, because validation may change both.
        QMLibraryItemPtr item;
        int index = 0;
        EXPECT_EQ(target.dataSource()->validateDrop(colors, {&data, source.outline(Sidebar::ColorKind), {}, 0}, &item, &index),
                  DataSource::Copy);
    }
    // Five moves were validated and each answered Copy, but only the first had to read the items.
    EXPECT_EQ(data.libraryReads, 1);
    // The next drag reads its data anew.
    target.dataSource()->draggingEntered();
    // The same data object is used again and is still read a second time, so the decoded items are
    // kept per drag and not per object.
    QMLibraryItemPtr item;
    int index = 0;
    target.dataSource()->validateDrop(colors, {&data, source.outline(Sidebar::ColorKind), {}, 0}, &item, &index);
    EXPECT_EQ(data.libraryReads, 2);
}

TEST(LibraryOutlineDrop, LocalTypesFromAnotherProcessAreRefused)
{
    Window w;
    const auto a = w.color(QStringLiteral("A"), qm::Color::rgb(1, 0, 0));
    const auto b = w.color(QStringLiteral("B"), qm::Color::rgb(0, 1, 0));
    // Stays alive through the test, so this process does have a written drag of its own when the
    // other data arrives.
    auto genuine = dragOut(w, Sidebar::ColorKind, {a, b});
    // The same formats and bytes, but not the data this process wrote: as from another process,
    // whose drops have no source.
    QMimeData forged;
    // Formats with "Library" in their name are left out, so the local types have to stand on their
    // own and the drop can't be taken as a copy of library items.
    for (const QString &format : genuine->formats())
        if (!format.contains(QLatin1String("Library")))
            forged.setData(format, genuine->data(format));
    // Two colours at index 0 do make a gradient in a drag that is recognised as local, so neither
    // their number nor the place is the reason for the refusal.
    EXPECT_EQ(dropOnto(w, Sidebar::GradientKind, &forged, nullptr, {}), DataSource::None);
    EXPECT_EQ(dropOnto(w, Sidebar::ShadowKind, &forged, w.outline(Sidebar::ColorKind), {}), DataSource::None);
    EXPECT_TRUE(w.library->gradients().empty());
    EXPECT_TRUE(w.library->shadows().empty());
}

TEST(LibraryOutlineDrop, AColourFromElsewhereBecomesAPlainColourWithItsEditor)
{
    Window w;
    // Carries a bare colour and none of the library's own formats.
    QMimeData stop; // what the gradient editor's stops drag
    stop.setColorData(QColor::fromRgbF(0.25f, 0.5f, 0.75f));
    QWidget elsewhere;
    // The source is a widget that is no library list at all, and the drop is still taken as a
    // copy.
    EXPECT_EQ(dropOnto(w, Sidebar::ColorKind, &stop, &elsewhere, {}), DataSource::Copy);
    ASSERT_EQ(w.library->colors().size(), 1u);
    // Colour data brings no name, so the new item gets this default.
    EXPECT_EQ(w.library->colors().front()->name(), QStringLiteral("color"));
    // The tolerance leaves room for rounding on the way through QColor.
    EXPECT_NEAR(QMColor::asColor(w.library->colors().front())->nsColor().blue, 0.75, 0.01);
    EXPECT_EQ(w.outline(Sidebar::ColorKind)->selectedRowIndexes(), std::set<int>({0}));
    // The new colour is selected in row 0 and its editor opens at once, ready for it to be
    // adjusted.
    EXPECT_TRUE(w.sidebar->popover(Sidebar::ColorKind)->isShown());
    // Not onto the other lists.
    EXPECT_EQ(dropOnto(w, Sidebar::GradientKind, &stop, &elsewhere, {}), DataSource::None);
}

TEST(LibraryOutlineDrop, ImageFilesOnTheImageListOnly)
{
    Window w;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("logo.png"));
    QImage picture(8, 6, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    // The drag carries only a URL, so a readable picture has to lie at that path.
    ASSERT_TRUE(picture.save(path));
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(path)});
    // The refusal is tried first, while the library has no images yet, so the one counted at the
    // end comes from the second drop.
    EXPECT_EQ(dropOnto(w, Sidebar::GradientKind, &files, nullptr, {}), DataSource::None);
    EXPECT_EQ(dropOnto(w, Sidebar::ImageKind, &files, nullptr, {}), DataSource::Copy);
    // The image need not be in the library when the drop returns, so the event loop runs until it
    // appears. The temporary directory, and the file with it, lasts until the end of the test.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.library->images().size() == 1u; }));
}

TEST(LibraryOutlineDrop, ColoursOfferTheirCodeToOtherApplications)
{
    Window w;
    const auto a = w.color(QStringLiteral("A"), qm::Color::rgb(1, 0, 0));
    const auto b = w.color(QStringLiteral("B"), qm::Color::rgb(0, 0.5, 1));
    // The code text depends on the document's target system, so the expected text is built for the
    // same one.
    const int system = w.document->operatingSystem();
    auto data = dragOut(w, Sidebar::ColorKind, {a, b});
    // A newline goes before each colour's code, the first included, and none follows the last: two
    // colours give two newlines.
    EXPECT_EQ(data->text(), QStringLiteral("\n%1\n%2").arg(qm::codeExpressionForTarget(QMColor::asColor(a)->nsColor(), system),
                                                          qm::codeExpressionForTarget(QMColor::asColor(b)->nsColor(), system)));
    EXPECT_TRUE(data->hasColor());
    // Holding Control while the drag is written leaves the code text out.
    EXPECT_FALSE(dragOut(w, Sidebar::ColorKind, {a}, Qt::ControlModifier)->hasText());
    // The local type maps to a MIME format of its own and back.
    const QString format = qm::MimeDataPasteboard::formatForType(DataSource::colorsLocalDragType());
    EXPECT_TRUE(data->hasFormat(format));
    EXPECT_EQ(qm::MimeDataPasteboard::typeForFormat(format), DataSource::colorsLocalDragType());
}

} // namespace
