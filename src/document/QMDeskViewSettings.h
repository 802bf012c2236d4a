#pragma once

#include <memory>

#include "platform/Archivable.h"
#include "platform/Object.h"
#include "platform/Point.h"

// Zoom and scroll offset of a desk's tab, archived with the desk so a reopened document shows
// each tab as it was left.
class QMDeskViewSettings : public qm::Object, public qm::Archivable {
public:
    // Archives from outside may hold any number: zooms beyond this and offsets farther than
    // this from the origin are clamped, so the view never receives a singular or overflowing
    // transform.
    static constexpr double kMaximumZoom = 1000.0;
    static constexpr double kMaximumOffset = 1.0e7;

    // Zoom 1, offset zero.
    static std::shared_ptr<QMDeskViewSettings> deskViewSettings() { return std::make_shared<QMDeskViewSettings>(); }
    static void registerArchiveClasses();

    double zoom() const { return m_zoom; }
    // A zoom below 0.001 in magnitude (or not finite) would make the view singular: it reads as 1.
    void setZoom(double zoom);
    qm::Point offset() const { return m_offset; }
    void setOffset(qm::Point offset) { m_offset = offset; }

    QString archiveClassName() const override { return QStringLiteral("QMDeskViewSettings"); }
    void encodeWithCoder(qm::KeyedArchiver &coder) override;
    // "zoom" is a float; a missing, tiny, negative or non-finite zoom reads as 1, a huge one
    // as kMaximumZoom; a non-finite offset coordinate reads as 0, a huge one is clamped.
    void initWithCoder(qm::KeyedUnarchiver &coder) override;

private:
    double m_zoom = 1.0;
    qm::Point m_offset;
};
