#pragma once

#include <vector>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include "platform/Image.h"

// The boundary between the platform and its GUI module, a shared library linking QtGui for
// Qt's image readers and writers and its path stroker, loaded on the first call that needs
// it, so programs that never decode, encode (beyond PNG and GIF) or outline strokes do not
// load QtGui. Only Qt Core types and plain data cross it: the module has no platform code.
namespace qm {

// Decoded pixels: premultiplied ARGB32, rows stride apart, owned by the module until
// release(owner) is called.
struct CodecPixels {
    const uint8_t *bits = nullptr;
    int width = 0;
    int height = 0;
    qsizetype stride = 0;
    bool hasAlpha = true;
    int dotsPerMeterX = 0;
    int dotsPerMeterY = 0;
    QList<QPair<QString, QString>> texts;
    void *owner = nullptr;
    void (*release)(void *owner) = nullptr;
};

// Pixels to encode, borrowed for the call.
struct CodecSource {
    const uint8_t *bits = nullptr;
    int width = 0;
    int height = 0;
    qsizetype stride = 0;
    bool alpha = true; // false: the bytes are read as opaque RGB32
    int dotsPerMeterX = 0;
    int dotsPerMeterY = 0;
    QList<QPair<QString, QString>> texts;
};

// A path element going in: kind 0 move, 1 line, 2 curve (control, control, end), 3 close.
struct GuiPathSegment {
    int kind = 0;
    double points[6] = {};
};

// A path element coming out, as QPainterPath numbers its types (0 move, 1 line, 2 curve
// start, 3 curve data).
struct GuiPathPoint {
    int type = 0;
    double x = 0;
    double y = 0;
};

struct GuiStroke {
    double width = 1;
    double curveThreshold = 0.25;
    double miterLimit = 4;
    int cap = 0;  // Qt::PenCapStyle
    int join = 0; // Qt::PenJoinStyle
    QList<double> dashes; // in line widths, pairs; empty is solid
    double dashOffset = 0;
};

struct GuiModule {
    static constexpr int kVersion = 2;
    int version = kVersion;
    // The format name Qt's reader finds in the data's content; empty when none.
    QByteArray (*imageFormat)(const QByteArray &data) = nullptr;
    // Decodes data of that (accepted) format with Image's limits; false and the error when not.
    bool (*decode)(const QByteArray &data, const QByteArray &format, CodecPixels *out, ImageError *error) = nullptr;
    // Writes jpeg, tiff or bmp; false and Qt's writer's reason when not.
    bool (*encode)(const CodecSource &source, const char *format, int quality, QByteArray *out,
                   QString *reason) = nullptr;
    // The pixels scaled smoothly (bilinear, area-averaged when shrinking) to that size.
    bool (*scaled)(const CodecSource &source, int width, int height, CodecPixels *out) = nullptr;
    // The outline of the stroke of a path, through QPainterPathStroker.
    std::vector<GuiPathPoint> (*strokeOutline)(const std::vector<GuiPathSegment> &path, bool evenOdd,
                                               const GuiStroke &stroke) = nullptr;
    // The pixel size the header of data of that format announces, read without decoding;
    // false when the header does not tell it.
    bool (*announcedSize)(const QByteArray &data, const QByteArray &format, qint64 *width, qint64 *height) = nullptr;
};

// The module, loaded on first use from the path setGuiModulePath gave, else beside the
// program (or library) holding the platform, its install place (../lib/quillmark), then the
// build tree; null with the reason when it cannot be loaded. Loaded once, never unloaded.
const GuiModule *loadGuiModule(QString *failure = nullptr);
// The pixel size the header of image data announces, read without decoding the pixels; false
// when the data is no image the codecs know, its header does not tell, or the module is missing.
bool announcedImageSize(const QByteArray &data, qint64 *pixelsWide, qint64 *pixelsHigh);
// Where to look first (tests point it elsewhere); empty restores the default search. Has no
// effect once the module is loaded.
void setGuiModulePath(const QString &path);

} // namespace qm

#define QM_GUI_MODULE_ENTRY "qm_gui_module"
extern "C" const qm::GuiModule *qm_gui_module();
