// A canvas of 5,000 mixed graphics drawn through its render snapshot at 1x and 2x, beside the
// same paths, colours and gradients drawn directly with Cairo on a surface of the same size.
// Compare the items per second of BM_CanvasRenderer and BM_RawCairo at the same scale.
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <random>

#include "BenchSupport.h"
#include "canvas/render/QMCanvasRenderer.h"
#include "canvas/render/QMRenderers.h"
#include "document/QMCanvas.h"
#include "document/QMDocument.h"
#include "document/QMUndoManager.h"
#include "graphics/QMBezier.h"
#include "graphics/QMGroup.h"
#include "graphics/QMOval.h"
#include "graphics/QMRectangle.h"
#include "graphics/QMStar.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMLibrary.h"
#include "library/QMNullItem.h"
#include "library/QMStandardLibraryItemMaker.h"
#include "platform/DrawingContext.h"
#include "platform/UserDefaults.h"

namespace {

constexpr double kSide = 1000;
constexpr int kGraphics = 5000;

// What raw Cairo draws: the same outline in canvas space, painted the same way.
struct Shape {
    qm::BezierPath path;
    // At most one of fill and gradient is set, since both are read from the same fill item; with
    // neither, the inside stays unpainted.
    std::optional<qm::Color> fill;
    std::optional<qm::Gradient> gradient;
    qm::Point gradientStart, gradientEnd;
    std::optional<qm::Color> stroke;
    double strokeWidth = 1;
};

struct Fixture {
    std::shared_ptr<QMDocument> document;
    std::shared_ptr<QMCanvasRenderer> renderer;
    std::vector<Shape> shapes;

