// The canvas view between clicks: the origin marker (against an SVG picture of it drawn by
// rsvg-convert), its hover and cursor, handle cursors, desk guides, the connection highlight,
// the in-place editor's place, restorable state and the tiles' backing scale.
#include <cmath>
#include <cstdio>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextFrame>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include "CanvasViewTestSupport.h"
#include "artwork/QMIcons.h"
#include "canvas/tiles/QMCanvasViewTransformer.h"
#include "canvas/tiles/QMDeskViewTransformer.h"
#include "common/ExternalTool.h"
#include "common/SvgRendering.h"
#include "common/XCursorTestSupport.h"
#include "common/XSessionTestSupport.h"
#include "graphics/QMGroup.h"
#include "graphics/handles/QMStaticMagnet.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/qt/QtImage.h"
#include "theme/QMStyle.h"
#include "artwork/QMStylebook.h"
#include "ui/controls/QMEditingTextView.h"

namespace {

// A canvas of 300 × 200 with its origin inside it at (100, 80), selected alone, at zoom 1
// with the origin in the middle of the view. Graphics added afterwards are placed from the
// origin: their canvas rectangle is their boundary's.
class CanvasViewHoverTest : public CanvasViewTest {
protected:
    // The base SetUp runs first, because the lines after it use the document, canvas, desk and
    // view. The commit comes before showOrigin, which reads the canvas's origin and the view's
    // geometry.
    void SetUp() override
    {
        CanvasViewTest::SetUp();
        document->setDrawGrid(false);
        setCanvasSize(300, 200);
        canvas->setOrigin(qm::Point(100, 80));
        desk->setSingleSelectedCanvas(canvas);
        commit();
        showOrigin();
    }
    // Puts the origin in the middle of the view by making it the view's offset, then scrolling to
    // that offset and refreshing. A test that moves the origin or flips the canvas has to call
    // this again before it reads a place from originInWidget.
    void showOrigin()
    {
        view->setOffset(canvas->origin());
        view->scrollToOffset();
        view->refresh();
    }
    // The marker's centre in the widget: the origin's view point on a pixel centre.
    QPointF originInWidget() const
    {
        // Flooring and adding a half puts the point on a pixel's centre, so a line one wide covers
        // exactly one row or column. A view point of (300.2, 200.7) becomes (300.5, 200.5), and
        // the vertical line then fills column 300 alone.
        const qm::Point v = view->canvasViewTransformerForCanvas(canvas.get())->viewPointForModelPoint(canvas->origin());
        return view->widgetPointForViewPoint(qm::Point(std::floor(v.x) + 0.5, std::floor(v.y) + 0.5));
    }
    static qm::Rect inCanvas(QMGraphic &graphic) { return graphic.boundaryInCanvasSpace().bounds(); }
    // The overlay over white, as the widget shows it.
    QImage overlayOverWhite() const { return overWhite(qm::toQImage(view->renderInterfaceOverlay()->makeImage())); }
    // The marker as the user should see it, written as SVG in widget pixels (y down): the
    // axis arrows 20 long from 5 behind the origin with heads 5 long and 4 wide, the y axis up
    // unless flipped, a circle of diameter 4, and when hovered two lines across the view.
    static QString markerSvg(QPointF o, bool flipped, bool hovered, QSize size)
    {
        const qm::Color stroke = QMStyle::originStrokeColor(), fill = QMStyle::originFillColor();
        // Writes one SVG paint as a pair of attributes. A single arg call replaces both places of
        // %1, so "fill" with opaque red gives fill="rgb(255,0,0)" fill-opacity="1". The alpha goes
        // into the opacity attribute because rgb() carries none.
        const auto paint = [](const char *kind, const qm::Color &c) {
            return QStringLiteral("%1=\"rgb(%2,%3,%4)\" %1-opacity=\"%5\"")
                .arg(QLatin1String(kind))
                .arg(int(std::lround(c.red * 255)))
                .arg(int(std::lround(c.green * 255)))
                .arg(int(std::lround(c.blue * 255)))
                .arg(c.alpha);
        };
        // Widget y grows downwards, so the unflipped axis has factor -1. With the origin at y =
        // 200.5 the shaft runs from 205.5, five behind the origin, to 185.5, fifteen above it.
        // Flipped, it runs from 195.5 down to 215.5.
        const double a = flipped ? 1 : -1; // the canvas's y axis in widget pixels
        const double x = o.x(), y = o.y();
        QString svg;
        // The paint text holds no percent sign, so the later arg calls fill in just the four
        // coordinates.
        const QString line = QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke-width=\"1\" ")
                             + paint("stroke", stroke) + QStringLiteral("/>");
        // SVG paints in document order. The cross is written first so that the arrows and the
        // circle lie over it.
        if (hovered) {
            svg += line.arg(0).arg(y).arg(size.width()).arg(y);
            svg += line.arg(x).arg(0).arg(x).arg(size.height());
        }
        svg += line.arg(x).arg(y - 5 * a).arg(x).arg(y + 15 * a);
        svg += line.arg(x - 5).arg(y).arg(x + 15).arg(y);
        const QString head = QStringLiteral("<polygon points=\"%1,%2 %3,%4 %5,%6\" stroke-width=\"1\" ")
                             + paint("stroke", stroke) + QLatin1Char(' ') + paint("fill", stroke) + QStringLiteral("/>");
        // The tip is 15 along the axis and the base 10 along it, two to either side. For an
        // unflipped origin at (300.5, 200.5) the tip is at (300.5, 185.5) and the base runs from
        // 298.5 to 302.5 at y = 190.5.
        svg += head.arg(x).arg(y + 15 * a).arg(x + 2).arg(y + 10 * a).arg(x - 2).arg(y + 10 * a);
        svg += head.arg(x + 15).arg(y).arg(x + 10).arg(y + 2).arg(x + 10).arg(y - 2);
        // Written last, so the circle covers the point where the two shafts cross. Hovering
        // changes its fill from the fill colour to the stroke colour.
        svg += QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"2\" stroke-width=\"1\" ").arg(x).arg(y)
               + paint("stroke", stroke) + QLatin1Char(' ') + paint("fill", hovered ? stroke : fill) + QStringLiteral("/>");
        return svg;
    }
    // Pixels of the 50 × 50 area around the point where the two pictures differ by more than
    // antialiasing does.
    static int differingAround(const QImage &shown, const QImage &expected, QPointF o)
    {
        // A pixel counts once when its largest channel difference exceeds 48, however many
        // channels differ. The point must lie at least 25 pixels inside both pictures, since the
        // loops don't clip: around x = 300.5 they read columns 275 to 324.
        int apart = 0;
        for (int y = int(o.y()) - 25; y < int(o.y()) + 25; ++y)
            for (int x = int(o.x()) - 25; x < int(o.x()) + 25; ++x) {
                const QRgb p = shown.pixel(x, y), q = expected.pixel(x, y);
                apart += std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                   std::abs(qBlue(p) - qBlue(q))}) > 48;
            }
        return apart;
    }
    static QImage overWhite(const QImage &image)
    {
        // RGB32 has no alpha, so whatever was transparent comes out white. The overlay and the SVG
        // picture both pass through this and can then be compared by colour alone.
        QImage picture(image.size(), QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        painter.drawImage(0, 0, image);
        return picture;
    }
};

