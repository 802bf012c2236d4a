// Clicks on an imported drawing of many overlapping paths against two oracles: the colour the
// view shows under the pointer (every path has a colour of its own) and a point-in-path test
// of Qt's on the same geometry. A click where a path's fill shows must pick that path, and a
// click where none lies must pick none, at several zooms and scroll positions and after a drag.
#include <map>

#include <QPainterPath>
#include <QRandomGenerator>
#include <QTest>
#include <gtest/gtest.h>

#include "CanvasViewTestSupport.h"
#include "canvas/tiles/QMCanvasViewTransformer.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "graphics/QMGroup.h"
#include "import/QMImportSequence.h"
#include "import/QMImporter.h"
#include "import/QMImporterDelegate.h"
#include "import/svg/QMSVGImporter.h"

namespace {

constexpr int kWidth = 480, kHeight = 360;

// Closed random walks (many cross themselves) and rings of cubic segments, as drawings made
// elsewhere bring them, each filled with a colour no other path has.
struct ClickDrawing {
    QByteArray svg;
    std::vector<QPainterPath> paths;
    std::vector<QRectF> boxes;
    std::map<QRgb, int> indexOfColour;

    explicit ClickDrawing(int count)
    {
        QRandomGenerator rng(7);
        const auto uniform = [&rng](double low, double high) { return low + (high - low) * rng.generateDouble(); };
        svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\">\n")
                  .arg(kWidth)
                  .arg(kHeight)
                  .toUtf8();
        for (int i = 0; i < count; ++i) {
            QPainterPath path;
            path.setFillRule(Qt::WindingFill);
            QString d;
            const double cx = uniform(0, kWidth), cy = uniform(0, kHeight);
            const auto number = [](double v) { return QString::number(v, 'f', 2); };
            if (i % 2 == 0) {
                double x = cx, y = cy;
                d = QStringLiteral("M%1 %2").arg(number(x), number(y));
                path.moveTo(number(x).toDouble(), number(y).toDouble());
                for (int n = 2 + int(rng.bounded(8)); n > 0; --n) {
                    x += uniform(-25, 25);
                    y += uniform(-25, 25);
                    d += QStringLiteral(" L%1 %2").arg(number(x), number(y));
                    path.lineTo(number(x).toDouble(), number(y).toDouble());
                }
            } else {
                const double radius = uniform(4, 30);
                const int corners = 3 + int(rng.bounded(5));
                std::vector<QPointF> ring;
                for (int k = 0; k < corners; ++k) {
                    const double r = radius * uniform(0.6, 1.2), angle = 6.283185307 * k / corners;
                    ring.emplace_back(number(cx + r * std::cos(angle)).toDouble(),
                                      number(cy + r * std::sin(angle)).toDouble());
                }
                d = QStringLiteral("M%1 %2").arg(number(ring[0].x()), number(ring[0].y()));
                path.moveTo(ring[0]);
                for (int k = 0; k < corners; ++k) {
                    const QPointF a = ring[size_t(k)], b = ring[size_t((k + 1) % corners)];
                    const QPointF c1(number(a.x() + uniform(-10, 10)).toDouble(), number(a.y() + uniform(-10, 10)).toDouble());
                    const QPointF c2(number(b.x() + uniform(-10, 10)).toDouble(), number(b.y() + uniform(-10, 10)).toDouble());
                    d += QStringLiteral(" C%1 %2 %3 %4 %5 %6")
                             .arg(number(c1.x()), number(c1.y()), number(c2.x()), number(c2.y()), number(b.x()),
                                  number(b.y()));
                    path.cubicTo(c1, c2, b);
                }
            }
            path.closeSubpath();
            const QRgb colour = 0xff000000u | ((unsigned(i + 1) * 0x9E3779u) & 0xffffffu);
            indexOfColour[colour] = i;
            svg += QStringLiteral("<path d=\"%1 Z\" fill=\"#%2\"/>\n")
                       .arg(d)
                       .arg(colour & 0xffffffu, 6, 16, QLatin1Char('0'))
                       .toUtf8();
            paths.push_back(path);
            boxes.push_back(path.controlPointRect());
        }
        svg += "</svg>\n";
    }

    void translate(int index, QPointF offset)
    {
        paths[size_t(index)].translate(offset);
        boxes[size_t(index)] = paths[size_t(index)].controlPointRect();
    }

    // The topmost path at a point of the drawing (y down); -1 for none.
    int topmostAt(QPointF p) const
    {
        for (int i = int(paths.size()) - 1; i >= 0; --i)
            if (boxes[size_t(i)].contains(p) && paths[size_t(i)].contains(p))
                return i;
        return -1;
    }
};

