#include "platform/PngWriter.h"

#include <csetjmp>
#include <new>
#include <vector>

#include <png.h>

namespace qm {

namespace {

struct PngOutput {
    QByteArray *bytes;
    char message[256];
};

void appendPngBytes(png_structp png, png_bytep data, png_size_t length)
{
    // No exception may cross libpng's C frames: a failed append becomes libpng's own error.
    bool full = false;
    try {
        static_cast<PngOutput *>(png_get_io_ptr(png))->bytes->append(reinterpret_cast<const char *>(data),
                                                                      qsizetype(length));
    } catch (const std::bad_alloc &) {
        full = true;
    }
    if (full)
        png_error(png, "out of memory");
}

void flushPngBytes(png_structp) {}

void keepPngError(png_structp png, png_const_charp message)
{
    auto *output = static_cast<PngOutput *>(png_get_error_ptr(png));
    qstrncpy(output->message, message ? message : "unknown error", sizeof output->message);
    png_longjmp(png, 1);
}

void ignorePngWarning(png_structp, png_const_charp) {}

// A text entry the way Qt's handler writes it: Latin-1 tEXt when it can, UTF-8 iTXt when not,
// compressed from 40 characters on.
struct PngText {
    QByteArray key;
    QByteArray value;
    QByteArray languageKey;
    bool international = false;
    bool compressed = false;
};

std::vector<PngText> textEntries(const Image &image)
{
    std::vector<PngText> entries;
    for (auto it = image.texts().cbegin(); it != image.texts().cend(); ++it) {
        const QString &key = it.key();
        if (key.isEmpty())
            continue;
        const QString &value = it.value();
        PngText entry;
        entry.key = QStringView(key).left(79).toLatin1();
        entry.compressed = value.size() >= 40;
        for (QChar c : value) {
            const uchar cell = c.cell();
            if (c.row() || (cell < 0x20 && cell != '\n') || (cell > 0x7e && cell < 0xa0)) {
                entry.international = true;
                break;
            }
        }
        entry.value = entry.international ? value.toUtf8() : value.toLatin1();
        entry.languageKey = key.toUtf8();
        entries.push_back(std::move(entry));
    }
    return entries;
}

// One row's bytes in file order whatever the host's byte order: straight RGBA, or RGBX whose
// filler byte libpng drops (the premultiplied colour as it is, the picture over black).
void fileOrderRow(const uint32_t *in, int width, bool alpha, png_byte *out)
{
    for (int x = 0; x < width; ++x, out += 4) {
        const uint32_t p = alpha ? unpremultipliedPixel(in[x]) : in[x];
        out[0] = png_byte(p >> 16);
        out[1] = png_byte(p >> 8);
        out[2] = png_byte(p);
        out[3] = alpha ? png_byte(p >> 24) : png_byte(0xff);
    }
}

struct PngJob {
    const Image *pixels;
    int width, height;
    bool alpha, quick;
    png_text *records;
    int recordCount;
    // One row at a time: a picture of any size needs no second copy in memory.
    png_bytep row;
};

// Out of line, so that no local of writePng changes after its setjmp.
[[gnu::noinline]] void writeRows(png_structp png, const PngJob &job)
{
    for (int y = 0; y < job.height; ++y) {
        fileOrderRow(job.pixels->constRow(y), job.width, job.alpha, job.row);
        png_write_row(png, job.row);
    }
}

// Only plain data lives across the jump: everything with a destructor stays in the caller, so
// nothing here can be clobbered by libpng's longjmp.
[[gnu::noinline]] bool writePng(const PngJob &job, PngOutput *output)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, output, keepPngError, ignorePngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        qstrncpy(output->message, "out of memory", sizeof output->message);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, output, appendPngBytes, flushPngBytes);
    png_set_IHDR(png, info, png_uint_32(job.width), png_uint_32(job.height), 8,
                 job.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    if (job.pixels->dotsPerMeterX() > 0 || job.pixels->dotsPerMeterY() > 0)
        png_set_pHYs(png, info, png_uint_32(job.pixels->dotsPerMeterX()), png_uint_32(job.pixels->dotsPerMeterY()),
                     PNG_RESOLUTION_METER);
    if (job.recordCount > 0)
        png_set_text(png, info, job.records, job.recordCount);
    if (job.quick) {
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        // zlib's level 2 instead of 6: its quick matcher takes well under half the time on a
        // drawing's flat runs, for a file a few percent larger.
        png_set_compression_level(png, 2);
    }
    png_write_info(png, info);
    if (!job.alpha)
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    writeRows(png, job);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

QByteArray PngWriter::encode(const Image &pixels, bool alpha, QString *error, bool quick)
{
    if (pixels.isNull()) {
        if (error)
            *error = QStringLiteral("no pixels");
        return {};
    }
    const int width = pixels.pixelsWide(), height = pixels.pixelsHigh();
    std::vector<png_byte> row(size_t(width) * 4);
    const std::vector<PngText> texts = textEntries(pixels);
    std::vector<png_text> records(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        png_text &record = records[i];
        record.key = const_cast<char *>(texts[i].key.constData());
        record.text = const_cast<char *>(texts[i].value.constData());
        if (texts[i].international) {
            record.compression = texts[i].compressed ? PNG_ITXT_COMPRESSION_zTXt : PNG_ITXT_COMPRESSION_NONE;
            record.itxt_length = size_t(texts[i].value.size());
            record.lang = const_cast<char *>("UTF-8");
            record.lang_key = const_cast<char *>(texts[i].languageKey.constData());
        } else {
            record.compression = texts[i].compressed ? PNG_TEXT_COMPRESSION_zTXt : PNG_TEXT_COMPRESSION_NONE;
            record.text_length = size_t(texts[i].value.size());
        }
    }
    QByteArray bytes;
    PngOutput output{&bytes, {}};
    const PngJob job{&pixels, width, height, alpha, quick, records.data(), int(records.size()), row.data()};
    if (!writePng(job, &output)) {
        if (error)
            *error = QString::fromLatin1(output.message);
        return {};
    }
    return bytes;
}

} // namespace qm