TEST_F(CanvasViewHoverTest, TheOriginMarkerShowsTheAxesAndHoveringItDrawsTheCrossAndTheHandCursor)
{
    if (!qmtest::hasTool(QStringLiteral("rsvg-convert")))
        GTEST_SKIP() << "rsvg-convert is missing";
    // The origin is set again after the flip, so both rounds test the marker at (100, 80), and
    // showOrigin then centres the view on it once more.
    for (const bool flipped : {false, true}) {
        canvas->setIsFlipped(flipped);
        canvas->setOrigin(qm::Point(100, 80));
        commit();
        showOrigin();
        const QPointF o = originInWidget();
        for (const bool hovered : {false, true}) {
            const QString name = QStringLiteral("origin-%1-%2").arg(flipped).arg(hovered);
            // The offset (3, -2) is about 3.6 pixels from the centre, outside the drawn circle of
            // radius 2, so the test also requires the sensitive area to be larger than the circle.
            // The offset (40, 40) is clear of the arrows, which reach 15.
            movePointer(*view, hovered ? o + QPointF(3, -2) : o + QPointF(40, 40));
            EXPECT_EQ(view->isOriginHovered(), hovered) << name.toStdString();
            EXPECT_EQ(view->cursor().shape(), hovered ? Qt::PointingHandCursor : Qt::ArrowCursor) << name.toStdString();
            const QImage shown = overlayOverWhite();
            // The SVG is rendered at the overlay's own size, so the pixels of the two pictures
            // correspond one to one.
            const QImage expected = qmtest::renderSvg(markerSvg(o, flipped, hovered, shown.size()), shown.width(), shown.height());
            ASSERT_FALSE(expected.isNull());
            EXPECT_LE(differingAround(shown, overWhite(expected), o), 6) << name.toStdString();
            // The cross reaches the view's edges.
            const QRgb far = shown.pixel(int(o.x()), 3);
            // This pixel is in the origin's column but near the top of the view, far beyond the
            // arrow's reach of 15. The vertical line of the cross is what can colour it, so it
            // must stay white while the marker isn't hovered.
            EXPECT_EQ(far != qRgb(255, 255, 255), hovered) << name.toStdString();
        }
    }
}

