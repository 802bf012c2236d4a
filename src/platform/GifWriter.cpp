/*
 * Turns images into palette frames and streams them through giflib into a byte array held by the
 * writer. addFrame unpremultiplies the pixels, quantizes them to at most 256 palette entries and
 * writes the frame's control block, palette and rows; the first call also opens the stream and
 * writes the header. finish closes the stream and hands the bytes over, which ends the writer's
 * use. A failure in either call is remembered, and later calls are then refused.
 * ditheredTransparency stands apart: a caller can run it on an image beforehand to reduce its
 * alpha to on or off.
 */
#include "platform/GifWriter.h"

#include <gif_lib.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace qm {

namespace {

struct Quantized {
    std::vector<GifColorType> palette;
    std::vector<GifByteType> indices; // one per pixel, row after row
    int transparentIndex = NO_TRANSPARENT_COLOR;
};

// The same cut-off is used in both palette builders and in quantize, so they agree on which pixels
// count as transparent: alpha 127 is, 128 is not.
constexpr int kAlphaThreshold = 128;

int gifAlpha(uint32_t c) { return int(c >> 24); }
int gifRed(uint32_t c) { return int((c >> 16) & 0xff); }
int gifGreen(uint32_t c) { return int((c >> 8) & 0xff); }
int gifBlue(uint32_t c) { return int(c & 0xff); }

// Straight (unpremultiplied) ARGB32 pixels of a frame, rows packed.
struct StraightPixels {
    std::vector<uint32_t> pixels;
    int w = 0;
    int h = 0;

    explicit StraightPixels(const Image &image) : pixels(size_t(image.pixelsWide()) * size_t(image.pixelsHigh())),
        w(image.pixelsWide()), h(image.pixelsHigh())
    {
        for (int y = 0; y < h; ++y) {
            const uint32_t *row = image.constRow(y);
            for (int x = 0; x < w; ++x)
                pixels[size_t(y) * size_t(w) + size_t(x)] = unpremultipliedPixel(row[x]);
        }
    }
    int width() const { return w; }
    int height() const { return h; }
    const uchar *constScanLine(int y) const { return reinterpret_cast<const uchar *>(pixels.data() + size_t(y) * size_t(w)); }
};

// Colours as they are, in order of first appearance, when they fit; false when they don't.
bool exactPalette(const StraightPixels &image, int maxColors, Quantized &q)
{
    std::unordered_map<uint32_t, GifByteType> index;
    const int w = image.width(), h = image.height();
    q.indices.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const uint32_t *row = reinterpret_cast<const uint32_t *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            // The index stays at the 0 that resize gave it; quantize overwrites it with the
            // transparent index once the palette is complete.
            if (gifAlpha(row[x]) < kAlphaThreshold)
                continue;
            const uint32_t rgb = row[x] & 0xFFFFFF;
            auto it = index.find(rgb);
            if (it == index.end()) {
                // Tested only for a colour not seen yet, so an image with exactly maxColors
                // colours still fits. On false, q is left partly filled and the caller has to
                // reset it.
                if (int(index.size()) == maxColors)
                    return false;
                // The size is read before the insertion, so the first colour gets index 0,
                // matching its position in the palette.
                it = index.emplace(rgb, GifByteType(index.size())).first;
                q.palette.push_back({GifByteType(gifRed(rgb)), GifByteType(gifGreen(rgb)), GifByteType(gifBlue(rgb))});
            }
            q.indices[size_t(y) * size_t(w) + size_t(x)] = it->second;
        }
    }
    return true;
}

