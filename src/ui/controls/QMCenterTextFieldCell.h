#pragma once

#include "platform/Color.h"
#include "platform/Rect.h"
#include "ui/controls/QMPlainTextFieldCell.h"

namespace qm {
class DrawingContext;
class Font;
}

// The plain cell of the variables table's rows: its text in the label font of the small size,
// left aligned and cut at the tail, 3 points below the frame's top (frames y down).
class QMCenterTextFieldCell : public QMPlainTextFieldCell {
public:
    qm::Color textColor() const { return m_textColor; }
    void setTextColor(const qm::Color &color) { m_textColor = color; }
    void drawInteriorWithFrame(qm::DrawingContext &context, const qm::Rect &frame) const;
    // The title as drawn in that width: whole, or its head and an ellipsis.
    static QString titleTruncatedToWidth(const QString &title, const qm::Font &font, double width);

private:
    qm::Color m_textColor = qm::Color::rgb(0, 0, 0);
};