    Fixture()
    {
        setUpDocumentsThatDraw();
        document = QMDocument::makeDocument();
        // OS X: the canvas's origin at its bottom left corner, y up.
        document->setOperatingSystem(1);
        auto canvas = document->allCanvases().front();
        QMLibrary &library = *document->library();
        document->undoManager()->disableUndoRegistration();
        document->beginChanges();
        canvas->setBounds(qm::Rect(0, 0, kSide, kSide));
        std::mt19937 rng(7);
        // Frames start between −20 and 1000 and measure 10 to 60, so some are cut by the canvas
        // edge.
        std::uniform_real_distribution<double> pos(-20, kSide), size(10, 60), unit(0, 1);
        std::vector<QMLibraryItemPtr> colors;
        // Alpha runs from 0.5 to 1, so overlapping graphics blend and the painting order shows.
        for (int i = 0; i < 16; ++i)
            colors.push_back(library.addColorWithName(QStringLiteral("C"), qm::Color::rgb(unit(rng), unit(rng), unit(rng),
                                                                                        0.5 + unit(rng) / 2)));
        std::vector<QMLibraryItemPtr> gradients;
        for (int i = 0; i < 8; ++i)
            gradients.push_back(library.addGradientWithName(QStringLiteral("G"), colors[size_t(i)], colors[size_t(i + 8)]));
        std::vector<QMGraphic::Ptr> graphics;
        for (int i = 0; i < kGraphics; ++i) {
            const qm::Rect frame(pos(rng), pos(rng), size(rng), size(rng));
            QMPathGraphic::Ptr g;
            // Of each five graphics two are rectangles and one each an oval, a star and an open
            // curve: 2000 rectangles and 1000 of each other kind.
            switch (i % 5) {
            case 0:
            case 1: {
                g = QMRectangle::rectangleWithCanvas(canvas.get());
                g->setFill(colors[size_t(i % 16)]);
                // The offset of 5 keeps the stroke's colour entry apart from the fill's: i = 0
                // fills with 0 and strokes with 5, i = 11 fills with 11 and strokes with 0.
                g->setStrokeColor(colors[size_t((i + 5) % 16)]);
                g->setStrokeWidth(2);
                break;
            }
            case 2:
                g = QMOval::ovalWithCanvas(canvas.get());
                g->setFill(gradients[size_t(i % 8)]);
                g->setFillGradientType(0);
                g->setFillGradientAngle(-90);
                break;
            case 3:
                g = QMStar::starWithCanvas(canvas.get());
                g->setFill(colors[size_t(i % 16)]);
                break;
            default: {
                qm::BezierPath zigzag;
                zigzag.moveTo(frame.origin);
                zigzag.lineTo(qm::Point(frame.midX(), frame.maxY()));
                zigzag.curveTo(qm::Point(frame.maxX(), frame.minY()), qm::Point(frame.maxX(), frame.maxY()),
                               qm::Point(frame.midX(), frame.minY()));
                g = QMBezier::bezierWithBezierPath(zigzag, canvas.get());
                g->setFill(library.nullItem());
                g->setStrokeColor(colors[size_t(i % 16)]);
                g->setStrokeWidth(3);
                break;
            }
            }
            // The open curve was already built from the frame's corners, so it is left out here.
            if (i % 5 != 4)
                g->setFrame(frame);
            graphics.push_back(g);
        }
        canvas->rootGroup()->setShapesAndGroups(graphics);
        document->endChanges();
        renderer = std::dynamic_pointer_cast<QMCanvasRenderer>(canvas->renderer());

        // Read after endChanges() and in the order of the graphics, so that translucent shapes
        // pile up as they do on the canvas.
        for (const auto &graphic : graphics) {
            auto *g = static_cast<QMPathGraphic *>(graphic.get());
            Shape s;
            // The move from shape space to canvas space is done here once; BM_RawCairo's timed
            // loop does not pay for it.
            s.path = g->drawingPathInShape()->transformed(g->canvasFromShapeTransform());
            if (auto *c = dynamic_cast<QMColor *>(g->fill().get()))
                s.fill = c->nsColor();
            if (auto *gradient = dynamic_cast<QMGradient *>(g->fill().get())) {
                s.gradient = *gradient->nsGradient();
                // The ovals were given a gradient angle of −90, which with y up runs straight
                // down: from the middle of the top edge to the middle of the bottom one. Bounds at
                // (100, 200) measuring 40 × 20 give (120, 220) to (120, 200).
                const qm::Rect b = s.path.bounds();
                s.gradientStart = qm::Point(b.midX(), b.maxY());
                s.gradientEnd = qm::Point(b.midX(), b.minY());
            }
            if (auto *c = dynamic_cast<QMColor *>(g->strokeColor().get()))
                s.stroke = c->nsColor();
            s.strokeWidth = g->strokeWidth();
            shapes.push_back(std::move(s));
        }
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_CanvasRenderer(benchmark::State &state)
{
    Fixture &f = fixture();
    const double scale = double(state.range(0));
    for (auto _ : state) {
        // A new bitmap each time, as BM_RawCairo makes a new surface, so both times include
        // allocating the pixels.
        auto bitmap = qm::DrawingContext::makeBitmap(int(kSide * scale), int(kSide * scale), 1);
        f.renderer->renderInRect(*bitmap, qm::Rect(0, 0, kSide, kSide), QMCanvasRenderer::kContent, scale);
        benchmark::DoNotOptimize(bitmap->pixels());
    }
    state.SetItemsProcessed(state.iterations() * kGraphics);
}

void addPath(cairo_t *cr, const qm::BezierPath &path)
{
    // Appends to the current path, so the caller has to start a new one. Curve elements hold the
    // two control points and then the end, the order Cairo takes, whereas BezierPath::curveTo
    // takes the end first.
    for (const qm::PathElement &e : path.elements()) {
        switch (e.type) {
        case qm::PathElementType::MoveTo: cairo_move_to(cr, e.points[0].x, e.points[0].y); break;
        case qm::PathElementType::LineTo: cairo_line_to(cr, e.points[0].x, e.points[0].y); break;
        case qm::PathElementType::CurveTo:
            cairo_curve_to(cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x,
                           e.points[2].y);
            break;
        case qm::PathElementType::ClosePath: cairo_close_path(cr); break;
        }
    }
}

void BM_RawCairo(benchmark::State &state)
{
    Fixture &f = fixture();
    const double scale = double(state.range(0));
    const int pixels = int(kSide * scale);
    for (auto _ : state) {
        cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels, pixels);
        cairo_t *cr = cairo_create(surface);
        // y up, as the canvas.
        cairo_translate(cr, 0, pixels);
        // Together with the move above, canvas (x, y) lands on pixel (x · scale, pixels − y ·
        // scale): at 2x (0, 0) goes to (0, 2000) and (1000, 1000) to (2000, 0). Line widths scale
        // too, so a stroke of 2 is 4 pixels wide.
        cairo_scale(cr, scale, -scale);
        for (const Shape &s : f.shapes) {
            // The preserving fill and clip below keep the path, so a shape without a stroke would
            // otherwise leave its outline in the next one's.
            cairo_new_path(cr);
            addPath(cr, s.path);
            if (s.fill) {
                cairo_set_source_rgba(cr, s.fill->red, s.fill->green, s.fill->blue, s.fill->alpha);
                cairo_fill_preserve(cr);
            } else if (s.gradient) {
                cairo_pattern_t *p = cairo_pattern_create_linear(s.gradientStart.x, s.gradientStart.y, s.gradientEnd.x,
                                                                 s.gradientEnd.y);
                for (std::size_t i = 0; i < s.gradient->colors.size(); ++i) {
                    const qm::Color &c = s.gradient->colors[i];
                    const std::size_t n = s.gradient->colors.size();
                    // Colours without a location are spaced evenly: three colours fall at 0, 0.5
                    // and 1. The max avoids dividing 0 by 0 for a single colour, which goes to 0.
                    const double at = i < s.gradient->locations.size() ? s.gradient->locations[i]
                                                                       : double(i) / double(std::max<std::size_t>(n - 1, 1));
                    cairo_pattern_add_color_stop_rgba(p, at, c.red, c.green, c.blue, c.alpha);
                }
                cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
                // Without the save and restore the clip would stay and cut off the shapes that
                // follow. The path is not part of the saved state, so it is still there for the
                // stroke.
                cairo_save(cr);
                cairo_clip_preserve(cr);
                cairo_set_source(cr, p);
                cairo_paint(cr);
                cairo_restore(cr);
                cairo_pattern_destroy(p);
            }
            if (s.stroke) {
                cairo_set_source_rgba(cr, s.stroke->red, s.stroke->green, s.stroke->blue, s.stroke->alpha);
                cairo_set_line_width(cr, s.strokeWidth);
                cairo_stroke(cr);
            }
        }
        // Cairo requires a flush before the pixels are read directly; it also brings any pending
        // drawing into the timed part.
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
        // The context holds a reference to the surface, so the pixels are freed by the second
        // call.
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    state.SetItemsProcessed(state.iterations() * kGraphics);
}

} // namespace

// The argument is the scale: 1 draws 1000 × 1000 pixels, 2 draws 2000 × 2000.
BENCHMARK(BM_CanvasRenderer)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawCairo)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
