#pragma once

#include <memory>

#include "library/QMLibraryItem.h"
#include "platform/Archivable.h"

// One record of a gradient's archive: a colour step, or (isMiddleColor) the midpoint of a
// gap with its mixed colour, its absolute location and the linearity step's location.
class QMGradientColor : public qm::Archivable {
public:
    static std::shared_ptr<QMGradientColor> gradientColorWithColor(const QMLibraryItemPtr &color, double location,
                                                                   bool isMiddleColor);
    QMGradientColor() = default;

    bool isMiddleColor() const { return m_isMiddleColor; }
    const QMLibraryItemPtr &color() const { return m_color; }
    double location() const { return m_location; }
    double interRatio() const { return m_interRatio; }
    void setInterRatio(double ratio) { m_interRatio = ratio; }

    QString archiveClassName() const override { return QStringLiteral("QMGradientColor"); }
    void encodeWithCoder(qm::KeyedArchiver &coder) override;
    void initWithCoder(qm::KeyedUnarchiver &coder) override;

private:
    bool m_isMiddleColor = false;
    QMLibraryItemPtr m_color;
    double m_location = 0;
    double m_interRatio = 0.5;
};
