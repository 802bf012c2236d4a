#pragma once

#include <memory>
#include <vector>

#include "import/psd/QMPhotoshopItem.h"

class QMData;

// A reference of a descriptor item: its items in file order.
class QMPhotoshopReference {
public:
    using Ptr = std::shared_ptr<QMPhotoshopReference>;

    static Ptr referenceFromData(QMData &data, int depth = 0);

    const std::vector<QMPhotoshopItem::Ptr> &items() const { return m_items; }

private:
    std::vector<QMPhotoshopItem::Ptr> m_items;
};
