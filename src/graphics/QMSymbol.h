#pragma once

#include <QString>

// A rectangular graphic that places another canvas of the document (its symbol provider) at
// its own frame, with its own value for every parameter the provider declares.
class QMSymbol {
public:
    // The key a virtual property of a version-22000 document is stored under today: the
    // single-underscore prefix "VIRTUAL_" becomes "VIRTUAL__" and a "__value" ending is cut.
    static QString migratedVirtualPropertyKey(const QString &key);
};
