#pragma once

#include "platform/Color.h"

// The drawing values the variables table's cells share with the value field: a half-white
// fill, a border and text in the connection tint when editable, grey when read-only.
class QMVariableCellStyle {
public:
    QMVariableCellStyle() = delete;

    static qm::Color fill();
    // While pressed, the fill takes the connection tint.
    static qm::Color pressedFill();
    static qm::Color border(bool editable);
    static qm::Color text(bool editable);
};
