/*
 * Holds one step of a gradient, a library colour at a location, and carries edits of it to the
 * gradient that owns it. Both setters follow one path: register an undo that calls the same setter
 * with the old value, bracket the store with key-value notifications, then update the gradient.
 * The owner is a plain pointer, and without one a step is changed with no undo manager, library or
 * gradient involved. The factory and the decoder write the fields directly and bypass that path.
 */
#include "library/QMGradientStep.h"

#include <atomic>
#include <cmath>

#include "library/QMGradient.h"
#include "library/QMLibrary.h"
#include "library/QMUndoCoalescing.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Logger.h"

namespace {

std::uint64_t nextStepKey()
{
    static std::atomic<std::uint64_t> counter{1};
    // The atomic post-increment hands out 1, 2, 3 and so on, so steps made on different threads
    // still get distinct keys. Keys are not archived.
    return counter++;
}

} // namespace

const qm::KVClass &QMGradientStep::staticKVClass()
{
    static const qm::KVClass cls("QMGradientStep", &qm::KVObject::staticKVClass(), {
        qm::kvProperty("color", &QMGradientStep::color, &QMGradientStep::setColor),
        qm::kvProperty("location", &QMGradientStep::location, &QMGradientStep::setLocation),
    });
    return cls;
}

const qm::KVClass &QMGradientStep::kvClass() const
{
    return staticKVClass();
}

QMGradientStep::QMGradientStep() : m_key(nextStepKey()) {}

std::shared_ptr<QMGradientStep> QMGradientStep::gradientColorWithColor(const QMLibraryItemPtr &color, double location)
{
    auto step = std::make_shared<QMGradientStep>();
    step->m_color = color;
    step->m_location = location;
    return step;
}

std::shared_ptr<QMGradientStep> QMGradientStep::self()
{
    // Needs the step to be owned by a shared_ptr already, so a step on the stack cannot register
    // an undo.
    return std::static_pointer_cast<QMGradientStep>(shared_from_this());
}

void QMGradientStep::setColor(const QMLibraryItemPtr &color)
{
    if (color == m_color)
        return;
    // A null colour skips the check, so clearing the colour reports nothing.
    if (m_gradient && color && !m_gradient->isValidParentLibraryItem(*color))
        qm::Logger::assertFailed(QStringLiteral("This color is not a valid color for gradient step"));
    qm::UndoManager *manager = m_gradient ? m_gradient->undoManager() : nullptr;
    if (manager && manager->isUndoRegistrationEnabled()) {
        const QMLibraryItemPtr old = m_color;
        // The undo entry holds a shared pointer to the step, which keeps it alive even after the
        // gradient has dropped it.
        manager->registerUndo(this, [step = self(), old] { step->setColor(old); });
        manager->setActionName(QStringLiteral("Change Gradient Color"));
    }
    QMLibrary *library = m_gradient ? m_gradient->library() : nullptr;
    // The library is told before the store and again after the gradient has updated, so the two
    // calls must stay on either side of the change.
    if (library)
        library->libraryItemWillChangeUsedItems(*m_gradient);
    willChangeValueForKey(QStringLiteral("color"));
    m_color = color;
    didChangeValueForKey(QStringLiteral("color"));
    if (m_gradient)
        m_gradient->update();
    if (library)
        library->libraryItemDidChangeUsedItems(*m_gradient);
}

void QMGradientStep::setLocation(double location)
{
    qm::UndoManager *manager = m_gradient ? m_gradient->undoManager() : nullptr;
    // The step's key together with the property name marks which edits belong together, so moves
    // of two different steps are not merged. The old location is read inside the lambda, which
    // therefore has to come before the store below.
    QMRegisterCoalescedUndo(manager, m_key, QStringLiteral("QMGradientStepLocation"), [&] {
        const double old = m_location;
        manager->registerUndo(this, [step = self(), old] { step->setLocation(old); });
        manager->setActionName(QStringLiteral("Change Gradient Color Location"));
    });
    willChangeValueForKey(QStringLiteral("location"));
    // NaN and infinities become 0, while a finite value such as 1.5 is kept as it is.
    m_location = std::isfinite(location) ? location : 0.0;
    didChangeValueForKey(QStringLiteral("location"));
    if (m_gradient)
        m_gradient->update();
}

bool QMGradientStep::isEquivalentTo(const QMGradientStep &other) const
{
    // 0.5 and 0.5004 count as the same place, 0.5 and 0.502 do not.
    if (std::fabs(m_location - other.m_location) >= 0.001)
        return false;
    // Two missing colours match, but a missing colour never matches a present one.
    return m_color == other.m_color || (m_color && other.m_color && m_color->isEquivalentTo(*other.m_color));
}

QString QMGradientStep::description() const
{
    // The colour name is filled in last, so a "%1" inside it is not taken for a placeholder by a
    // later arg call.
    return QStringLiteral("%1  at:%2  key:%3 (%4)")
        .arg(QStringLiteral("QMGradientStep"))
        .arg(m_location, 0, 'f', 6)
        .arg(m_key)
        .arg(m_color ? m_color->name() : QString());
}

void QMGradientStep::encodeWithCoder(qm::KeyedArchiver &coder)
{
    coder.encodeObject(m_color, QStringLiteral("color"));
    // Narrowing to float loses digits: 0.1 is read back as about 0.1000000015, well inside the
    // tolerance of isEquivalentTo.
    coder.encodeFloat(float(m_location), QStringLiteral("location"));
}

void QMGradientStep::initWithCoder(qm::KeyedUnarchiver &coder)
{
    m_color = coder.decodeObjectOfClass<QMLibraryItem>(QStringLiteral("color"));
    const float location = coder.decodeFloat(QStringLiteral("location"));
    m_location = std::isfinite(location) ? double(location) : 0.0;
}
