// The pictures of the inspector's segmented controls and the cap and join menus.
#include <gtest/gtest.h>

#include <map>

#include <QBuffer>
#include <QMenu>

#include "common/SvgRendering.h"
#include "platform/DrawingContext.h"
#include "platform/qt/QtImage.h"
#include "artwork/QMStylebook.h"
#include "foundation/ImageAdditions.h"
#include "ui/controls/QMPopUpButton.h"
#include "ui/inspectors/QMSegmentedCellLineStyleProvider.h"
#include "ui/inspectors/QMSegmentedCellPictureProvider.h"

namespace {

// What a provider draws for a segment, as a Qt image (y down).
QImage drawn(QMSegmentedCellImageProvider &provider, int segment, bool selected, const qm::Rect &frame)
{
    auto context = qm::DrawingContext::makeBitmap(160, 40);
    // A bezel under the picture: the picture providers draw only where something is.
    context->setFillColor(qm::Color::rgb(0.5, 0.5, 0.5));
    // The whole bitmap is filled, not just the frame, so the corner pixel can serve as the
    // reference for unpainted bezel.
    context->fillRect({0, 0, 160, 40});
    provider.drawImageForSegment(*context, segment, selected, frame);
    return qm::toQImage(context->makeImage());
}

// Where the image differs from the grey bezel, y up.
QRect paintedArea(const QImage &image)
{
    // Starts empty and grows by one pixel at a time, so it stays empty if nothing was painted.
    // Rows are flipped to y up: in an image 40 high, row 39 becomes 0.
    QRect area;
    // The reference is the top-left pixel, so the caller's picture must leave that corner free.
    const QRgb grey = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != grey)
                area |= QRect(x, image.height() - 1 - y, 1, 1);
    return area;
}

TEST(QMSegmentPictures, CapAndJoinIconsSitInTheCentredRectangleAndIgnoreTheSelection)
{
    // A 24 × 12 icon in a 40 × 20 frame: x is 100 + (40 - 24) / 2 = 108. Vertically the exact
    // centre would be 4, and the icon sits one point higher, at 5.
    EXPECT_EQ(QMSegmentedCellLineStyleProvider::iconRect({100, 0, 40, 20}), qm::Rect(108, 5, 24, 12));
    for (auto kind : {QMSegmentedCellLineStyleProvider::Kind::Cap, QMSegmentedCellLineStyleProvider::Kind::Join}) {
        QMSegmentedCellLineStyleProvider provider(kind);
        for (int segment = 0; segment < 3; ++segment) {
            SCOPED_TRACE(segment);
            const QImage off = drawn(provider, segment, false, {100, 0, 40, 20});
            EXPECT_EQ(off, drawn(provider, segment, true, {100, 0, 40, 20}));
            const QRect area = paintedArea(off);
            ASSERT_FALSE(area.isEmpty());
            // This is the icon's rectangle grown by one pixel on each side, which leaves room for
            // antialiased edges: 108 - 1 = 107 and 24 + 2 = 26.
            EXPECT_TRUE(QRect(107, 4, 26, 14).contains(area)) << area.x() << "," << area.y() << " " << area.width() << "x" << area.height();
            // Being inside the rectangle would also hold for a stray dot, so the icon must fill at
            // least 20 of its 24 points.
            EXPECT_GE(area.width(), 20);
        }
        // There are three styles, 0 to 2; a segment beyond them draws nothing.
        EXPECT_TRUE(paintedArea(drawn(provider, 3, false, {100, 0, 40, 20})).isEmpty());
    }
}

