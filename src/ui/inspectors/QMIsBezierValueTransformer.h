#pragma once

#include "ui/inspectors/QMInspectorValueTransformer.h"

// Whether a non-empty list of objects holds beziers only.
class QMIsBezierValueTransformer : public QMInspectorValueTransformer {
public:
    qm::Value transformedValue(const qm::Value &value) const override;
};
