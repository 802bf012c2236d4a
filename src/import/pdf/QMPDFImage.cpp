/*
 * Decodes PDF image streams into premultiplied ARGB images and applies their masks. A stream is
 * first measured from its dictionary, charged to the page's pixel budget and given a read limit,
 * and just then are its bytes read. JPEG data goes to the image codec, one-bit stencils are
 * painted in a given colour, and other samples pass through Decode and their colour space. An
 * SMask or Mask stream then scales the result. Separate helpers enlarge small images by repeating
 * pixels and spell out the abbreviations of inline image dictionaries.
 */
#include "import/pdf/QMPDFImage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "import/pdf/QMPDFBridge.h"
#include "import/pdf/QMPDFColor.h"
#include "import/pdf/QMPDFColorSpace.h"
#include "import/pdf/QMPDFICCProfile.h"
#include "import/pdf/QMPDFPage.h"
#include "import/pdf/QMPDFStream.h"

namespace {

// Stream data read for an image at the least: room for trailing bytes and JPEG headers, while a
// small image still cannot inflate into gigabytes.
constexpr qint64 kMinImageDataLimit = qint64(16) << 20;
// The samples an image read at a reduced resolution may still take whole, one component of 8
// bits per pixel assumed (more components are read up to 32 times that).
constexpr qint64 kMaxReducedImageData = qint64(64) << 20;

// Missing keys yield one shared empty object, so callers can chain queries without testing for
// presence. The reference otherwise points into the dictionary and lasts no longer than that
// entry.
const QMPDFObject &imageEntry(const QMPDFDictionary &dictionary, const char *key)
{
    static const QMPDFObject none;
    auto it = dictionary.find(QString::fromLatin1(key));
    return it == dictionary.end() ? none : it->second;
}

bool imageFlag(const QMPDFDictionary &dictionary, const char *key)
{
    return imageEntry(dictionary, key).toInteger(0) != 0;
}

// Alpha is rounded first and the colour bytes are scaled by that rounded value, which keeps each
// of them at or below alpha. Pure red at alpha 0.5 gives alpha 128 and red (255 * 128 + 127) / 255
// = 128, that is 0x80800000.
uint32_t premultipliedARGB(double r, double g, double b, double a)
{
    auto channel = [](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    uint32_t alpha = channel(a);
    auto pre = [alpha](uint32_t c) { return (c * alpha + 127) / 255; };
    return (alpha << 24) | (pre(channel(r)) << 16) | (pre(channel(g)) << 8) | pre(channel(b));
}

// A colour that could not be computed becomes opaque black, and the alpha of a given colour is
// ignored.
uint32_t opaqueARGB(const std::optional<qm::Color> &color)
{
    if (!color)
        return 0xff000000u;
    qm::Color c = color->convertedTo(qm::ColorSpace::DeviceRGB);
    return premultipliedARGB(c.red, c.green, c.blue, 1);
}

// Reads samples of 1, 2, 4, 8 or 16 bits, most significant first, rows starting on bytes.
class SampleReader {
public:
    // A step above 1 reads every step-th row and pixel of pixels of that many components.
    SampleReader(const QByteArray &data, int bits, qsizetype bytesPerRow, int step = 1, int components = 1)
        : m_data(reinterpret_cast<const uint8_t *>(data.constData())), m_bits(bits), m_bytesPerRow(bytesPerRow),
          m_step(step), m_components(components)
    {
    }
    // The index counts components along the row, not pixels, and both arguments are in the reduced
    // image's coordinates. No bounds are checked here: sampleLayout must have compared the data's
    // length with the rows first.
    uint32_t sample(int row, qint64 index) const
    {
        if (m_step > 1) {
            row *= m_step;
            // Splits the index into pixel and component so that just the pixel is stepped. With
            // step 3 and 3 components, index 4 is component 1 of pixel 1 and becomes 3 * 3 + 1 =
            // 10, component 1 of source pixel 3.
            index = index / m_components * m_step * m_components + index % m_components;
        }
        const uint8_t *r = m_data + qsizetype(row) * m_bytesPerRow;
        switch (m_bits) {
        case 8: return r[index];
        case 16: return (uint32_t(r[2 * index]) << 8) | r[2 * index + 1];
        default: {
            // Depths of 1, 2 and 4 divide a byte evenly, so a sample does not straddle two bytes.
            // For 2 bits and index 5 the bit offset is 10, which selects byte 1 with a shift of 8
            // - 2 - 2 = 4.
            qint64 bit = index * m_bits;
            int shift = 8 - m_bits - int(bit % 8);
            return (r[bit / 8] >> shift) & ((1u << m_bits) - 1);
        }
        }
    }

private:
    const uint8_t *m_data;
    int m_bits;
    qsizetype m_bytesPerRow;
    int m_step;
    int m_components;
};

// What every image checks before it touches its samples.
struct SampleLayout {
    int width = 0; // of the decoded image: the samples' width read at the step
    int height = 0;
    int step = 1;
    int bits = 0;
    int components = 0;
    // Length of a source row at full width whatever the step, because SampleReader finds its rows
    // in the unreduced data.
    qsizetype bytesPerRow = 0;
};

// Refusals are the file's fault: the page hears of a parse failure.
std::optional<SampleLayout> sampleLayout(const QMPDFDictionary &dictionary, int bits, int components,
                                         const QByteArray *data, QMPDFPage *page, int step = 1)
{
    // Logs the reason, tells the page if there is one, and hands back the empty result, so that
    // each refusal is a single return.
    auto refuse = [page](const QString &message) {
        QMPDFLogImportError(message);
        if (page)
            page->reportParseFailure();
        return std::nullopt;
    };
    const QMPDFObject &w = imageEntry(dictionary, "Width"), &h = imageEntry(dictionary, "Height");
    double width = w.toDouble(0), height = h.toDouble(0);
    // Compared as doubles before the casts to int, so huge values cannot overflow. The negated
    // test also turns away NaN, for which both comparisons are false.
    if (!w.isNumber() || !h.isNumber() || !(width >= 1 && height >= 1) || width > qm::Image::kMaxSide ||
        height > qm::Image::kMaxSide || width * height > double(qm::Image::kMaxPixelCount)) {
        return refuse(QStringLiteral("Image size %1 × %2 is not supported.").arg(w.toDouble(0)).arg(h.toDouble(0)));
    }
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16)
        return refuse(QStringLiteral("Images of %1 bits per component are not supported.").arg(bits));
    if (components < 1 || components > 32)
        return std::nullopt;
    SampleLayout layout;
    layout.width = int(width);
    layout.height = int(height);
    layout.bits = bits;
    layout.components = components;
    // Rows are padded to whole bytes: 10 pixels of one 1-bit component take (10 + 7) / 8 = 2
    // bytes.
    layout.bytesPerRow = qsizetype((qint64(layout.width) * components * bits + 7) / 8);
    // This has to precede the reduction below, since a stepped read still reaches into the
    // full-size rows. A null data pointer skips the test for callers that need the layout before
    // they read the stream.
    if (data && qint64(data->size()) < qint64(layout.bytesPerRow) * layout.height)
        return refuse(QStringLiteral("Image data of %1 bytes is shorter than its %2 rows of %3 bytes.")
                          .arg(data->size())
                          .arg(layout.height)
                          .arg(layout.bytesPerRow));
    layout.step = std::max(step, 1);
    // Rounds up so that the last partial step still yields a pixel. A width of 10 at step 3
    // becomes 4, read from columns 0, 3, 6 and 9, and the largest column stays inside the row.
    layout.width = int((qint64(layout.width) + layout.step - 1) / layout.step);
    layout.height = int((qint64(layout.height) + layout.step - 1) / layout.step);
    return layout;
}

// Decode pairs for n components; the default maps samples onto 0…1 (onto the indexes for
// indexed spaces).
std::vector<double> decodeArray(const QMPDFDictionary &dictionary, int n, double defaultMax)
{
    std::vector<double> decode;
    const QMPDFObject &given = imageEntry(dictionary, "Decode");
    // Surplus entries are ignored, while an array that is too short counts as absent.
    if (given.isArray() && given.count() >= size_t(2 * n)) {
        for (int i = 0; i < 2 * n; ++i) {
            double v = given.at(size_t(i)).toDouble(std::nan(""));
            if (!std::isfinite(v)) {
                // One unusable number discards the whole array, so given and default pairs are not
                // mixed.
                decode.clear();
                break;
            }
            decode.push_back(v);
        }
    }
    if (decode.empty()) {
        for (int i = 0; i < n; ++i) {
            decode.push_back(0);
            decode.push_back(defaultMax);
        }
    }
    return decode;
}

// One channel of 0…255 per pixel: an SMask's gray or a Mask stream's stencil, at its own size.
struct AlphaPlane {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> values;
    // The 64-bit product avoids overflow, and x below imageWidth keeps mx below width. A mask 2
    // wide over an image 5 wide uses column 0 for x 0 to 2 and column 1 for x 3 and 4.
    uint8_t at(int x, int y, int imageWidth, int imageHeight) const
    {
        // Masks of another size stretch over the image, nearest sample.
        int mx = int(qint64(x) * width / imageWidth), my = int(qint64(y) * height / imageHeight);
        return values[size_t(my) * size_t(width) + size_t(mx)];
    }
};

// Builds a plane from either kind of mask. A stencil is read at 1 bit whatever depth its
// dictionary states, and an SMask that carries ImageMask is treated the same way.
std::optional<AlphaPlane> alphaPlaneFromStream(QMPDFStream &stream, bool stencil, QMPDFPage *page)
{
    const QMPDFDictionary &d = stream.dictionary();
    int bits = stencil || imageFlag(d, "ImageMask") ? 1 : int(imageEntry(d, "BitsPerComponent").toInteger(0));
    std::optional<SampleLayout> layout = sampleLayout(d, bits, 1, nullptr, page);
    if (!layout)
        return std::nullopt;
    // The limit must be set before the first call of data() below. This is why the layout is
    // worked out once without data and checked again once the bytes are there.
    stream.setDataLimit(std::max(qint64(layout->bytesPerRow) * layout->height * 2, kMinImageDataLimit));
    if (stream.isJPEG()) {
        qm::Image decoded = qm::Image::decode(stream.data());
        if (decoded.isNull())
            return std::nullopt;
        // The plane takes the decoded picture's own size, which may differ from the dictionary's;
        // at() stretches either one over the image.
        AlphaPlane plane{decoded.pixelsWide(), decoded.pixelsHigh(), {}};
        plane.values.reserve(size_t(plane.width) * size_t(plane.height));
        // The green byte serves as the level, since the three colour bytes of a gray JPEG are
        // equal.
        for (int y = 0; y < plane.height; ++y) {
            for (int x = 0; x < plane.width; ++x)
                plane.values.push_back(uint8_t((decoded.pixelAt(x, y) >> 8) & 0xff));
        }
        return plane;
    }
    const QByteArray &data = stream.data();
    if (!stream.hasData() || !sampleLayout(d, bits, 1, &data, page))
        return std::nullopt;
    std::vector<double> decode = decodeArray(d, 1, 1);
    bool explicitStencil = stencil || imageFlag(d, "ImageMask");
    SampleReader reader(data, bits, layout->bytesPerRow);
    double maxSample = double((1u << bits) - 1);
    AlphaPlane plane{layout->width, layout->height, {}};
    plane.values.reserve(size_t(plane.width) * size_t(plane.height));
    for (int y = 0; y < layout->height; ++y) {
        for (int x = 0; x < layout->width; ++x) {
            // Maps the sample linearly onto the Decode pair. An 8-bit sample of 51 gives 0.2 and
            // alpha 51 with [0 1], but 0.8 and alpha 204 with [1 0].
            double v = decode[0] + reader.sample(y, x) * (decode[1] - decode[0]) / maxSample;
            // A stencil's 1 masks the image out; a soft mask's level is its alpha.
            if (explicitStencil)
                v = v >= 0.5 ? 0 : 1;
            plane.values.push_back(uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)));
        }
    }
    return plane;
}

