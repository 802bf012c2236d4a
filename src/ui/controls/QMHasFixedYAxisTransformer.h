#pragma once

#include "ui/controls/QMValueTransformer.h"

// The document's target code as a boolean for bindings: whether the target is a web target, whose y axis is fixed.
class QMHasFixedYAxisTransformer : public QMValueTransformer {
public:
    qm::Value transformedValue(const qm::Value &value) const override;
};
