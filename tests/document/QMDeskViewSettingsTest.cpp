/*
 * Checks which zoom and offset a desk's view settings accept, from the setter and from an archive.
 * The archive tests go through roundTrip, which writes raw numbers with an encoder of its own, so
 * values the setters would refuse still reach the decoder. What comes back is compared with the
 * value kept, replaced or limited.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "document/QMDeskViewSettings.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

namespace {

std::shared_ptr<QMDeskViewSettings> roundTrip(double zoom, qm::Point offset)
{
    // The unarchiver needs the classes registered; doing it here lets each test run alone and in
    // any order.
    QMDeskViewSettings::registerArchiveClasses();
    // The raw values, as an outside archive may hold them.
    struct Raw : QMDeskViewSettings {
        double rawZoom;
        qm::Point rawOffset;
        void encodeWithCoder(qm::KeyedArchiver &coder) override
        {
            coder.encodePoint(rawOffset, "offset");
            // Zoom is stored in single precision, which is why 0.1 comes back as double(0.1f)
            // while 2.5 returns unchanged.
            coder.encodeFloat(float(rawZoom), "zoom");
        }
    };
    auto raw = std::make_shared<Raw>();
    raw->rawZoom = zoom;
    raw->rawOffset = offset;
    const QByteArray data = qm::KeyedArchiver::archivedDataWithRootObject(qm::ArchiveValue(raw));
    return qm::KeyedUnarchiver::unarchiveObjectWithData(data).toObjectOfClass<QMDeskViewSettings>();
}

TEST(QMDeskViewSettingsTest, NewSettingsAndDegenerateZoom)
{
    auto settings = QMDeskViewSettings::deskViewSettings();
    EXPECT_EQ(settings->zoom(), 1.0);
    EXPECT_EQ(settings->offset(), qm::Point());
    // A zoom this close to zero is replaced by 1.0 instead of being kept or raised to a minimum.
    settings->setZoom(0.0001);
    EXPECT_EQ(settings->zoom(), 1.0);
    settings->setZoom(2.5);
    EXPECT_EQ(settings->zoom(), 2.5);
}

TEST(QMDeskViewSettingsTest, ArchiveKeepsZoomAsFloatAndOffset)
{
    struct Case {
        double zoom;
        double expected;
    } cases[] = {{0.0005, 1.0}, {2.5, 2.5}, {0.1, double(0.1f)}, {-0.0002, 1.0}};
    for (const auto &c : cases) {
        auto settings = roundTrip(c.zoom, qm::Point(-12.5, 300));
        EXPECT_EQ(settings->zoom(), c.expected) << c.zoom;
        EXPECT_EQ(settings->offset(), qm::Point(-12.5, 300));
    }
}

TEST(QMDeskViewSettingsTest, MissingKeysReadAsDefaults)
{
    QMDeskViewSettings::registerArchiveClasses();
    struct Empty : QMDeskViewSettings {
        // Writes no keys, so the decoder finds neither zoom nor offset.
        void encodeWithCoder(qm::KeyedArchiver &) override {}
    };
    const QByteArray data = qm::KeyedArchiver::archivedDataWithRootObject(qm::ArchiveValue(std::make_shared<Empty>()));
    auto settings = qm::KeyedUnarchiver::unarchiveObjectWithData(data).toObjectOfClass<QMDeskViewSettings>();
    EXPECT_EQ(settings->zoom(), 1.0);
    EXPECT_EQ(settings->offset(), qm::Point());
}

// Outside archives: nothing non-finite, negative or unbounded reaches the view.
TEST(QMDeskViewSettingsTest, DamagedNumbersAreClamped)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A negative zoom falls back to 1.0, while one that is too large stops at the maximum. Each
    // offset axis is limited separately and keeps its sign.
    struct Case {
        double zoom;
        qm::Point offset;
        double zoomRead;
        qm::Point offsetRead;
    } cases[] = {
        // The archiver writes a NaN as 0 and an infinity as the largest real an archive holds.
        {nan, {nan, inf}, 1.0, {0, QMDeskViewSettings::kMaximumOffset}},
        {inf, {-inf, 5}, QMDeskViewSettings::kMaximumZoom, {-QMDeskViewSettings::kMaximumOffset, 5}},
        {-3, {1e30, -1e30}, 1.0, {QMDeskViewSettings::kMaximumOffset, -QMDeskViewSettings::kMaximumOffset}},
        {1e30, {0, 0}, QMDeskViewSettings::kMaximumZoom, {0, 0}},
    };
    for (const auto &c : cases) {
        auto settings = roundTrip(c.zoom, c.offset);
        // NaN compares unequal to everything, itself included, so one that slipped through would
        // fail here.
        EXPECT_EQ(settings->zoom(), c.zoomRead) << c.zoom;
        EXPECT_EQ(settings->offset(), c.offsetRead) << c.offset.x << ", " << c.offset.y;
    }
}

} // namespace
