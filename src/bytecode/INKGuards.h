#pragma once

#include <cstdint>

#include "platform/AttributedString.h"
#include "platform/BezierPath.h"
#include "platform/DrawingContext.h"

// The number guards and enumeration mappings the instructions share. Bytecode numbers come
// from outside, so every conversion here is defined for infinities and NaN.

// A non-finite value becomes 0.
double INKSanitizeNumber(double value);
// The larger of 0 and the value; a non-finite result becomes 0.
double INKSanitizeNonNegativeNumber(double value);
// Magnitude at least 0.001 with the sign kept (NaN gives -0.001); non-finite becomes 0.
double INKSanitizeScaleFactor(double value);
// The larger of value and minimum, then the smaller of that and maximum (so NaN gives the
// minimum, and a maximum below the minimum wins); non-finite becomes 0.
double INKClampNumber(double value, double minimum, double maximum);
qm::Point INKClampPoint(qm::Point value, qm::Point minimum, qm::Point maximum);
qm::Size INKClampSize(qm::Size value, qm::Size minimum, qm::Size maximum);
qm::Rect INKClampRect(const qm::Rect &value, const qm::Rect &minimum, const qm::Rect &maximum);
// x and y sanitised, width and height made non-negative.
qm::Rect INKSanitizeRect(const qm::Rect &rect);

// Enumeration bytes; an index out of range gives the first value.
qm::TextAlignment INKTextAlignmentFromIndex(std::uint8_t index);
qm::BlendMode INKBlendModeFromIndex(std::uint8_t index);
qm::LineCap INKLineCapFromIndex(std::uint8_t index);
qm::LineJoin INKLineJoinFromIndex(std::uint8_t index);

// The nearest float; finite values beyond float's range become infinite instead of the
// undefined conversion.
float INKFloatFromDouble(double value);
