#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "import/psd/QMPhotoshopValue.h"

class QMData;

// One action descriptor of a Photoshop document: a class identifier and typed items by key,
// kept as read.
class QMPhotoshopDescriptor {
public:
    using Ptr = std::shared_ptr<QMPhotoshopDescriptor>;
    using Items = qm::OrderedMap<QString, std::shared_ptr<QMPhotoshopItem>>;
    // Descriptors, lists and references nest at most this deep; deeper ones are damage.
    static constexpr int kMaxDepth = 64;

    // Reads a descriptor at the reader's position and leaves the reader after it. `depth` is
    // the nesting of the caller; past kMaxDepth it raises QMPhotoshopDamagedError.
    static Ptr descriptorFromData(QMData &data, int depth = 0);

    const QString &name() const { return m_name; }
    const QString &classID() const { return m_classID; }
    const Items &items() const { return m_items; }
    std::shared_ptr<QMPhotoshopItem> item(const QString &key) const;

    // "RGBC": the colour of "Rd  ", "Grn " and "Bl  " out of 255; "UnsC": white; else none.
    // Linear-light components come out sRGB-encoded, as the document's pixels do.
    std::optional<qm::Color> color() const;
    // Whether the colours are in linear light, as in 32-bit documents.
    bool isLinearLight() const { return m_isLinearLight; }
    void setLinearLight(bool value) { m_isLinearLight = value; }

    // "Descriptor 'class' 'name'" and a line per item, indented by offset + 2 spaces.
    QString dumpWithOffset(int offset) const;

private:
    // The colour as the items give it.
    std::optional<qm::Color> storedColor() const;

    QString m_name;
    QString m_classID;
    Items m_items;
    bool m_isLinearLight = false;
};

// An item or descriptor item of a descriptor that may be missing; none when either is.
std::shared_ptr<QMPhotoshopItem> qmPhotoshopItemOf(const QMPhotoshopDescriptor *descriptor, const char *key);
std::shared_ptr<QMPhotoshopDescriptor> qmPhotoshopDescriptorOf(const QMPhotoshopDescriptor *descriptor,
                                                               const char *key);

// A string the file may leave out (an empty count, bytes that are not UTF-8) stored as "".
inline QString qmPhotoshopString(const std::optional<QString> &text)
{
    return text.value_or(QString(QLatin1String("")));
}
