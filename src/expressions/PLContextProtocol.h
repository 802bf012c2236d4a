#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "expressions/PLValue.h"

// The questions an expression asks its surroundings: the library, or a function's
// evaluation context wrapping it. Callers pass a null context where there is none; every
// question then answers none, false or 0.
class PLContextProtocol {
public:
    virtual ~PLContextProtocol() = default;

    virtual PLValue valueForVariable(const QString &name) = 0;
    // A type code; 0 when unknown.
    virtual int typeForVariable(const QString &name) = 0;
    virtual bool hasVariable(const QString &name) = 0;
    virtual std::optional<QString> closestAvailableIdentifierForIdentifier(const QString &name) = 0;
    virtual bool hasFunction(const QString &name) = 0;
    // One type code per argument; empty when there is no such function.
    virtual std::vector<int> argumentTypesForFunction(const QString &name) = 0;
    virtual int typeForFunction(const QString &name) = 0;
    virtual PLValue valueForFunction(const QString &name, const std::vector<PLValue> &arguments) = 0;
    virtual PLValue valueForConstant(const QString &name) = 0;
};
