// The inspector's library pickers and the library's rows in the window under Xvfb with real X
// input: a second click on a well closes the editor the first opened, a swatch chosen in the
// shadow well casts a shadow, a palette's release after a press outside it chooses nothing, a
// double click on the gradient bar adds a stop the gradient already shows, the Fill box offers
// a gradient's layout only for a gradient, and a colour row's ring dropped on a shape fills it.
#include <gtest/gtest.h>

#include <utility>

#include <QElapsedTimer>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QThread>

#include "app/WindowEndToEndTestSupport.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangle.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMGradientStep.h"
#include "library/QMLibrary.h"
#include "library/QMShadow.h"

namespace {

using qmtest::ApplicationWindowTest;
using qmtest::GeometryMap;

constexpr int kListRow = 24; // the library lists' row height

// A white canvas of 300 × 240 with a red box "Box" at (40, 30) from its top left, 80 × 50, and
// below it a band "Band" of 160 × 50 at (40, 130) filled with a gradient "Dusk" from the
// library's "Leaf" green at its top to its "Sky" blue at its bottom. The inspector shows its Fill and Shadows boxes.
void savePickersDocument(const QString &path)
{
    auto document = QMDocument::makeDocument();
    QMLibrary &library = *document->library();
    const auto desk = document->desks().front();
    const auto canvas = desk->canvases().front();
    canvas->setSize(qm::Size(300, 240));
    canvas->setBackgroundColor(qm::Color::rgb(1, 1, 1));
    const auto box = qmtest::addFilledBox(*canvas, library, QStringLiteral("Box"), qm::Color::rgb(1, 0, 0),
                                          qm::Rect(40, -80, 80, 50));
    auto sky = QMColor::colorWithName(QStringLiteral("Sky"), qm::Color::rgb(0, 0, 1), &library);
    library.addLibraryItem(sky);
    auto leaf = QMColor::colorWithName(QStringLiteral("Leaf"), qm::Color::rgb(0, 1, 0), &library);
    library.addLibraryItem(leaf);
    auto band = QMRectangle::rectangleWithCanvas(canvas.get());
    band->setName(QStringLiteral("Band"));
    band->setAnchor(qm::Point(40, -180));
    band->setFrame(qm::Rect(0, 0, 160, 50));
    band->setFill(library.addGradientWithName(QStringLiteral("Dusk"), leaf, sky));
    canvas->rootGroup()->addGraphic(band);
    desk->setSingleSelectedCanvas(canvas);
    document->setUseGuides(false);
    document->setVisibleInspectorBoxes(QMDocument::StringSet{QStringLiteral("fill"), QStringLiteral("shadows")});
    ASSERT_TRUE(document->saveToPath(path, QMDocument::flatType()));
}

std::shared_ptr<QMRectangle> shapeNamed(QMDocument &document, const QString &name)
{
    for (const auto &shape : document.desks().front()->canvases().front()->rootGroup()->shapes())
        if (auto rectangle = std::dynamic_pointer_cast<QMRectangle>(shape); rectangle && rectangle->name() == name)
            return rectangle;
    return nullptr;
}

// The band as its gradient draws it, green at the top to blue at the bottom, away from its
// edges and from the selection's handles; transparent elsewhere.
QImage pictureOfBand(QSize screen, const QRect &band)
{
    QImage picture(screen, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    QLinearGradient gradient(0, band.top(), 0, band.bottom() + 1);
    gradient.setColorAt(0, Qt::green);
    gradient.setColorAt(1, Qt::blue);
    painter.fillRect(band.adjusted(8, 8, -8, -8), gradient);
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    for (int x : {band.left(), band.center().x(), band.right()})
        for (int y : {band.top(), band.center().y(), band.bottom()})
            painter.fillRect(QRect(x - 8, y - 8, 17, 17), Qt::transparent);
    return picture;
}

class LibraryPickersEndToEndTest : public ApplicationWindowTest {
protected:
    // The part once the map shows it; an empty rectangle after 30 s.
    QRect partOnceShown(const QString &name) const
    {
        return mapOnceIt([&name](const GeometryMap &m) { return m.contains(name); }).value(name);
    }
    // Selects the shape by a click at the point and waits for the inspector to show the part.
    QRect selectFor(const qmtest::XSession &session, QPoint at, const QString &part) const
    {
        session.click(at);
        return partOnceShown(part);
    }
};

TEST_F(LibraryPickersEndToEndTest, WellsPalettesGradientBarAndRowRingsDoWhatTheUserMeant)
{
    const QString file = path(QStringLiteral("pickers.qmvd"));
    savePickersDocument(file);
    ASSERT_FALSE(HasFatalFailure());
    qmtest::XSession session({1400, 1000});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    GeometryMap map;
    QProcess *window = nullptr;
    quint64 id = 0;
    QRect red;
    ASSERT_NO_FATAL_FAILURE(launchWindowShowingRed(session, file, &map, &window, &id, &red));
    const double zoom = red.width() / 80.0;
    const QRect canvas(red.topLeft() - QPoint(qRound(40 * zoom), qRound(30 * zoom)),
                       QSize(qRound(300 * zoom), qRound(240 * zoom)));
    const QRect band(red.left(), red.top() + qRound(100 * zoom), qRound(160 * zoom), red.height());
    const QString fillWell = QStringLiteral("inspector_fill__VARWell");
    const std::size_t colours = QMDocument::makeDocumentWithContentsOfPath(file, QMDocument::flatType())->library()->colors().size();

    // Each part on its own: a part that fails leaves the next to try, once the window is
    // back to itself.
    const auto recover = [&] {
        session.key(QStringLiteral("Escape"));
        session.key(QStringLiteral("Escape"));
        session.waitForWindowGone(QStringLiteral("Editor$"));
        session.waitForFocus(id);
    };

    // A second click on the fill well closes the colour editor the first opened, for good.
    [&] {
        SCOPED_TRACE("the well's second click");
        const QRect well = selectFor(session, red.center(), fillWell);
        ASSERT_TRUE(well.isValid()) << "the inspector shows no fill well";
        ASSERT_TRUE(session.click(well.center()));
        ASSERT_NE(session.waitForWindow(QStringLiteral("^Color Editor$"), 30000), 0u) << "no editor opened";
        ASSERT_TRUE(session.click(well.center()));
        EXPECT_TRUE(session.waitForWindowGone(QStringLiteral("^Color Editor$"))) << "the editor stayed open";
        // Reopened by the release, it would show within moments.
        EXPECT_EQ(session.waitForWindow(QStringLiteral("^Color Editor$"), 3000), 0u) << "the release opened it again";
        session.key(QStringLiteral("Escape"));
    }();
    recover();

    // A swatch of the shadow well's palette: the box casts a shadow of it, on the canvas below
    // its bottom edge and in the code.
    [&] {
        SCOPED_TRACE("the shadow well");
        const QRect well = selectFor(session, red.center(), QStringLiteral("inspector_fillOuterShadow__VARWell"));
        ASSERT_TRUE(well.isValid()) << "the inspector shows no shadow well";
        ASSERT_TRUE(session.click(well.center()));
        const QRect palette = partOnceShown(QStringLiteral("menuItemTitled_Color_Palette"));
        ASSERT_TRUE(palette.isValid()) << "the well's menu has no palette";
        const QImage shot = session.screenshot();
        const QRect black = qmtest::colourArea(shot, palette, qRgb(0, 0, 0), 20);
        ASSERT_FALSE(black.isEmpty()) << "the palette shows no black swatch";
        ASSERT_TRUE(session.click(black.center()));
        const auto saved = savedOnceIt(session, file, [](QMDocument &document) {
            const auto box = shapeNamed(document, QStringLiteral("Box"));
            return box && dynamic_cast<const QMShadow *>(box->fillOuterShadow().get());
        });
        ASSERT_TRUE(saved) << "the swatch added no shadow; " << stillRunning(window);
        EXPECT_TRUE(qmtest::generatedMainText(file).contains(QLatin1String("shadow"), Qt::CaseInsensitive));
        // Three points down: the strip under the box's edge is dark where the canvas was white.
        const QRect under(red.left() + 8, red.bottom() + 1, red.width() - 16, qMax(1, qRound(2 * zoom)));
        QImage after = session.screenshot();
        int dark = 0;
        for (int y = under.top(); y <= under.bottom(); ++y)
            for (int x = under.left(); x <= under.right(); ++x)
                dark += qGray(after.pixel(x, y)) < 200;
        EXPECT_GT(dark, under.width() * under.height() * 3 / 4) << "no shadow shows under the box";
    }();
    recover();

    // A press on the fill pop-up opens its menu; a release over a palette's cell, whose press
    // was on the pop-up, chooses nothing. Each palette in turn.
    for (const QString &host : {QStringLiteral("Color_Palette"), QStringLiteral("Hues")}) {
        [&] {
            SCOPED_TRACE(host.toStdString());
            const QRect popUp = selectFor(session, red.center(), QStringLiteral("inspector_fill__VAR"));
            ASSERT_TRUE(popUp.isValid()) << "the inspector shows no fill pop-up";
            ASSERT_TRUE(session.mouseMove(popUp.center()) && session.mouseDown());
            const QRect palette = partOnceShown(QStringLiteral("menuItemTitled_") + host);
            EXPECT_TRUE(palette.isValid()) << "the menu has no such palette";
            if (palette.isValid())
                session.mouseMove(palette.center());
            ASSERT_TRUE(session.mouseUp());
            ASSERT_TRUE(session.key(QStringLiteral("Escape")));
            map = mapOnceIt([&host](const GeometryMap &m) { return !m.contains(QStringLiteral("menuItemTitled_") + host); });
            ASSERT_FALSE(map.contains(QStringLiteral("menuItemTitled_") + host)) << "the menu stayed open";
            ASSERT_TRUE(session.waitForFocus(id));
            const auto saved = savedOnceIt(session, file, [](QMDocument &) { return true; });
            ASSERT_TRUE(saved);
            const auto fill = QMColor::asColor(shapeNamed(*saved, QStringLiteral("Box"))->fill());
            ASSERT_TRUE(fill);
            EXPECT_EQ(fill->name(), QStringLiteral("Box Fill")) << "the release chose a colour";
            qmtest::expectScreenShowsBoxes(session.screenshot(), canvas, {{red, Qt::red}}, "the box in its own red");
            EXPECT_EQ(saved->library()->colors().size(), colours) << "the release added a colour";
        }();
        recover();
    }

    // The Fill box of a plain colour shows no gradient layout; a gradient's shows it.
    [&] {
        const QString layout = QStringLiteral("inspector_fillGradientType");
        ASSERT_TRUE(selectFor(session, red.center(), fillWell).isValid());
        map = mapOnceIt([&layout](const GeometryMap &m) { return !m.contains(layout); });
        EXPECT_FALSE(map.contains(layout)) << "a plain colour shows gradient segments";
        EXPECT_TRUE(selectFor(session, band.center(), layout).isValid()) << "the gradient shows no layout";
    }();

    // A double click on the gradient editor's bar adds a stop of the colour the gradient has
    // there: the band looks as it did.
    [&] {
        SCOPED_TRACE("the gradient bar");
        ASSERT_TRUE(selectFor(session, band.center(), fillWell).isValid());
        ASSERT_TRUE(session.click(partOnceShown(fillWell).center()));
        const quint64 editor = session.waitForWindow(QStringLiteral("^Gradient Editor$"), 30000);
        ASSERT_NE(editor, 0u) << "no gradient editor opened";
        // The editor may move clear of the screen's edge once shown: its place, once it stays.
        QRect frame = session.windowGeometry(editor), was;
        for (QElapsedTimer timer; frame != was && (!timer.isValid() || timer.elapsed() < 30000);) {
            if (!timer.isValid())
                timer.start();
            QThread::msleep(300);
            was = std::exchange(frame, session.windowGeometry(editor));
        }
        // The bar: green at its left end, blue at its right, its top the editor's topmost green
        // (the preview under it is green in its middle).
        const QRect green = qmtest::waitForColour(session, frame, qRgb(0, 255, 0), false, 40);
        ASSERT_FALSE(green.isEmpty()) << "the editor shows no bar";
        const QImage shot = session.screenshot();
        const QRect row(frame.left(), green.top() + 6, frame.width(), 1);
        const QRect left = qmtest::colourArea(shot, row, qRgb(0, 255, 0), 40),
                    right = qmtest::colourArea(shot, row, qRgb(0, 0, 255), 40);
        ASSERT_TRUE(!left.isEmpty() && !right.isEmpty() && left.left() < right.right()) << "the bar is not green to blue";
        // A quarter of the way, clear of the midpoint's mark over the middle.
        session.mouseMove(QPoint(left.left() + (right.right() - left.left()) / 4, row.top() + 4));
        ASSERT_TRUE(session.xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                                     QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")}));
        ASSERT_TRUE(session.waitForFocus(editor));
        ASSERT_TRUE(session.key(QStringLiteral("Escape")));
        ASSERT_TRUE(session.waitForWindowGone(QStringLiteral("^Gradient Editor$")));
        ASSERT_TRUE(session.waitForFocus(id));
        const auto saved = savedOnceIt(session, file, [](QMDocument &document) {
            const auto band = shapeNamed(document, QStringLiteral("Band"));
            const auto *gradient = band ? dynamic_cast<const QMGradient *>(band->fill().get()) : nullptr;
            return gradient && gradient->mainColors().size() == 3;
        });
        ASSERT_TRUE(saved) << "the double click added no stop; " << stillRunning(window);
        const auto *gradient = dynamic_cast<const QMGradient *>(shapeNamed(*saved, QStringLiteral("Band"))->fill().get());
        const qm::Color middle = QMGradient::colorOfItem(gradient->sortedMainColors()[1]->color());
        EXPECT_NEAR(middle.red, 0, 0.1);
        EXPECT_NEAR(middle.green, 0.75, 0.1);
        EXPECT_NEAR(middle.blue, 0.25, 0.1);
        const QImage after = session.screenshot();
        const qmtest::PictureComparison match = qmtest::compareWithPicture(after, pictureOfBand(after.size(), band), 24);
        EXPECT_GT(match.compared, 400);
        EXPECT_LE(match.apart, match.compared / 100) << "the band changed its look: of " << match.compared << " pixels";
    }();
    recover();

    // The Sky row's ring dragged onto the box: its menu's Fill takes the colour.
    [&] {
        SCOPED_TRACE("a row's ring");
        const QRect colors = partOnceShown(QStringLiteral("colorOutlineView"));
        ASSERT_TRUE(colors.isValid()) << "the library shows no colours";
        const QPoint ring(colors.right() - kListRow / 2, colors.top() + kListRow + kListRow / 2);
        // The row's name, left of its ring: the ring does not select the row.
        const QRect name(colors.left(), colors.top() + kListRow, colors.width() - 2 * kListRow, kListRow);
        const QImage before = session.screenshot(name);
        ASSERT_TRUE(session.drag(ring, red.center(), 20));
        ASSERT_NO_FATAL_FAILURE(session.click(partOnceShown(QStringLiteral("menuItemTitled_Fill")).center()));
        EXPECT_FALSE(qmtest::waitForColour(session, red, qRgb(0, 0, 255)).isEmpty()) << "the box did not turn blue";
        qmtest::expectScreenShowsBoxes(session.screenshot(), canvas, {{red, Qt::blue}}, "the box in Sky");
        const auto saved = savedOnceIt(session, file, [](QMDocument &document) {
            const auto fill = QMColor::asColor(shapeNamed(document, QStringLiteral("Box"))->fill());
            return fill && fill->name() == QStringLiteral("Sky");
        });
        EXPECT_TRUE(saved) << "the box's fill is not Sky";
        const qmtest::PictureComparison row = qmtest::compareWithPicture(session.screenshot(name), before, 8);
        EXPECT_LE(row.apart, row.compared / 100) << "the ring selected its row";
    }();
    EXPECT_EQ(stillRunning(window), "");
}

} // namespace