class ImportedCanvases : public QMImporterDelegate {
public:
    std::vector<std::shared_ptr<QMCanvas>> canvases;
    void importWillStartSequence(unsigned) override {}
    void importWillBeginWithType(const QString &, const QString &) override {}
    void importCreatedCanvas(const std::shared_ptr<QMCanvas> &) override {}
    void importFinishedCanvas(const std::shared_ptr<QMCanvas> &canvas, const std::vector<std::shared_ptr<QMGraphic>> &,
                              const qm::Rect &) override
    {
        canvases.push_back(canvas);
    }
    bool importShouldCancel() override { return false; }
    void importDidUpdateProgressTo(double, const QString &) override {}
    void importResultedInImage(const std::shared_ptr<QMImage> &, bool) override {}
    void importFinishedWithIssues(const std::vector<QMImportIssue> &) override {}
    void importFailedWithIssue(const QMImportIssue &) override {}
    void importDidCancel() override {}
    void importDidEndSequence() override {}
};

class CanvasViewClickOracleTest : public CanvasViewTest {
protected:
    void SetUp() override
    {
        CanvasViewTest::SetUp();
        QMSVGImporter::registerImporterClass();
    }
    void TearDown() override
    {
        QMImporter::unregisterImporterClass(QMSVGImporter::className());
        CanvasViewTest::TearDown();
    }

    // The drawing imported as a file is, its paths in the order of the file.
    QMCanvas *import(const ClickDrawing &drawing)
    {
        const auto finished = std::make_shared<ImportedCanvases>();
        EXPECT_TRUE(QMImporter::importData(drawing.svg, QMSVGImporter::mainUTI(), *document, nullptr, {}, finished));
        EXPECT_TRUE(QMImportSequence::processEventsUntilIdle(120000));
        if (finished->canvases.size() != 1)
            return nullptr;
        QMCanvas *imported = finished->canvases.front().get();
        const auto &members = imported->rootGroup()->shapesAndGroups();
        EXPECT_EQ(members.size(), drawing.paths.size());
        for (size_t i = 0; i < members.size(); ++i)
            indexOfGraphic[members[i].get()] = int(i);
        view->setDrawsInterfaceOverlay(false);
        return imported;
    }
    int indexOf(const QMGraphic *g) const
    {
        return g ? (indexOfGraphic.count(g) ? indexOfGraphic.at(g) : -2) : -1;
    }
    void deselect(QMCanvas &imported)
    {
        document->beginChanges();
        imported.setSelection({});
        document->endChanges();
    }
    // Shows the canvas point (y up) at the view's bottom left.
    void show(QMCanvas &imported, double zoom, QPointF visibleOrigin)
    {
        view->setTargetZoom(zoom);
        view->setZoom(zoom);
        const std::shared_ptr<QMCanvasViewGeometry> &geometry = view->geometry();
        const qm::Point corner = geometry->viewPointForModelPoint(qm::Point(visibleOrigin.x(), visibleOrigin.y()), imported);
        const qm::Point bounds = geometry->boundsOrigin();
        view->didScroll(qm::Point(corner.x - bounds.x, corner.y - bounds.y));
        settle();
    }
    // At points of a grid away from every outline, the hit test and the view agree with the
    // oracle; then real clicks at some of them, each from nothing selected.
    void expectClicksPickWhatShows(const ClickDrawing &drawing, QMCanvas &imported, double zoom);

    std::map<const QMGraphic *, int> indexOfGraphic;
};

