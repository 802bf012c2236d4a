// The object browser and the Stylebook tab in the application window under Xvfb with real X
// input: dragging the back box's row above the front box's reorders them, and the canvas (against
// boxes drawn here) and the code pane follow; in Stylebook mode an add item's menu adds a new
// colour to the grid; a colour row of the library sidebar dragged over the grid shows there
// provisionally, and stays only when dropped.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPainter>
#include <QProcess>
#include <QThread>

#include "app/WindowEndToEndTestSupport.h"
#include "common/XSessionTestSupport.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangle.h"
#include "library/QMColor.h"
#include "library/QMLibrary.h"

namespace {

using qmtest::GeometryMap;
using qmtest::readGeometryMap;

class ObjectBrowserWindowTest : public qmtest::ApplicationWindowTest {
protected:
    // Clicks the Stylebook tab, left of the desk tabs; the map once the grid shows its add items.
    GeometryMap openStylebook(const qmtest::XSession &session) const
    {
        const GeometryMap map = mapOnceIt([](const GeometryMap &m) { return m.contains(QStringLiteral("deskTab_0")); });
        const QRect bar = map.value(QStringLiteral("tabBar"));
        session.click(QPoint(bar.left() + 100, bar.center().y()));
        return mapOnceIt([](const GeometryMap &m) { return m.contains(QStringLiteral("catalogItem_Add_Color")); });
    }
};

// The boxes as the test expects them, later ones over earlier ones, with a band of 3 pixels
// along every edge and the handles' squares left out (antialiasing, selection); compared where the picture is opaque.
void expectCanvasShows(const QImage &shot, const std::vector<std::pair<QRect, QColor>> &boxes, const char *what)
{
    QImage picture(shot.size(), QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    for (const auto &[frame, fill] : boxes)
        painter.fillRect(frame, fill);
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    for (const auto &[frame, fill] : boxes) {
        (void)fill;
        painter.fillRect(QRect(frame.left() - 3, frame.top() - 3, 7, frame.height() + 6), Qt::transparent);
        painter.fillRect(QRect(frame.right() - 3, frame.top() - 3, 7, frame.height() + 6), Qt::transparent);
        painter.fillRect(QRect(frame.left() - 3, frame.top() - 3, frame.width() + 6, 7), Qt::transparent);
        painter.fillRect(QRect(frame.left() - 3, frame.bottom() - 3, frame.width() + 6, 7), Qt::transparent);
        // A selected box's handles.
        for (int x : {frame.left(), frame.center().x(), frame.right()})
            for (int y : {frame.top(), frame.center().y(), frame.bottom()})
                painter.fillRect(QRect(x - 8, y - 8, 17, 17), Qt::transparent);
    }
    painter.end();
    const qmtest::PictureComparison match = qmtest::compareWithPicture(shot, picture, 8);
    EXPECT_GT(match.compared, 400) << what;
    EXPECT_LE(match.apart, match.compared / 500) << what << ": of " << match.compared << " pixels";
}

// Whether the code names both boxes, the first one first.
bool namedBefore(const QString &code, const char *first, const char *second)
{
    const int a = code.indexOf(QLatin1String(first)), b = code.indexOf(QLatin1String(second));
    return a >= 0 && b >= 0 && a < b;
}

TEST_F(ObjectBrowserWindowTest, ReorderedRowsMoveOnCanvasAndInCodeAndStylebookAddsAColour)
{
    auto document = QMDocument::makeDocument();
    const auto canvas = document->desks().front()->canvases().front();
    // Red at the back, blue in front, overlapping.
    qmtest::addFilledBox(*canvas, *document->library(), QStringLiteral("Back"), qm::Color::rgb(1, 0, 0), qm::Rect(20, -100, 120, 60));
    qmtest::addFilledBox(*canvas, *document->library(), QStringLiteral("Front"), qm::Color::rgb(0, 0, 1), qm::Rect(60, -80, 120, 60));
    QMDesk::CanvasSet selected;
    selected.insert(canvas);
    document->desks().front()->setSelectedCanvases(selected);
    const QString saved = path(QStringLiteral("layers.qmvd"));
    ASSERT_TRUE(document->saveToPath(saved, QMDocument::flatType()));

    qmtest::XSession session({1400, 1000});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    GeometryMap map;
    QProcess *window = launchWindow(session, saved, &map);
    ASSERT_TRUE(window);
    const QRect canvasArea = map.value(QStringLiteral("canvasView"));
    const QRect blue = qmtest::waitForColour(session, canvasArea, qRgb(0, 0, 255));
    ASSERT_FALSE(blue.isEmpty()) << "the canvas shows no blue box";
    const QImage before = session.screenshot();
    const QRect red = qmtest::redArea(before, canvasArea.intersected(before.rect()));
    ASSERT_FALSE(red.isEmpty());
    if (qEnvironmentVariableIsSet("QM_KEEP_SCREENSHOT"))
        before.save(qEnvironmentVariable("QM_KEEP_SCREENSHOT") + QStringLiteral("-before.png"));
    expectCanvasShows(before, {{red, Qt::red}, {blue, Qt::blue}}, "blue in front");
    const auto backFirst = [](const QString &code) { return namedBefore(code, "Back", "Front"); };
    EXPECT_TRUE(backFirst(codePaneTextOnce(session, map, backFirst)));

    // The rows: the canvas, then Front above Back. Drag Back above Front.
    map = mapOnceIt([](const GeometryMap &m) { return m.contains(QStringLiteral("objectRow_Back")); });
    const QRect backRow = map.value(QStringLiteral("objectRow_Back"));
    const QRect frontRow = map.value(QStringLiteral("objectRow_Front"));
    ASSERT_TRUE(backRow.isValid() && frontRow.isValid());
    ASSERT_LT(frontRow.top(), backRow.top());
    session.drag(backRow.center(), QPoint(frontRow.center().x(), frontRow.top() + 3), 16);
    map = mapOnceIt([](const GeometryMap &m) {
        return m.value(QStringLiteral("objectRow_Back")).top() < m.value(QStringLiteral("objectRow_Front")).top();
    });
    EXPECT_LT(map.value(QStringLiteral("objectRow_Back")).top(), map.value(QStringLiteral("objectRow_Front")).top()) << window->readAllStandardError().toStdString();
    // The canvas: red now over blue where they overlap, each where it was.
    const QRect overlap = red.intersected(blue);
    ASSERT_FALSE(overlap.isEmpty());
    EXPECT_FALSE(qmtest::waitForColour(session, overlap.adjusted(4, 4, -4, -4), qRgb(255, 0, 0)).isEmpty());
    const QImage after = session.screenshot();
    if (qEnvironmentVariableIsSet("QM_KEEP_SCREENSHOT"))
        after.save(qEnvironmentVariable("QM_KEEP_SCREENSHOT") + QStringLiteral("-after.png"));
    expectCanvasShows(after, {{blue, Qt::blue}, {red, Qt::red}}, "red in front");
    const auto frontFirst = [](const QString &code) { return namedBefore(code, "Front", "Back"); };
    EXPECT_TRUE(frontFirst(codePaneTextOnce(session, map, frontFirst)));

    // The object browser heads the inspector column, above the inspector's header.
    const QRect browserInCanvasMode = map.value(QStringLiteral("objectBrowser"));
    const QRect headerInCanvasMode = map.value(QStringLiteral("inspectorHeaderButton"));
    ASSERT_TRUE(browserInCanvasMode.isValid() && headerInCanvasMode.isValid());
    EXPECT_GT(browserInCanvasMode.height(), 100);
    EXPECT_EQ(headerInCanvasMode.top(), browserInCanvasMode.bottom() + 1);

    // Stylebook mode: the tab left of the desk tabs; "Add Color", then "Add New Color...".
    map = openStylebook(session);
    ASSERT_TRUE(map.contains(QStringLiteral("catalogItem_Add_Color"))) << "no Stylebook grid";
    // Only the browser's canvas pop-up stays; the inspector takes the rest of the column.
    map = mapOnceIt([](const GeometryMap &m) { return m.value(QStringLiteral("objectBrowser")).height() == 26; });
    EXPECT_EQ(map.value(QStringLiteral("objectBrowser")).height(), 26);
    EXPECT_EQ(map.value(QStringLiteral("inspectorHeaderButton")).top(), browserInCanvasMode.top() + 26);
    const int members = int(std::count_if(map.keyBegin(), map.keyEnd(), [](const QString &key) {
        return key.startsWith(QLatin1String("catalogItem_Color"));
    }));
    EXPECT_EQ(members, 0);
    session.click(map.value(QStringLiteral("catalogItem_Add_Color")).center());
    map = mapOnceIt([](const GeometryMap &m) { return m.contains(QStringLiteral("menuItem_addNewLibraryItem")); });
    ASSERT_TRUE(map.contains(QStringLiteral("menuItem_addNewLibraryItem")));
    session.click(map.value(QStringLiteral("menuItem_addNewLibraryItem")).center());
    map = mapOnceIt([](const GeometryMap &m) { return m.contains(QStringLiteral("catalogItem_Color")); });
    EXPECT_TRUE(map.contains(QStringLiteral("catalogItem_Color"))) << "the new colour is not in the grid";

    // Back on the desk the browser has its share of the column again.
    session.click(map.value(QStringLiteral("deskTab_0")).center());
    map = mapOnceIt([&](const GeometryMap &m) {
        return m.value(QStringLiteral("objectBrowser")).height() == browserInCanvasMode.height();
    });
    EXPECT_EQ(map.value(QStringLiteral("objectBrowser")), browserInCanvasMode);
    EXPECT_EQ(map.value(QStringLiteral("inspectorHeaderButton")), headerInCanvasMode);
    window->terminate();
    window->waitForFinished(10000);
}

// A colour row of the library sidebar dragged over the Stylebook's grid shows there at half
// opacity while it hovers; carried out again and released elsewhere it leaves the Stylebook as
// it was; dropped on the grid it stays, and one undo takes it out again.
// The eye column, after a second window was opened and closed: a shape's eye hides it on the
// canvas and in the code, and shows it again; the canvas row has no eye, and a click there hides
// nothing.
TEST_F(ObjectBrowserWindowTest, AShapesEyeHidesItAndTheCanvasRowHasNone)
{
    auto document = QMDocument::makeDocument();
    const auto canvas = document->desks().front()->canvases().front();
    canvas->setName(QStringLiteral("Poster"));
    auto box = qmtest::addFilledBox(*canvas, *document->library(), QStringLiteral("Box"), qm::Color::rgb(1, 0, 0),
                                    qm::Rect(20, -100, 120, 60));
    document->desks().front()->setSelectedCanvases({canvas});
    const QString saved = path(QStringLiteral("eye.qmvd"));
    ASSERT_TRUE(document->saveToPath(saved, QMDocument::flatType()));
    box->setIsHidden(true);
    const QString hiddenPath = path(QStringLiteral("hidden.qmvd"));
    ASSERT_TRUE(document->saveToPath(hiddenPath, QMDocument::flatType()));
    const QString shownCode = qmtest::generatedMainText(saved), hiddenCode = qmtest::generatedMainText(hiddenPath);
    ASSERT_NE(shownCode, hiddenCode);

    qmtest::XSession session({1400, 1000});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    GeometryMap map;
    QProcess *window = nullptr;
    ASSERT_NO_FATAL_FAILURE(launchWindowAfterAnotherWent(session, saved, &map, &window));
    const QRect canvasArea = map.value(QStringLiteral("canvasView"));
    const QRect red = qmtest::waitForColour(session, canvasArea, qRgb(255, 0, 0));
    ASSERT_FALSE(red.isEmpty()) << "the canvas shows no red box";
    map = mapOnceIt([](const GeometryMap &m) {
        return m.contains(QStringLiteral("objectEye_Box")) && m.contains(QStringLiteral("objectEye_Poster"));
    });
    ASSERT_TRUE(map.contains(QStringLiteral("objectEye_Box"))) << "no eye cell in the box's row";

    // The canvas row's cell: nothing to click.
    session.click(map.value(QStringLiteral("objectEye_Poster")).center());
    QThread::msleep(500);
    EXPECT_FALSE(qmtest::waitForColour(session, red.adjusted(4, 4, -4, -4), qRgb(255, 0, 0)).isEmpty());

    expectCanvasShows(session.screenshot(), {{red, Qt::red}}, "the box before its eye was clicked");
    session.click(map.value(QStringLiteral("objectEye_Box")).center());
    EXPECT_TRUE(qmtest::waitForColour(session, red.adjusted(4, 4, -4, -4), qRgb(255, 0, 0), true).isEmpty())
        << "the box still shows";
    EXPECT_EQ(codePaneTextOnceItIs(session, map, hiddenCode).toStdString(), hiddenCode.toStdString());
    session.click(map.value(QStringLiteral("objectEye_Box")).center());
    EXPECT_FALSE(qmtest::waitForColour(session, red.adjusted(4, 4, -4, -4), qRgb(255, 0, 0)).isEmpty())
        << "the box did not show again";
    expectCanvasShows(session.screenshot(), {{red, Qt::red}}, "the box shown again");
    EXPECT_EQ(codePaneTextOnceItIs(session, map, shownCode).toStdString(), shownCode.toStdString());
    window->terminate();
}

TEST_F(ObjectBrowserWindowTest, AColourDraggedFromTheSidebarOverTheStylebookGrid)
{
    auto document = QMDocument::makeDocument();
    auto sea = QMColor::colorWithName(QStringLiteral("Sea"), qm::Color::rgb(0, 0, 1), document->library());
    document->library()->addLibraryItem(sea);
    const QString saved = path(QStringLiteral("stylebook.qmvd"));
    ASSERT_TRUE(document->saveToPath(saved, QMDocument::flatType()));

    qmtest::XSession session({1400, 1000});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    GeometryMap map;
    QProcess *window = launchWindow(session, saved, &map);
    ASSERT_TRUE(window);
    map = openStylebook(session);
    ASSERT_TRUE(map.contains(QStringLiteral("catalogItem_Add_Color"))) << "no Stylebook grid";
    ASSERT_FALSE(map.contains(QStringLiteral("catalogItem_Sea")));
    const QRect library = map.value(QStringLiteral("libraryPane"));
    const QRect inspector = map.value(QStringLiteral("inspectorPane"));
    const QRect addColor = map.value(QStringLiteral("catalogItem_Add_Color"));
    // The grid's colour row: between the panes, from the tab bar down past the add item.
    const QRect bar = map.value(QStringLiteral("tabBar"));
    const QRect grid(library.right() + 1, bar.bottom() + 1, inspector.left() - library.right() - 2,
                     addColor.bottom() + 40 - bar.bottom());
    const QRgb halfBlue = qRgb(128, 128, 255);
    ASSERT_TRUE(qmtest::waitForColour(session, grid, qRgb(0, 0, 255), true, 40).isEmpty());
    const QRect colors = map.value(QStringLiteral("colorOutlineView"));
    const QPoint row(colors.center().x(), colors.top() + 12); // the first row: Sea
    const QPoint over = addColor.center();
    const auto carry = [&session](QPoint from, QPoint to) {
        for (int i = 1; i <= 16; ++i) {
            session.mouseMove(from + (to - from) * i / 16);
            QThread::msleep(20);
        }
    };

    // Over the grid and out again, released on the code header: nothing changes.
    session.mouseMove(row);
    QThread::msleep(200);
    session.mouseDown(1);
    carry(row, over);
    EXPECT_FALSE(qmtest::waitForColour(session, grid, halfBlue, false, 40).isEmpty()) << "no provisional member";
    const QPoint outside = map.value(QStringLiteral("codeHeaderBar")).center();
    carry(over, outside);
    session.mouseUp(1);
    EXPECT_TRUE(qmtest::waitForColour(session, grid, halfBlue, true, 40).isEmpty()) << "the provisional member stayed";
    EXPECT_TRUE(qmtest::waitForColour(session, grid, qRgb(0, 0, 255), true, 40).isEmpty());

    // Dropped on the grid: a member at full opacity; one undo takes it out.
    session.mouseMove(row);
    QThread::msleep(200);
    session.mouseDown(1);
    carry(row, over);
    QThread::msleep(300);
    session.mouseUp(1);
    EXPECT_FALSE(qmtest::waitForColour(session, grid, qRgb(0, 0, 255), false, 40).isEmpty()) << "the drop added no member";
    map = mapOnceIt([](const GeometryMap &m) { return m.contains(QStringLiteral("catalogItem_Sea")); });
    EXPECT_TRUE(map.contains(QStringLiteral("catalogItem_Sea")));
    session.key(QStringLiteral("ctrl+z"));
    EXPECT_TRUE(qmtest::waitForColour(session, grid, qRgb(0, 0, 255), true, 40).isEmpty()) << "undo left the member";
    window->terminate();
    window->waitForFinished(10000);
}

} // namespace
