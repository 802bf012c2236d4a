#pragma once

#include <QString>

#include "platform/Color.h"
#include "platform/Image.h"
#include "platform/Rect.h"

namespace qm {
class DrawingContext;
}

// The icon-and-text cell of the outline views: the image 2 points in (moved by imageOffset),
// centred vertically, then the title in the label font of the small size, left aligned and
// cut at the tail, 7 points right of the image. Frames are y down, as the outline's rows run.
class QMIconTextFieldCell {
public:
    qm::Image image() const { return m_image; }
    void setImage(const qm::Image &image) { m_image = image; }
    qm::Point imageOffset() const { return m_imageOffset; }
    void setImageOffset(qm::Point offset) { m_imageOffset = offset; }
    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    qm::Color textColor() const { return m_textColor; }
    void setTextColor(const qm::Color &color) { m_textColor = color; }

    qm::Rect imageRect(const qm::Rect &frame) const;
    qm::Rect textRect(const qm::Rect &frame) const;
    void drawInteriorWithFrame(qm::DrawingContext &context, const qm::Rect &frame) const;

private:
    qm::Image m_image;
    qm::Point m_imageOffset;
    QString m_title;
    qm::Color m_textColor = qm::Color::rgb(0, 0, 0);
};
