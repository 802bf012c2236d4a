// Colours through ICC profiles and tint transforms, scanned and drawn, against what poppler draws
// of the same files: fills, strokes, images and shadings, one 10-point cell each.
#include <string>
#include <vector>

#include <QFile>
#include <QImage>

#include <lcms2.h>

#include "import/pdf/PDFRenderTestSupport.h"
#include "import/pdf/PDFScanTestSupport.h"

namespace {

// The name labels a failure through SCOPED_TRACE. The content is a run of PDF operators working in
// coordinates from 0 to 10; the caller moves it to its place on the page.
struct ColorCell {
    const char *name;
    std::string content; // draws into the cell at the origin
};

// Closes the profile it is given, so callers can pass a newly created one straight in and must not
// use it afterwards.
QByteArray profileBytes(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    // With no buffer the call only reports the size needed; the second call then fills an array of
    // exactly that length.
    cmsSaveProfileToMem(profile, nullptr, &size);
    QByteArray bytes(qsizetype(size), '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

// Gray and RGB profiles of linear light: their colours differ plainly from the device spaces'.
QByteArray linearGrayProfile()
{
    // A gamma of 1.0 is a straight line, so sample values are proportional to light. The curve
    // belongs to this function and is freed once the profile has been saved.
    cmsToneCurve *linear = cmsBuildGamma(nullptr, 1.0);
    QByteArray bytes = profileBytes(cmsCreateGrayProfile(cmsD50_xyY(), linear));
    cmsFreeToneCurve(linear);
    return bytes;
}

QByteArray linearRGBProfile()
{
    cmsToneCurve *linear = cmsBuildGamma(nullptr, 1.0);
    // One curve serves all three channels, so it is freed once and not three times.
    cmsToneCurve *curves[3] = {linear, linear, linear};
    // Each triple is x, y and Y. These are the sRGB primaries, and the white of 6504 K is close to
    // sRGB's too, so what sets the profile apart from sRGB is its straight curve.
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}};
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    QByteArray bytes = profileBytes(cmsCreateRGBProfile(&white, &primaries, curves));
    cmsFreeToneCurve(linear);
    return bytes;
}

// Each cell drawn by us and by poppler, compared at its centre within 16 per channel.
void expectCellsAsPopplerDrawsThem(PDFTestWriter &w, const std::vector<ColorCell> &cells, const std::string &resources)
{
    QByteArray content;
    // Cell i is moved right by 10 * i points, so the third starts at x 20. The q and Q around it
    // keep its colour, line width and clip from reaching the next cell.
    for (size_t i = 0; i < cells.size(); ++i)
        content += QByteArray("q 1 0 0 1 ") + QByteArray::number(qlonglong(10 * i)) + " 0 cm " +
                   QByteArray::fromStdString(cells[i].content) + " Q\n";
    const QByteArray pdf = pdftest::pdfWithContent(w, content, resources, "[0 0 " + std::to_string(10 * cells.size()) + " 10]");
    // A failed ASSERT leaves only this helper, not the test that called it; callers therefore do
    // nothing after it that depends on its success.
    ASSERT_TRUE(pdftest::passesQpdfCheck(pdf));
    // At 72 dpi one point is one pixel, which is what lets the loop below use 10 * i + 5 as a
    // pixel column: cell 3 is read at x 35. The centre stays clear of the cell's antialiased
    // edges.
    const QImage ours = pdftest::layersRendered(pdf, 72), theirs = pdftest::popplerRendered(pdf, 72);
    // The sizes have to agree before any pixel is read, since the same coordinates index both
    // images.
    ASSERT_EQ(ours.size(), theirs.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        SCOPED_TRACE(cells[i].name);
        const QRgb a = ours.pixel(int(10 * i + 5), 5), b = theirs.pixel(int(10 * i + 5), 5);
        EXPECT_NEAR(qRed(a), qRed(b), 16);
        EXPECT_NEAR(qGreen(a), qGreen(b), 16);
        EXPECT_NEAR(qBlue(a), qBlue(b), 16);
    }
}

} // namespace

