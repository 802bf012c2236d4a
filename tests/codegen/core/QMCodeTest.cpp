/*
 * Checks the services the base code generator offers to its languages: collecting warnings, naming
 * and encoding image files, converting angles and points for flipped canvases, indenting, carrying
 * paths out of groups, and making names fit for line comments. Most tests make a generator from
 * the shared fixture, feed it graphics or a library image, and compare its warnings or resources;
 * the static helpers are called without one.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "CodeTestSupport.h"
#include "codegen/core/QMCodeWarning.h"
#include "library/QMImage.h"
#include "platform/BezierPath.h"
#include "platform/qt/QtImage.h"

using qm::Rect;

namespace {

// A generator of the test language that names images for the web.
class WebTestLanguage : public QMCodeTestLanguage {
public:
    using QMCodeTestLanguage::QMCodeTestLanguage;
    // This one answer switches the scale suffix of image files from "@2x" to "_2x".
    bool isWebTarget() const override { return true; }
};

class QMCodeTest : public CodeTest {
protected:
    // Makes the image "Logo" with one resource per scale, or with none for an empty list. Each
    // scale gets its own shade of red, so comparing bytes tells which resource ended up in a file.
    // Sides are cut to whole pixels: scale 1.5 gives 6, and 1.0005 still gives 4.
    std::shared_ptr<QMImage> imageWithScales(std::initializer_list<double> scales)
    {
        auto image = std::static_pointer_cast<QMImage>(library()->addImageWithName("Logo"));
        int shade = 0;
        for (double scale : scales) {
            const int side = int(4 * scale);
            QImage pixels(side, side, QImage::Format_ARGB32_Premultiplied);
            pixels.fill(QColor(shade, 0, 0));
            shade += 40;
            image->addImageResource(QMImageResource::imageWithImage(qm::imageFromQImage(pixels), scale));
        }
        return image;
    }
    static QStringList keys(const QMCodeResources &resources)
    {
        QStringList names;
        for (const auto &entry : resources)
            names.append(entry.first);
        return names;
    }
    // Reads through resources(), which encodes pending images, so it must not be called before a
    // check that they are still pending. A missing name or a text resource throws.
    static QByteArray bytes(const QMCode &code, const QString &name)
    {
        return std::get<QByteArray>(code.resources().at(name));
    }
};

} // namespace

TEST_F(QMCodeTest, WarningsCoalesceOnTheirTextOnlyWhenAsked)
{
    auto code = generator({});
    auto a = rectangleAt("a", Rect(0, 0, 1, 1));
    auto b = rectangleAt("b", Rect(2, 0, 1, 1));
    auto c = rectangleAt("c", Rect(4, 0, 1, 1));
    code->addWarningWithMessage("first", {a}, true);
    code->addWarningWithMessage("second", {b}, true);
    // The text matches the first warning, so no third one is added. Its objects are merged without
    // duplicates: "a" is already there and "b" goes behind it, which gives {a, b}.
    code->addWarningWithMessage("first", {b, a}, true);
    ASSERT_EQ(code->warnings().size(), 2u);
    EXPECT_EQ(code->warnings()[0]->message(), "first");
    EXPECT_EQ(code->warnings()[0]->affectedObjects().values(),
              (std::vector<std::shared_ptr<qm::Object>>{a, b}));
    // Without coalescing, the same text makes a new warning, and the existing one keeps its
    // objects.
    code->addWarningWithMessage("first", {c}, false);
    ASSERT_EQ(code->warnings().size(), 3u);
    EXPECT_EQ(code->warnings()[2]->affectedObjects().values(), std::vector<std::shared_ptr<qm::Object>>{c});
}

TEST_F(QMCodeTest, ImageFilesCarryTheScaleSuffixOfTheirTarget)
{
    auto image = imageWithScales({1, 2});
    auto native = generator({});
    native->addToResourcesImage(image);
    EXPECT_EQ(keys(native->resources()), (QStringList{"images/logo.png", "images/logo@2x.png", "main"}));
    // The file holds the resource's own data, byte for byte.
    EXPECT_EQ(bytes(*native, "images/logo@2x.png"), image->imageResources()[1]->data());

    WebTestLanguage web(request());
    web.addToResourcesImage(image);
    EXPECT_EQ(keys(web.resources()), (QStringList{"images/logo.png", "images/logo_2x.png", "main"}));
    EXPECT_TRUE(web.warnings().empty());
}

TEST_F(QMCodeTest, ImagesAreEncodedOnlyWhenEveryResourceIsRead)
{
    auto image = imageWithScales({1, 2});
    auto code = generator({});
    code->addToResourcesImage(image);
    // The command line reads the main text alone and writes no image.
    ASSERT_NE(code->textResource("main"), nullptr);
    // An image is listed under this name, but textResource answers null for it because it is not
    // text.
    EXPECT_EQ(code->textResource("images/logo.png"), nullptr);
    code->mainText();
    // Has to come before the byte comparisons below, since reading the resources or a resource's
    // data ends the pending state.
    for (const auto &resource : image->imageResources())
        EXPECT_TRUE(resource->isDataPending());
    EXPECT_EQ(bytes(*code, "images/logo.png"), image->imageResources()[0]->data());
    EXPECT_EQ(bytes(*code, "images/logo@2x.png"), image->imageResources()[1]->data());
}

TEST_F(QMCodeTest, ScalesNearOneAreOneAndScalesThatRoundAlikeShareAFileTheLaterWinning)
{
    auto nearOne = imageWithScales({1.0005});
    auto code = generator({});
    code->addToResourcesImage(nearOne);
    // Scale 1.0005 is close enough to 1 to get the plain name without a suffix.
    EXPECT_EQ(keys(code->resources()), (QStringList{"images/logo.png", "main"}));
    EXPECT_EQ(bytes(*code, "images/logo.png"), nearOne->imageResources()[0]->data());

    // Both images are called "Logo" and both are expected to yield "logo" files, so the first one
    // leaves the library before the second is added.
    library()->removeLibraryItem(nearOne);
    auto twoBesides = imageWithScales({1.5, 2});
    code = generator({});
    code->addToResourcesImage(twoBesides);
    EXPECT_EQ(keys(code->resources()), (QStringList{"images/logo.png", "images/logo@2x.png", "main"}));
    EXPECT_EQ(bytes(*code, "images/logo@2x.png"), twoBesides->imageResources()[1]->data());
}

TEST_F(QMCodeTest, AMissingImageIsAPlaceholderFileWithOneWarningPerRun)
{
    auto image = imageWithScales({});
    auto code = generator({});
    code->addToResourcesImage(image);
    // Adding the same image again must neither repeat the warning nor add another file.
    code->addToResourcesImage(image);
    EXPECT_EQ(keys(code->resources()), (QStringList{"images/logo.png", "main"}));
    EXPECT_FALSE(bytes(*code, "images/logo.png").isEmpty());
    ASSERT_EQ(code->warnings().size(), 1u);
    EXPECT_EQ(code->warnings()[0]->message(), "The images for all resolutions are missing.");
    EXPECT_EQ(code->warnings()[0]->affectedObjects().values(), std::vector<std::shared_ptr<qm::Object>>{image});
}

TEST_F(QMCodeTest, AnglesOnAFlippedCanvasLieInTheHalfOpenTurn)
{
    // Results lie above -180 and up to 180 inclusive. Flipping 270 gives -270, and a full turn
    // more gives 90; both 180 and -180 end at 180. The last case flips to -179.9995, which is
    // close enough to the excluded end to become exactly 180.
    const std::pair<double, double> cases[] = {{0, 0},     {90, -90},  {-90, 90}, {180, 180},
                                               {-180, 180}, {270, 90}, {360, 0},  {-270, -90}, {179.9995, 180}};
    for (const auto &[angle, flipped] : cases)
        EXPECT_NEAR(QMCode::flipAwareSmallAngle(angle, true), flipped, 1e-9) << angle;
    // Without flipping, the angle is returned as it is and not brought into the range.
    EXPECT_EQ(QMCode::flipAwareSmallAngle(270, false), 270);
    EXPECT_EQ(QMCode::flipAwareAngle(30, true), -30);
    EXPECT_EQ(QMCode::originAwarePointForPoint({3, 4}, true), qm::Point(3, -4));
}

TEST_F(QMCodeTest, IndentationStepsByFourSpacesAndNeverBelowNothing)
{
    auto code = generator({});
    EXPECT_EQ(code->indentString(), "");
    code->indent();
    code->indent();
    code->dedent();
    EXPECT_EQ(code->indentString(), "    ");
    // Two spaces are less than one step, so dedent removes what is there instead of cutting beyond
    // the start of the string.
    code->setIndentString("  ");
    code->dedent();
    EXPECT_EQ(code->indentString(), "");
    code->dedent();
    EXPECT_EQ(code->indentString(), "");
}

// A path is carried out through untransformed groups up to the first transformed one.
TEST_F(QMCodeTest, DrawingPathsStopAtTheInnermostTransformedGroup)
{
    auto rotated = groupIn("rotated");
    auto plain = groupIn("plain", rotated.get());
    auto rect = rectangleAt("rect", Rect(10, 10, 20, 20), plain.get());
    rectangleAt("corner", Rect(0, 0, 1, 1), rotated.get());
    rotated->setRotation(30);

    const auto inRotated = QMCode::drawingPathInOutermostUntransformedGraphicSpaceForGraphic(*rect);
    ASSERT_TRUE(inRotated);
    const Rect inPlain = rect->rectInGroupSpace();
    // "plain" has no transformation, so its anchor is simply added to the rectangle's position.
    // "rotated" has one, so the path stays in its space and the 30 degrees do not show in the
    // bounds.
    EXPECT_EQ(inRotated->bounds(), Rect(inPlain.origin.x + plain->anchorX(), inPlain.origin.y + plain->anchorY(),
                                        inPlain.size.width, inPlain.size.height));

    // Once the rectangle itself is rotated, the path is not carried out at all: its bounds start
    // at 0, 0 with the rectangle's own size.
    rect->setRotation(45); // a transformed graphic keeps its own space
    EXPECT_EQ(QMCode::drawingPathInOutermostUntransformedGraphicSpaceForGraphic(*rect)->bounds(),
              Rect(0, 0, 20, 20));
}

TEST(QMCodeCommentTest, CommentedNamesStayOneLineAndNeverContinueOntoTheNext)
{
    // Each line separator becomes one space. A backslash at the end of a line comment would join
    // the next code line to it, even with blanks behind it, so trailing blanks are dropped and a
    // full stop is added. "?\?/" gets the same treatment because it is the trigraph for a
    // backslash; the escape keeps this source from containing one. A backslash inside the name, or
    // a lone "?/", does no harm and stays.
    const std::pair<QString, QString> cases[] = {
        {"Card", "Card"},
        {"a\nb\rc\u2028d\u2029e\x0b", "a b c d e "},
        {"evil\\", "evil\\."},
        {"evil\\ ", "evil\\."},
        {"evil\\ \t ", "evil\\."},
        {"evil?\?/", "evil?\?/."},
        {"evil?\?/  ", "evil?\?/."},
        {"back\\slash", "back\\slash"},
        {"ends /", "ends /"},
        {"?/", "?/"},
        {"\\", "\\."},
        // Format characters would make the comment, and the code after it, read otherwise.
        {QStringLiteral("a\u202Eb\u2066c\u2069\u200B\u200F\uFEFF\u00AD"),
         QStringLiteral("a\uFFFDb\uFFFDc\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD")},
        {QStringLiteral("tag\U000E0041 \U0001F600"), QStringLiteral("tag\uFFFD \U0001F600")},
    };
    for (const auto &[name, comment] : cases)
        EXPECT_EQ(QMCode::commentSafe(name), comment) << name.toStdString();
}
