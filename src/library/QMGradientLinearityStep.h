#pragma once

#include <memory>

#include "platform/KVObject.h"

class QMGradient;

// The midpoint of one gap between neighbouring colour steps: where the two colours mix half
// and half, relative to the gap (0…1; 0.5 is the plain linear mix).
class QMGradientLinearityStep : public qm::KVObject {
public:
    QM_KV_OBJECT

    static std::shared_ptr<QMGradientLinearityStep> linearityStepWithLocation(double location,
                                                                              QMGradient *gradient);
    static std::shared_ptr<QMGradientLinearityStep> defaultLinearityStepInGradient(QMGradient *gradient);
    QMGradientLinearityStep();

    double location() const { return m_location; }
    // Undoable ("Change Gradient Linearity Step Location"), clamped to 0…1.
    void setLocation(double location);
    QMGradient *gradient() const { return m_gradient; }
    void setGradient(QMGradient *gradient) { m_gradient = gradient; }

private:
    double m_location = 0.5;
    QMGradient *m_gradient = nullptr;
};
