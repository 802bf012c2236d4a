// The pictures of the inspector's segmented controls and the cap and join menus.
#include <gtest/gtest.h>

#include <QMenu>

#include "platform/DrawingContext.h"
#include "platform/qt/QtImage.h"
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
    context->fillRect({0, 0, 160, 40});
    provider.drawImageForSegment(*context, segment, selected, frame);
    return qm::toQImage(context->makeImage());
}

// Where the image differs from the grey bezel, y up.
QRect paintedArea(const QImage &image)
{
    QRect area;
    const QRgb grey = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != grey)
                area |= QRect(x, image.height() - 1 - y, 1, 1);
    return area;
}

TEST(QMSegmentPictures, CapAndJoinIconsSitInTheCentredRectangleAndIgnoreTheSelection)
{
    EXPECT_EQ(QMSegmentedCellLineStyleProvider::iconRect({100, 0, 40, 20}), qm::Rect(108, 5, 24, 12));
    for (auto kind : {QMSegmentedCellLineStyleProvider::Kind::Cap, QMSegmentedCellLineStyleProvider::Kind::Join}) {
        QMSegmentedCellLineStyleProvider provider(kind);
        for (int segment = 0; segment < 3; ++segment) {
            SCOPED_TRACE(segment);
            const QImage off = drawn(provider, segment, false, {100, 0, 40, 20});
            EXPECT_EQ(off, drawn(provider, segment, true, {100, 0, 40, 20}));
            const QRect area = paintedArea(off);
            ASSERT_FALSE(area.isEmpty());
            EXPECT_TRUE(QRect(107, 4, 26, 14).contains(area)) << area.x() << "," << area.y() << " " << area.width() << "x" << area.height();
            EXPECT_GE(area.width(), 20);
        }
        EXPECT_TRUE(paintedArea(drawn(provider, 3, false, {100, 0, 40, 20})).isEmpty());
    }
}

TEST(QMSegmentPictures, PicturesSitTwoPointsAboveTheControlsOriginWhateverTheFrame)
{
    struct Row {
        std::shared_ptr<QMSegmentedCellPictureProvider> provider;
        qm::Point expected; // the picture's corner for a frame at x 20.25
    };
    const Row rows[] = {{QMSegmentedCellPictureProvider::textVerticalAlignment(), {23.75, 2}},
                        {QMSegmentedCellPictureProvider::textHorizontalAlignment(), {23, 2}},
                        {QMSegmentedCellPictureProvider::scissors(), {21.75, 2}}};
    for (const Row &row : rows) {
        const qm::Rect at = row.provider->pictureRect({20.25, 7, 30, 20}, {10, 10});
        EXPECT_EQ(at, qm::Rect(row.expected.x, row.expected.y, 10, 10));
        EXPECT_EQ(drawn(*row.provider, 0, false, {20, 0, 30, 20}), drawn(*row.provider, 0, true, {20, 9, 30, 20}));
        EXPECT_FALSE(paintedArea(drawn(*row.provider, 0, false, {20, 0, 30, 20})).isEmpty());
    }
}

TEST(QMSegmentPictures, CapAndJoinMenusListTheirItemsInMenuOrderWithPictures)
{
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
            EXPECT_FALSE(item->data().isValid());
        }
        EXPECT_EQ(titles, items);
    }
}

} // namespace