// The image's alpha from its SMask, else its Mask stream; nothing for neither.
std::optional<AlphaPlane> alphaPlane(const QMPDFDictionary &dictionary, QMPDFPage *page)
{
    // An SMask that is present decides alone: if it cannot be read the result is nothing, and Mask
    // is not tried instead.
    if (std::shared_ptr<QMPDFStream> smask = imageEntry(dictionary, "SMask").toStream())
        return alphaPlaneFromStream(*smask, false, page);
    if (std::shared_ptr<QMPDFStream> mask = imageEntry(dictionary, "Mask").toStream())
        return alphaPlaneFromStream(*mask, true, page);
    return std::nullopt;
}

// A Mask that is an array holds colour keys, which sampledImage handles itself, so just streams
// count here.
bool hasStreamMask(const QMPDFDictionary &dictionary)
{
    return imageEntry(dictionary, "SMask").isStream() || imageEntry(dictionary, "Mask").isStream();
}

// Multiplies the premultiplied pixels by the plane.
void applyAlphaPlane(qm::Image &image, const AlphaPlane &plane)
{
    // The colour bytes are premultiplied, so they must shrink together with alpha. A pixel of
    // 0xff804020 under a plane value of 128 becomes 0x80402010.
    int w = image.pixelsWide(), h = image.pixelsHigh();
    for (int y = 0; y < h; ++y) {
        uint32_t *row = image.row(y);
        for (int x = 0; x < w; ++x) {
            uint32_t a = plane.at(x, y, w, h), p = row[x];
            auto scale = [a](uint32_t c) { return (c * a + 127) / 255; };
            row[x] = (scale(p >> 24) << 24) | (scale((p >> 16) & 0xff) << 16) | (scale((p >> 8) & 0xff) << 8) |
                     scale(p & 0xff);
        }
    }
}