TEST(PDFColorOracle, ICCBasedColoursConvertThroughTheirProfiles)
{
    QFile cmykFile(QStringLiteral("/usr/share/color/icc/ghostscript/default_cmyk.icc"));
    // The test needs this file installed and fails, rather than being skipped, where it is absent.
    ASSERT_TRUE(cmykFile.open(QIODevice::ReadOnly)) << "Ghostscript's CMYK profile is missing";
    PDFTestWriter w;
    const int cmyk = w.addStream("<< /N 4 /Alternate /DeviceCMYK >>", cmykFile.readAll());
    const int rgb = w.addStream("<< /N 3 /Alternate /DeviceRGB >>", linearRGBProfile());
    const int gray = w.addStream("<< /N 1 >>", linearGrayProfile());
    const std::string c = std::to_string(cmyk) + " 0 R";
    // The samples repeat the CMYK fill's colour to within a byte's rounding: cc is 204 of 255, or
    // 0.8, and 1a is 26 of 255, about 0.1. Image and fill thus put nearly the same colour through
    // the profile by different routes.
    const int image = w.addStream("<< /Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 "
                                  "/ColorSpace [/ICCBased " + c + "] >>",
                                  QByteArray::fromHex("cc1a4c30cc1a4c30"));
    // Again the matching fill's colour in bytes: 33 is 51 of 255, or 0.2, 80 is about 0.5 and cc
    // is 0.8.
    const int rgbImage = w.addStream("<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 "
                                     "/ColorSpace [/ICCBased " + std::to_string(rgb) + " 0 R] >>",
                                     QByteArray::fromHex("3380cc"));
    // The shading's C0 and C1 are equal, so its colour is constant over the cell and the
    // comparison tests the conversion, not where along the axis the centre falls.
    const std::string resources =
        "<< /ColorSpace << /C [/ICCBased " + c + "] /R [/ICCBased " + std::to_string(rgb) + " 0 R] /G [/ICCBased " +
        std::to_string(gray) + " 0 R] >> /XObject << /Im " + std::to_string(image) + " 0 R /RIm " +
        std::to_string(rgbImage) + " 0 R >> /Shading << /Sh << /ShadingType 2 /ColorSpace [/ICCBased " + c +
        "] /Coords [0 0 10 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [0.1 0.9 0.2 0] /C1 [0.1 0.9 0.2 0] "
        "/N 1 >> >> >> >>";
    // Strokes are 10 points wide along y 5, so they cover the cell just as a fill does. The sh
    // operator paints the whole current clip, hence the rectangle clipped first; without it the
    // shading could run over other cells.
    expectCellsAsPopplerDrawsThem(w,
                                  {{"CMYK fill", "/C cs 0.8 0.1 0.3 0.19 scn 0 0 10 10 re f"},
                                   {"CMYK fill, rich black", "/C cs 0.75 0.68 0.67 0.9 scn 0 0 10 10 re f"},
                                   {"CMYK stroke", "/C CS 0.2 0.7 0.1 0 SCN 10 w 0 5 m 10 5 l S"},
                                   {"CMYK image", "10 0 0 10 0 0 cm /Im Do"},
                                   {"CMYK shading", "0 0 10 10 re W n /Sh sh"},
                                   {"RGB fill", "/R cs 0.2 0.5 0.8 sc 0 0 10 10 re f"},
                                   {"RGB image", "10 0 0 10 0 0 cm /RIm Do"},
                                   {"gray fill", "/G cs 0.3 sc 0 0 10 10 re f"}},
                                  resources);
}

// An unreadable profile falls back to the alternate and says so.
TEST(PDFColorOracle, UnreadableProfileTakesItsAlternateWithAWarning)
{
    PDFTestWriter w;
    const int profile = w.addStream("<< /N 4 /Alternate /DeviceCMYK >>", "not a profile");
    const pdftest::ScannedPage page = pdftest::scanPDF(pdftest::pdfWithContent(
        w, "/C cs 0 1 1 0 scn 0 0 10 10 re f",
        "<< /ColorSpace << /C [/ICCBased " + std::to_string(profile) + " 0 R] >> >>"));
    ASSERT_TRUE(page.root);
    // Only the issue's label is looked for, so other issues may be present and the wording of the
    // message is free to change.
    bool warned = false;
    for (const QMPDFIssue &issue : page.issues)
        warned = warned || issue.label() == QLatin1String("ICC Color Profiles");
    EXPECT_TRUE(warned);
    const QImage ours = pdftest::layersRendered(page.pdf, 72);
    // Image rows count from the top while PDF's y counts from the bottom, so on a page 100 points
    // high row 95 lies inside the square drawn from y 0 to 10.
    EXPECT_EQ(ours.pixel(5, 95), qRgb(237, 28, 36)); // the alternate's red
}

