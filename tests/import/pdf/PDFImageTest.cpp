// Images of image XObjects and inline images against what pdfimages decodes of the same file.
#include <array>
#include <cmath>

#include <QDir>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "import/pdf/PDFScanTestSupport.h"
#include "import/pdf/QMPDFColor.h"
#include "import/pdf/QMPDFImage.h"
#include "import/pdf/QMPDFImageLayer.h"
#include "platform/qt/QtImage.h"

using pdftest::layersOfKind;

namespace {

// The same seed gives the same bytes on every run, so a failing pixel can be found again. The
// seeds in the tests differ to keep the cases from sharing data.
QByteArray sampleBytes(int count, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(count, '\0');
    for (char &b : bytes)
        b = char(random.bounded(256));
    return bytes;
}

QByteArray asciiHex(const QByteArray &data)
{
    // The closing '>' is the filter's end mark.
    return data.toHex() + '>';
}

// Turns four bytes into five base-85 digits, starting at '!'. A last group of n bytes is filled up
// with zeros and writes n + 1 digits: the single byte FF becomes the word FF000000, whose first
// two digits are both 81, giving "rr~>". The short form 'z' for four zero bytes is not used.
QByteArray ascii85(const QByteArray &data)
{
    QByteArray out;
    for (qsizetype i = 0; i < data.size(); i += 4) {
        qsizetype n = std::min<qsizetype>(4, data.size() - i);
        quint32 word = 0;
        for (int k = 0; k < 4; ++k)
            word = (word << 8) | (k < n ? quint8(data[i + k]) : 0);
        char group[5];
        // Division yields the lowest digit first, so the group is filled from its end.
        for (int k = 4; k >= 0; --k) {
            group[k] = char('!' + word % 85);
            word /= 85;
        }
        out.append(group, n + 1);
    }
    return out + "~>";
}

// Every byte a literal code of 9 bits, the table cleared before the codes grow to 10 bits.
QByteArray lzwLiterals(const QByteArray &data)
{
    QByteArray out;
    // Codes enter at the low end, and whole bytes leave from the top of the last `bits` bits. At
    // most 7 bits wait when a 9-bit code arrives, so 16 are in use and older ones may fall off the
    // top of the word.
    quint32 buffer = 0;
    int bits = 0;
    auto put = [&](quint32 code) {
        buffer = (buffer << 9) | code;
        bits += 9;
        while (bits >= 8) {
            out.append(char((buffer >> (bits - 8)) & 0xff));
            bits -= 8;
        }
    };
    // 256 clears the table and 257 ends the data, and both are written as 9-bit codes like the
    // literals.
    put(256);
    for (qsizetype i = 0; i < data.size(); ++i) {
        // A decoder adds a table entry for each code after the first, starting at 258. After 200
        // literals it has reached about 457, well short of 511, where the code width would change.
        if (i > 0 && i % 200 == 0)
            put(256);
        put(quint8(data[i]));
    }
    put(257);
    // The leftover bits move to the high end of a last byte, with zeros below them.
    if (bits > 0)
        out.append(char((buffer << (8 - bits)) & 0xff));
    return out;
}

// Literal runs of up to 128 bytes.
QByteArray runLength(const QByteArray &data)
{
    QByteArray out;
    for (qsizetype i = 0; i < data.size(); i += 128) {
        qsizetype n = std::min<qsizetype>(128, data.size() - i);
        // A length byte L from 0 to 127 announces L + 1 literal bytes, so a full run of 128 is
        // written as 127.
        out.append(char(n - 1));
        out.append(data.mid(i, n));
    }
    // 128 stands for no run and marks the end of the data.
    return out + char(128);
}

// A smooth gradient, red growing to the right and green downwards, over a constant blue. Soft
// changes lose little in JPEG, which keeps the decoded pixels within the small tolerance used
// below.
QByteArray jpegOf(int width, int height)
{
    qm::Image image = qm::Image::blank(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.row(y)[x] = 0xff000000u | quint32(x * 255 / width) << 16 | quint32(y * 255 / height) << 8 | 0x40;
    }
    return image.encode(qm::ImageFileType::JPEG, {false, 90});
}

// The CMYK samples of an uncompressed TIFF as pdfimages writes it.
QByteArray tiffSamples(const QString &path)
{
    // A file that cannot be opened gives an empty result, and the caller then compares with the
    // PNG instead.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray t = file.readAll();
    // TIFF files start with II for little-endian and MM for big-endian numbers, and the two
    // readers below follow that choice.
    bool little = t.startsWith("II");
    auto u16 = [&](qsizetype at) {
        quint8 a = quint8(t[at]), b = quint8(t[at + 1]);
        return little ? quint32(a | b << 8) : quint32(a << 8 | b);
    };
    auto u32 = [&](qsizetype at) {
        return little ? u16(at) | u16(at + 2) << 16 : u16(at) << 16 | u16(at + 2);
    };
    // Bytes 4 to 7 hold the offset of the directory, which is a 16-bit count followed by entries
    // of 12 bytes.
    qsizetype ifd = u32(4);
    std::vector<quint32> offsets, counts;
    for (quint32 i = 0, n = u16(ifd); i < n; ++i) {
        qsizetype entry = ifd + 2 + 12 * i;
        quint32 tag = u16(entry), type = u16(entry + 2), count = u32(entry + 4);
        // 273 lists where the strips of samples start and 279 how many bytes they have. The other
        // tags are not needed, as the caller knows the layout.
        if (tag != 273 && tag != 279)
            continue;
        int size = type == 3 ? 2 : 4;
        // Values that fit in four bytes stand in the entry itself, otherwise the field holds their
        // offset. Two 16-bit values are read at entry + 8, while three take 6 bytes and are read
        // elsewhere.
        qsizetype values = count * size <= 4 ? entry + 8 : qsizetype(u32(entry + 8));
        auto &list = tag == 273 ? offsets : counts;
        for (quint32 k = 0; k < count; ++k)
            list.push_back(size == 2 ? u16(values + 2 * k) : u32(values + 4 * k));
    }
    QByteArray samples;
    // Strips may be scattered over the file, and joining them in list order restores the rows from
    // top to bottom.
    for (size_t k = 0; k < offsets.size() && k < counts.size(); ++k)
        samples += t.mid(offsets[k], counts[k]);
    return samples;
}

// One image to draw on the test page. The length of the data must fit the size, depth and filter
// in the dictionary, since nothing here checks them against each other.
struct ImageCase {
    ImageCase(const char *n, std::string d, QByteArray bytes, bool inlined = false, std::string s = {},
              QByteArray sBytes = {})
        : name(n), dictionary(std::move(d)), data(std::move(bytes)), inlineImage(inlined), smask(std::move(s)),
          smaskData(std::move(sBytes))
    {
    }
    const char *name;
    std::string dictionary; // without Type, Subtype and Length
    QByteArray data;
    // Set for images written into the content stream, whose dictionary then has abbreviated keys
    // and no << >>.
    bool inlineImage;
    // Left empty, the image gets no SMask entry.
    std::string smask; // the SMask stream's dictionary, with smaskData
    QByteArray smaskData;
};

// One row of the table that pdfimages -list prints, with the path of the file extracted for it.
struct PdfImagesEntry {
    QString type;
    QString color;
    QString file;
};

// Writes the PDF into the directory and lets pdfimages list and extract its images. The entries
// hold paths into that directory, so it has to outlive them. A PDF that cannot be written gives an
// empty list.
std::vector<PdfImagesEntry> pdfImagesOf(const QByteArray &pdf, const QTemporaryDir &dir)
{
    QFile in(dir.filePath(QStringLiteral("in.pdf")));
    if (!in.open(QIODevice::WriteOnly) || in.write(pdf) != pdf.size())
        return {};
    // Closing flushes the data. The tool runs as another process and could otherwise read an
    // incomplete file.
    in.close();
    QString list = QString::fromUtf8(qmtest::runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), in.fileName()}));
    // With -j JPEG images are written out as they are stored, and the rest become PNG.
    qmtest::runTool(QStringLiteral("pdfimages"), {QStringLiteral("-png"), QStringLiteral("-j"), in.fileName(),
                                                  dir.filePath(QStringLiteral("p"))});
    // A second run under another prefix, because the CMYK case needs the four original channels
    // and not a conversion to RGB.
    qmtest::runTool(QStringLiteral("pdfimages"), {QStringLiteral("-tiff"), in.fileName(), dir.filePath(QStringLiteral("t"))});
    std::vector<PdfImagesEntry> entries;
    const QStringList lines = list.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The first two lines are the column titles and the rule under them.
    for (qsizetype i = 2; i < lines.size(); ++i) {
        QStringList fields = lines[i].simplified().split(QLatin1Char(' '));
        if (fields.size() < 6)
            continue;
        int number = fields[1].toInt();
        // File names carry the image number with at least three digits, so number 7 gives p-007.
        QString stem = QStringLiteral("p-%1").arg(number, 3, 10, QLatin1Char('0'));
        // The list does not say which format was written, so the file found on disk decides.
        QString file = QDir(dir.path()).exists(stem + QStringLiteral(".jpg")) ? stem + QStringLiteral(".jpg")
                                                                             : stem + QStringLiteral(".png");
        entries.push_back({fields[2], fields[5], dir.filePath(file)});
    }
    return entries;
}

