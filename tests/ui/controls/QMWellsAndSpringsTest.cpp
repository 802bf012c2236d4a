// The colour button's halves, the image well's files, drops and URL binding, the
// resizing-constraints control under real mouse events, and the widget additions' tables.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <QBuffer>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QImageReader>
#include <QMimeData>
#include <QSplitter>
#include <QTemporaryDir>
#include <QToolBar>

#include "ControlTestSupport.h"
#include "common/PngTestSupport.h"
#include "ui/controls/QMColorButton.h"
#include "ui/controls/QMColorPreviewView.h"
#include "ui/controls/QMColorWell.h"
#include "ui/controls/QMImageView.h"
#include "ui/controls/QMObjectController.h"
#include "ui/controls/QMStringButton.h"
#include "ui/controls/QMStringButtonView.h"
#include "ui/controls/QMViewController.h"
#include "ui/controls/QMWidgetAdditions.h"

namespace {

TEST(QMColorButtonWidget, HalfTransparentRedIsPinkOverWhiteAndDarkRedOverBlack)
{
    QMObjectController controller;
    // The colour is in the controller before the button is bound, so the button has to pick up an
    // existing value and not wait for a change.
    controller.setValueForKey(qm::Color{1, 0, 0, 0.5}, QStringLiteral("fill"));
    QMColorButton button;
    button.resize(40, 30);
    button.bind(&controller, QStringLiteral("fill"));
    const QImage picture = qmtest::controlPicture({40, 30}, false, [&](qm::DrawingContext &c, const qm::Rect &d) {
        button.drawControl(c, d);
    });
    const qm::Rect r = button.swatchRect();
    // pixelUp counts y upwards, so this point is near the swatch's lower right corner and the next
    // one near its upper left.
    const QRgb overWhite = qmtest::pixelUp(picture, r.minX() + 0.85 * r.width(), r.minY() + 0.15 * r.height());
    const QRgb overBlack = qmtest::pixelUp(picture, r.minX() + 0.15 * r.width(), r.minY() + 0.85 * r.height());
    EXPECT_NEAR(qRed(overWhite), 255, 3);
    // Half of red laid over white leaves half of the white in green and blue, 0.5 × 255 ≈ 128,
    // while red stays full. Over black, red itself drops to 128 and the others stay 0.
    EXPECT_NEAR(qGreen(overWhite), 128, 3);
    EXPECT_NEAR(qBlue(overWhite), 128, 3);
    EXPECT_NEAR(qRed(overBlack), 128, 3);
    EXPECT_NEAR(qGreen(overBlack), 0, 3);
    EXPECT_NEAR(qBlue(overBlack), 0, 3);
}

// A PNG whose header claims width × height pixels and whose data is a few bytes.
QByteArray claimingPng(quint32 width, quint32 height)
{
    // The image data is eight bytes long whatever size the header claims, so a reader that
    // believed the header would set aside far more memory than the file could ever fill.
    return qmtest::pngHeader(width, height, 6) + qmtest::pngChunk("IDAT", QByteArray::fromHex("789c030000000001"))
           + qmtest::pngChunk("IEND", {});
}

// Sets up a picture file, a text file and a view whose URL is bound to a controller. Two counters
// keep apart what the tests compare: the view's activated signal, and changes of the URL as seen
// from the controller. The view is declared after the controller, so it is destroyed before the
// object it is bound to.
class ImageViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp() makes googletest skip the test body, so no test runs without
        // its files.
        ASSERT_TRUE(dir.isValid());
        png = dir.filePath(QStringLiteral("dot.png"));
        // Width and height differ, so a size with the two swapped would be noticed.
        QImage dot(3, 2, QImage::Format_ARGB32);
        dot.fill(Qt::green);
        ASSERT_TRUE(dot.save(png));
        text = dir.filePath(QStringLiteral("notes.txt"));
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
        file.close();
        view.resize(60, 60);
        view.bindUrl(&controller, QStringLiteral("imageURL"));
        QObject::connect(&view, &QMImageView::activated, [this] { ++actions; });
        controller.observeBindingPath(QStringLiteral("imageURL"), [this] { ++urlUpdates; });
    }

    // Plays a file drag in Qt's order: the drop is sent only if the view accepted the drag on
    // entering. The result tells whether the drag was accepted, not whether the image loaded.
    bool drop(const QString &file)
    {
        // The events hold just a pointer to the data, so it has to outlive both of them.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &dropped);
        return true;
    }

    QTemporaryDir dir;
    QString png, text;
    QMObjectController controller;
    QMImageView view;
    int actions = 0;
    int urlUpdates = 0;
};

