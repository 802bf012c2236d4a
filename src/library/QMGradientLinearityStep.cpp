/*
 * Keeps the midpoint of one gradient gap within 0…1 and makes moving it undoable. The factories
 * fill the fields directly, so creating a step registers no undo and updates no gradient, while
 * setLocation does both when it has a gradient to work with.
 */
#include "library/QMGradientLinearityStep.h"

#include <algorithm>
#include <cmath>

#include "library/QMGradient.h"
#include "platform/UndoManager.h"

namespace {

// NaN is tested first because std::clamp would return it unchanged.
double clampedUnit(double v)
{
    return std::isnan(v) ? 0.5 : std::clamp(v, 0.0, 1.0);
}

} // namespace

const qm::KVClass &QMGradientLinearityStep::staticKVClass()
{
    static const qm::KVClass cls("QMGradientLinearityStep", &qm::KVObject::staticKVClass(), {
        qm::kvProperty("location", &QMGradientLinearityStep::location, &QMGradientLinearityStep::setLocation),
    });
    return cls;
}

const qm::KVClass &QMGradientLinearityStep::kvClass() const
{
    return staticKVClass();
}

QMGradientLinearityStep::QMGradientLinearityStep() = default;

std::shared_ptr<QMGradientLinearityStep> QMGradientLinearityStep::linearityStepWithLocation(double location,
                                                                                          QMGradient *gradient)
{
    auto step = std::make_shared<QMGradientLinearityStep>();
    step->m_location = clampedUnit(location);
    step->m_gradient = gradient;
    return step;
}

std::shared_ptr<QMGradientLinearityStep> QMGradientLinearityStep::defaultLinearityStepInGradient(QMGradient *gradient)
{
    return linearityStepWithLocation(0.5, gradient);
}

void QMGradientLinearityStep::setLocation(double location)
{
    qm::UndoManager *manager = m_gradient ? m_gradient->undoManager() : nullptr;
    if (manager && manager->isUndoRegistrationEnabled()) {
        // The undo action shares ownership, so the step outlives its removal from the gradient.
        // This requires a step held by a shared_ptr, as the factories return.
        auto self = std::static_pointer_cast<QMGradientLinearityStep>(shared_from_this());
        const double old = m_location;
        manager->registerUndo(this, [self, old] { self->setLocation(old); });
        manager->setActionName(QStringLiteral("Change Gradient Linearity Step Location"));
    }
    willChangeValueForKey(QStringLiteral("location"));
    m_location = clampedUnit(location);
    didChangeValueForKey(QStringLiteral("location"));
    // Comes last, since update() reads location() to place the stops.
    if (m_gradient)
        m_gradient->update();
}