TEST_F(CanvasViewHoverTest, TheOriginIsShownOnlyOutsideTransformedGroups)
{
    const auto group = addGroup();
    const auto inside = addRectangle(20, 20, 40, 30, group.get());
    const auto plain = addRectangle(150, 20, 40, 30);
    group->setRotation(30);
    commit();
    // The cases tell a graphic's own rotation from that of a group around it: selecting the
    // rotated group keeps the marker, while selecting the rectangle inside it hides the marker.
    struct Case {
        const char *what;
        std::shared_ptr<QMCanvas> selectedCanvas;
        QMCanvas::GraphicSet selection;
        bool visible;
    };
    for (const Case &c : {Case{"no canvas", nullptr, {}, false}, Case{"empty selection", canvas, {}, true},
                          Case{"top-level graphic", canvas, setOf({plain}), true},
                          Case{"inside a rotated group", canvas, setOf({inside}), false},
                          Case{"the rotated group itself", canvas, setOf({group}), true}}) {
        desk->setSingleSelectedCanvas(c.selectedCanvas);
        canvas->setSelection(c.selection);
        commit();
        EXPECT_EQ(view->isOriginVisible(), c.visible) << c.what;
        // The pointer goes to the origin's place even when no marker is shown there. A hover test
        // that looked at the position alone would then wrongly report a hover and show the hand.
        movePointer(*view, originInWidget());
        EXPECT_EQ(view->isOriginHovered(), c.visible) << c.what;
        EXPECT_EQ(view->cursor().shape() == Qt::PointingHandCursor, c.visible) << c.what;
    }
}

