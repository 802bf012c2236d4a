#pragma once

#include <QString>

#include "platform/Rect.h"

namespace qm {
class DrawingContext;
}

// The text cell of the variables table: the title centred in a rounded box with the shared
// fill and border, at 60 % when read-only. Drawn in the flipped coordinates of its field.
class QMVariableTextCell {
public:
    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable) { m_editable = editable; }

    void drawWithFrame(qm::DrawingContext &context, const qm::Rect &frame) const;

private:
    QString m_title;
    bool m_editable = true;
};
