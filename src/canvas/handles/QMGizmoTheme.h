#pragma once

#include "platform/Color.h"

// The theme entries the handles and the graphics' editing interface draw with.
namespace QMGizmoTheme {
inline double controlPointRadius() { return 3; }
inline qm::Color controlPointFillColor() { return qm::Color::white(1); }
inline qm::Color controlPointStrokeColor() { return qm::Color::white(0.5); }
inline qm::Color selectedControlPointStrokeColor() { return qm::Color::rgb(14 / 255.0, 174 / 255.0, 240 / 255.0); }
inline qm::Color ghostControlPointStrokeColor() { return qm::Color::rgb(1, 0, 1); }
inline qm::Color selectedGraphicOutlineColor() { return qm::Color::rgb(14 / 255.0, 174 / 255.0, 240 / 255.0); }
inline qm::Color originStrokeColor() { return qm::Color::rgb(14 / 255.0, 174 / 255.0, 240 / 255.0); }
inline qm::Color originFillColor() { return qm::Color::white(1); }
inline qm::Color rotationStrokeColor() { return qm::Color::rgb(35 / 255.0, 205 / 255.0, 45 / 255.0); }
} // namespace QMGizmoTheme