TEST_F(CanvasViewHoverTest, HandlesAndThePenShowTheirArtworkCursors)
{
    const auto rect = addRectangle(50, 20, 60, 40);
    canvas->setSelection(setOf({rect}));
    commit();
    const qm::Rect r = inCanvas(*rect);
    const auto transformer = view->canvasViewTransformerForCanvas(canvas.get());
    // Over a corner of the selected rectangle: one of the diagonal resize pictures.
    movePointer(*view, view->widgetPointForViewPoint(transformer->viewPointForModelPoint({r.maxX(), r.maxY()})));
    // This must stop the test on failure, because the next line dereferences the hover cursor.
    ASSERT_TRUE(view->hoverCursor());
    EXPECT_EQ(view->hoverCursor()->kind, QMGizmoCursor::Kind::Resize);
    // QImage compares as unequal when the formats differ, so the cursor's picture and the artwork
    // are brought to one format before they are compared.
    const QImage shown = view->cursor().pixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    bool matched = false;
    // One match among the four diagonals is enough. The test requires a diagonal picture at the
    // corner but leaves open which way it points.
    for (const double angle : {45.0, -45.0, 135.0, -135.0})
        matched = matched
                  || shown == qm::toQImage(QMIcons::cursorResizeWithAngle(angle).image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_TRUE(matched) << "the diagonal resize picture";

    // Away from every handle: the arrow; with the pen tool, the pen picture.
    movePointer(*view, view->widgetPointForViewPoint(transformer->viewPointForModelPoint({r.maxX() + 60, r.minY()})));
    EXPECT_FALSE(view->hoverCursor());
    EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);
    view->setTool(5);
    // The pointer goes one unit further than before, to 61 instead of 60, so that this is a real
    // movement to a new place, and the cursor is read after it.
    movePointer(*view, view->widgetPointForViewPoint(transformer->viewPointForModelPoint({r.maxX() + 61, r.minY()})));
    EXPECT_EQ(view->cursor().pixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
              qm::toQImage(QMIcons::cursorPen().image).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    EXPECT_EQ(view->cursor().hotSpot(), QPoint(7, 3));
    view->setTool(0);
}

TEST_F(CanvasViewHoverTest, TheHoveredGraphicIsTheOneUnderThePointerOnAnyShownCanvas)
{
    const auto rect = addRectangle(50, 20, 60, 40);
    rect->setFill(color(0.2, 0.2, 0.8));
    const auto other = addCanvas(QStringLiteral("Other"), qm::Size(100, 100));
    other->setBounds(qm::Rect(320, 0, 100, 100));
    // The graphic is created for the second canvas and added to that canvas's root group by hand,
    // so it belongs to a canvas that isn't selected. Its frame from 10 to 60 on both axes contains
    // the point (30, 30) used below.
    auto far = QMRectangle::rectangleWithCanvas(other.get());
    far->setFrame(qm::Rect(10, 10, 50, 50));
    far->setFill(color(0.8, 0.2, 0.2));
    other->rootGroup()->addGraphic(far);
    commit();
    // Takes the point in the given canvas's own coordinates, converts it with that canvas's
    // transformer, moves the pointer there and returns what the view's geometry then holds as
    // hovered. The result is a plain pointer, so the tests compare it with get().
    const auto at = [this](QMCanvas &c, qm::Point p) {
        movePointer(*view, view->widgetPointForViewPoint(view->canvasViewTransformerForCanvas(&c)->viewPointForModelPoint(p)));
        return view->geometry()->hoveredGraphic;
    };
    EXPECT_EQ(at(*canvas, inCanvas(*rect).center()), rect.get());
    EXPECT_EQ(at(*canvas, {20, 20}), nullptr);
    EXPECT_EQ(at(*other, {30, 30}), far.get()) << "an unselected canvas under the pointer";
}

// A guide that fills its line's rectangle in the view, with the transformer and flags it got.
class RecordingDeskMagnet : public QMStaticMagnet {
public:
    void drawWithTransformer(qm::DrawingContext &context, const QMModelViewTransformer &transformer, bool usePixelGrid,
                             bool useGuides) override
    {
        // Keeps the flags of the latest drawing, for the test to read once the overlay has been
        // rendered.
        flags = {usePixelGrid, useGuides};
        context.setFillColor(qm::Color::rgb(0, 0.5, 0));
        // The rectangle spans y from 150 to 152 in whatever space the transformer maps from. The
        // point (100, 151) used by the test lies in its middle, which leaves one unit on either
        // side for rounding.
        context.fillRect(transformer.viewRectForModelRect(qm::Rect(0, 150, 300, 2)));
    }
    // The starting flags are the reverse of what the test expects, so the check fails if the guide
    // isn't drawn at all.
    std::pair<bool, bool> flags{true, false};
};

TEST_F(CanvasViewHoverTest, DeskGuidesDrawInDeskCoordinatesOverTheCanvases)
{
    // With the canvas moved by (-40, -30), the numbers (100, 151) name two different places, one
    // on the desk and one on the canvas. The guide is just 2 high, so drawing it with the canvas's
    // transformer would miss the desk point and colour the canvas point instead.
    canvas->setBounds(qm::Rect(-40, -30, 300, 200)); // desk and canvas coordinates apart
    commit();
    view->setOffset({140, 180});
    view->scrollToOffset();
    auto magnet = std::make_shared<RecordingDeskMagnet>();
    view->setDeskStaticMagnets({magnet});
    const QImage shown = overlayOverWhite();
    EXPECT_EQ(magnet->flags, std::make_pair(false, true));
    const auto desk = view->deskViewTransformer();
    const QPointF guide = view->widgetPointForViewPoint(desk->viewPointForModelPoint({100, 151}));
    // The fill's green of 0.5 is 127.5 of 255 and rounds to 128. The mask 0xffffff drops the alpha
    // byte, so the comparisons below look at the colour alone.
    const QRgb green = qRgb(0, 128, 0);
    EXPECT_EQ(shown.pixel(guide.toPoint()) & 0xffffff, green & 0xffffff);
    const QPointF canvasPlace = view->widgetPointForViewPoint(
        view->canvasViewTransformerForCanvas(canvas.get())->viewPointForModelPoint({100, 151}));
    EXPECT_NE(shown.pixel(canvasPlace.toPoint()) & 0xffffff, green & 0xffffff);
    view->setDeskStaticMagnets({});
    // The same pixel is read again without guides, which shows that the green came from the guide
    // and not from what lies under it.
    EXPECT_NE(overlayOverWhite().pixel(guide.toPoint()) & 0xffffff, green & 0xffffff);
}

TEST_F(CanvasViewHoverTest, TheConnectionCandidateIsOutlinedAndNamedInTheConnectionColour)
{
    // Both selections are cleared so that no selected canvas shows its origin marker. The
    // rectangle added next reaches from -40 to 60 and from -40 to 20 around the origin, so the
    // marker would otherwise lie inside the area being checked.
    canvas->setSelection({});
    desk->setSelectedCanvases({});
    const auto rect = addRectangle(-40, -40, 100, 60);
    rect->setName(QStringLiteral("Target"));
    commit();
    const qm::Rect r = inCanvas(*rect);
    view->setHoveredConnectionCandidateGraphic(rect);
    const QImage shown = overlayOverWhite();
    const auto t = view->canvasViewTransformerForCanvas(canvas.get());
    const QColor connection = QColor::fromRgbF(QMStylebook::connectionColor().red, QMStylebook::connectionColor().green,
                                               QMStylebook::connectionColor().blue);
    // A tolerance of 40 in each channel accepts pixels that antialiasing has blended a little,
    // while still telling the connection colour from the background.
    const auto near = [&connection](const QImage &picture, QPointF p) {
        const QColor c(picture.pixel(p.toPoint()));
        return std::abs(c.red() - connection.red()) < 40 && std::abs(c.green() - connection.green()) < 40
               && std::abs(c.blue() - connection.blue()) < 40;
    };
    // The left edge (line width 2, moved half a point right and up) and not the inside.
    const QPointF left = view->widgetPointForViewPoint(t->viewPointForModelPoint({r.minX(), r.midY()}));
    const QPointF edge = left + QPointF(1, 0);
    EXPECT_TRUE(near(shown, edge));
    EXPECT_FALSE(near(shown, view->widgetPointForViewPoint(t->viewPointForModelPoint(r.center()))));
    // The name sits above the top edge, centred.
    const QPointF top = view->widgetPointForViewPoint(t->viewPointForModelPoint({r.midX(), r.maxY()}));
    // Counts pixels in the connection colour in a strip 50 wide and 14 high. The strip stops short
    // of the top edge so that the outline isn't counted as text. More than 10 of its 700 pixels
    // must match, which doesn't depend on the exact shapes of the letters.
    int named = 0;
    for (int y = int(top.y()) - 16; y < int(top.y()) - 2; ++y)
        for (int x = int(top.x()) - 25; x < int(top.x()) + 25; ++x)
            named += near(shown, QPointF(x, y));
    EXPECT_GT(named, 10);
    view->setHoveredConnectionCandidateGraphic(nullptr);
    EXPECT_FALSE(near(overlayOverWhite(), edge));
}

TEST_F(CanvasViewHoverTest, TheTextEditorSitsUprightOverTheTextBoxAtTheZoom)
{
    const auto group = addGroup();
    auto text = QMRectangle::rectangleWithCanvas(canvas.get());
    text->setFrame(qm::Rect(40, 50, 120, 40));
    group->addGraphic(text);
    addRectangle(220, 150, 20, 20, group.get()); // the group turns about another centre
    text->setText(QStringLiteral("Harbour"));
    text->setFontSize(12);
    text->setTextInsetHorizontal(4);
    commit();
    canvas->setSelection(setOf({text}));
    commit();
    view->setEditedText(text);
    EXPECT_TRUE(text->isTextBeingEdited());
    // Editing began before this loop and goes on through it, so every round checks that the open
    // editor follows a change of zoom or rotation, not that a newly opened one is placed well.
    for (const double zoom : {1.0, 2.0, 4.0}) {
        for (const double rotation : {0.0, 30.0}) {
            group->setRotation(rotation);
            commit();
            // The target zoom and the current zoom are separate values. Both are set so that they
            // agree when the editor's place is checked.
            view->setTargetZoom(zoom);
            view->setZoom(zoom);
            view->setOffset({100, 70});
            view->scrollToOffset();
            // The box's centre wherever the rotation takes it; the box upright around it.
            const qm::Point centre = text->canvasFromShapeTransform().apply(text->rectInShapeSpace().center());
            // Half of the 120 × 40 box is taken off the rotated centre to get the corner of an
            // upright box. The corner is rounded to whole view points but the size isn't taken
            // from rotated corners: at zoom 2 it is 240 × 80 with or without the rotation.
            const qm::Point corner = view->canvasViewTransformerForCanvas(canvas.get())
                                         ->viewPointForModelPoint({centre.x - 60, centre.y - 20});
            const QRect expected = view->widgetRectForViewRect(
                                           qm::Rect(std::round(corner.x), std::round(corner.y), 120 * zoom, 40 * zoom))
                                       .toAlignedRect();
            QMEditingTextView *editor = view->textView();
            ASSERT_TRUE(editor);
            EXPECT_TRUE(editor->isVisible());
            EXPECT_EQ(editor->geometry(), expected) << zoom << " " << rotation;
            // Laid out in canvas units at the zoom: the font and the line width scale with it.
            EXPECT_NEAR(editor->document()->defaultFont().pointSizeF() * editor->logicalDpiY() / 72, 12 * zoom, 1e-6);
            // The wrap width is the whole box, 240 at zoom 2. The text inset isn't taken off it
            // but appears as the root frame's margins, 8 on each side at that zoom.
            EXPECT_EQ(editor->lineWrapColumnOrWidth(), int(std::lround(120 * zoom)));
            EXPECT_DOUBLE_EQ(editor->document()->rootFrame()->frameFormat().leftMargin(), 4 * zoom);
            EXPECT_DOUBLE_EQ(editor->document()->rootFrame()->frameFormat().rightMargin(), 4 * zoom);
            EXPECT_EQ(editor->toPlainText(), QStringLiteral("Harbour"));
        }
    }
    // Typing goes into the graphic, undoably.
    resetUndo(*document);
    // The undo history was emptied just before, so the step taken back below can only be this
    // edit. Closing the event group first makes the edit a finished step for undo to take.
    view->textView()->setPlainText(QStringLiteral("Harbour lights"));
    EXPECT_EQ(text->text(), QStringLiteral("Harbour lights"));
    document->undoManager()->closeEventGroup();
    document->undoManager()->undo();
    EXPECT_EQ(text->text(), QStringLiteral("Harbour"));

    view->setEditedText(nullptr);
    // Ending the edit hides the editor but doesn't remove it: textView() is still dereferenced
    // after the edited text has been cleared.
    EXPECT_FALSE(view->textView()->isVisible());
    EXPECT_FALSE(text->isTextBeingEdited());
}

TEST_F(CanvasViewHoverTest, RestorableStateRoundTripsAndRestoresTheOffsetBeforeTheZoom)
{
    // The canvas has to be this large for the offset (700, 400) to lie within it. On the fixture's
    // 300 × 200 canvas the clamping tested below would get in the way of the round trip.
    setCanvasSize(2000, 1500);
    view->setTargetZoom(2);
    view->setZoom(2);
    view->setOffset({700, 400});
    view->scrollToOffset();
    qm::KeyedArchiver coder;
    view->encodeRestorableStateWithCoder(coder);
    const QByteArray saved = coder.encodedData();

    // The view is moved to other values first, so that the checks below can pass only if restoring
    // really sets the zoom, the target zoom and the offset.
    view->setTargetZoom(0.5);
    view->setZoom(0.5);
    view->setOffset({10, 10});
    qm::KeyedUnarchiver reader(saved);
    view->restoreStateWithCoder(reader);
    EXPECT_DOUBLE_EQ(view->zoom(), 2);
    EXPECT_DOUBLE_EQ(view->targetZoom(), 2);
    EXPECT_NEAR(view->offset().x, 700, 1e-9);
    EXPECT_NEAR(view->offset().y, 400, 1e-9);
    EXPECT_DOUBLE_EQ(view->regionManagerForCanvas(canvas.get())->zoom(), 2);

    // Outside values: the offset is clamped into the desk, the zoom into its range; a value
    // of the wrong kind leaves the view as it is.
    struct Case {
        const char *what;
        std::function<void(qm::KeyedArchiver &)> write;
        double zoom;
        qm::Point offset;
    };
    // The cases share one view and depend on their order. The first clamps a zoom of 100 to 32 and
    // an offset of (5000, -20) to (2000, 0), the edges of the desk. The other two expect exactly
    // those values again, because unusable or absent entries must change nothing.
    for (const Case &c : {Case{"beyond", [](qm::KeyedArchiver &a) {
                                   a.encodeDouble(100, QStringLiteral("zoom"));
                                   a.encodePoint({5000, -20}, QStringLiteral("offset"));
                               }, 32, {2000, 0}},
                          Case{"wrong kinds", [](qm::KeyedArchiver &a) {
                                   a.encodeObject(qm::ArchiveValue(QStringLiteral("large")), QStringLiteral("zoom"));
                                   a.encodeDouble(3, QStringLiteral("offset"));
                               }, 32, {2000, 0}},
                          Case{"missing", [](qm::KeyedArchiver &) {}, 32, {2000, 0}}}) {
        qm::KeyedArchiver writer;
        c.write(writer);
        const QByteArray data = writer.encodedData();
        qm::KeyedUnarchiver damaged(data);
        view->restoreStateWithCoder(damaged);
        EXPECT_DOUBLE_EQ(view->zoom(), c.zoom) << c.what;
        EXPECT_EQ(view->offset(), c.offset) << c.what;
    }
}

// Moving the window to a screen of twice the pixels per point: in a child run of this program
// on an offscreen platform of two such screens.
TEST_F(CanvasViewHoverTest, MovingToAScreenOfAnotherScaleRendersTheTilesAtIt)
{
    // The same test body serves both processes. The variable is set for the child alone and marks
    // it as the one that does the checking; this branch ends with a return, so the child doesn't
    // go on to start a child of its own.
    if (qEnvironmentVariableIsSet("QM_CANVAS_VIEW_SCALE_CHILD")) {
        const QList<QScreen *> screens = QGuiApplication::screens();
        ASSERT_EQ(screens.size(), 2);
        document->setDisplayMode(2); // tiles at the zoom itself, times the backing scale
        setCanvasSize(1200, 900);
        commit();
        // Starts on the first screen explicitly, so that the later move is a real change of scale
        // from 1 to 2. Events are settled after each move, before the ratio is read.
        view->windowHandle()->setScreen(screens[0]);
        settle();
        view->renderRegions();
        // Each shown tile: the points it covers, its bitmap's scale, and whether the bitmap
        // holds its rectangle at that scale.
        struct Tile {
            double points, scale;
            bool pixelsMatch;
            bool operator==(const Tile &) const = default;
        };
        // Collects the regions that already have a bitmap. The expected pixel width is rounded up,
        // and the tiny amount taken off first keeps floating-point noise from adding a pixel:
        // 512.0000000001 must give 512, not 513.
        const auto tiles = [this] {
            std::vector<Tile> shown;
            for (const auto &region : view->canvasRegions().at(canvas->key()))
                if (region->bitmap())
                    shown.push_back({region->pointDrawingRect().size.width, region->bitmapScale(),
                                     region->bitmap()->pixelWidth()
                                         == int(std::ceil(region->bitmapRect().size.width * region->bitmapScale() - 1e-9))});
            return shown;
        };
        ASSERT_DOUBLE_EQ(view->devicePixelRatioF(), 1);
        EXPECT_DOUBLE_EQ(view->regionManagerForCanvas(canvas.get())->zoom(), 1);
        // Without this check the loop below would pass on an empty list without testing anything.
        ASSERT_FALSE(tiles().empty());
        for (const Tile &tile : tiles())
            EXPECT_EQ(tile, (Tile{512, 1, true}));

        view->windowHandle()->setScreen(screens[1]);
        settle();
        ASSERT_DOUBLE_EQ(view->devicePixelRatioF(), 2);
        // The region manager's zoom is checked before the tiles are rendered again: the move
        // itself must have doubled it. Afterwards a tile covers 256 points at scale 2 instead of
        // 512 at scale 1, which is 512 pixels in both cases.
        EXPECT_DOUBLE_EQ(view->regionManagerForCanvas(canvas.get())->zoom(), 2);
        view->renderRegions();
        ASSERT_FALSE(tiles().empty());
        for (const Tile &tile : tiles())
            EXPECT_EQ(tile, (Tile{256, 2, true}));
        EXPECT_EQ(view->renderInterfaceOverlay()->pixelWidth(), 2 * view->width());
        return;
    }
    // The directory is removed together with this object, so it must stay in scope until the
    // child, which reads the screen description from it, has finished.
    QTemporaryDir configDir;
    QJsonArray screens;
    // Describes two screens side by side, at x = 0 and x = 800, which differ in their ratio of 1
    // and 2. The child expects them in this order.
    for (int i = 0; i < 2; ++i)
        screens.append(QJsonObject{{"name", QStringLiteral("screen%1").arg(i)}, {"x", 800 * i}, {"y", 0}, {"width", 800},
                                   {"height", 600}, {"logicalDpi", 96}, {"logicalBaseDpi", 96}, {"dpr", 1 + i}});
    const QString config = configDir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(QJsonObject{{"screens", screens}}).toJson());
    // Closing the file writes out what is still buffered, so the child finds the complete
    // description when it starts.
    file.close();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QM_CANVAS_VIEW_SCALE_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    env.insert(QStringLiteral("QM_CANVAS_VIEW_NO_GL"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=CanvasViewHoverTest.MovingToAScreenOfAnotherScaleRendersTheTilesAtIt")});
    ASSERT_TRUE(child.waitForFinished(180000));
    const QByteArray output = child.readAllStandardOutput() + child.readAllStandardError();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // An exit code of 0 isn't enough, since GoogleTest also reports success when the filter
    // matches nothing. The summary line proves that one test ran, so the filter must keep matching
    // this test's name.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

// Shared by the two tests below: the child gives its window this title and the parent searches the
// X display for it.
const char kOriginProbeTitle[] = "QMCanvasViewOriginProbe";

// With real X input on Xvfb (Mesa's OpenGL draws the view): the pointer moved over the origin
// marker by xdotool makes the marker hovered, as the picture drawn over the screen's own
// unhovered marker says, and the server's cursor changes from the arrow.
TEST_F(CanvasViewHoverTest, OnAnXDisplayHoveringTheOriginChangesItsLookAndTheCursor)
{
    if (!qmtest::hasTool(QStringLiteral("rsvg-convert")) || !qmtest::hasTool(QStringLiteral("xdotool")))
        GTEST_SKIP() << "rsvg-convert or xdotool is missing";
    const qmtest::ServerCursorReader reader;
    ASSERT_TRUE(reader.isUsable()) << "libX11 or libXfixes could not be opened";
    qmtest::XSession session({800, 600});
    if (!session.isRunning())
        GTEST_SKIP() << session.error().toStdString();
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    // GoogleTest passes over names that begin with DISABLED_ unless told otherwise, so the probe
    // doesn't open its window in an ordinary run. The extra flag and the exact filter make the
    // child run that one test.
    QProcess *child = session.start(QCoreApplication::applicationFilePath(),
                                    {QStringLiteral("--gtest_also_run_disabled_tests"),
                                     QStringLiteral("--gtest_filter=CanvasViewHoverTest.DISABLED_ShowsTheOriginOnAnXDisplay")},
                                    extra);
    // A loaded machine may take long to start the sanitized child with its OpenGL.
    const quint64 window = session.waitForWindow(QString::fromLatin1(kOriginProbeTitle), 90000);
    ASSERT_NE(window, 0u) << child->readAllStandardError().toStdString();
    QByteArray report;
    // Returns the report line without its line breaks, or nothing until its end has arrived,
    // because a read from the pipe may stop in the middle of it. The text "\norigin 340 230 300
    // 200\n" gives "origin 340 230 300 200".
    const auto line = [&report] {
        const qsizetype at = report.indexOf("\norigin ");
        return at < 0 || report.indexOf('\n', at + 1) < 0 ? QByteArray() : report.mid(at + 1, report.indexOf('\n', at + 1) - at - 1);
    };
    for (const QDeadlineTimer deadline(20000); line().isEmpty() && !deadline.hasExpired();) {
        child->waitForReadyRead(200);
        report += child->readAllStandardOutput();
    }
    const QList<QByteArray> words = line().split(' ');
    // The word "origin" and four numbers make five: the place on the screen, then the place in the
    // view.
    ASSERT_GE(words.size(), 5) << report.toStdString();
    const QPoint origin(words[1].toInt(), words[2].toInt());
    // Subtracting the place in the view from the place on the screen gives the view's top left
    // corner: (340, 230) less (300, 200) is (40, 30). The half added below restores the pixel
    // centre that the probe had floored away, as markerSvg expects.
    const QRect viewArea(origin - QPoint(words[3].toInt(), words[4].toInt()), QSize(600, 400));
    const QPointF o = QPointF(origin - viewArea.topLeft()) + QPointF(0.5, 0.5);

    ASSERT_TRUE(session.mouseMove(origin + QPoint(60, 60)));
    QImage away;
    for (const QDeadlineTimer deadline(20000); !deadline.hasExpired();) {
        qmtest::XSession::settle(300);
        away = session.screenshot(viewArea);
        // Ten to the right of the origin lies the x axis; thirty right and down lies plain
        // background. The two differ once the view has drawn its marker.
        if (!away.isNull() && away.pixel(int(o.x()) + 10, int(o.y())) != away.pixel(int(o.x()) + 30, int(o.y()) + 30))
            break; // the marker is drawn
    }
    ASSERT_FALSE(away.isNull());
    // The arrow is recorded while the pointer is still away from the marker, as the picture that
    // the later cursors are compared with.
    const qmtest::ServerCursorReader::Cursor arrow = reader.current(session.display());

    ASSERT_TRUE(session.mouseMove(origin + QPoint(2, -1)));
    QImage hovered;
    // The point is on the horizontal line of the cross, 120 to the left of the origin. The plain
    // marker reaches just 5 that way, so a change there means that the cross has been drawn.
    const QPoint crossFar(int(o.x()) - 120, int(o.y()));
    for (const QDeadlineTimer deadline(20000); !deadline.hasExpired();) {
        qmtest::XSession::settle(300);
        hovered = session.screenshot(viewArea);
        if (!hovered.isNull() && hovered.pixel(crossFar) != away.pixel(crossFar))
            break;
    }
    ASSERT_FALSE(hovered.isNull());
    EXPECT_NE(hovered.pixel(crossFar), away.pixel(crossFar)) << "the cross runs across the view";
    // The hovered marker, drawn over what the screen showed before, is what it shows now.
    QImage expected = away.convertToFormat(QImage::Format_ARGB32);
    {
        // The block ends the painter before the picture is read for the comparison.
        QPainter painter(&expected);
        painter.drawImage(0, 0, qmtest::renderSvg(markerSvg(o, false, true,
                                                            viewArea.size()),
                                                  viewArea.width(), viewArea.height()));
    }
    // Through the OpenGL blend a few edge pixels round apart.
    EXPECT_LE(differingAround(hovered, expected, o), 12);
    // The circle fills with the stroke colour.
    const QPoint centre(int(o.x()), int(o.y()));
    const qm::Color stroke = QMStyle::originStrokeColor();
    EXPECT_NE(hovered.pixel(centre), away.pixel(centre));
    EXPECT_LE(std::abs(qRed(hovered.pixel(centre)) - int(std::lround(stroke.red * 255))), 24);
    EXPECT_LE(std::abs(qBlue(hovered.pixel(centre)) - int(std::lround(stroke.blue * 255))), 24);

    qmtest::ServerCursorReader::Cursor hand;
    // The cursor changes on the server apart from the picture in the window, so it is waited for
    // separately and not read once after the screenshot.
    for (const QDeadlineTimer deadline(10000); !deadline.hasExpired();) {
        hand = reader.current(session.display());
        if (!hand.image.isNull() && hand.image != arrow.image)
            break;
        qmtest::XSession::settle(100);
    }
    // A missing arrow picture would make the comparison below succeed against whatever cursor was
    // read, so it has to be ruled out first.
    ASSERT_FALSE(arrow.image.isNull());
    EXPECT_NE(hand.image, arrow.image) << "the pointing hand replaces the arrow";

    // Away again: the arrow and the plain marker.
    ASSERT_TRUE(session.mouseMove(origin + QPoint(60, 60)));
    QImage back;
    for (const QDeadlineTimer deadline(20000); !deadline.hasExpired();) {
        qmtest::XSession::settle(300);
        back = session.screenshot(viewArea);
        if (!back.isNull() && back.pixel(crossFar) == away.pixel(crossFar))
            break;
    }
    EXPECT_EQ(back.pixel(crossFar), away.pixel(crossFar));
    EXPECT_EQ(reader.current(session.display()).image, arrow.image);
    // The child must still be alive at the end, so that the last pictures come from a working view
    // and not from what a crashed one left behind.
    EXPECT_EQ(child->state(), QProcess::Running) << child->readAllStandardError().toStdString();
}

// Run by the test above on the X display: the fixture's view in a window, reporting where the
// origin lies on the screen and its place in the view, then waiting to be ended.
TEST_F(CanvasViewHoverTest, DISABLED_ShowsTheOriginOnAnXDisplay)
{
    view->setWindowTitle(QString::fromLatin1(kOriginProbeTitle));
    // At (40, 30) the 600 × 400 view ends at (640, 430) and so fits on the 800 × 600 screen, with
    // room for the pointer positions and the screenshots.
    view->move(40, 30);
    settle();
    const QPointF centre = originInWidget();
    // Flooring turns the pixel centre back into the pixel's index, 300.5 into 300, which is what
    // mapToGlobal and the report need.
    const QPoint inView(int(std::floor(centre.x())), int(std::floor(centre.y())));
    const QPoint onScreen = view->mapToGlobal(inView);
    // The parent splits this line at single spaces and reads the numbers by position, so the word,
    // the order and the spacing must match what it expects.
    std::printf("origin %d %d %d %d\n", onScreen.x(), onScreen.y(), inView.x(), inView.y());
    // Output to a pipe is held in a buffer. Without the flush the line would stay there while the
    // event loop runs, and the parent would wait for it in vain.
    std::fflush(stdout);
    // Ends the probe after a minute if nothing else does, so that it doesn't stay behind. Until
    // then the event loop lets the view answer the pointer and repaint.
    QTimer::singleShot(60000, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
}

} // namespace