// The largest difference among red, green and blue, with alpha left out: (10, 20, 30) and (12, 20,
// 25) are 5 apart.
int channelDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

} // namespace

TEST(PDFImage, DecodedPixelsAgreeWithPdfimages)
{
    const QByteArray rgb = sampleBytes(9 * 4, 1);
    // Rows are filled up to whole bytes: 10 pixels of 1 bit take 2 bytes, and 5 rows make 10. In
    // the same way 11 pixels of 2 bits and 5 pixels of 4 bits take 3 bytes a row.
    const QByteArray gray1 = sampleBytes(2 * 5, 2);
    const QByteArray gray2 = sampleBytes(3 * 4, 3);
    const QByteArray gray4 = sampleBytes(3 * 6, 4);
    const QByteArray rgb16 = sampleBytes(6 * 4 * 3, 5);
    const QByteArray cmyk = sampleBytes(4 * 5 * 3, 6);
    const QByteArray indexed2 = sampleBytes(2 * 4, 7);
    const QByteArray jpeg = jpegOf(16, 8);
    QByteArray keyed = sampleBytes(3 * 4 * 3, 8);
    // Six bytes are two RGB pixels. The values i % 11 stay within 0 to 10, the range of the colour
    // key in the table, so at least half of the 12 pixels are masked out.
    for (qsizetype i = 0; i < keyed.size(); i += 6)
        keyed[i] = keyed[i + 1] = keyed[i + 2] = char(i % 11); // every other pixel near black
    // The rows are drawn in this order, and the scanned layers and the pdfimages list are matched
    // to them by position. A new row has to yield one layer and one image or stencil entry.
    const std::vector<ImageCase> cases = {
        {"RGB 8 bits, width 3, Flate", "<< /Width 3 /Height 4 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode >>",
         PDFTestWriter::deflate(rgb)},
        {"gray 1 bit, width 10, ASCIIHex", "<< /Width 10 /Height 5 /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /ASCIIHexDecode >>",
         asciiHex(gray1)},
        {"gray 2 bits, Decode [1 0], ASCII85",
         "<< /Width 11 /Height 4 /ColorSpace /DeviceGray /BitsPerComponent 2 /Decode [1 0] /Filter /ASCII85Decode >>",
         ascii85(gray2)},
        {"gray 4 bits, LZW", "<< /Width 5 /Height 6 /ColorSpace /DeviceGray /BitsPerComponent 4 /Filter /LZWDecode >>",
         lzwLiterals(gray4)},
        {"RGB 16 bits, RunLength", "<< /Width 4 /Height 3 /ColorSpace /DeviceRGB /BitsPerComponent 16 /Filter /RunLengthDecode >>",
         runLength(rgb16)},
        {"CMYK 8 bits", "<< /Width 5 /Height 3 /ColorSpace /DeviceCMYK /BitsPerComponent 8 >>", cmyk},
        {"Indexed 2 bits", "<< /Width 7 /Height 4 /ColorSpace [/Indexed /DeviceRGB 3 <FF0000 00FF00 0000FF 808040>] /BitsPerComponent 2 >>",
         indexed2},
        {"SMask alpha", "<< /Width 3 /Height 4 /ColorSpace /DeviceRGB /BitsPerComponent 8 >>", rgb, false,
         "<< /Type /XObject /Subtype /Image /Width 3 /Height 4 /ColorSpace /DeviceGray /BitsPerComponent 8 >>",
         sampleBytes(12, 9)},
        {"colour key Mask [0 10 0 10 0 10]",
         "<< /Width 3 /Height 4 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Mask [0 10 0 10 0 10] >>", keyed},
        {"stencil mask, width 10", "<< /Width 10 /Height 5 /ImageMask true >>", gray1},
        {"stencil mask, Decode [1 0]", "<< /Width 10 /Height 5 /ImageMask true /Decode [1 0] >>", gray1},
        {"DCT", "<< /Width 16 /Height 8 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode >>", jpeg},
        {"DCT with SMask", "<< /Width 16 /Height 8 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode >>", jpeg,
         false, "<< /Type /XObject /Subtype /Image /Width 16 /Height 8 /ColorSpace /DeviceGray /BitsPerComponent 8 >>",
         sampleBytes(128, 10)},
        {"inline gray 8 bits, AHx", "/W 4 /H 3 /CS /G /BPC 8 /F /AHx", asciiHex(sampleBytes(12, 11)), true},
        {"inline RGB, [/AHx /Fl]", "/W 3 /H 4 /CS /RGB /BPC 8 /F [/AHx /Fl]", asciiHex(PDFTestWriter::deflate(rgb)), true},
        {"inline Indexed 8 bits", "/W 5 /H 4 /CS [/I /RGB 1 <FF8000 0040FF>] /BPC 8 /F /A85",
         ascii85(QByteArray::fromHex("0001010001 0100000101 0000010100 0101010000")), true},
        {"inline stencil", "/W 10 /H 5 /IM true /F /AHx", asciiHex(gray1), true},
    };
    PDFTestWriter w;
    // The fill colour is what stencil masks paint with, and the pixel check for them expects this
    // red.
    QByteArray content = "1 0 0 rg\n";
    std::string xobjects;
    for (size_t i = 0; i < cases.size(); ++i) {
        const ImageCase &c = cases[i];
        // Puts the unit square of each image into a 10 point cell, 11 points after the previous
        // one. The 17th starts at 176 and still fits the page width of 200. The q here and the Q
        // at the end keep the matrices from adding up.
        content += QByteArray("q 10 0 0 10 ") + QByteArray::number(int(i) * 11) + " 20 cm ";
        if (c.inlineImage) {
            // The inline rows use text filters with their own end marks, so no raw byte can be
            // taken for the closing EI.
            content += QByteArray("BI ") + c.dictionary.c_str() + " ID " + c.data + " EI Q\n";
            continue;
        }
        std::string dictionary = c.dictionary;
        // Position 2 is just behind the opening <<.
        dictionary.insert(2, " /Type /XObject /Subtype /Image");
        // The mask has to be added before its image, whose dictionary needs the mask's object
        // number.
        if (!c.smask.empty())
            dictionary.insert(2, " /SMask " + std::to_string(w.addStream(c.smask, c.smaskData)) + " 0 R");
        // Named after the row, so inline rows leave gaps in the numbering, which does no harm.
        std::string name = "Im" + std::to_string(i);
        xobjects += "/" + name + " " + std::to_string(w.addStream(dictionary, c.data)) + " 0 R ";
        content += QByteArray("/") + name.c_str() + " Do Q\n";
    }
    QByteArray pdf = pdftest::pdfWithContent(w, content, "<< /XObject << " + xobjects + ">> >>", "[0 0 200 100]");
    ASSERT_TRUE(pdftest::passesQpdfCheck(pdf));
    pdftest::ScannedPage page = pdftest::scanPDF(pdf);
    EXPECT_FALSE(page.parseFailed());
    auto layers = layersOfKind<QMPDFImageLayer>(page.root);
    // The loop below indexes layers with the same counter as cases, so the counts must agree
    // first.
    ASSERT_EQ(layers.size(), cases.size());

    QTemporaryDir dir;
    std::vector<PdfImagesEntry> entries = pdfImagesOf(pdf, dir);
    // Moves on for images and stencils but not for smask entries, which have a row in the list and
    // no layer of their own.
    size_t layer = 0;
    for (size_t e = 0; e < entries.size(); ++e) {
        const PdfImagesEntry &entry = entries[e];
        if (entry.type != u"image" && entry.type != u"stencil")
            continue;
        ASSERT_LT(layer, cases.size());
        const ImageCase &c = cases[layer];
        SCOPED_TRACE(c.name);
        const QMPDFImageLayer &ours = *layers[layer++];
        ASSERT_TRUE(ours.image());
        // Both sides go to the same format with unmultiplied colour, so pixels can be compared
        // channel by channel.
        QImage mine = qm::toQImage(*ours.image()).convertToFormat(QImage::Format_ARGB32);
        QImage theirs = QImage(entry.file).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(mine.size(), theirs.size());
        bool jpegCase = entry.file.endsWith(QStringLiteral(".jpg"));
        // pdfimages lists a soft mask directly after the image it belongs to.
        bool hasSMask = e + 1 < entries.size() && entries[e + 1].type == u"smask";
        QImage alpha = hasSMask ? QImage(entries[e + 1].file).convertToFormat(QImage::Format_Grayscale8) : QImage();
        QByteArray cmykSamples;
        // Uses the position in the list as the file number, which holds while the numbering starts
        // at 0 without gaps.
        if (entry.color == u"cmyk")
            cmykSamples = tiffSamples(dir.filePath(QStringLiteral("t-%1.tif").arg(e, 3, 10, QLatin1Char('0'))));
        // The JPEG data kept is what pdfimages writes out; with a mask there is none.
        if (jpegCase) {
            QFile jpg(entry.file);
            ASSERT_TRUE(jpg.open(QIODevice::ReadOnly));
            EXPECT_EQ(ours.JPEGData(), hasSMask ? QByteArray() : jpg.readAll());
        } else {
            EXPECT_TRUE(ours.JPEGData().isEmpty());
        }
        // Gathers the largest error left after the tolerance is taken off, so 0 or less means
        // agreement. One figure per image avoids a message for every wrong pixel.
        int worst = 0;
        for (int y = 0; y < mine.height(); ++y) {
            for (int x = 0; x < mine.width(); ++x) {
                QRgb m = mine.pixel(x, y), t = theirs.pixel(x, y);
                if (entry.type == u"stencil") {
                    // pdfimages writes a stencil's samples, 0 white, without its Decode; red paints where
                    // they say so.
                    bool paints = c.dictionary.find("Decode [1 0]") == std::string::npos ? qGray(t) >= 128 : qGray(t) < 128;
                    // A painted pixel has to be pure red and opaque, and for one left unpainted
                    // the alpha alone counts.
                    worst = std::max(worst, paints ? channelDistance(m, qRgb(255, 0, 0)) + (255 - qAlpha(m)) : qAlpha(m));
                    continue;
                }
                if (!cmykSamples.isEmpty()) {
                    // Four bytes a pixel with no filling between rows, as the samples have 8 bits.
                    const char *k = cmykSamples.constData() + 4 * (y * mine.width() + x);
                    // Converted as every CMYK colour is (PDFRenderOracle.DeviceCMYKAsPopplerShowsIt).
                    const std::array<double, 3> rgb = QMPDFRGBFromCMYK(quint8(k[0]) / 255.0, quint8(k[1]) / 255.0,
                                                                       quint8(k[2]) / 255.0, quint8(k[3]) / 255.0);
                    t = qRgb(int(std::lround(rgb[0] * 255)), int(std::lround(rgb[1] * 255)), int(std::lround(rgb[2] * 255)));
                }
                if (!alpha.isNull()) {
                    int a = qGray(alpha.pixel(x, y));
                    // The alpha must match the mask exactly, as no tolerance is taken off here.
                    worst = std::max(worst, std::abs(qAlpha(m) - a));
                    if (a < 32)
                        continue; // colour barely survives premultiplication
                } else if (c.dictionary.find("/Mask [") != std::string::npos) {
                    // Three bytes a pixel, and 8-bit rows need no filling. The expected mask is
                    // worked out from the source bytes, not from what pdfimages wrote.
                    const char *s = keyed.constData() + 3 * (y * mine.width() + x);
                    bool keyedOut = quint8(s[0]) <= 10 && quint8(s[1]) <= 10 && quint8(s[2]) <= 10;
                    worst = std::max(worst, std::abs(qAlpha(m) - (keyedOut ? 0 : 255)));
                    // A masked pixel is fully transparent, so its colour means nothing.
                    if (keyedOut)
                        continue;
                } else {
                    // With neither a soft mask nor a colour key the image must be opaque
                    // throughout.
                    worst = std::max(worst, 255 - qAlpha(m));
                }
                // JPEG decoders round differently and premultiplied colour loses precision, so
                // those cases may be 8 off and the others 1. A distance of 9 in a JPEG leaves 1
                // and fails, while a distance of 1 in a plain image leaves 0 and passes.
                worst = std::max(worst, channelDistance(m, t) - (jpegCase || !alpha.isNull() ? 8 : 1));
            }
        }
        EXPECT_LE(worst, 0);
    }
    // Catches a list that is too short or empty, for example when pdfimages did not run. The loop
    // alone would then have passed.
    EXPECT_EQ(layer, cases.size());
}

