#pragma once

#include <QHash>
#include <QString>

// An element's attributes as the SVG parser reads them: lower-cased names ("viewbox",
// "href" for any name ending in it) to their values as written.
using SVGAttributes = QHash<QString, QString>;
