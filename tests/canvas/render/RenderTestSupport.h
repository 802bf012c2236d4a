/*
 * Draws canvases into bitmaps and compares their pixels for the rendering tests. RenderTest's
 * helpers put items into the library and graphics onto the canvas, commit ends a batch so that the
 * renderers catch up, and render then draws through the canvas's renderer. Points given to at have
 * y up, while pixelOf counts rows from the top. Both yield straight colours that can be compared
 * with the constants at the end. Library items alone are not committed, so a test must end a batch
 * before it reads them from a renderer.
 */
#pragma once

#include <cmath>
#include <limits>
#include <memory>

#include <QImage>

#include "canvas/render/QMCanvasRenderer.h"
#include "canvas/render/QMRenderers.h"
#include "document/CanvasTestSupport.h"
#include "graphics/QMBezier.h"
#include "graphics/QMOval.h"
#include "graphics/QMRectangle.h"
#include "graphics/QMSymbol.h"
#include "library/QMImage.h"
#include "library/QMImageResource.h"
#include "library/QMLibrary.h"
#include "library/QMNullItem.h"
#include "platform/DrawingContext.h"
#include "platform/Logger.h"
#include "platform/qt/QtImage.h"

// A straight (not premultiplied) colour of one pixel, 0…255.
struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;

    // Divides the alpha out again: 0x80400000 has alpha 128 and red 64, and 64 × 255 / 128 = 127.5
    // rounds to 128. With alpha 0 there is no colour to recover and the division would fail, so
    // all channels become 0, equal to kTransparent.
    static Rgba fromPremultiplied(uint32_t argb)
    {
        const int a = int(argb >> 24);
        if (a == 0)
            return {};
        const auto channel = [a](uint32_t v) { return int(std::lround(double(v & 0xff) * 255 / a)); };
        return {channel(argb >> 16), channel(argb >> 8), channel(argb), a};
    }
    friend bool operator==(const Rgba &, const Rgba &) = default;
    int maxDifference(const Rgba &o) const
    {
        return std::max({std::abs(r - o.r), std::abs(g - o.g), std::abs(b - o.b), std::abs(a - o.a)});
    }
    // The tolerance is inclusive and holds for each channel, alpha included. The default of 3
    // leaves room for rounding.
    bool isClose(const Rgba &o, int tolerance = 3) const { return maxDifference(o) <= tolerance; }
    friend std::ostream &operator<<(std::ostream &s, const Rgba &c)
    {
        return s << "rgba(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
    }
};

// The largest difference of the premultiplied channels of two images of one size; INT_MAX
// when the sizes differ.
inline int maxPremultipliedDifference(const QImage &a, const QImage &b, int *atX = nullptr, int *atY = nullptr)
{
    if (a.size() != b.size())
        return std::numeric_limits<int>::max();
    // One common format makes every pixel a 32-bit word, which the loops below rely on, and keeps
    // a mere difference in storage from counting.
    const QImage pa = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage pb = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int worst = 0;
    for (int y = 0; y < pa.height(); ++y) {
        const auto *ra = reinterpret_cast<const uint32_t *>(pa.constScanLine(y));
        const auto *rb = reinterpret_cast<const uint32_t *>(pb.constScanLine(y));
        for (int x = 0; x < pa.width(); ++x)
            for (int shift = 0; shift < 32; shift += 8) {
                const int d = std::abs(int((ra[x] >> shift) & 0xff) - int((rb[x] >> shift) & 0xff));
                // Strictly greater, so the position reported is the first pixel, row by row from
                // the top, with the largest difference. For equal images atX and atY keep the
                // values they had.
                if (d > worst) {
                    worst = d;
                    if (atX)
                        *atX = x;
                    if (atY)
                        *atY = y;
                }
            }
    }
    return worst;
}

// Takes y from the top. Points outside the image read as transparent, so a test needs no bounds
// check but may mistake a wrong coordinate for an empty pixel. The whole image is converted on
// each call, which is slow in loops over large images.
inline Rgba pixelOf(const QImage &image, int x, int y)
{
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return {};
    return Rgba::fromPremultiplied(image.convertToFormat(QImage::Format_ARGB32_Premultiplied).pixel(x, y));
}