TEST(PDFColorOracle, DeviceNAndSeparationColoursGoThroughTheirTintTransforms)
{
    PDFTestWriter w;
    // The stack starts as magenta, yellow. Pushing 0 and rolling three items by one puts that 0 at
    // the bottom, and the last 0 goes on top: 0.5 1 becomes 0 0.5 1 0, in the order cyan, magenta,
    // yellow, black.
    const int calculator = w.addStream("<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1] >>",
                                       "{ 0 3 1 roll 0 }");
    // (magenta, yellow) at the four corners, the first input varying fastest.
    const int sampled = w.addStream("<< /FunctionType 0 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1] /Size [2 2] "
                                    "/BitsPerSample 8 >>",
                                    QByteArray::fromHex("0000000000ff00000000ff0000ffff00"));
    // With N 1 the result is linear between C0 and C1, so the tint 0.7 gives 0 0.28 0.7 0.
    const std::string exponential = "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.4 1 0] /N 1 >>";
    // An input of 0.75 lies past the bound 0.5 and goes to the second function, encoded as (0.75 -
    // 0.5) / 0.5 = 0.5. That is halfway from blue to green, 0 0.5 0.5; the first function would
    // give a red instead.
    const std::string stitched = "<< /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1] /Functions [<< "
                                 "/FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 0 0] /N 1 >> << /FunctionType 2 "
                                 "/Domain [0 1] /C0 [0 0 1] /C1 [0 1 0] /N 1 >>] >>";
    // Here the shading's function yields two tints, not a finished colour, and they still have to
    // pass through MY4's transform. Both ends are 0.5 1, so the cell is one flat colour.
    const std::string resources =
        "<< /ColorSpace << /MY4 [/DeviceN [/Magenta /Yellow] /DeviceCMYK " + std::to_string(calculator) +
        " 0 R] /MY0 [/DeviceN [/Magenta /Yellow] /DeviceCMYK " + std::to_string(sampled) +
        " 0 R] /Spot [/DeviceN [/Spot] /DeviceCMYK " + exponential + "] /Two [/DeviceN [/Spot] /DeviceRGB " +
        stitched + "] /Sep [/Separation /Gold /DeviceCMYK " + exponential +
        "] >> /Shading << /Sh << /ShadingType 2 /ColorSpace /MY4 /Coords [0 0 10 0] /Function << /FunctionType 2 "
        "/Domain [0 1] /C0 [0.5 1] /C1 [0.5 1] /N 1 >> >> >> >>";
    // The sampled cell asks for 0.5 1, midway between two corners of the table, so it needs
    // interpolation: taking the nearest sample would give either no magenta or all of it.
    // Interpolated, it matches the calculator cell's 0 0.5 1 0.
    expectCellsAsPopplerDrawsThem(w,
                                  {{"calculator", "/MY4 cs 0.5 1 scn 0 0 10 10 re f"},
                                   {"sampled between corners", "/MY0 cs 0.5 1 scn 0 0 10 10 re f"},
                                   {"exponential", "/Spot cs 0.7 scn 0 0 10 10 re f"},
                                   {"stitched, second half", "/Two cs 0.75 scn 0 0 10 10 re f"},
                                   {"stroke", "/MY4 CS 1 0.2 SCN 10 w 0 5 m 10 5 l S"},
                                   {"separation", "/Sep cs 0.7 scn 0 0 10 10 re f"},
                                   {"shading", "0 0 10 10 re W n /Sh sh"}},
                                  resources);
}