// Depth and component count are fixed at 1 here, whatever the dictionary says. Pixels that are not
// painted become 0, fully transparent, and the paint keeps the alpha of the given colour.
std::optional<qm::Image> stencilImage(const QByteArray &data, const QMPDFDictionary &dictionary,
                                      const qm::Color &color, QMPDFPage *page, int step)
{
    std::optional<SampleLayout> layout = sampleLayout(dictionary, 1, 1, &data, page, step);
    if (!layout)
        return std::nullopt;
    qm::Image image = qm::Image::blank(layout->width, layout->height);
    if (image.isNull())
        return std::nullopt;
    std::vector<double> decode = decodeArray(dictionary, 1, 1);
    qm::Color c = color.convertedTo(qm::ColorSpace::DeviceRGB);
    uint32_t paint = premultipliedARGB(c.red, c.green, c.blue, c.alpha);
    // Decode [0 1]: 0 paints; [1 0]: 1 paints.
    uint32_t paints = decode[0] < decode[1] ? 0 : 1;
    SampleReader reader(data, 1, layout->bytesPerRow, layout->step);
    for (int y = 0; y < layout->height; ++y) {
        uint32_t *row = image.row(y);
        for (int x = 0; x < layout->width; ++x)
            row[x] = reader.sample(y, x) == paints ? paint : 0;
    }
    return image;
}

