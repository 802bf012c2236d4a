#pragma once

#include <optional>

#include <QString>

#include "platform/Rect.h"

namespace qm {

// The platform's text forms of geometry, as keyed archives hold them: "{x, y}", "{w, h}"
// and "{{x, y}, {w, h}}", numbers in their shortest round-trip form, locale-free.
QString stringFromPoint(Point p);
QString stringFromSize(Size s);
QString stringFromRect(const Rect &r);

// Strict readers: whitespace is optional, anything else malformed gives no value.
std::optional<Point> pointFromString(const QString &text);
std::optional<Size> sizeFromString(const QString &text);
std::optional<Rect> rectFromString(const QString &text);

} // namespace qm
