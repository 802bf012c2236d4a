/*
 * Dithers the canvas bitmap's transparency before the base class encodes it.
 */
#include "export/QMCanvasExporterGIF.h"

#include "platform/GifWriter.h"

qm::Image QMCanvasExporterGIF::bitmapForEncoding(const qm::Image &bitmap) const
{
    return qm::GifWriter::ditheredTransparency(bitmap);
}