// Takes one of three routes after shared preparation: a lookup table for shallow one-component
// images, row-wise conversion for other ICC images, and a per-pixel conversion for the rest.
// Colour-keyed pixels come out transparent on each of them.
std::optional<qm::Image> sampledImage(const QByteArray &data, const QMPDFDictionary &dictionary, QMPDFPage *page,
                                      int step)
{
    QMPDFColorSpace::Ptr space = QMPDFColorSpace::colorSpaceFromObject(imageEntry(dictionary, "ColorSpace"), page);
    if (!space || space->kind() == QMPDFColorSpace::Kind::Pattern) {
        QMPDFLogImportError(QStringLiteral("Image colour space is not supported."));
        return std::nullopt;
    }
    // The clamp keeps the value within int; sampleLayout then refuses 0 and the other depths it
    // does not list.
    int bits = int(std::clamp<qint64>(imageEntry(dictionary, "BitsPerComponent").toInteger(0), 0, 64));
    int n = space->numberOfComponents();
    std::optional<SampleLayout> layout = sampleLayout(dictionary, bits, n, &data, page, step);
    if (!layout)
        return std::nullopt;
    using Kind = QMPDFColorSpace::Kind;
    // Has to follow sampleLayout, which limits the depth to 16 bits and so keeps this shift within
    // range.
    uint32_t maxSample = (1u << bits) - 1;
    // For an indexed space the default maximum equals the largest sample, so decoding returns the
    // index itself: with 4 bits, 7 becomes 0 + 7 * 15 / 15 = 7.
    std::vector<double> decode =
        decodeArray(dictionary, n, space->kind() == Kind::Indexed ? double(maxSample) : 1.0);
    // Lab samples span L's 0…100 and the a and b ranges of the space (−100…100 unless given).
    if (space->kind() == Kind::Lab && !(imageEntry(dictionary, "Decode").isArray() &&
                                        imageEntry(dictionary, "Decode").count() >= 6)) {
        decode = {0, 100, -100, 100, -100, 100};
        // Range replaces the a and b pairs in decode[2] to decode[5] and leaves L alone. Each
        // entry that is not a finite number keeps its default.
        const QMPDFObject &range = imageEntry(dictionary, "ColorSpace").at(1).value(QStringLiteral("Range"));
        for (size_t i = 0; i < 4 && range.isArray() && range.count() >= 4; ++i) {
            const double v = range.at(i).toDouble(std::nan(""));
            if (std::isfinite(v))
                decode[2 + i] = v;
        }
    }
    // Colour keys compare raw samples, before Decode.
    std::vector<qint64> keys;
    const QMPDFObject &mask = imageEntry(dictionary, "Mask");
    // Keys come as a low and a high bound per component. A bound that is not a number becomes -1,
    // which as a high bound matches no sample.
    if (mask.isArray() && mask.count() >= size_t(2 * n)) {
        for (int i = 0; i < 2 * n; ++i)
            keys.push_back(mask.at(size_t(i)).toInteger(-1));
    }
    qm::Image image = qm::Image::blank(layout->width, layout->height);
    if (image.isNull())
        return std::nullopt;
    auto decoded = [&](int component, uint32_t sample) {
        double low = decode[size_t(2 * component)], high = decode[size_t(2 * component + 1)];
        return low + sample * (high - low) / maxSample;
    };
    // One component of up to 8 bits: every pixel is one of at most 256 colours.
    std::vector<uint32_t> table;
    // The table has an entry for each value the depth can hold, so a sample indexes it without a
    // check. Gray and one-component ICC images of up to 8 bits are covered too and skip the row
    // conversion below.
    if (n == 1 && bits <= 8) {
        for (uint32_t s = 0; s <= maxSample; ++s)
            table.push_back(opaqueARGB(QMPDFColor(space, {decoded(0, s)}, 1).color()));
    }
    SampleReader reader(data, bits, layout->bytesPerRow, layout->step, n);
    std::vector<uint32_t> samples(static_cast<size_t>(n));
    std::vector<double> components(static_cast<size_t>(n));
    // Reads one pixel's samples; true when its colour key masks it.
    auto readPixel = [&](int y, int x) {
        // Each component has to lie within its own bounds, both ends included. With 250 to 255 for
        // three components, (255, 252, 251) is masked and (255, 252, 10) is not. The loop goes on
        // after a mismatch because callers need every sample filled in.
        bool keyed = !keys.empty();
        for (int i = 0; i < n; ++i) {
            samples[size_t(i)] = reader.sample(y, qint64(x) * n + i);
            keyed = keyed && qint64(samples[size_t(i)]) >= keys[size_t(2 * i)] &&
                    qint64(samples[size_t(i)]) <= keys[size_t(2 * i + 1)];
        }
        return keyed;
    };
    if (space->kind() == Kind::ICCBased && table.empty()) {
        // Whole rows through the profile: one conversion call per row, not per pixel.
        const size_t width = size_t(layout->width);
        std::vector<uint16_t> in(width * size_t(n)), out(width * 3);
        std::vector<bool> masked(width);
        for (int y = 0; y < layout->height; ++y) {
            for (size_t x = 0; x < width; ++x) {
                // Must run before the inner loop, which takes this pixel's values from the shared
                // samples buffer.
                masked[x] = readPixel(y, int(x));
                for (int i = 0; i < n; ++i)
                    in[x * size_t(n) + size_t(i)] =
                        uint16_t(std::lround(std::clamp(decoded(i, samples[size_t(i)]), 0.0, 1.0) * 65535));
            }
            // Keyed pixels are converted with the rest to keep the row in one call, and their
            // results are dropped below.
            space->profile()->convert(in.data(), out.data(), width);
            uint32_t *row = image.row(y);
            for (size_t x = 0; x < width; ++x)
                row[x] = masked[x] ? 0
                                   : premultipliedARGB(out[3 * x] / 65535.0, out[3 * x + 1] / 65535.0,
                                                       out[3 * x + 2] / 65535.0, 1);
        }
        return image;
    }
    for (int y = 0; y < layout->height; ++y) {
        uint32_t *row = image.row(y);
        for (int x = 0; x < layout->width; ++x) {
            // Besides testing the colour key, this call loads the samples that the table lookup
            // and the conversions below depend on.
            if (readPixel(y, x)) {
                row[x] = 0;
                continue;
            }
            if (!table.empty()) {
                row[x] = table[samples[0]];
                continue;
            }
            for (int i = 0; i < n; ++i)
                components[size_t(i)] = decoded(i, samples[size_t(i)]);
            switch (space->kind()) {
            case Kind::DeviceRGB:
            case Kind::GenericRGB:
                row[x] = premultipliedARGB(components[0], components[1], components[2], 1);
                break;
            case Kind::DeviceGray:
            case Kind::GenericGray:
                row[x] = premultipliedARGB(components[0], components[0], components[0], 1);
                break;
            case Kind::DeviceCMYK: {
                // QMPDFColor's conversion, without a colour object per pixel.
                std::array<double, 3> rgb =
                    QMPDFRGBFromCMYK(components[0], components[1], components[2], components[3]);
                row[x] = premultipliedARGB(rgb[0], rgb[1], rgb[2], 1);
                break;
            }
            // Spaces without a shortcut above go through a colour object for each pixel, the
            // slowest route.
            default:
                row[x] = opaqueARGB(QMPDFColor(space, components, 1).color());
                break;
            }
        }
    }
    return image;
}

} // namespace

