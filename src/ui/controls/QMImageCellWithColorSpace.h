#pragma once

#include "platform/Image.h"
#include "platform/Rect.h"

class QMDocument;

namespace qm {
class DrawingContext;
}

// An image cell that shows its image as its document shows images in the colour space of
// the window: centred in the frame and scaled down, never up, keeping its proportions.
// Frames are y down, as the rows of tables run.
class QMImageCellWithColorSpace {
public:
    QMDocument *document() const { return m_document; }
    void setDocument(QMDocument *document) { m_document = document; }

    const qm::Image &objectValue() const { return m_image; }
    void setObjectValue(const qm::Image &image);

    // Where the image goes in a frame; empty without an image.
    qm::Rect imageRect(const qm::Rect &frame) const;
    void drawInteriorWithFrame(qm::DrawingContext &context, const qm::Rect &frame) const;

private:
    QMDocument *m_document = nullptr;
    qm::Image m_image;
};
