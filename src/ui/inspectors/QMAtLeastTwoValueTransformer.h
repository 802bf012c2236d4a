#pragma once

#include "ui/inspectors/QMInspectorValueTransformer.h"

// Whether a count is two or more (nil is not).
class QMAtLeastTwoValueTransformer : public QMInspectorValueTransformer {
public:
    qm::Value transformedValue(const qm::Value &value) const override;
};