TEST(PDFImage, InlineAbbreviationsAreSpeltOut)
{
    // Names are held as string objects, so the abbreviated and the full form differ in their text
    // alone.
    auto name = [](const char *n) { return QMPDFObject::string(QString::fromLatin1(n)); };
    QMPDFDictionary written{{QStringLiteral("W"), QMPDFObject::integer(4)},
                            {QStringLiteral("H"), QMPDFObject::integer(4)},
                            {QStringLiteral("CS"), name("RGB")},
                            {QStringLiteral("BPC"), QMPDFObject::integer(8)},
                            {QStringLiteral("F"), QMPDFObject::array({name("AHx"), name("Fl")})},
                            {QStringLiteral("D"), QMPDFObject::array({QMPDFObject::integer(1), QMPDFObject::integer(0)})},
                            {QStringLiteral("Foo"), name("G")}};
    QMPDFDictionary expanded = QMPDFImage::expandedInlineImageDictionary(written);
    EXPECT_EQ(expanded.at(QStringLiteral("Width")).toInteger(), 4);
    EXPECT_EQ(expanded.at(QStringLiteral("Height")).toInteger(), 4);
    EXPECT_EQ(expanded.at(QStringLiteral("ColorSpace")).toString(), QStringLiteral("DeviceRGB"));
    EXPECT_EQ(expanded.at(QStringLiteral("BitsPerComponent")).toInteger(), 8);
    // Abbreviations are also replaced inside an array, and the order of the filters is kept.
    EXPECT_EQ(expanded.at(QStringLiteral("Filter")).at(0).toString(), QStringLiteral("ASCIIHexDecode"));
    EXPECT_EQ(expanded.at(QStringLiteral("Filter")).at(1).toString(), QStringLiteral("FlateDecode"));
    EXPECT_EQ(expanded.at(QStringLiteral("Decode")).at(0).toInteger(), 1);
    // Unknown keys stay; their names are values like any other.
    EXPECT_EQ(expanded.at(QStringLiteral("Foo")).toString(), QStringLiteral("DeviceGray"));
    // A key written out in full wins over its abbreviation.
    written[QStringLiteral("Filter")] = name("FlateDecode");
    // The short key F still holds its array, so a plain name here shows that the full key was
    // taken.
    EXPECT_EQ(QMPDFImage::expandedInlineImageDictionary(written).at(QStringLiteral("Filter")).toString(),
              QStringLiteral("FlateDecode"));
}

