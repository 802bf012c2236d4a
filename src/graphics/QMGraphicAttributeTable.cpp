/*
 * Keeps a class's attributes in a list and maps each name to a position in it, so a lookup goes
 * from name to position to attribute. A table derived from a base first assembles its full list,
 * then delegates to the plain constructor, which alone builds the index.
 */
#include "graphics/QMGraphicAttributeTable.h"

#include <algorithm>

QMGraphicAttributeTable::QMGraphicAttributeTable(List attributes) : m_attributes(std::move(attributes))
{
    // Names A, B, A index A at 0 and B at 1; without the contains check, insert would overwrite A
    // with 2. Null entries stay in the list unindexed.
    for (qsizetype i = 0; i < qsizetype(m_attributes.size()); ++i)
        if (const auto &attribute = m_attributes[size_t(i)]; attribute && !m_indexOfName.contains(attribute->name()))
            m_indexOfName.insert(attribute->name(), i);
}

namespace {

QMGraphicAttributeTable::List attributesOfBaseAndAdded(const QMGraphicAttributeTable &base,
                                                       std::initializer_list<const char *> dropped,
                                                       QMGraphicAttributeTable::List added)
{
    QMGraphicAttributeTable::List list;
    for (const auto &attribute : base.attributes()) {
        const bool drop = attribute && std::any_of(dropped.begin(), dropped.end(), [&](const char *name) {
                              return attribute->name() == QLatin1String(name);
                          });
        if (attribute && !drop)
            list.push_back(attribute);
    }
    // Dropping filters the base only, so an added attribute may reuse a dropped name.
    list.insert(list.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    return list;
}

} // namespace

QMGraphicAttributeTable::QMGraphicAttributeTable(const QMGraphicAttributeTable &base,
                                                 std::initializer_list<const char *> dropped, List added)
    : QMGraphicAttributeTable(attributesOfBaseAndAdded(base, dropped, std::move(added)))
{
}

QMGraphicAttribute::Ptr QMGraphicAttributeTable::attributeWithName(const QString &name) const
{
    const auto found = m_indexOfName.constFind(name);
    return found == m_indexOfName.constEnd() ? nullptr : m_attributes[size_t(*found)];
}
