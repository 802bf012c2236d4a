#pragma once

#include <cstdint>
#include <optional>

#include <QStringView>

namespace qm {

// The 0xRRGGBB value of a CSS/SVG colour keyword in lower case ("aliceblue" … "yellowgreen",
// grey spelt either way), the table Qt's QColor names hold; nothing for any other string.
std::optional<uint32_t> rgbOfColorKeyword(QStringView keyword);

} // namespace qm