// The icons' outlines written as SVG (y down, 24 × 12, scaled 4 times): the stroke segment's
// shape, its centre line 1 wide and the two 2 × 2 end markers with their 1-wide strokes, which
// together are what an icon covers.
QString lineStyleIconSvg(const QString &shape, const QString &centreLine, double markerX1, double markerX2, double markerY)
{
    // The markers stand outside the flipped group below, so their y is turned by hand. SVG wants a
    // rectangle's top edge, hence markerY + 2: a marker at 4.5 gets 12 - 6.5 = 5.5.
    const auto y = [](double v) { return 12 - v; };
    const auto marker = [&](double x) {
        return QStringLiteral("<rect x='%1' y='%2' width='2' height='2' rx='1' fill='black' stroke='black' stroke-width='1'/>")
            .arg(x)
            .arg(y(markerY + 2));
    };
    // The group's transform turns y up, so the paths can be written in the icon's own coordinates:
    // y 0 lands on the bottom edge, at 12 in the SVG.
    return QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='96' height='48' viewBox='0 0 24 12'>"
                          "<g transform='translate(0 12) scale(1 -1)'><path d='%1' fill='black'/>"
                          "<path d='%2' fill='none' stroke='black' stroke-width='1'/></g>%3%4</svg>")
        .arg(shape, centreLine, marker(markerX1), marker(markerX2));
}

TEST(QMSegmentPictures, CapAndJoinIconsCoverTheOutlinesRsvgDrawsFromTheirSvg)
{
    if (!qmtest::hasTool(QStringLiteral("rsvg-convert")))
        GTEST_SKIP() << "rsvg-convert is missing";
    using Kind = QMSegmentedCellLineStyleProvider::Kind;
    // The line starts where the marker's ink ends. The marker at 4.5 has its centre at 5.5 and
    // reaches 1 + 0.5 further with its stroke, to 7; on the right, 18.5 - 1.5 = 17.
    const QString capLine = QStringLiteral("M7 5.5 L17 5.5");
    const QString joinLine = QStringLiteral("M4.5 4.5 L19.5 4.5 M4.5 11 L4.5 4.5 M19.5 4.5 L19.5 11");
    // marker1 and marker2 are the left edges of the two markers and markerY their common lower
    // edge, with y up.
    struct Row {
        const char *name;
        Kind kind;
        int style;
        QString shape, centreLine;
        double marker1, marker2, markerY;
    };
    // The style numbers run butt, round, square and miter, round, bevel. Butt and square caps have
    // the same outline, so only the centre line and the markers tell them apart.
    const Row rows[] = {
        {"butt cap", Kind::Cap, 0, QStringLiteral("M1 0 H23 V11 H1 Z"), QStringLiteral("M2 5.5 L21 5.5"), 0.5, 21.5, 4.5},
        {"round cap", Kind::Cap, 1,
         QStringLiteral("M5.5 0 H18.5 A5.5 5.5 0 0 1 24 5.5 A5.5 5.5 0 0 1 18.5 11 H5.5 A5.5 5.5 0 0 1 0 5.5 A5.5 5.5 0 0 1 5.5 0 Z"),
         capLine, 4.5, 17.5, 4.5},
        {"square cap", Kind::Cap, 2, QStringLiteral("M1 0 H23 V11 H1 Z"), capLine, 4.5, 17.5, 4.5},
        {"miter join", Kind::Join, 0, QStringLiteral("M0 11 L0 0 L24 0 L24 11 L15 11 L15 8 L9 8 L9 11 Z"), joinLine, 3.5, 18.5, 3.5},
        {"round join", Kind::Join, 1,
         QStringLiteral("M22.38 1 C24.2 2.76 23.99 5.5 23.99 5.5 L23.99 11 L14.99 11 L14.99 8 L9 8 L9 11 L0 11 L0 5.5 "
                        "C0 5.5 -0.21 2.76 1.31 1.26 C2.85 -0.26 5.5 0 5.5 0 L18.49 0 C18.49 0 21.14 -0.26 22.68 1.26 "
                        "L22.38 1 Z"),
         joinLine, 3.5, 18.5, 3.5},
        {"bevel join", Kind::Join, 2,
         QStringLiteral("M24 6.5 L24 11 L15 11 L15 8 L9 8 L9 11 L0 11 L0 6.5 L6.5 0 L17.5 0 Z"), joinLine, 3.5, 18.5, 3.5},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // 24 × 12 points at scale 4 make 96 × 48 pixels, the size the SVG asks for. No bezel is
        // filled here, so the bitmap holds the icon alone.
        auto context = qm::DrawingContext::makeBitmapForSize({24, 12}, 4);
        QMSegmentedCellLineStyleProvider::drawIcon(*context, row.kind, row.style, {0, 0, 24, 12});
        const QImage ours = qm::toQImage(context->makeImage());
        const QImage theirs = qmtest::renderSvgDocument(lineStyleIconSvg(row.shape, row.centreLine, row.marker1, row.marker2, row.markerY));
        // Checked before the comparison, so that a rendering that failed or came out in another
        // size stops the row here.
        ASSERT_EQ(theirs.size(), QSize(96, 48));
        ASSERT_EQ(ours.size(), theirs.size());
        // A quarter point at this scale: the antialiasing of two renderers.
        EXPECT_LE(qmtest::inkDistance(ours, theirs, 3), 1);
    }
}

