// The cap and join icons: registered once under their names, and their bands, centre lines and
// markers against a transcription into SVG rendered by rsvg-convert, compared in coverage by
// ImageMagick's compare at four times their size.
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ArtworkOracleTestSupport.h"
#include "ArtworkTestSupport.h"
#include "artwork/QMLineCapJoinIcons.h"
#include "artwork/QMNamedImages.h"
#include "common/ExternalTool.h"
#include "common/SvgRendering.h"
#include "platform/qt/QtImage.h"

namespace {

using Icon = QMLineCapJoinIcons::Icon;

TEST(LineCapJoinIcons, AreDrawnOnceAndRegisteredUnderTheirNames)
{
    // A name taken before the first request keeps its image, and nothing is drawn for it.
    const qm::Image mine = qm::Image::blank(3, 3);
    QMNamedImages::registerImage(QStringLiteral("capRound"), mine);
    const int drawnBefore = QMLineCapJoinIcons::timesDrawn();
    const qm::Image &capRound = QMLineCapJoinIcons::capRound();
    EXPECT_TRUE(capRound.sharesPixelsWith(mine));
    EXPECT_EQ(QMLineCapJoinIcons::timesDrawn(), drawnBefore);

    for (Icon icon : {Icon::JoinMiter, Icon::JoinBevel, Icon::JoinRound, Icon::CapSquare, Icon::CapButt}) {
        const QString name = QMLineCapJoinIcons::name(icon);
        SCOPED_TRACE(name.toStdString());
        const int before = QMLineCapJoinIcons::timesDrawn();
        const qm::Image &first = QMLineCapJoinIcons::icon(icon);
        const qm::Image &again = QMLineCapJoinIcons::icon(icon);
        EXPECT_EQ(&first, &again) << "the same object again";
        EXPECT_LE(QMLineCapJoinIcons::timesDrawn(), before + 1) << "drawn at most once";
        EXPECT_EQ(QMNamedImages::imageNamed(name), &first);
        EXPECT_DOUBLE_EQ(first.pixelsWide() / first.scale(), 24);
        EXPECT_DOUBLE_EQ(first.pixelsHigh() / first.scale(), 12);
    }
    EXPECT_EQ(QMLineCapJoinIcons::name(Icon::CapSquare), QStringLiteral("capSquare"));
}

// The icon's shapes in its own coordinates (from the lower-left corner, y up), as SVG turned
// upright: the band, the centre-line segments and the 2 × 2 markers.
QString capJoinTranscription(Icon icon)
{
    QString band;
    switch (icon) {
    case Icon::JoinMiter:
        band = QStringLiteral("<path d='M0 11 L0 0 L24 0 L24 11 L15 11 L15 8 L9 8 L9 11 Z'/>");
        break;
    case Icon::JoinBevel:
        band = QStringLiteral("<path d='M24 6.5 L24 11 L15 11 L15 8 L9 8 L9 11 L0 11 L0 6.5 L6.5 0 L17.5 0 Z'/>");
        break;
    case Icon::JoinRound:
        band = QStringLiteral("<path d='M22.38 1 C24.2 2.76 23.99 5.5 23.99 5.5 L23.99 11 L14.99 11 L14.99 8 L9 8 L9 11 "
                              "L0 11 L0 5.5 C0 5.5 -0.21 2.76 1.31 1.26 C2.85 -0.26 5.5 0 5.5 0 L18.49 0 "
                              "C18.49 0 21.14 -0.26 22.68 1.26 L22.38 1 Z'/>");
        break;
    case Icon::CapSquare:
    case Icon::CapButt:
        band = QStringLiteral("<rect x='1' y='0' width='22' height='11'/>");
        break;
    case Icon::CapRound:
        band = QStringLiteral("<rect x='0' y='0' width='24' height='11' rx='5.5'/>");
        break;
    }
    const auto segment = [](double x1, double y1, double x2, double y2) {
        return QStringLiteral("<line x1='%1' y1='%2' x2='%3' y2='%4' stroke='black' stroke-width='1'/>")
            .arg(x1).arg(y1).arg(x2).arg(y2);
    };
    const auto marker = [](double x, double y) {
        return QStringLiteral("<rect x='%1' y='%2' width='2' height='2' rx='1' stroke='black' stroke-width='1'/>").arg(x).arg(y);
    };
    QString marks;
    if (icon == Icon::CapButt)
        marks = segment(2, 5.5, 21, 5.5) + marker(0.5, 4.5) + marker(21.5, 4.5);
    else if (icon == Icon::CapSquare || icon == Icon::CapRound)
        marks = marker(4.5, 4.5) + segment(7, 5.5, 17, 5.5) + marker(17.5, 4.5);
    else
        marks = segment(4.5, 4.5, 19.5, 4.5) + segment(4.5, 11, 4.5, 4.5) + segment(19.5, 4.5, 19.5, 11) +
                marker(3.5, 3.5) + marker(18.5, 3.5);
    const QString picture = QStringLiteral("<g transform='translate(0 12) scale(1 -1)'>%1</g>").arg(band + marks);
    // The picture casts its shadow as a whole, one point down, unblurred, at a fifth.
    return QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='96' height='48' viewBox='0 0 24 12'>"
                          "<g transform='translate(0 1)' opacity='0.2'>%1</g><g>%1</g></svg>")
        .arg(picture);
}

