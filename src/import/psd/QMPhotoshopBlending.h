#pragma once

#include <QString>

#include "graphics/QMGraphic.h"

// Photoshop blend keys and the groups that carry a layer's blend mode and opacity: in the
// graphics model only groups have them.

// The drawing blend mode (0 normal … 15 luminosity) of a layer key ("mul ") or an effect
// descriptor key ("Mltp"); keys without a counterpart give 0, unknown ones are logged too.
int blendModeByPhotoshopBlendMode(const QString &key);

// The graphic itself when the key maps to normal; otherwise the graphic if it is a group, or
// a new group holding it, with the blend mode set.
QMGraphic::Ptr graphicBySettingPhotoshopBlendMode(const QMGraphic::Ptr &graphic, const QString &key);

// The graphic itself when alpha is within 0.001 of 1; otherwise the graphic if it is a group,
// or a new group holding it, with the alpha set.
QMGraphic::Ptr graphicBySettingAlpha(const QMGraphic::Ptr &graphic, double alpha);

// With no graphic, the receiver. A group receives the graphic; anything else goes into a new
// group, renamed to the first free name for its own, with the graphic after it.
QMGraphic::Ptr addGraphicToGroupOrCreateGroup(const QMGraphic::Ptr &receiver, const QMGraphic::Ptr &graphic);