// The picture at the segment's place over an opaque bezel, written as SVG with the picture as an
// embedded PNG and drawn by rsvg-convert; the control is 60 × 30 (y down in the SVG).
QImage placedBySvg(const qm::Image &picture, const qm::Rect &at)
{
    QByteArray png;
    QBuffer buffer(&png);
    // The buffer writes into png and must be open before the image is saved to it. The bytes are
    // embedded below as base64, so no file is needed.
    buffer.open(QIODevice::WriteOnly);
    qm::toQImage(picture).save(&buffer, "PNG");
    // SVG places an image by its top edge, so y is 30 - maxY: a picture 16 high at y 2 gets 30 -
    // 18 = 12. Without the preserved aspect ratio it fills the given rectangle exactly.
    return qmtest::renderSvgDocument(
        QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='60' height='30'>"
                       "<rect width='60' height='30' fill='rgb(128,128,128)'/>"
                       "<image x='%1' y='%2' width='%3' height='%4' preserveAspectRatio='none' xlink:href='data:image/png;base64,%5'/></svg>")
            .arg(at.minX())
            .arg(30 - at.maxY())
            .arg(at.size.width)
            .arg(at.size.height)
            .arg(QString::fromLatin1(png.toBase64())));
}

// Where an image differs from its top-left corner's colour (the bezel) by more than a little.
QImage inkOverBezel(const QImage &image)
{
    // A fixed 32-bit format gives both renderers' images the same pixel layout before their
    // colours are compared.
    const QImage source = image.convertToFormat(QImage::Format_ARGB32);
    QImage ink(source.size(), QImage::Format_ARGB32);
    ink.fill(Qt::transparent);
    const QRgb bezel = source.pixel(0, 0);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            const QRgb p = source.pixel(x, y);
            // The three channel differences are added up. A change of 8 in each makes 24 and still
            // counts as bezel, while 9 in each makes 27 and is ink, so slight rounding in blending
            // leaves no marks.
            if (std::abs(qRed(p) - qRed(bezel)) + std::abs(qGreen(p) - qGreen(bezel)) + std::abs(qBlue(p) - qBlue(bezel)) > 24)
                ink.setPixel(x, y, qRgba(0, 0, 0, 255));
        }
    return ink;
}