// Median cut over a 6-bit-per-channel histogram; each box's colour is the mean of the
// pixels that fell into it.
void medianCut(const StraightPixels &image, int maxColors, Quantized &q)
{
    constexpr int kBins = 1 << 18;
    struct Bin {
        // The sums keep the full 8-bit values, so the final mean is finer than the 6-bit grid that
        // groups the pixels.
        uint32_t count = 0;
        uint64_t r = 0, g = 0, b = 0;
    };
    std::vector<Bin> bins(kBins);
    // Red, green and blue take 6 bits each, red highest: 0xFF8040 gives 63, 32 and 16, which is
    // bin 63 * 4096 + 32 * 64 + 16 = 260112.
    auto binOf = [](uint32_t c) { return ((gifRed(c) >> 2) << 12) | ((gifGreen(c) >> 2) << 6) | (gifBlue(c) >> 2); };
    const int w = image.width(), h = image.height();
    for (int y = 0; y < h; ++y) {
        const uint32_t *row = reinterpret_cast<const uint32_t *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            if (gifAlpha(row[x]) < kAlphaThreshold)
                continue;
            Bin &bin = bins[size_t(binOf(row[x]))];
            ++bin.count;
            bin.r += uint64_t(gifRed(row[x]));
            bin.g += uint64_t(gifGreen(row[x]));
            bin.b += uint64_t(gifBlue(row[x]));
        }
    }
    std::vector<int> used;
    for (int i = 0; i < kBins; ++i)
        if (bins[size_t(i)].count)
            used.push_back(i);

    // Undoes binOf for one channel: c is 0 for red (shift 12), 1 for green (shift 6) and 2 for
    // blue (shift 0).
    auto channel = [](int bin, int c) { return (bin >> (12 - 6 * c)) & 63; };
    struct Box {
        size_t begin, end; // range in `used`
        int channel = 0;   // the widest channel and its range
        int range = 0;
    };
    // Finds the widest channel of a range of bins. A tie stays with the earlier channel, and a
    // range of one bin or none keeps range 0, which marks the box as unsplittable.
    auto measured = [&](size_t begin, size_t end) {
        Box box{begin, end};
        for (int c = 0; c < 3; ++c) {
            int lo = 63, hi = 0;
            for (size_t k = begin; k < end; ++k) {
                lo = std::min(lo, channel(used[k], c));
                hi = std::max(hi, channel(used[k], c));
            }
            if (hi - lo > box.range) {
                box.channel = c;
                box.range = hi - lo;
            }
        }
        return box;
    };
    std::vector<Box> boxes{measured(0, used.size())};
    while (int(boxes.size()) < maxColors) {
        // Split the box with the widest channel range; ties go to the earlier box.
        int best = -1;
        for (size_t i = 0; i < boxes.size(); ++i)
            if (boxes[i].range > 0 && (best < 0 || boxes[i].range > boxes[size_t(best)].range))
                best = int(i);
        // No box spans more than one channel value any more, so the palette ends up with fewer
        // than maxColors entries.
        if (best < 0)
            break;
        const Box box = boxes[size_t(best)];
        const int c = box.channel;
        // Only this box's part of used is reordered, so the ranges of the other boxes stay valid.
        // The bin number breaks ties, which makes the order, and so the palette, repeatable.
        std::sort(used.begin() + ptrdiff_t(box.begin), used.begin() + ptrdiff_t(box.end), [&](int a, int b) {
            return channel(a, c) != channel(b, c) ? channel(a, c) < channel(b, c) : a < b;
        });
        uint64_t total = 0;
        for (size_t k = box.begin; k < box.end; ++k)
            total += bins[size_t(used[k])].count;
        // The first cut at or past half the pixels, kept between bins of different values
        // so that both halves shrink.
        uint64_t running = 0;
        size_t split = box.begin + 1;
        // With channel values 10, 20, 30 and counts 5, 1, 4 the total is 10; after the first bin 5
        // * 2 >= 10 and 10 differs from 20, so the cut falls there. If no cut qualifies, split
        // ends just before the last bin, so neither half is empty.
        for (size_t k = box.begin; k + 1 < box.end; ++k) {
            running += bins[size_t(used[k])].count;
            split = k + 1;
            if (running * 2 >= total && channel(used[k], c) != channel(used[k + 1], c))
                break;
        }
        // The first half keeps the box's place and the second goes to the end. A box's place in
        // this list becomes its palette index.
        boxes[size_t(best)] = measured(box.begin, split);
        boxes.push_back(measured(split, box.end));
    }

    std::vector<GifByteType> binToIndex(kBins, 0);
    for (size_t i = 0; i < boxes.size(); ++i) {
        uint64_t n = 0, r = 0, g = 0, b = 0;
        for (size_t k = boxes[i].begin; k < boxes[i].end; ++k) {
            const Bin &bin = bins[size_t(used[k])];
            n += bin.count;
            r += bin.r;
            g += bin.g;
            b += bin.b;
            binToIndex[size_t(used[k])] = GifByteType(i);
        }
        // A box without bins, as the first one is when no pixel is opaque, would otherwise divide
        // by zero. Adding n / 2 rounds the mean to nearest: a sum of 7 over 2 pixels gives 4.
        n = std::max<uint64_t>(n, 1);
        q.palette.push_back({GifByteType((r + n / 2) / n), GifByteType((g + n / 2) / n), GifByteType((b + n / 2) / n)});
    }
    q.indices.assign(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y) {
        const uint32_t *row = reinterpret_cast<const uint32_t *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            if (gifAlpha(row[x]) >= kAlphaThreshold)
                q.indices[size_t(y) * size_t(w) + size_t(x)] = binToIndex[size_t(binOf(row[x]))];
    }
}

