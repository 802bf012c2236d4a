#pragma once

#include <QVariantMap>

#include "platform/Shadow.h"

namespace qm {

Shadow shadowWithColor(const Color &color, Size offset, double blurRadius);
// {"type": "shadow", "color": colour dictionary, "blurRadius": number, "offset": boxed
// qm::Size}. A shadow without colour sends transparent black.
QVariantMap dictionaryRepresentation(const Shadow &shadow);

} // namespace qm
