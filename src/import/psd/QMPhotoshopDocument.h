#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>

#include "import/QMData.h"
#include "import/psd/QMPhotoshopLayer.h"
#include "platform/Image.h"
#include "platform/OrderedMap.h"
#include "platform/Size.h"

class QMData;

// A whole Photoshop document (RGB, versions 1 and 2) read from bytes into header values, layers with
// decoded channels and additional information, and the document's patterns. Reading stops at
// the first thing it cannot accept: a failed check or a damaged size makes isValid() false and
// keeps what was read so far; a read past the end of the data raises QMDataRangeError out of
// the constructor, its message naming the part of the file that could not be read.
class QMPhotoshopDocument {
public:
    // The largest width and height of a version 1 document.
    static constexpr std::int64_t kMaxSide = 30000;
    // The largest width and height of a large (version 2) document.
    static constexpr std::int64_t kMaxLargeSide = 300000;

    explicit QMPhotoshopDocument(const QByteArray &data);

    const qm::OrderedMap<QString, std::uint64_t> &properties() const { return m_properties; }
    const std::vector<QMPhotoshopLayer::Ptr> &getLayers() const { return m_layers; }
    const std::vector<QMPhotoshopLayer::Ptr> &layers() const { return m_layers; }
    const qm::OrderedMap<QString, qm::Image> &patterns() const { return m_patterns; }
    bool isValid() const { return m_isValid; }
    // Why reading stopped when the document is not valid, naming the part being read; empty
    // when it is valid or the header was not one.
    const QString &failureReason() const { return m_failureReason; }
    bool isRGB() const { return m_isRGB; }
    // A large document (version 2); its pixels come in 8, 16 or 32 bits per sample.
    bool isLarge() const { return m_isLarge; }
    int depth() const;
    bool isSupportedDepth() const;
    // The global light angle of the image resources, in degrees.
    double globalAngle() const { return m_globalAngle; }
    qm::Size size() const;

    bool readFromData(const QByteArray &data);

private:
    bool readDocument(QMData &data);
    // Keeps the first reason reading stopped, logs it, and answers NO.
    bool fail(const QString &reason);
    // The layer count, the records and their channels' data.
    bool readLayerInfo(QMData &data);
    bool readLayerRecord(QMData &data, QMPhotoshopLayer &layer);
    // A section's or channel's length: 4 bytes, 8 in large documents.
    std::uint64_t readLength(QMData &data) const;
    // An additional information block's length after its key.
    std::uint64_t readBlockLength(QMData &data, const QString &key) const;
    // Mask data of any length from 18 bytes on; the caller moves to its end.
    void readMaskData(QMData &data, QMPhotoshopLayer &layer, std::uint32_t length);
    bool readAdditionalLayerInformationForKey(const QString &key, QMPhotoshopLayer &layer, QMData &data);
    void readChannelData(QMData &data, QMPhotoshopLayer &layer, QMPhotoshopChannel &channel);
    void readPatterns(QMData &data, std::uint64_t end);
    bool readPattern(QMData &data, std::uint64_t end);
    QMPhotoshopValue readTypeToolObject(QMData &data);
    QMPhotoshopValue readLegacyEffects(QMData &data);
    static QMPhotoshopRect readDimensionsFrom(QMData &data);
    static QMPhotoshopBlendRange readBlendDataFrom(QMData &data);
    qm::BezierPath readPathFrom(QMData &data, std::uint64_t length);
    // The area of subpaths combined by their operations, within the document's rectangle
    // where a first one takes away or intersects.
    static qm::BezierPath combinedSubpaths(const std::vector<QMData::Subpath> &subpaths, bool initialFill,
                                           qm::Size size);
    // Counts a plane of that many bytes against what the document may decode in all.
    void claimPlane(std::uint64_t bytes);
    void claimInflatedPlane(std::uint64_t bytes);

    qm::OrderedMap<QString, std::uint64_t> m_properties;
    std::vector<QMPhotoshopLayer::Ptr> m_layers;
    qm::OrderedMap<QString, qm::Image> m_patterns;
    bool m_isValid = false;
    bool m_isRGB = false;
    bool m_isLarge = false;
    std::uint64_t m_planeBudget = 0;
    std::uint64_t m_inflatedBudget = 0;
    // What the reader is at, for the range error that leaves the constructor.
    QString m_reading;
    QString m_failureReason;
    double m_globalAngle = QMPhotoshopLayer::kDefaultGlobalAngle;
};