TEST(QMSegmentPictures, AlignmentAndScissorsPicturesSitWhereRsvgPlacesThem)
{
    if (!qmtest::hasTool(QStringLiteral("rsvg-convert")))
        GTEST_SKIP() << "rsvg-convert is missing";
    // The pictures stand in segment order, since the segment number is the index into them. Each
    // is a function that takes a scale and returns the image.
    struct Row {
        const char *name;
        std::shared_ptr<QMSegmentedCellPictureProvider> provider;
        std::vector<qm::Image (*)(double)> pictures;
        double x; // the picture's left edge for a segment frame at x 20.25 (y 7: the frame's y does not count)
    };
    const Row rows[] = {
        {"vertical alignment", QMSegmentedCellPictureProvider::textVerticalAlignment(),
         {&QMStylebook::imageOfTextAlignTop, &QMStylebook::imageOfTextAlignVerticalCenter, &QMStylebook::imageOfTextAlignBottom}, 23.75},
        {"horizontal alignment", QMSegmentedCellPictureProvider::textHorizontalAlignment(),
         {&QMStylebook::imageOfTextAlignLeft, &QMStylebook::imageOfTextAlignCenter, &QMStylebook::imageOfTextAlignRight}, 23},
        {"scissors", QMSegmentedCellPictureProvider::scissors(),
         {&QMStylebook::imageOfIconScissorsNone, &QMStylebook::imageOfIconScissorsVertical,
          &QMStylebook::imageOfIconScissorsHorizontal, &QMStylebook::imageOfIconScissorsVerticalAndHorizontal},
         21.75},
    };
    for (const Row &row : rows)
        for (std::size_t segment = 0; segment < row.pictures.size(); ++segment) {
            SCOPED_TRACE(row.name);
            SCOPED_TRACE(segment);
            auto context = qm::DrawingContext::makeBitmap(60, 30);
            // 128 / 255 is the same grey as rgb(128,128,128) in the SVG, so the pictures' soft
            // edges blend with equal backgrounds.
            context->setFillColor(qm::Color::rgb(128 / 255.0, 128 / 255.0, 128 / 255.0));
            context->fillRect({0, 0, 60, 30});
            // The frame's y is 7 while the picture is expected at 2. The fractional x of 20.25
            // shows whether the left edge is placed to the quarter point.
            row.provider->drawImageForSegment(*context, int(segment), false, {20.25, 7, 30, 20});
            const qm::Image picture = row.pictures[segment](1);
            const QImage theirs = placedBySvg(picture, {row.x, 2, qm::imagePointSize(picture).width, qm::imagePointSize(picture).height});
            ASSERT_EQ(theirs.size(), QSize(60, 30));
            // Both sides go through the same threshold, so what is compared is the place and shape
            // of the ink and not its exact shade.
            const QImage ours = inkOverBezel(qm::toQImage(context->makeImage()));
            // Guards the comparison below, which would mean little if nothing had been drawn.
            EXPECT_FALSE(paintedArea(ours).isEmpty());
            EXPECT_LE(qmtest::inkDistance(ours, inkOverBezel(theirs), 3), 1);
        }
}

TEST(QMSegmentPictures, PicturesSitTwoPointsAboveTheControlsOriginWhateverTheFrame)
{
    struct Row {
        std::shared_ptr<QMSegmentedCellPictureProvider> provider;
        qm::Point expected; // the picture's corner for a frame at x 20.25
    };
    // The left edges lie 3.5, 2.75 and 1.5 points inside the frame. They are the same as in the
    // rsvg test, although the size passed here is an arbitrary 10 × 10.
    const Row rows[] = {{QMSegmentedCellPictureProvider::textVerticalAlignment(), {23.75, 2}},
                        {QMSegmentedCellPictureProvider::textHorizontalAlignment(), {23, 2}},
                        {QMSegmentedCellPictureProvider::scissors(), {21.75, 2}}};
    for (const Row &row : rows) {
        const qm::Rect at = row.provider->pictureRect({20.25, 7, 30, 20}, {10, 10});
        EXPECT_EQ(at, qm::Rect(row.expected.x, row.expected.y, 10, 10));
        // The second drawing changes the selection and the frame's y together, so equal images
        // show that neither has an effect.
        EXPECT_EQ(drawn(*row.provider, 0, false, {20, 0, 30, 20}), drawn(*row.provider, 0, true, {20, 9, 30, 20}));
        // Two blank images would be equal as well, so something must have been painted.
        EXPECT_FALSE(paintedArea(drawn(*row.provider, 0, false, {20, 0, 30, 20})).isEmpty());
    }
}

