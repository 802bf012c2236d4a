// Every picture leaves the caller's drawing state as it found it.
#include <gtest/gtest.h>

#include "ArtworkTestSupport.h"
#include "artwork/QMArtworkDrawing.h"
#include "platform/qt/QtImage.h"

namespace {

struct CallerState {
    qm::AffineTransform ctm;
    qm::Rect clip;
    double alpha;
    qm::BlendMode blendMode;
    qm::Shadow shadow;
    int layers, saved;
    friend bool operator==(const CallerState &, const CallerState &) = default;

    static CallerState of(const qm::DrawingContext &c)
    {
        return {c.ctm(), c.clipBoundingBox(), c.alpha(), c.blendMode(), c.shadow(), c.transparencyLayerDepth(),
                c.gStateDepth()};
    }
};

TEST(StylebookStateTest, EveryPictureRestoresTheCallersState)
{
    for (const qmtest::ArtworkPicture &picture : qmtest::allArtworkPictures()) {
        SCOPED_TRACE(picture.name);
        auto context = qmtest::artworkBitmap(picture.size.width + 20, picture.size.height + 20);
        context->saveGState();
        context->translateCTM(10, 10);
        context->clipToRect(qm::Rect(-5, -5, picture.size.width + 8, picture.size.height + 8));
        context->setShadow(qm::Size(1, -1), 2, qm::Color::rgb(0, 0, 1, 0.4));
        context->beginTransparencyLayer();
        context->saveGState();
        context->setAlpha(0.7);
        context->setBlendMode(qm::BlendMode::Multiply);
        context->setShadow(qm::Size(2, -2), 1, qm::Color::rgb(1, 0, 0, 0.3));
        const CallerState before = CallerState::of(*context);
        const int layouts = QMArtworkDrawing::textLayoutCount();

        picture.draw(*context, qm::Rect(qm::Point(), picture.size));

        EXPECT_EQ(CallerState::of(*context), before);
        // A title is laid out once when present and never when absent.
        EXPECT_EQ(QMArtworkDrawing::textLayoutCount() - layouts, picture.texts);
        context->restoreGState();
        context->endTransparencyLayer();
        context->restoreGState();
        // The header label is its title alone.
        if (picture.texts || picture.name != "InspectorHeaderLabel") {
            EXPECT_GT(qmtest::inkBox(*context).maxX, 0) << "nothing drawn";
        }
    }
}

TEST(StylebookStateTest, AbsentTitleLeavesTheRestDrawn)
{
    // Without a title the band is the same as with an empty one, and differs from a titled one
    // only where the text lies.
    const qm::Rect frame(0, 0, 160, 24);
    auto absent = qmtest::artworkBitmap(160, 24), empty = qmtest::artworkBitmap(160, 24),
         titled = qmtest::artworkBitmap(160, 24);
    QMStylebook::drawInspectorHeader(*absent, frame, QString(), false);
    QMStylebook::drawInspectorHeader(*empty, frame, QStringLiteral(""), false);
    QMStylebook::drawInspectorHeader(*titled, frame, QStringLiteral("Fill"), false);
    EXPECT_EQ(qm::toQImage(absent->makeImage()), qm::toQImage(empty->makeImage()));
    EXPECT_NE(qm::toQImage(absent->makeImage()), qm::toQImage(titled->makeImage()));
    EXPECT_EQ(absent->pixelAt(5, 12), titled->pixelAt(5, 12)); // the band left of the text
    EXPECT_EQ(qmtest::artworkPixel(*absent, 80, 12).a, 255);
}

} // namespace
