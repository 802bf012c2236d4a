#pragma once

#include <initializer_list>
#include <vector>

#include <QHash>
#include <QString>

#include "graphics/QMGraphicAttribute.h"

// The attributes every graphic of one class offers, built once per class: the list in display
// order and an index by name, so a lookup builds nothing.
class QMGraphicAttributeTable {
public:
    using List = std::vector<QMGraphicAttribute::Ptr>;

    explicit QMGraphicAttributeTable(List attributes);
    // The base's attributes but those named in dropped, then the added ones.
    QMGraphicAttributeTable(const QMGraphicAttributeTable &base, std::initializer_list<const char *> dropped,
                            List added);

    const List &attributes() const { return m_attributes; }
    // The first attribute of the name, or none.
    QMGraphicAttribute::Ptr attributeWithName(const QString &name) const;

private:
    List m_attributes;
    QHash<QString, qsizetype> m_indexOfName;
};