// The step applies to raw samples alone; JPEG data is decoded at its full size. Callers with a
// step above 1 must still pass the complete data.
std::optional<qm::Image> QMPDFImage::imageFromData(const QByteArray &data, bool isJPEG,
                                                   const QMPDFDictionary &dictionary, QMPDFPage *page,
                                                   const qm::Color &stencilColor, int step)
{
    std::optional<qm::Image> image;
    bool stencil = imageFlag(dictionary, "ImageMask");
    if (isJPEG) {
        qm::ImageError error;
        qm::Image decoded = qm::Image::decode(data, 1, &error);
        if (decoded.isNull()) {
            QMPDFLogImportError(QStringLiteral("JPEG image data cannot be decoded: ") + error.message);
            return std::nullopt;
        }
        image = decoded;
    } else if (stencil) {
        image = stencilImage(data, dictionary, stencilColor, page, step);
    } else {
        image = sampledImage(data, dictionary, page, step);
    }
    // A stencil already carries its transparency, so it takes no further mask.
    if (!image || stencil || !hasStreamMask(dictionary))
        return image;
    // A mask that cannot be read leaves the image as decoded instead of losing it.
    if (std::optional<AlphaPlane> plane = alphaPlane(dictionary, page))
        applyAlphaPlane(*image, *plane);
    return image;
}