Quantized quantize(const StraightPixels &straight)
{
    Quantized q;
    bool transparent = false;
    for (int y = 0; y < straight.height() && !transparent; ++y) {
        const uint32_t *row = reinterpret_cast<const uint32_t *>(straight.constScanLine(y));
        for (int x = 0; x < straight.width(); ++x)
            if (gifAlpha(row[x]) < kAlphaThreshold) {
                transparent = true;
                break;
            }
    }
    // Indices are one byte, so 256 entries are the limit, and the transparent entry takes one of
    // them.
    const int maxColors = transparent ? 255 : 256;
    if (!exactPalette(straight, maxColors, q)) {
        // Drops the partial palette left by exactPalette; medianCut appends its colours, and its
        // indices count from 0.
        q = {};
        medianCut(straight, maxColors, q);
    }
    if (transparent) {
        // Appended last so that the colour indices already assigned stay correct: after 10 colours
        // the transparent index is 10. A wholly transparent frame has just this entry, at index 0.
        q.transparentIndex = int(q.palette.size());
        q.palette.push_back({0, 0, 0});
        const int w = straight.width();
        for (int y = 0; y < straight.height(); ++y) {
            const uint32_t *row = reinterpret_cast<const uint32_t *>(straight.constScanLine(y));
            for (int x = 0; x < w; ++x)
                if (gifAlpha(row[x]) < kAlphaThreshold)
                    q.indices[size_t(y) * size_t(w) + size_t(x)] = GifByteType(q.transparentIndex);
        }
    }
    return q;
}

// Qt's scalar unpremultiply: 0x00ff00ff / alpha in 16.16 fixed point, rounded.
uint32_t integerUnpremultiplied(uint32_t p)
{
    const uint32_t alpha = p >> 24;
    if (alpha == 255)
        return p;
    if (alpha == 0)
        return 0;
    // The alpha 0 case above keeps this from dividing by zero. For alpha 128 and a channel of 64
    // the inverse is 130561, and (64 * 130561 + 0x8000) >> 16 gives 128. Channels must not exceed
    // alpha, or the result can pass 255 and spill into the neighbouring channel.
    const uint32_t inverse = 0x00ff00ffu / alpha;
    auto channel = [inverse](uint32_t v) { return (v * inverse + 0x8000) >> 16; };
    return alpha << 24 | channel((p >> 16) & 0xff) << 16 | channel((p >> 8) & 0xff) << 8 | channel(p & 0xff);
}

} // namespace

GifWriter::GifWriter(int loopCount) : m_loopCount(loopCount) {}

GifWriter::~GifWriter()
{
    // Still open only when finish did not close it. Closing may call output, which is fine here
    // because m_bytes outlives the destructor's body.
    if (m_gif) {
        int err = 0;
        EGifCloseFile(m_gif, &err);
    }
}

int GifWriter::output(GifFileType *gif, const unsigned char *bytes, int length)
{
    // UserData is the writer that addFrame passed to EGifOpen. Returning the full length tells
    // giflib that everything was written.
    auto *self = static_cast<GifWriter *>(gif->UserData);
    self->m_bytes.append(reinterpret_cast<const char *>(bytes), length);
    return length;
}

bool GifWriter::fail(ImageError *error, const QString &message)
{
    // Set even when the caller passes no error object. The constant false lets callers report and
    // return in one statement.
    m_failed = true;
    if (error)
        *error = ImageError{ImageError::EncodeFailed, message};
    return false;
}