void CanvasViewClickOracleTest::expectClicksPickWhatShows(const ClickDrawing &drawing, QMCanvas &imported, double zoom)
{
    const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), view->size());
    const auto transformer = view->canvasViewTransformerForCanvas(&imported);
    // A point of the drawing, y down, under a widget point.
    const auto drawingPoint = [&](double x, double y) {
        const qm::Point m = transformer->modelPointForViewPoint(view->viewPointForWidgetPoint(QPointF(x, y)));
        return QPointF(m.x, imported.height() - m.y);
    };
    struct Probe {
        int x, y, expected;
    };
    std::vector<Probe> probes;
    int filled = 0, empty = 0;
    for (int y = 3; y < shown.height() - 3; y += 5)
        for (int x = 3; x < shown.width() - 3; x += 5) {
            const QPointF at = drawingPoint(x, y);
            if (at.x() < 2 || at.y() < 2 || at.x() > kWidth - 2 || at.y() > kHeight - 2)
                continue;
            // Away from every outline: the same answer a pixel and a half around, and one
            // colour on screen two pixels around (a sliver thinner than a pixel shows only there).
            const int expected = drawing.topmostAt(at);
            const double reach = 1.5 / zoom;
            bool clear = true;
            for (const QPointF step : {QPointF(reach, 0), QPointF(-reach, 0), QPointF(0, reach), QPointF(0, -reach),
                                       QPointF(reach, reach), QPointF(-reach, -reach), QPointF(reach, -reach),
                                       QPointF(-reach, reach)})
                clear = clear && drawing.topmostAt(at + step) == expected;
            for (int dy = -2; dy <= 2 && clear; ++dy)
                for (int dx = -2; dx <= 2 && clear; ++dx)
                    clear = shown.pixel(x + dx, y + dy) == shown.pixel(x, y);
            if (!clear)
                continue;
            if (expected >= 0) {
                // The fill that shows there is this path's colour.
                const auto seen = drawing.indexOfColour.find(shown.pixel(x, y));
                ASSERT_TRUE(seen != drawing.indexOfColour.end() && seen->second == expected)
                    << "the view shows another colour at " << x << "," << y << " than path " << expected;
                ++filled;
            } else {
                ++empty;
            }
            const qm::Point point = view->viewPointForWidgetPoint(QPointF(x, y));
            ASSERT_EQ(indexOf(imported.graphicAtPoint(point, false, *transformer)), expected)
                << "at widget " << x << "," << y;
            probes.push_back({x, y, expected});
        }
    ASSERT_GT(filled, 100);
    ASSERT_GT(empty, 0);
    // Real clicks at some of them, each from nothing selected.
    for (size_t i = 0; i < probes.size(); i += std::max<size_t>(1, probes.size() / 25)) {
        const Probe &p = probes[i];
        document->beginChanges();
        imported.setSelection({});
        document->endChanges();
        QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(p.x, p.y));
        settle();
        const auto &selection = imported.selection();
        if (p.expected < 0) {
            EXPECT_TRUE(selection.empty()) << "a click on no path at " << p.x << "," << p.y;
        } else {
            ASSERT_EQ(selection.size(), 1u) << "a click at " << p.x << "," << p.y;
            EXPECT_EQ(indexOf(selection.front().get()), p.expected) << "a click at " << p.x << "," << p.y;
        }
    }
}

TEST_F(CanvasViewClickOracleTest, AClickPicksThePathWhoseFillShowsUnderThePointer)
{
    const ClickDrawing drawing(500);
    QMCanvas *imported = import(drawing);
    ASSERT_TRUE(imported);
    struct Case {
        double zoom;
        QPointF visibleOrigin; // canvas point at the view's bottom left, y up
    };
    for (const Case &c : {Case{1, {0, 0}}, Case{1, {170.5, 33.25}}, Case{2, {90, 60}}, Case{0.5, {0, 0}},
                          Case{3, {201.3, 150.7}}}) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " at " << c.visibleOrigin.x() << ","
                                        << c.visibleOrigin.y());
        // No handles of an earlier click's graphic.
        deselect(*imported);
        show(*imported, c.zoom, c.visibleOrigin);
        expectClicksPickWhatShows(drawing, *imported, c.zoom);
        if (HasFatalFailure())
            return;
    }
}

// A graphic dragged by the pointer is hit where it now shows, and the others where they were.
TEST_F(CanvasViewClickOracleTest, AfterADragAClickPicksWhatShowsWhereTheDraggedPathWent)
{
    ClickDrawing drawing(500);
    QMCanvas *imported = import(drawing);
    ASSERT_TRUE(imported);
    show(*imported, 1, QPointF(0, 0));
    // The topmost path under a point well inside it.
    const QPoint press(240, 200);
    const qm::Point at = view->canvasViewTransformerForCanvas(imported)->modelPointForViewPoint(
        view->viewPointForWidgetPoint(QPointF(press)));
    const int dragged = drawing.topmostAt(QPointF(at.x, imported->height() - at.y));
    ASSERT_GE(dragged, 0);
    QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, press);
    for (int step = 1; step <= 6; ++step) {
        QTest::mouseMove(view.get(), press + QPoint(5 * step, 3 * step));
        settle();
    }
    QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, press + QPoint(30, 18));
    settle();
    ASSERT_EQ(imported->selection().size(), 1u);
    ASSERT_EQ(indexOf(imported->selection().front().get()), dragged);
    drawing.translate(dragged, QPointF(30, 18));
    deselect(*imported);
    settle();
    expectClicksPickWhatShows(drawing, *imported, 1);
}

} // namespace