TEST_F(ImageViewTest, ATextFileIsRefusedAndAPngLoadsWithItsUrl)
{
    // The refusal comes when the drag enters, so no drop event reaches the view.
    EXPECT_FALSE(drop(text));
    EXPECT_TRUE(view.image().isNull());
    EXPECT_TRUE(drop(png));
    EXPECT_EQ(view.image().size(), QSize(3, 2));
    EXPECT_EQ(view.url(), QUrl::fromLocalFile(png));
    // The binding is checked from the controller's side: the URL has to be written there and not
    // merely kept in the view.
    EXPECT_EQ(controller.valueForKey(QStringLiteral("imageURL")).toString(), QUrl::fromLocalFile(png).toString());
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(urlUpdates, 1);
    EXPECT_TRUE(view.setImageByURL(QUrl::fromLocalFile(png)));
    EXPECT_EQ(urlUpdates, 1) << "the same URL twice updates the binding once";
    // Loading the same file again still counts as an action, although the URL, and so the binding,
    // did not change.
    EXPECT_EQ(actions, 2);
    view.setImage(QImage(1, 1, QImage::Format_ARGB32));
    EXPECT_TRUE(view.url().isEmpty()) << "an image from elsewhere has no file";
    // Clearing the URL is a change too and reaches the binding like any other.
    EXPECT_EQ(urlUpdates, 2);
}

