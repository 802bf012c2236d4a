#pragma once

#include <QString>

#include "expressions/PLRange.h"
#include "expressions/PLValue.h"

// One-shot evaluation without a context, for number fields that accept arithmetic.
class PLEvaluator {
public:
    // The value of the text, or none when it does not scan, parse or pass the checks.
    static PLValue evaluateExpression(const QString &text);
    // The source the evaluator's tokens and errors carry.
    static PLSource source();
};
