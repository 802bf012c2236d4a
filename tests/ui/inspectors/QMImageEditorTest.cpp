// The image editor: bitmaps of other scales must describe the same size in points, files that
// cannot be decoded are refused without touching the item, clearing removes, and tooltips.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "document/QMDocument.h"
#include "library/QMImage.h"
#include "library/QMImageResource.h"
#include "library/QMLibrary.h"
#include "platform/qt/QtImage.h"
#include "ui/controls/QMAlert.h"
#include "ui/controls/QMImageView.h"
#include "ui/controls/QMObjectController.h"
#include "ui/inspectors/QMImageViewController.h"

namespace {

// A PNG of only a header that claims the size: no decoder may allocate for it.
QByteArray pngHeaderClaiming(quint32 width, quint32 height)
{
    // The chunk type and its data are gathered in one array because the PNG checksum covers both,
    // while the length field written later stays outside it. Width and height go in high byte
    // first: 100000 is 0x000186a0 and becomes 00 01 86 a0.
    QByteArray ihdr("IHDR");
    for (quint32 v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            ihdr += char((v >> shift) & 0xff);
    // Bit depth 8, colour type 6 (RGBA), then compression, filter and interlace 0. The explicit
    // length 5 matters: without it the literal would end at its first zero byte.
    ihdr += QByteArray("\x08\x06\x00\x00\x00", 5);
    // CRC-32 as PNG defines it: start with all bits set, fold the bytes in low bit first, invert
    // at the end. A wrong checksum could get the file refused for that reason, and the claimed
    // size would go untested.
    quint32 crc = 0xffffffffu;
    for (unsigned char byte : ihdr) {
        crc ^= byte;
        // 0u - (crc & 1u) is all ones when the low bit is set and 0 otherwise, so the polynomial
        // is applied without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xffffffffu;
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // The length counts the data alone: 4 + 4 bytes of size and 5 of format make 13 (0x0d),
    // without the four letters of the type.
    png += QByteArray("\x00\x00\x00\x0d", 4) + ihdr;
    for (int shift = 24; shift >= 0; shift -= 8)
        png += char((crc >> shift) & 0xff);
    return png;
}

// Holds a document with one empty image item, "Logo", selected in a controller that the editor
// works on. The tests put content into a well, tell the editor, then read the item, the alert and
// the tooltips. The fixture never deletes the editor itself, and host is declared after document
// and controller so that it is destroyed before them.
class ImageEditor : public testing::Test {
protected:
    void SetUp() override
    {
        document = QMDocument::makeDocument();
        image = QMImage::imageWithName(QStringLiteral("Logo"), document->library());
        document->library()->addLibraryItem(image);
        controller.setSelectedObjects({image});
        editor = new QMImageViewController(&controller, document.get(), &host);
    }
    // Puts a bitmap of that pixel size into the well, as a drop would.
    void drop(int scale, int width, int height)
    {
        QImage pixels(width, height, QImage::Format_ARGB32_Premultiplied);
        // A QImage made from a size has uninitialised pixels, so they are filled before use.
        pixels.fill(Qt::red);
        editor->imageWell(scale)->setImage(pixels);
        editor->setImageWithScale(editor->imageWell(scale));
    }
    // Reads the item and not the well, so a refused bitmap shows as the old size. Without a bitmap
    // at that scale the result is the invalid QSize(), which equals no real size.
    QSize pixelsAt(int scale) const
    {
        const auto resource = image->imageResourceWithScale(scale);
        return resource ? QSize(resource->pixelsWide(), resource->pixelsHigh()) : QSize();
    }
    // Reading also closes the alert, so a second call returns an empty string unless a new alert
    // has come up. The text is copied before done() ends the alert.
    QString alertText()
    {
        QMAlert *alert = editor->alert();
        if (!alert || !alert->isVisible())
            return {};
        const QString text = alert->text() + QLatin1Char('|') + alert->informativeText();
        alert->done(QMessageBox::Ok);
        return text;
    }

    std::shared_ptr<QMDocument> document;
    std::shared_ptr<QMImage> image;
    QMObjectController controller;
    QWidget host;
    QMImageViewController *editor = nullptr;
};

TEST_F(ImageEditor, BitmapsOfOtherScalesMustDescribeTheSamePointSize)
{
    drop(1, 100, 50);
    drop(2, 200, 100);
    EXPECT_EQ(pixelsAt(2), QSize(200, 100));
    EXPECT_TRUE(alertText().isEmpty());

    // 150 × 75 at 2× would be 75 × 37.5 points, but the 1× bitmap describes 100 × 50, hence the
    // demanded 200 × 100.
    drop(2, 150, 75);
    EXPECT_EQ(alertText(),
              QStringLiteral("Image has wrong resolution.|Your image is 150 pixels wide and 75 pixels high.\nIt has to be "
                             "(200 × 100) pixels to be compatible with images of other sizes."));
    EXPECT_EQ(pixelsAt(2), QSize(200, 100)) << "the refused bitmap changed the item";
    EXPECT_TRUE(editor->imageWell(2)->isEnabled()) << "the wells wait only while the alert shows";

    // The same scale replaces without a check against itself; clearing removes.
    drop(1, 100, 50);
    drop(3, 300, 150);
    EXPECT_EQ(pixelsAt(3), QSize(300, 150));
    // A null image in the well, with no URL set, is what the editor takes as removal.
    editor->imageWell(3)->setImage(QImage());
    editor->setImageWithScale(editor->imageWell(3));
    EXPECT_FALSE(image->hasImageWithScale(3));
    EXPECT_EQ(editor->imageWell(3)->toolTip(), QStringLiteral("No Image for 3× Displays"));
    // Bitmaps dropped as pixels have no file name, so the tooltip is the size alone.
    EXPECT_EQ(editor->imageWell(2)->toolTip(), QStringLiteral("200 × 100"));
}

TEST_F(ImageEditor, AnOddSizedBitmapRefusesEveryOtherScaleWithTheSecondText)
{
    // Accepted as the first bitmap, since there is nothing to compare it with. It stands for 50.5
    // × 25 points, which no 1× bitmap can match; 50 × 25, the halves rounded down, is refused too.
    drop(2, 101, 50);
    ASSERT_EQ(pixelsAt(2), QSize(101, 50));
    drop(1, 50, 25);
    EXPECT_EQ(alertText(), QStringLiteral("Image has wrong resolution.|The image@2x's dimensions (101 × 50 pixels) are not "
                                          "divisible by 2. It has to be divisible if you want to add image in another size."));
    EXPECT_FALSE(image->hasImageWithScale(1));
}

TEST_F(ImageEditor, FilesThatCannotBeDecodedLeaveTheBitmapAndSaySo)
{
    drop(1, 100, 50);
    QTemporaryDir dir;
    const struct {
        const char *name;
        QByteArray bytes;
    } files[] = {{"notes.png", QByteArray("just some text\n")}, {"huge.png", pngHeaderClaiming(100000, 100000)}};
    for (const auto &f : files) {
        const QString path = dir.filePath(QString::fromLatin1(f.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(f.bytes);
        file.close();
        // Empties the well so that the URL set next is its content. With a URL present, a null
        // image must not count as removal, which is why the 100 × 50 bitmap has to survive below.
        editor->imageWell(1)->setImage(QImage());
        editor->imageWell(1)->setUrl(QUrl::fromLocalFile(path));
        editor->setImageWithScale(editor->imageWell(1));
        EXPECT_TRUE(alertText().startsWith(QLatin1String("Cannot open the image."))) << f.name;
        EXPECT_EQ(pixelsAt(1), QSize(100, 50)) << f.name;
    }

    // A file that decodes: its name and pixel size in the tooltip.
    QImage logo(100, 50, QImage::Format_ARGB32);
    logo.fill(Qt::blue);
    const QString path = dir.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(logo.save(path));
    // Replaces the 1× bitmap so that the 100 × 50 file fits at 2×: both are 50 × 25 points.
    // Against the earlier 100 × 50 at 1× the file would be refused, as 200 × 100 would be needed.
    drop(1, 50, 25);
    editor->imageWell(2)->setImage(QImage());
    editor->imageWell(2)->setUrl(QUrl::fromLocalFile(path));
    editor->setImageWithScale(editor->imageWell(2));
    EXPECT_EQ(pixelsAt(2), QSize(100, 50));
    EXPECT_EQ(editor->imageWell(2)->toolTip(), QStringLiteral("logo.png\r100 × 50"));
}

} // namespace