TEST_F(ImageViewTest, APngClaimingAHugePictureChangesNothing)
{
    const QString huge = dir.filePath(QStringLiteral("huge.png"));
    QFile file(huge);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(claimingPng(100000, 100000));
    file.close();
    // This shows that Qt can read the claimed size. The refusal below is then about the size and
    // not about an unreadable header.
    ASSERT_EQ(QImageReader(huge).size(), QSize(100000, 100000)) << "the forged header reads";
    // Without Qt's own allocation limit only the view's check stands between the file and 40 GB.
    const int limit = QImageReader::allocationLimit();
    // The limit is shared by the whole process, and 0 turns it off. It is put back straight after
    // the load, before any check, so the other tests keep it.
    QImageReader::setAllocationLimit(0);
    const bool loaded = view.setImageByURL(QUrl::fromLocalFile(huge));
    QImageReader::setAllocationLimit(limit);
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(view.image().isNull());
    EXPECT_TRUE(view.url().isEmpty());
    EXPECT_EQ(actions, 0);
    // Two more ways to fail, a file that is no picture and one that does not exist, also report
    // false.
    EXPECT_FALSE(view.setImageByURL(QUrl::fromLocalFile(text)));
    EXPECT_FALSE(view.setImageByURL(QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.png")))));
    // The count covers all three failed loads: none of them may touch the bound URL.
    EXPECT_EQ(urlUpdates, 0);
}

TEST_F(ImageViewTest, OnlyADoubleClickOpensAFile)
{
    int asked = 0;
    // The view asks this hook for a file, so the test can answer at once and count how often it
    // was asked.
    view.chooseFile = [&] {
        ++asked;
        return QUrl::fromLocalFile(png);
    };
    qmtest::sendMouse(&view, QEvent::MouseButtonPress, {20, 20});
    qmtest::sendMouse(&view, QEvent::MouseButtonRelease, {20, 20});
    EXPECT_EQ(asked, 0);
    qmtest::sendMouse(&view, QEvent::MouseButtonDblClick, {20, 20});
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(view.url(), QUrl::fromLocalFile(png));
    view.setEnabled(false);
    qmtest::sendMouse(&view, QEvent::MouseButtonDblClick, {20, 20});
    // The count is unchanged, so a disabled view does not even ask.
    EXPECT_EQ(asked, 1);
}

// A click at a view point (y up) of an 80 × 80 control.
void clickAt(QWidget *view, qm::Point at, std::optional<QPointF> releaseAt = std::nullopt)
{
    // Mouse events count y from the top and view points from the bottom, hence 80 - y. The height
    // is fixed here, so the helper fits views 80 high and no others.
    const QPointF press(at.x, 80 - at.y);
    qmtest::sendMouse(view, QEvent::MouseButtonPress, press);
    const QPointF release = releaseAt.value_or(press);
    // The move comes before the release, so the view sees the pointer arrive at the release point.
    // For a plain click it is a move of no distance.
    qmtest::sendMouse(view, QEvent::MouseMove, release);
    qmtest::sendMouse(view, QEvent::MouseButtonRelease, release);
}

TEST(QMStringButtonViewWidget, SpringsTakeTheirPlacesByMode)
{
    QMStringButtonView view;
    view.resize(80, 80);
    struct Case {
        bool shapeView;
        int compatibility;
        double length, gap;
        int coils;
    };
    // Length and gap add up to 27.5 in each case: 13 + 14.5 and 21 + 6.5. The outer ends of the
    // springs therefore stay where they are, and just the inner ends move. The short springs
    // belong to the shape view with compatibility 2; the other two cases share the long ones.
    for (const Case &c : {Case{true, 2, 13, 14.5, 2}, Case{true, 1, 21, 6.5, 4}, Case{false, 2, 21, 6.5, 4}}) {
        SCOPED_TRACE(c.compatibility);
        view.setShapeView(c.shapeView);
        view.setFrameCompatibility(c.compatibility);
        // The first case puts the left spring at 40 - 13 - 14.5 = 12.5. Across its length each
        // spring is 9 thick and centred, as 35.5 + 4.5 = 40.
        EXPECT_EQ(view.leftButton()->frame(), qm::Rect(40 - c.length - c.gap, 35.5, c.length, 9));
        EXPECT_EQ(view.rightButton()->frame(), qm::Rect(40 + c.gap, 35.5, c.length, 9));
        // View points count y upwards, so the top spring has the larger y.
        EXPECT_EQ(view.topButton()->frame(), qm::Rect(35.5, 40 + c.gap, 9, c.length));
        EXPECT_EQ(view.bottomButton()->frame(), qm::Rect(35.5, 40 - c.length - c.gap, 9, c.length));
        for (QMStringButton *side : {view.leftButton(), view.rightButton(), view.topButton(), view.bottomButton()})
            EXPECT_EQ(side->stringLength(), c.coils);
    }
}

TEST(QMStringButtonViewWidget, AClickPicksTheNearestSpring)
{
    QMStringButtonView view;
    view.resize(80, 80);
    // (70, 70) is 30 across and 30 up from the centre at (40, 40), a tie between top and right
    // that goes to the top.
    EXPECT_EQ(view.buttonForPoint({70, 70}), view.topButton()) << "45 degrees is top or bottom";
    EXPECT_EQ(view.buttonForPoint({10, 10}), view.bottomButton());
    EXPECT_EQ(view.buttonForPoint({40, 40}), view.heightButton()) << "the centre in shape mode";
    // 15 across and 5 up from the centre is more sideways than upright, so it picks the width,
    // still within the inner shape.
    EXPECT_EQ(view.buttonForPoint({55, 45}), view.widthButton());
    view.setShapeView(false);
    // Without the shape view the inner springs are out of play, and the exact centre falls to the
    // bottom one.
    EXPECT_EQ(view.buttonForPoint({40, 40}), view.bottomButton());

    clickAt(&view, {70, 70});
    EXPECT_EQ(view.topButton()->state(), QMStringButton::On);
    // The press is on the right spring, so without the release outside it would have toggled.
    clickAt(&view, {75, 40}, QPointF(-20, 40)); // released outside the picture
    EXPECT_EQ(view.rightButton()->state(), QMStringButton::Off);
    // A mixed spring turns on with the first click; after that, clicks switch it between on and
    // off.
    view.leftButton()->setState(QMStringButton::Mixed);
    clickAt(&view, {5, 40});
    EXPECT_EQ(view.leftButton()->state(), QMStringButton::On);
    clickAt(&view, {5, 40});
    EXPECT_EQ(view.leftButton()->state(), QMStringButton::Off);
}

TEST(QMStringButtonViewWidget, ATurnedPictureReadsClicksTurnedBack)
{
    // The angles are chosen so that turning back matters. At 60 degrees the top spring lies 22.5
    // left of the centre and 13 above it, which would read as the left spring if the turn were
    // ignored; at -120 it would read as the right one.
    for (double degrees : {30.0, 60.0, -120.0}) {
        SCOPED_TRACE(degrees);
        QMStringButtonView view;
        view.resize(80, 80);
        view.setRotation(degrees);
        const double a = degrees * std::numbers::pi / 180;
        // On the top spring, 26 above the centre before the turn (outside the inner shape).
        clickAt(&view, {40 - 26 * std::sin(a), 40 + 26 * std::cos(a)});
        EXPECT_EQ(view.topButton()->state(), QMStringButton::On);
        // The other outer springs must stay off, so a click that toggled more than one would fail.
        for (QMStringButton *other : {view.leftButton(), view.rightButton(), view.bottomButton()})
            EXPECT_EQ(other->state(), QMStringButton::Off);
    }
}

// Stands in for a selected object. It declares no real keys, so a lookup ends in the fallback for
// undefined keys, which answers for frameCompatibility and gives an empty value for anything else.
class CompatibilityStub : public qm::KVObject {
public:
    qm::Value valueForUndefinedKey(const QString &key) const override
    {
        return key == QLatin1String("frameCompatibility") ? qm::Value(compatibility) : qm::Value();
    }
    // The tests use 2 for an object that shows the control and 0 for one that hides it.
    int compatibility = 2;
};

TEST(QMStringButtonViewWidget, HiddenWhileTheSelectionDoesNotFollowFrames)
{
    QMObjectController controller;
    auto full = std::make_shared<CompatibilityStub>();
    auto none = std::make_shared<CompatibilityStub>();
    none->compatibility = 0;
    QWidget window;
    auto *view = new QMStringButtonView(&window);
    view->bind(&controller, QStringLiteral("editable"));
    // The window is shown after binding, so a view that is still hidden was hidden by its own
    // doing and not for want of a visible parent.
    window.show();
    EXPECT_TRUE(view->isHidden()) << "no selection";
    controller.setSelectedObjects({full});
    EXPECT_FALSE(view->isHidden());
    // The values 2 and 0 have nothing in common, and one object that would allow the control is
    // not enough to show it.
    controller.setSelectedObjects({full, none});
    EXPECT_TRUE(view->isHidden()) << "mixed values";
    controller.setSelectedObjects({none});
    EXPECT_TRUE(view->isHidden());
}

TEST(QMWidgetAdditions, DividerPositionsAndCounts)
{
    QSplitter splitter(Qt::Horizontal);
    splitter.setHandleWidth(1);
    for (int i = 0; i < 3; ++i) {
        auto *pane = new QWidget;
        pane->setMinimumWidth(0);
        splitter.addWidget(pane);
        // Without this the splitter could refuse the sizes of 0 used in the cases.
        splitter.setCollapsible(i, true);
    }
    // 302 is three panes sharing 300 plus two handles of 1. The sizes of each case add up to 300,
    // so setSizes() has nothing left to redistribute.
    splitter.resize(302, 100);
    splitter.show();
    struct Case {
        QList<int> sizes;
        int index;
        double position;
    };
    // Index 1 after two open panes gives 100 + 1 + 100 = 201. A pane of size 0 adds neither width
    // nor handle, so {100, 0, 200} gives 100. An index of -1 gives 0.
    const Case cases[] = {
        {{100, 0, 200}, 1, 100}, {{0, 0, 300}, 1, 0}, {{100, 100, 100}, 1, 201}, {{100, 100, 100}, -1, 0},
        {{100, 100, 100}, 0, 100},
    };
    for (const Case &c : cases) {
        splitter.setSizes(c.sizes);
        EXPECT_EQ(positionOfDividerAtIndex(&splitter, c.index), c.position) << c.index;
    }
    EXPECT_EQ(numberOfDividers(&splitter), 2);
    QSplitter single;
    // The splitter takes ownership of the pane, so it is not deleted here.
    single.addWidget(new QWidget);
    EXPECT_EQ(numberOfDividers(&single), 0);
}

std::vector<QString> toolbarIdentifiers(const QToolBar &toolbar)
{
    std::vector<QString> out;
    // Flexible spaces are shown as "~", which keeps the expected lists short and makes their
    // places easy to see.
    for (QAction *item : toolbar.actions())
        out.push_back(item->objectName() == flexibleSpaceItemIdentifier() ? QStringLiteral("~") : item->objectName());
    return out;
}

TEST(QMWidgetAdditions, ToolbarItemsByIdentifier)
{
    QToolBar toolbar;
    appendItemWithIdentifier(&toolbar, QStringLiteral("zoom"));
    appendItemWithIdentifier(&toolbar, QStringLiteral("share"));
    // An item already in the toolbar is not added again. The two that are added each bring a
    // flexible space after them, which makes four entries.
    appendItemWithIdentifier(&toolbar, QStringLiteral("zoom"));
    EXPECT_EQ(toolbarIdentifiers(toolbar), (std::vector<QString>{"zoom", "~", "share", "~"}));
    insertItemWithIdentifier(&toolbar, QStringLiteral("share"), 0);
    EXPECT_EQ(toolbar.actions().size(), 4) << "a visible item is not inserted again";
    insertItemWithIdentifier(&toolbar, QStringLiteral("code"), 0);
    EXPECT_TRUE(isVisibleItemWithIdentifier(&toolbar, QStringLiteral("code")));
    // With true the removal may also take a neighbouring space. The first item has none before it,
    // so the spaces of the others must survive.
    removeItemWithIdentifier(&toolbar, QStringLiteral("code"), true);
    EXPECT_EQ(toolbarIdentifiers(toolbar), (std::vector<QString>{"zoom", "~", "share", "~"})) << "the first takes no space";
    // With false the item goes alone and its space stays, which leaves two in a row.
    removeItemWithIdentifier(&toolbar, QStringLiteral("share"), false);
    EXPECT_EQ(toolbarIdentifiers(toolbar), (std::vector<QString>{"zoom", "~", "~"}));
    appendItemWithIdentifier(&toolbar, QStringLiteral("share"));
    // Appending has added the item and a space, five entries in all. Removing with true takes both
    // away again and leaves three.
    removeItemWithIdentifier(&toolbar, QStringLiteral("share"), true);
    EXPECT_EQ(toolbarIdentifiers(toolbar), (std::vector<QString>{"zoom", "~", "~"}));
}

TEST(QMViewControllerWidget, TheViewTakesThePlaceholdersPlace)
{
    QWidget parent;
    auto *layout = new QHBoxLayout(&parent);
    auto *before = new QWidget;
    auto *placeholder = new QWidget;
    // A policy unlike a plain widget's default, so finding it on the view later shows that it was
    // carried over from the placeholder.
    placeholder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(before);
    layout->addWidget(placeholder);
    layout->addWidget(new QWidget);
    QMViewController controller;
    auto *view = new QWidget;
    controller.setView(view);
    controller.setViewToSubstitute(placeholder);
    // This call makes the swap, so the view and the placeholder both have to be set before it.
    controller.awakeFromNib();
    // The view takes the placeholder's index between its two neighbours and is not added at the
    // end.
    EXPECT_EQ(layout->indexOf(view), 1);
    EXPECT_EQ(layout->indexOf(placeholder), -1);
    EXPECT_EQ(view->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    // The controller forgets the placeholder once it has been replaced.
    EXPECT_EQ(controller.viewToSubstitute(), nullptr);

    QWidget free;
    // This parent has no layout, so the view has to take over the placeholder's parent and
    // geometry directly.
    auto *spot = new QWidget(&free);
    spot->setGeometry(10, 20, 30, 40);
    QMViewController second;
    auto *secondView = new QWidget;
    second.setView(secondView);
    second.setViewToSubstitute(spot);
    second.awakeFromNib();
    EXPECT_EQ(secondView->parentWidget(), &free);
    EXPECT_EQ(secondView->geometry(), QRect(10, 20, 30, 40));

    QMViewController without;
    // This child lives on the stack. It is declared after its parent, so it is destroyed first and
    // leaves the parent's list before the parent deletes its children.
    QWidget kept(&free);
    kept.setGeometry(1, 2, 3, 4);
    without.setView(&kept);
    // With no placeholder set there is nothing to replace, and the view keeps its place.
    without.awakeFromNib();
    EXPECT_EQ(kept.geometry(), QRect(1, 2, 3, 4));
}

} // namespace

namespace {

TEST(QMColorPreviewViewWidget, StartsBlackOnTheLeftAndWhiteOnTheRight)
{
    QMColorPreviewView view;
    view.resize(40, 20);
    const auto picture = [&] {
        return qmtest::controlPicture({40, 20}, false, [&](qm::DrawingContext &c, const qm::Rect &d) { view.drawControl(c, d); });
    };
    QImage shown = picture();
    // The mask drops the alpha, so only the colour is compared. In a view 40 wide, x 10 and x 30
    // are the middles of the two halves.
    EXPECT_EQ(qmtest::pixelUp(shown, 10, 10) & 0xffffff, 0x000000u);
    EXPECT_EQ(qmtest::pixelUp(shown, 30, 10) & 0xffffff, 0xffffffu);
    EXPECT_EQ(qAlpha(qmtest::pixelUp(shown, 2.5, 10)), 255) << "the white frame";
    view.setColorB(qm::Color{0, 0, 1, 1});
    // A picture is a snapshot, so the new colour appears only after drawing again. Colour B fills
    // the right half.
    shown = picture();
    EXPECT_EQ(qmtest::pixelUp(shown, 30, 10) & 0xffffff, 0x0000ffu);
}

TEST(QMColorWellWidget, IgnoresClicksAndFocusUntilToldOtherwise)
{
    QWidget window;
    auto *well = new QMColorWell(&window);
    well->resize(40, 24);
    window.show();
    int activations = 0;
    QObject::connect(well, &QMColorWell::activated, [&] { ++activations; });
    qmtest::sendMouse(well, QEvent::MouseButtonPress, {10, 10});
    qmtest::sendMouse(well, QEvent::MouseButtonRelease, {10, 10});
    well->setFocus();
    EXPECT_FALSE(well->hasFocus()) << "respond NO: never first responder";
    // Neither the press nor the release may count as long as clicks are not accepted.
    EXPECT_EQ(activations, 0);
    // Clicks and focus are separate switches: the click below works while the well still does not
    // respond.
    well->setAcceptClick(true);
    qmtest::sendMouse(well, QEvent::MouseButtonPress, {10, 10});
    qmtest::sendMouse(well, QEvent::MouseButtonRelease, {10, 10});
    EXPECT_EQ(activations, 1);
    well->setRespond(true);
    // The policy can be read whether or not the window is active, which actual focus would depend
    // on.
    EXPECT_EQ(well->focusPolicy(), Qt::StrongFocus);
}

} // namespace