// The order matters: check the size, choose the step, spend the page's budget, set the read limit,
// and then touch the data. Reading earlier would unpack a stream that the budget might refuse.
std::optional<qm::Image> QMPDFImage::imageFromStream(QMPDFStream &stream, const QMPDFDictionary &d,
                                                     QMPDFPage *page, const qm::Color &stencilColor)
{
    bool stencil = imageFlag(d, "ImageMask");
    int bits = stencil ? 1 : int(std::clamp<qint64>(imageEntry(d, "BitsPerComponent").toInteger(0), 0, 64));
    // The data need not be read far past what the rows take, with room for more components.
    int step = 1;
    // A missing depth is taken as 8 bits and one component is assumed, as this layout serves the
    // estimates alone. The real depth and components are checked when the samples are decoded.
    if (std::optional<SampleLayout> layout = sampleLayout(d, bits == 0 ? 8 : bits, 1, nullptr, page)) {
        const qint64 pixels = qint64(layout->width) * layout->height;
        // Past what the page's images may still hold, every step-th sample of every step-th row
        // is read: the image keeps its place at a resolution that fits.
        const qint64 left = page ? page->remainingImagePixels() : pixels;
        const bool fitsMemory = qint64(layout->bytesPerRow) * layout->height <= kMaxReducedImageData;
        // Told by the filters: the data is not read before the budget allows it.
        const QMPDFObject &filter = imageEntry(d, "Filter");
        bool encoded = false;
        // A single filter is wrapped into an array so both forms share the loop. Data for an image
        // codec has no plain rows to step through, so such images are not reduced.
        for (const QMPDFObject &name : filter.isArray() ? filter.toArray() : QMPDFArray{filter})
            encoded = encoded || name.toString() == QLatin1String("DCTDecode") || name.toString() == QLatin1String("JPXDecode");
        if (page && !encoded && fitsMemory && left > 0 && pixels > left) {
            // The step acts on both axes, hence the square root. With 4000 × 3000 pixels and
            // 3,000,000 left, the ratio is 4 and the step 2, giving 2000 × 1500, which just fits.
            step = int(std::ceil(std::sqrt(double(pixels) / double(left))));
            // Rounding up each side can overshoot the budget. For 5 × 5 pixels with 7 left the
            // first step is 2, but 3 × 3 = 9 is too many, so step 3 gives 2 × 2 = 4. It ends
            // because left is above 0 and the size shrinks towards one pixel.
            while (qint64((layout->width + step - 1) / step) * ((layout->height + step - 1) / step) > left)
                ++step;
            page->reportLimitedSupport(QStringLiteral("Large Images"));
            QMPDFLogImportError(QStringLiteral("An image of %1 × %2 pixels is read at 1/%3 of its resolution.")
                                    .arg(layout->width)
                                    .arg(layout->height)
                                    .arg(step));
        }
        // The page is charged for the reduced size, and a refusal ends the import of this image
        // before its data is read.
        const qint64 kept = qint64((layout->width + step - 1) / step) * ((layout->height + step - 1) / step);
        if (page && !page->spendImagePixels(kept))
            return std::nullopt;
        // Full-size rows are allowed for even when the step is above 1, since the reader skips
        // within them. The factor 32 matches the highest component count that sampleLayout
        // accepts.
        stream.setDataLimit(std::max(qint64(layout->bytesPerRow) * layout->height * 32, kMinImageDataLimit));
    } else {
        return std::nullopt;
    }
    if (!stream.hasData())
        return std::nullopt;
    return imageFromData(stream.data(), stream.isJPEG(), d, page, stencilColor, step);
}

