#pragma once

#include <QByteArray>

#include "platform/Image.h"

typedef struct GifFileType GifFileType;

namespace qm {

// Writes a GIF, animated when it has several frames, into memory through giflib. Each frame
// gets its own palette: its colours as they are when there are at most 255 of them, else
// a median cut of them; pixels with alpha below 128 become the transparent index.
class GifWriter {
public:
    // Loop counts for the NETSCAPE2.0 extension: 0 loops forever; kNoLoop writes none,
    // so the animation plays once.
    static constexpr int kNoLoop = -1;

    enum class Disposal { Unspecified = 0, DoNotDispose = 1, RestoreToBackground = 2, RestoreToPrevious = 3 };

    explicit GifWriter(int loopCount = 0);
    ~GifWriter();
    GifWriter(const GifWriter &) = delete;
    GifWriter &operator=(const GifWriter &) = delete;

    // The first frame sets the picture's size; every later frame must have the same size.
    // The delay is in hundredths of a second (0…65535). False and the reason on failure,
    // after which the writer refuses everything.
    bool addFrame(const Image &frame, int delayCentiseconds, Disposal disposal = Disposal::RestoreToBackground,
                  ImageError *error = nullptr);
    // The file's bytes; empty with the reason when no frame was added or writing failed.
    QByteArray finish(ImageError *error = nullptr);

    int frameCount() const { return m_frames; }

    // The image with every pixel fully opaque (its colour unpremultiplied) or fully
    // transparent, by an ordered dither of its alpha: soft edges and translucent areas keep
    // their coverage on average in a format with one transparent index.
    static Image ditheredTransparency(const Image &image);

private:
    bool fail(ImageError *error, const QString &message);
    static int output(GifFileType *gif, const unsigned char *bytes, int length);

    int m_loopCount;
    GifFileType *m_gif = nullptr;
    QByteArray m_bytes;
    int m_width = 0;
    int m_height = 0;
    int m_frames = 0;
    bool m_failed = false;
    bool m_finished = false;
};

} // namespace qm
