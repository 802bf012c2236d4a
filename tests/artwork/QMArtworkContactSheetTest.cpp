// Every picture on one sheet, written into the build folder for review.
#include <algorithm>
#include <cmath>

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "ArtworkTestSupport.h"
#include "artwork/QMArtworkDrawing.h"
#include "platform/qt/QtImage.h"

namespace {

// Lays the pictures from allArtworkPictures out six to a row on one grey bitmap, each with its
// name beneath, and writes the result as a PNG into the working directory. Coordinates run y up,
// so rows count down from the sheet's height. No picture is judged here: the test fails only when
// the sheet, its encoding or the file does.
TEST(ArtworkContactSheetTest, WritesEveryPicture)
{
    const std::vector<qmtest::ArtworkPicture> pictures = qmtest::allArtworkPictures();
    constexpr double kCell = 210, kScale = 2;
    constexpr int kColumns = 6;
    // Rounds up so that a part-filled last row still gets its 70 units: 13 pictures give 18 / 6 =
    // 3 rows.
    const int rows = int(pictures.size() + kColumns - 1) / kColumns;
    auto sheet = qmtest::artworkBitmap(kCell * kColumns, kCell / 3 * rows, kScale);
    ASSERT_TRUE(sheet);
    // A mid grey shows the light and the dark pictures alike.
    sheet->setFillColor(qm::Color::rgb(0.55, 0.55, 0.6));
    sheet->fillRect(qm::Rect(0, 0, kCell * kColumns, kCell / 3 * rows));
    for (size_t i = 0; i < pictures.size(); ++i) {
        const qmtest::ArtworkPicture &p = pictures[i];
        const double x = double(i % kColumns) * kCell + 5;
        const double top = kCell / 3 * rows - double(i / kColumns) * kCell / 3 - 5;
        sheet->saveGState();
        // Keeps every picture's upper edge at top: one 19 high starts 19 below it. One taller than
        // 50 starts 50 below, and the clip cuts its upper part.
        sheet->translateCTM(x, top - std::min(p.size.height, 50.0));
        sheet->clipToRect(qm::Rect(0, 0, kCell - 10, 50));
        p.draw(*sheet, qm::Rect(qm::Point(), p.size));
        // The label lies 52 to 64 below top, outside the clip and in sheet coordinates, so the
        // state has to be restored first.
        sheet->restoreGState();
        QMArtworkDrawing::TextStyle label;
        label.font = QMArtworkDrawing::systemFont(QMArtworkDrawing::kMiniSystemFontSize);
        label.color = qm::Color::rgb(0, 0, 0);
        QMArtworkDrawing::drawTextFromTop(*sheet, QString::fromStdString(p.name), qm::Rect(x, top - 64, kCell - 10, 12),
                                          label);
    }
    const QByteArray png = sheet->makeImage().withScale(kScale).encode(qm::ImageFileType::PNG);
    ASSERT_FALSE(png.isEmpty());
    const QString path = QDir::current().filePath(QStringLiteral("artwork-contact-sheet.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    EXPECT_EQ(file.write(png), png.size());
    std::printf("contact sheet: %s (%zu pictures)\n", qPrintable(path), pictures.size());
}

} // namespace