// A canvas of a new document with the renderers installed; graphics are added in batches so
// that the renderers are up to date, and drawn through the canvas's renderer.
class RenderTest : public CanvasTest {
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        // Must precede setCanvasSize, whose commit brings about the first renderers.
        QMRenderers::install();
        qm::Logger::setEchoEnabled(false);
        qm::Logger::clear();
        setCanvasSize(100, 100);
    }
    void TearDown() override
    {
        QMRenderers::uninstall();
        qm::Logger::setEchoEnabled(true);
        CanvasTest::TearDown();
    }

    // Keeps the canvas's position and changes its size only. Without a target the fixture's own
    // canvas is meant.
    void setCanvasSize(double w, double h, QMCanvas *target = nullptr)
    {
        QMCanvas &c = target ? *target : *canvas;
        c.setBounds(qm::Rect(c.position(), qm::Size(w, h)));
        commit();
    }
    // Ends a batch: the document's and the canvases' renderers are rebuilt.
    void commit()
    {
        document->beginChanges();
        document->endChanges();
    }
    QMLibraryItemPtr color(double r, double g, double b, double a = 1)
    {
        return document->library()->addColorWithName(QStringLiteral("Color"), qm::Color::rgb(r, g, b, a));
    }
    QMLibraryItemPtr gradient(const QMLibraryItemPtr &from, const QMLibraryItemPtr &to)
    {
        return document->library()->addGradientWithName(QStringLiteral("Gradient"), from, to);
    }
    QMLibraryItemPtr shadow(const QMLibraryItemPtr &colorItem, double x, double y, double blur, double opacity = 1)
    {
        return document->library()->addShadowWithName(QStringLiteral("Shadow"), colorItem, x, y, blur, opacity);
    }
    // A library image with one bitmap per (pixels, scale).
    QMLibraryItemPtr image(const std::vector<std::pair<QImage, double>> &bitmaps)
    {
        // The plain cast relies on addImageWithName making a QMImage. Without bitmaps the item
        // stays empty.
        auto item = std::static_pointer_cast<QMImage>(document->library()->addImageWithName(QStringLiteral("Image")));
        for (const auto &[pixels, scale] : bitmaps)
            item->addImageResource(QMImageResource::imageWithImage(qm::imageFromQImage(pixels), scale));
        return item;
    }
    QMLibraryItemPtr none() const { return document->library()->nullItem(); }

    using CanvasTest::add;
    // Sets up the graphic completely before it joins its group, and then commits, so it can be
    // drawn on return. The using declaration above keeps the base class's overloads visible, which
    // this template would otherwise hide.
    template <class T>
    std::shared_ptr<T> add(std::shared_ptr<T> graphic, const qm::Rect &frame, const QMLibraryItemPtr &fill,
                           QMGroup *group = nullptr)
    {
        // Frames are given on the canvas; members of a group take them in its space.
        graphic->setFrame(group ? group->shapeFromCanvasTransform().applyToRect(frame) : frame);
        graphic->setFill(fill);
        (group ? group : canvas->rootGroup())->addGraphic(graphic);
        commit();
        return graphic;
    }
    std::shared_ptr<QMRectangle> addRect(const qm::Rect &frame, const QMLibraryItemPtr &fill, QMGroup *group = nullptr)
    {
        return add(QMRectangle::rectangleWithCanvas(canvas.get()), frame, fill, group);
    }
    std::shared_ptr<QMOval> addOval(const qm::Rect &frame, const QMLibraryItemPtr &fill, QMGroup *group = nullptr)
    {
        return add(QMOval::ovalWithCanvas(canvas.get()), frame, fill, group);
    }

    std::shared_ptr<QMCanvasRenderer> canvasRenderer(QMCanvas *target = nullptr) const
    {
        // Gives null for a renderer of another type; render uses the result at once and so needs
        // the renderers installed.
        return std::dynamic_pointer_cast<QMCanvasRenderer>((target ? target : canvas.get())->renderer());
    }
    // The canvas (or a part of it) in a new bitmap.
    QImage render(double scale = 1, std::uint32_t mode = 3, std::optional<qm::Rect> rect = std::nullopt,
                  QMCanvas *target = nullptr) const
    {
        QMCanvas &c = target ? *target : *canvas;
        // Without a rect the area starts at (0, 0) and not at the canvas's position. When no
        // bitmap can be made the result is a null image.
        const auto bitmap = canvasRenderer(&c)->bitmapForRect(rect ? *rect : qm::Rect(qm::Point(), c.size()), scale, mode);
        return bitmap ? qm::toQImage(bitmap->makeImage()) : QImage();
    }
    // The pixel under a canvas point (y up) of a bitmap of the whole canvas at the scale.
    static Rgba at(const QImage &image, double x, double y, double scale = 1)
    {
        // Flips y: in a bitmap 100 pixels high, y 6 at scale 1 is row 100 − 1 − 6 = 93. At scale 2
        // the point (10.5, 6) of a bitmap 200 high is column 21, row 187.
        return pixelOf(image, int(std::floor(x * scale)), image.height() - 1 - int(std::floor(y * scale)));
    }
};

inline const Rgba kTransparent{0, 0, 0, 0};
inline const Rgba kRed{255, 0, 0, 255};
inline const Rgba kGreen{0, 255, 0, 255};
inline const Rgba kBlue{0, 0, 255, 255};
inline const Rgba kWhite{255, 255, 255, 255};
inline const Rgba kBlack{0, 0, 0, 255};