// Repeats pixels by whole factors so that later smoothing affects just the edges of each enlarged
// pixel. Returns nothing when neither axis needs enlarging or the result would exceed maxPixels.
std::optional<QMPDFImage::SharpImage> QMPDFImage::sharpEnlargement(const qm::Image &image,
                                                                  const qm::AffineTransform &toPage, qint64 maxPixels)
{
    const qint64 wide = image.pixelsWide(), high = image.pixelsHigh();
    const double scale = image.scale() > 0 ? image.scale() : 1;
    if (image.isNull() || wide < 1 || high < 1)
        return std::nullopt;
    // Two pixels of the canvas at its natural size to a point: smoothing then blurs no more
    // than the edge of a page pixel.
    auto factor = [scale](double x, double y) {
        // The length of a transformed axis divided by the image's scale is the size of one pixel
        // in points. At 3.2 points the factor is ceil(6.4) = 7; at 1 point or less, or for a
        // non-finite length, it is 1.
        const double points = std::hypot(x, y) / scale;
        return std::isfinite(points) && points > 1 ? std::min(std::ceil(2 * points), 4096.0) : 1.0;
    };
    double xFactor = factor(toPage.a, toPage.b), yFactor = factor(toPage.c, toPage.d);
    const double pixels = double(wide) * double(high) * xFactor * yFactor;
    if (pixels > double(maxPixels)) {
        // Both factors shrink by the square root of the excess. A 100 × 100 image at 10 by 10
        // would take 1,000,000 pixels; with 250,000 allowed, fit is 0.5 and the factors become 5
        // and 5.
        const double fit = std::sqrt(double(maxPixels) / pixels);
        xFactor = std::max(1.0, std::floor(xFactor * fit));
        yFactor = std::max(1.0, std::floor(yFactor * fit));
    }
    // The limit is tested again because a factor held at 1 cannot shrink. A 1000 × 1000 image with
    // factors 1 and 8 and a limit of 2,000,000 ends at 1 and 4, still 4,000,000 pixels, and is
    // given up.
    if ((xFactor == 1 && yFactor == 1) || double(wide) * double(high) * xFactor * yFactor > double(maxPixels))
        return std::nullopt;
    const int xRepeat = int(xFactor), yRepeat = int(yFactor);
    qm::Image enlarged = qm::Image::blank(int(wide * xRepeat), int(high * yRepeat), image.scale());
    if (enlarged.isNull())
        return std::nullopt;
    // Integer division picks the source pixel: with a repeat of 4, rows 0 to 3 all copy source row
    // 0.
    for (int y = 0; y < enlarged.pixelsHigh(); ++y) {
        const uint32_t *source = image.constRow(y / yRepeat);
        uint32_t *row = enlarged.row(y);
        for (int x = 0; x < enlarged.pixelsWide(); ++x)
            row[x] = source[x / xRepeat];
    }
    return SharpImage{std::move(enlarged), xRepeat, yRepeat};
}

