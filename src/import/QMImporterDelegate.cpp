/*
 * Supplies the delegate's destructor and its default of no page limit.
 */
#include "import/QMImporterDelegate.h"

#include <limits>

QMImporterDelegate::~QMImporterDelegate() = default;

std::size_t QMImporterDelegate::importPageLimit() const
{
    return std::numeric_limits<std::size_t>::max();
}
