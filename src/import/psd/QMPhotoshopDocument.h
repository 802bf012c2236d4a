#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>

#include "import/psd/QMPhotoshopLayer.h"
#include "platform/Image.h"
#include "platform/OrderedMap.h"
#include "platform/Size.h"

class QMData;

// A whole Photoshop document (version 1, RGB) read from bytes into header values, layers with
// decoded channels and additional information, and the document's patterns. Reading stops at
// the first thing it cannot accept: a failed check or a damaged size makes isValid() false and
// keeps what was read so far; a read past the end of the data raises QMDataRangeError out of
// the constructor, which the importer's guard reports.
class QMPhotoshopDocument {
public:
    // The largest width and height of a version 1 document.
    static constexpr std::int64_t kMaxSide = 30000;

    explicit QMPhotoshopDocument(const QByteArray &data);

    const qm::OrderedMap<QString, std::uint64_t> &properties() const { return m_properties; }
    const std::vector<QMPhotoshopLayer::Ptr> &getLayers() const { return m_layers; }
    const std::vector<QMPhotoshopLayer::Ptr> &layers() const { return m_layers; }
    const qm::OrderedMap<QString, qm::Image> &patterns() const { return m_patterns; }
    bool isValid() const { return m_isValid; }
    bool isRGB() const { return m_isRGB; }
    qm::Size size() const;

    bool readFromData(const QByteArray &data);

private:
    bool readDocument(QMData &data);
    bool readLayerRecord(QMData &data, QMPhotoshopLayer &layer);
    bool readAdditionalLayerInformationForKey(const QString &key, QMPhotoshopLayer &layer, QMData &data);
    void readChannelData(QMData &data, QMPhotoshopLayer &layer, QMPhotoshopChannel &channel);
    void readPatterns(QMData &data, std::uint64_t end);
    bool readPattern(QMData &data, std::uint64_t end);
    QMPhotoshopValue readTypeToolObject(QMData &data);
    QMPhotoshopValue readLegacyEffects(QMData &data);
    static QMPhotoshopRect readDimensionsFrom(QMData &data);
    static QMPhotoshopBlendRange readBlendDataFrom(QMData &data);
    qm::BezierPath readPathFrom(QMData &data, std::uint64_t length);
    // Counts a plane of that many bytes against what the document may decode in all.
    void claimPlane(std::uint64_t bytes);

    qm::OrderedMap<QString, std::uint64_t> m_properties;
    std::vector<QMPhotoshopLayer::Ptr> m_layers;
    qm::OrderedMap<QString, qm::Image> m_patterns;
    bool m_isValid = false;
    bool m_isRGB = false;
    std::uint64_t m_planeBudget = 0;
};
