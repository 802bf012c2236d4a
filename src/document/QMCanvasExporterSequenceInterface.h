#pragma once

#include <memory>

#include "document/QMCanvasExporterInterface.h"

class QMVariable;
namespace qm {
class Archivable;
}

// An exporter of an image sequence: it steps one number variable through a range.
class QMCanvasExporterSequenceInterface : public QMCanvasExporterInterface {
public:
    // The variable it steps; null for none.
    virtual std::shared_ptr<QMVariable> variable() const = 0;
    virtual bool isCompatibleWithVariable(const std::shared_ptr<QMVariable> &variable) const = 0;
    // A copy stepping the variable (null: none); the exporter itself stays unchanged.
    virtual std::shared_ptr<qm::Archivable> exporterByChangingVariable(const std::shared_ptr<QMVariable> &variable) const = 0;
};