// The image's coverage as grey: white where it is opaque, black where it is clear.
QImage capJoinCoverage(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QImage grey(argb.size(), QImage::Format_RGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) {
            const int a = qAlpha(argb.pixel(x, y));
            grey.setPixel(x, y, qRgb(a, a, a));
        }
    return grey;
}

using LineCapJoinIconsOracle = qmtest::ArtworkOracleTest;

TEST_F(LineCapJoinIconsOracle, AgreeWithTheirTranscriptionInCoverage)
{
    for (Icon icon : {Icon::JoinMiter, Icon::JoinBevel, Icon::JoinRound, Icon::CapSquare, Icon::CapButt, Icon::CapRound}) {
        const QString name = QMLineCapJoinIcons::name(icon);
        SCOPED_TRACE(name.toStdString());
        auto context = qmtest::artworkBitmap(24, 12, qmtest::kOracleScale);
        QMLineCapJoinIcons::draw(*context, icon);
        const QImage ours = capJoinCoverage(qm::toQImage(context->makeImage()));
        const QImage theirs = qmtest::renderSvgDocument(capJoinTranscription(icon));
        ASSERT_FALSE(theirs.isNull()) << "rsvg-convert failed";
        ASSERT_EQ(ours.size(), theirs.size());
        const QImage theirCoverage = capJoinCoverage(theirs);
        const QString a = dir.filePath(name + QStringLiteral("-ours.png"));
        const QString b = dir.filePath(name + QStringLiteral("-svg.png"));
        ASSERT_TRUE(ours.save(a) && theirCoverage.save(b));
        const long differing = qmtest::differingPixels(a, b);
        ASSERT_GE(differing, 0) << "compare failed";
        int inked = 0;
        for (int y = 0; y < ours.height(); ++y)
            for (int x = 0; x < ours.width(); ++x)
                inked += qRed(ours.pixel(x, y)) > 0 || qRed(theirCoverage.pixel(x, y)) > 0;
        ASSERT_GT(inked, 0);
        EXPECT_LE(double(differing) / inked, qmtest::kOracleShare) << differing << " of " << inked << " pixels differ";
    }
}

// The bands differ where the icons say they do.
TEST(LineCapJoinIcons, JoinsDifferOnlyAtTheirOuterCorners)
{
    const auto draw = [](Icon icon) {
        auto context = qmtest::artworkBitmap(24, 12, 4);
        QMLineCapJoinIcons::draw(*context, icon);
        return qm::toQImage(context->makeImage()).convertToFormat(QImage::Format_ARGB32);
    };
    const QImage miter = draw(Icon::JoinMiter), bevel = draw(Icon::JoinBevel), round = draw(Icon::JoinRound);
    // The outer corners are at the bottom and the notch at the top, as the image stands: the
    // bottom-left pixel is filled when mitred, cut off when bevelled or rounded.
    for (const QImage *join : {&miter, &bevel, &round}) {
        EXPECT_GT(qAlpha(join->pixel(1, 5)), 200) << "the top-left corner is never cut";
        EXPECT_EQ(qAlpha(join->pixel(48, 10)), 0) << "the notch is at the top";
    }
    EXPECT_GT(qAlpha(miter.pixel(1, 46)), 200);
    EXPECT_EQ(qAlpha(bevel.pixel(1, 46)), 0);
    EXPECT_EQ(qAlpha(round.pixel(1, 46)), 0);
    // The middle of the band is the same in all three (but for the gradient's slightly
    // taller box in the rounded one).
    for (const QImage *other : {&bevel, &round}) {
        EXPECT_EQ(qAlpha(other->pixel(48, 40)), qAlpha(miter.pixel(48, 40)));
        EXPECT_NEAR(qRed(other->pixel(48, 40)), qRed(miter.pixel(48, 40)), 3);
    }
    // Butt and square caps share their band, not their markers.
    const QImage butt = draw(Icon::CapButt), square = draw(Icon::CapSquare);
    EXPECT_NE(butt.pixel(2 * 4 + 1, 22), square.pixel(2 * 4 + 1, 22));
}

} // namespace