// An image enlarged on the page repeats its pixels as often as two canvas pixels to a point
// need, within the budget; one not enlarged, or past any whole factor, is left alone.
TEST(PDFImage, EnlargedImagesRepeatTheirPixelsWithinTheBudget)
{
    // Four different pixels in a single row, so the height of the result equals the vertical
    // factor.
    qm::Image image = qm::Image::blank(4, 1);
    for (int x = 0; x < 4; ++x)
        image.row(0)[x] = 0xff000000u | quint32(x * 60);
    struct Case {
        // Maps image pixels to points. One pixel over 25 points needs 50 canvas pixels, and one
        // over 60 points needs 120. In the turned matrix the axes map to (0, 25) and (-60, 0),
        // whose lengths give the same factors. An axis that is not enlarged keeps the factor 1
        // even when the other one grows.
        qm::AffineTransform toPage;
        // The most pixels the result may have. The full 4 × 50 by 120 would be 24000, and a budget
        // of 6000 is a quarter of that, so both factors are halved to 25 and 60. A budget of 4
        // just holds the source and leaves no room to repeat anything.
        qint64 budget;
        int xFactor, yFactor; // 0: none
    } cases[] = {
        {qm::AffineTransform::scaling(1, 1), 1'000'000, 0, 0},
        {qm::AffineTransform::scaling(0.5, 0.25), 1'000'000, 0, 0},
        {qm::AffineTransform::scaling(25, 60), 1'000'000, 50, 120},
        // Turned, the lengths of the mapped axes count.
        {qm::AffineTransform(0, 25, -60, 0, 5, 5), 1'000'000, 50, 120},
        {qm::AffineTransform::scaling(25, 1), 1'000'000, 50, 1},
        {qm::AffineTransform::scaling(25, 60), 4 * 50 * 30, 25, 60},
        {qm::AffineTransform::scaling(25, 60), 4, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.budget);
        const std::optional<QMPDFImage::SharpImage> sharp = QMPDFImage::sharpEnlargement(image, c.toPage, c.budget);
        // Having no value is the answer for images to be left alone, and the ASSERT also protects
        // the accesses below.
        ASSERT_EQ(sharp.has_value(), c.xFactor != 0);
        if (!sharp)
            continue;
        EXPECT_EQ(sharp->xFactor, c.xFactor);
        EXPECT_EQ(sharp->yFactor, c.yFactor);
        ASSERT_EQ(sharp->image.pixelsWide(), 4 * c.xFactor);
        ASSERT_EQ(sharp->image.pixelsHigh(), c.yFactor);
        EXPECT_LE(qint64(sharp->image.pixelsWide()) * sharp->image.pixelsHigh(), c.budget);
        // Looks at the ends of the row and at the seam between the first two pixels. With a factor
        // of 50, columns 0 and 49 show pixel 0, column 50 shows pixel 1 and column 199 shows pixel
        // 3. Any blending or shift by one would appear there.
        for (int y : {0, c.yFactor - 1})
            for (int x : {0, c.xFactor - 1, c.xFactor, 4 * c.xFactor - 1})
                EXPECT_EQ(sharp->image.constRow(y)[x], image.constRow(0)[x / c.xFactor]) << x << "," << y;
    }
}