// True when the stream's JPEG bytes describe the image on their own, with no mask and no stencil.
// The filter has to be a plain name, so an array gives false even if DCTDecode is its one element.
bool QMPDFImage::isJPEGDataAssociatedWithImageDictionary(const QMPDFDictionary &dictionary)
{
    const QMPDFObject &filter = imageEntry(dictionary, "Filter");
    return imageEntry(dictionary, "SMask").isNone() && imageEntry(dictionary, "Mask").isNone() &&
           filter.isString() && filter.toString() == QLatin1String("DCTDecode") && !imageFlag(dictionary, "ImageMask");
}

QString QMPDFImage::keyFromInlineImageKeyAbbreviation(const QString &key)
{
    static const std::map<QString, QString> keys = {
        {QStringLiteral("BPC"), QStringLiteral("BitsPerComponent")}, {QStringLiteral("CS"), QStringLiteral("ColorSpace")},
        {QStringLiteral("D"), QStringLiteral("Decode")},             {QStringLiteral("DP"), QStringLiteral("DecodeParms")},
        {QStringLiteral("F"), QStringLiteral("Filter")},             {QStringLiteral("H"), QStringLiteral("Height")},
        {QStringLiteral("IM"), QStringLiteral("ImageMask")},         {QStringLiteral("I"), QStringLiteral("Interpolate")},
        {QStringLiteral("W"), QStringLiteral("Width")}};
    auto it = keys.find(key);
    return it == keys.end() ? key : it->second;
}

QString QMPDFImage::valueFromInlineImageValueAbbreviation(const QString &value)
{
    static const std::map<QString, QString> values = {
        {QStringLiteral("G"), QStringLiteral("DeviceGray")},      {QStringLiteral("RGB"), QStringLiteral("DeviceRGB")},
        {QStringLiteral("CMYK"), QStringLiteral("DeviceCMYK")},   {QStringLiteral("I"), QStringLiteral("Indexed")},
        {QStringLiteral("AHx"), QStringLiteral("ASCIIHexDecode")}, {QStringLiteral("A85"), QStringLiteral("ASCII85Decode")},
        {QStringLiteral("LZW"), QStringLiteral("LZWDecode")},     {QStringLiteral("Fl"), QStringLiteral("FlateDecode")},
        {QStringLiteral("RL"), QStringLiteral("RunLengthDecode")}, {QStringLiteral("CCF"), QStringLiteral("CCITTFaxDecode")},
        {QStringLiteral("DCT"), QStringLiteral("DCTDecode")}};
    auto it = values.find(value);
    return it == values.end() ? value : it->second;
}

// Builds a new dictionary with full names, which is the form the lookups elsewhere in this class
// expect. Values are expanded under every key, and in arrays one level deep.
QMPDFDictionary QMPDFImage::expandedInlineImageDictionary(const QMPDFDictionary &dictionary)
{
    auto expandValue = [](const QMPDFObject &value) {
        if (value.isString())
            return QMPDFObject::string(valueFromInlineImageValueAbbreviation(value.toString()));
        if (!value.isArray())
            return value;
        // Names inside arrays too: [/I /RGB 1 <…>] is an indexed space like any other.
        QMPDFArray elements;
        for (const QMPDFObject &element : value.toArray())
            elements.push_back(element.isString()
                                   ? QMPDFObject::string(valueFromInlineImageValueAbbreviation(element.toString()))
                                   : element);
        return QMPDFObject::array(std::move(elements));
    };
    QMPDFDictionary expanded;
    for (const auto &[key, value] : dictionary) {
        QString full = keyFromInlineImageKeyAbbreviation(key);
        // When both spellings are present the full one wins, whatever order the entries come in: W
        // 10 beside Width 20 leaves Width at 20.
        if (full != key && dictionary.count(full))
            continue;
        expanded[full] = expandValue(value);
    }
    return expanded;
}