bool GifWriter::addFrame(const Image &frame, int delayCentiseconds, Disposal disposal, ImageError *error)
{
    if (error)
        *error = {};
    if (m_failed || m_finished)
        return fail(error, QStringLiteral("The GIF writer cannot take more frames."));
    if (frame.isNull())
        return fail(error, QStringLiteral("A GIF frame has no pixels."));
    // GIF stores widths and heights in 16 bits.
    if (frame.pixelsWide() > 65535 || frame.pixelsHigh() > 65535)
        return fail(error, QStringLiteral("A GIF frame is larger than 65535 pixels."));

    // The stream is opened here and not in the constructor because the header needs the size of
    // the first frame.
    if (!m_gif) {
        m_width = frame.pixelsWide();
        m_height = frame.pixelsHigh();
        int err = 0;
        m_gif = EGifOpen(this, &GifWriter::output, &err);
        if (!m_gif)
            return fail(error, QStringLiteral("The GIF cannot be started: %1").arg(QString::fromUtf8(GifErrorString(err))));
        // Selects GIF89a, which the extensions below belong to; it has to come before the screen
        // descriptor, which writes the version.
        EGifSetGifVersion(m_gif, true);
        // The null map means no global palette, so each frame has to bring its own.
        if (EGifPutScreenDesc(m_gif, m_width, m_height, 8, 0, nullptr) == GIF_ERROR)
            return fail(error, QStringLiteral("The GIF header cannot be written."));
        if (m_loopCount >= 0) {
            // The count is stored in two bytes, low byte first: 300 is written as 44, 1. Larger
            // counts are capped, and a negative one skips the extension.
            const int loops = std::min(m_loopCount, 65535);
            const unsigned char loop[3] = {1, static_cast<unsigned char>(loops & 0xFF),
                                           static_cast<unsigned char>(loops >> 8)};
            if (EGifPutExtensionLeader(m_gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR
                || EGifPutExtensionBlock(m_gif, 11, "NETSCAPE2.0") == GIF_ERROR
                || EGifPutExtensionBlock(m_gif, 3, loop) == GIF_ERROR
                || EGifPutExtensionTrailer(m_gif) == GIF_ERROR)
                return fail(error, QStringLiteral("The GIF loop count cannot be written."));
        }
    } else if (frame.pixelsWide() != m_width || frame.pixelsHigh() != m_height) {
        return fail(error, QStringLiteral("GIF frames must all have the same size."));
    }

    const StraightPixels straight(frame);
    const Quantized q = quantize(straight);

    GraphicsControlBlock gcb{};
    gcb.DisposalMode = int(disposal);
    gcb.UserInputFlag = false;
    gcb.DelayTime = std::clamp(delayCentiseconds, 0, 65535);
    gcb.TransparentColor = q.transparentIndex;
    GifByteType extension[4];
    const size_t extensionLength = EGifGCBToExtension(&gcb, extension);
    // A graphics control extension applies to the image that follows it, so it goes before the
    // image descriptor.
    if (EGifPutExtension(m_gif, GRAPHICS_EXT_FUNC_CODE, int(extensionLength), extension) == GIF_ERROR)
        return fail(error, QStringLiteral("A GIF frame's timing cannot be written."));

    // giflib takes only palette sizes that are powers of two, so the palette is padded with black:
    // 5 colours become 8, and a single one becomes 2.
    int mapSize = 2;
    while (mapSize < int(q.palette.size()))
        mapSize *= 2;
    std::vector<GifColorType> colors(q.palette);
    colors.resize(size_t(mapSize), GifColorType{0, 0, 0});
    ColorMapObject *map = GifMakeMapObject(mapSize, colors.data());
    if (!map)
        return fail(error, QStringLiteral("A GIF palette cannot be made."));
    const bool described = EGifPutImageDesc(m_gif, 0, 0, m_width, m_height, false, map) != GIF_ERROR;
    // Freed before the result is checked, so the failure path releases it too.
    GifFreeMapObject(map);
    if (!described)
        return fail(error, QStringLiteral("A GIF frame cannot be written."));
    std::vector<GifByteType> line(size_t(m_width), 0);
    for (int y = 0; y < m_height; ++y) {
        // EGifPutLine takes a writable line and q is const, so each row goes through a scratch
        // buffer.
        std::copy_n(q.indices.begin() + ptrdiff_t(size_t(y) * size_t(m_width)), m_width, line.begin());
        if (EGifPutLine(m_gif, line.data(), m_width) == GIF_ERROR)
            return fail(error, QStringLiteral("A GIF frame cannot be written."));
    }
    ++m_frames;
    return true;
}

QByteArray GifWriter::finish(ImageError *error)
{
    if (error)
        *error = {};
    if (m_failed || m_finished || !m_gif) {
        fail(error, m_gif ? QStringLiteral("The GIF cannot be finished.") : QStringLiteral("A GIF needs at least one frame."));
        return {};
    }
    m_finished = true;
    int err = 0;
    const int result = EGifCloseFile(m_gif, &err);
    // Keeps the destructor from closing the same handle again.
    m_gif = nullptr;
    if (result == GIF_ERROR) {
        fail(error, QStringLiteral("The GIF cannot be finished: %1").arg(QString::fromUtf8(GifErrorString(err))));
        return {};
    }
    // m_bytes is a member, so without the explicit move it would be copied.
    return std::move(m_bytes);
}

Image GifWriter::ditheredTransparency(const Image &image)
{
    if (image.isNull())
        return image;
    // A 4 × 4 Bayer matrix: 16 thresholds spread evenly over the alpha range.
    static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    Image pixels = image.copy();
    for (int y = 0; y < pixels.pixelsHigh(); ++y) {
        uint32_t *row = pixels.row(y);
        for (int x = 0; x < pixels.pixelsWide(); ++x) {
            const int alpha = gifAlpha(row[x]);
            if (alpha == 255)
                continue;
            // The thresholds run from 7 (matrix value 0) to 247 (value 15), so alpha 0 is cleared
            // everywhere. Alpha 128 exceeds the thresholds of values 0 to 7, the largest being
            // 119, but not the 135 of value 8, so 8 of 16 pixels become opaque.
            const int threshold = (kBayer[y & 3][x & 3] * 2 + 1) * 255 / 32;
            row[x] = alpha > threshold ? integerUnpremultiplied(row[x]) | 0xff000000u : 0u;
        }
    }
    return pixels;
}

} // namespace qm
