#include "library/QMNewLibraryItem.h"

#include "foundation/StringAdditions.h"
#include "library/QMLibrary.h"
#include "library/QMVariable.h"

QMLibraryItemPtr QMNewLibraryItem::forAttribute(QMLibrary &library, int type, const qm::Value &value,
                                                const QString &attribute)
{
    if (type != 2 || !qm::containsReferenceToAngleOrRotation(attribute))
        return library.addLibraryItemWithType(type, value);
    // Made as an angle from the start: a number switched over would keep the number's name.
    auto variable = library.addVariableWithName(QMVariable::defaultNameFromKind(QMVariableKindAngle), QMVariableKindAngle);
    if (variable)
        variable->setDoubleValue(value.toDouble());
    return variable;
}