TEST(QMSegmentPictures, CapAndJoinMenusListTheirItemsInMenuOrderWithPictures)
{
    // The menus don't follow the style numbers: caps start with Square, which is style 2, and
    // Bevel, also style 2, comes before Round.
    for (const auto &[kind, title, items] :
         {std::tuple{QMSegmentedCellLineStyleProvider::Kind::Cap, "Cap Menu", QStringList{"Square", "Butt", "Round"}},
          std::tuple{QMSegmentedCellLineStyleProvider::Kind::Join, "Join Menu", QStringList{"Miter", "Bevel", "Round"}}}) {
        QMPopUpButton button;
        QMSegmentedCellLineStyleProvider::setMenuForButton(&button, kind);
        ASSERT_NE(button.menu(), nullptr);
        EXPECT_EQ(button.menu()->title(), QString::fromLatin1(title));
        QStringList titles;
        for (QAction *item : button.menu()->actions()) {
            titles << item->text();
            EXPECT_FALSE(item->icon().isNull());
            // The items carry no data, so code that handles a choice can't read the style from
            // them and has to go by title or position.
            EXPECT_FALSE(item->data().isValid());
        }
        EXPECT_EQ(titles, items);
    }
}


// Each menu item shows the very picture its segment shows, the same way up: the menus list
// their styles in another order, so the item's title names the segment.
TEST(QMSegmentPictures, CapAndJoinMenuItemsShowTheirSegmentsPicturesTheSameWayUp)
{
    using Kind = QMSegmentedCellLineStyleProvider::Kind;
    // These map a menu title to the style number that drawIcon() takes, so the check doesn't
    // depend on the order of the menu.
    const std::map<QString, int> caps = {{"Butt", 0}, {"Round", 1}, {"Square", 2}};
    const std::map<QString, int> joins = {{"Miter", 0}, {"Round", 1}, {"Bevel", 2}};
    for (const auto &[kind, styles] : {std::pair{Kind::Cap, caps}, std::pair{Kind::Join, joins}}) {
        QMPopUpButton button;
        QMSegmentedCellLineStyleProvider::setMenuForButton(&button, kind);
        ASSERT_NE(button.menu(), nullptr);
        for (QAction *item : button.menu()->actions()) {
            SCOPED_TRACE(item->text().toStdString());
            // Stops at an unknown title here, since at() below would throw for it.
            ASSERT_TRUE(styles.count(item->text()));
            // At scale 2 the icon is 48 × 24 pixels, the size asked of the menu's pixmap below, so
            // the two compare pixel for pixel.
            auto context = qm::DrawingContext::makeBitmapForSize({24, 12}, 2);
            QMSegmentedCellLineStyleProvider::drawIcon(*context, kind, styles.at(item->text()), {0, 0, 24, 12});
            const QImage segment = qm::toQImage(context->makeImage()).convertToFormat(QImage::Format_ARGB32);
            const QImage menu = item->icon().pixmap(QSize(48, 24)).toImage().convertToFormat(QImage::Format_ARGB32);
            ASSERT_EQ(menu.size(), segment.size());
            // No distance is allowed here, unlike the 1 granted against rsvg, as both pictures are
            // expected to come from the same drawing.
            EXPECT_LE(qmtest::inkDistance(menu, segment, 3), 0);
            // Upside down would move the band's empty top row to the bottom.
            const QImage mirrored = segment.mirrored(false, true);
            // Shows that the check above can notice a flip: if the icon looked the same upside
            // down, matching it would say nothing about its direction.
            EXPECT_GT(qmtest::inkDistance(menu, mirrored, 3), 0);
        }
    }
}

} // namespace
