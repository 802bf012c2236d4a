#pragma once

#include <QString>

#include "library/QMLibraryItem.h"
#include "platform/Value.h"

class QMLibrary;

// The item a connection dragged without one makes for the attribute it lands on.
class QMNewLibraryItem {
public:
    // Added to the library with the attribute's value: the type's item, except that a number
    // for an angle or a rotation becomes an angle variable, named as a new angle is.
    static QMLibraryItemPtr forAttribute(QMLibrary &library, int type, const qm::Value &value, const QString &attribute);
};
