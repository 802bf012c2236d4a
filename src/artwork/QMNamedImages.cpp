#include "artwork/QMNamedImages.h"

#include <map>

namespace {

// A node-based map: kept images never move, so references handed out stay valid.
std::map<QString, qm::Image> &namedImageTable()
{
    static std::map<QString, qm::Image> table;
    return table;
}

} // namespace

const qm::Image *QMNamedImages::imageNamed(const QString &name)
{
    const auto &table = namedImageTable();
    const auto it = table.find(name);
    return it == table.end() ? nullptr : &it->second;
}

const qm::Image &QMNamedImages::registerImage(const QString &name, const qm::Image &image)
{
    return namedImageTable().try_emplace(name, image).first->second;
}
