#pragma once

#include <cstdint>
#include <memory>

#include "library/QMLibraryItem.h"
#include "platform/Archivable.h"
#include "platform/KVObject.h"

class QMGradient;

// A colour step of a gradient: a library colour at a location on the ramp.
class QMGradientStep : public qm::KVObject, public qm::Archivable {
public:
    QM_KV_OBJECT

    static std::shared_ptr<QMGradientStep> gradientColorWithColor(const QMLibraryItemPtr &color, double location);
    QMGradientStep();

    QMGradient *gradient() const { return m_gradient; }
    void setGradient(QMGradient *gradient) { m_gradient = gradient; }
    const QMLibraryItemPtr &color() const { return m_color; }
    // Undoable ("Change Gradient Color"); nothing when unchanged.
    void setColor(const QMLibraryItemPtr &color);
    double location() const { return m_location; }
    // Undoable, coalesced per undo group ("QMGradientStepLocation"); not clamped.
    void setLocation(double location);
    // Identity for the undo manager's coalescing: a serial number.
    std::uint64_t key() const { return m_key; }

    // Locations within 0.001 and equivalent colours.
    bool isEquivalentTo(const QMGradientStep &other) const;
    QString description() const;

    // Detached stores, used while building and reading.
    void storeColor(const QMLibraryItemPtr &color) { m_color = color; }
    void storeLocation(double location) { m_location = location; }

    QString archiveClassName() const override { return QStringLiteral("QMGradientStep"); }
    void encodeWithCoder(qm::KeyedArchiver &coder) override;
    void initWithCoder(qm::KeyedUnarchiver &coder) override;

private:
    std::shared_ptr<QMGradientStep> self();

    QMGradient *m_gradient = nullptr;
    QMLibraryItemPtr m_color;
    double m_location = 0;
    std::uint64_t m_key;
};
