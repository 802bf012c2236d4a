/*
 * Reads swatch sections into an ordered list of distinct colours with names, then turns that list
 * into library items. setup() parses the data and import() walks its result, so setup() has to run
 * first. The list is stored once the whole file has been read, and a file cut short raises an
 * error instead of leaving part of its colours behind.
 */
#include "import/QMAdobeColorImporter.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "import/QMData.h"
#include "import/QMUniformTypes.h"
#include "library/QMColor.h"

namespace {

double unit(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

// Device CMYK without colour management: each ink takes away from its channel.
qm::Color colorFromCMYK(double c, double m, double y, double k)
{
    // Inks are clamped first because a 16-bit component divided by 10000 can reach about 6.55,
    // which would make a channel negative.
    c = unit(c), m = unit(m), y = unit(y), k = unit(k);
    // Full cyan alone gives (0, 1, 1), and k = 1 gives black whatever the other inks are.
    return qm::Color::rgb((1 - c) * (1 - k), (1 - m) * (1 - k), (1 - y) * (1 - k), 1, qm::ColorSpace::DeviceRGB);
}

} // namespace

QString QMAdobeColorImporter::mainUTI()
{
    return QMUniformTypes::adobeColorSwatches();
}

void QMAdobeColorImporter::registerImporterClass()
{
    QMImporter::registerImporterClass({
        className(),
        {},
        5,
        mainUTI(),
        {},
        [](const QByteArray &data, const QString &type, QMDocument &document) -> QMImporter::Ptr {
            return std::make_shared<QMAdobeColorImporter>(data, type, document);
        },
    });
}

QMAdobeColorImporter::QMAdobeColorImporter(const QByteArray &data, const QString &type, QMDocument &document)
    : QMImporter(data, type, document)
{
}

std::optional<qm::Color> QMAdobeColorImporter::nsColorInSpace(int space, double w, double x, double y, double z)
{
    switch (space) {
    case 0:
        return qm::Color::rgb(w / 65535, x / 65535, y / 65535);
    case 1:
        return qm::Color::hsb(w / 65535, x / 65535, y / 65535);
    case 2:
        // This space stores ink upside down: component 0 is full ink and 65535 is none.
        return colorFromCMYK(1 - w / 65535, 1 - x / 65535, 1 - y / 65535, 1 - z / 65535);
    case 8:
        // Component 0 is black, 5000 mid grey and 10000 white; larger values are held at white.
        return qm::Color::white(unit(w / 10000));
    case 9:
        return colorFromCMYK(w / 10000, x / 10000, y / 10000, z / 10000);
    default:
        return std::nullopt;
    }
}

void QMAdobeColorImporter::setup()
{
    QMData reader(data());
    std::vector<std::pair<qm::Color, QString>> colors;
    // Maps a colour to its place in the list. Places are used rather than pointers because the
    // vector may move its elements as it grows. Alpha is left out of the key since these colours
    // are all opaque.
    std::map<std::tuple<double, double, double, int>, std::size_t> indexOfColor;
    int section = 0, record = 0;
    try {
        // An empty file is no swatch file: it fails as one cut before its first header.
        if (reader.remaining() == 0)
            reader.readSignedShort();
        while (reader.remaining() > 0) {
            ++section;
            // Zero means the reader is still in the section's header, and the error text below
            // depends on this.
            record = 0;
            const int version = reader.readSignedShort();
            const int count = reader.readSignedShort();
            for (int i = 0; i < count; ++i) {
                record = i + 1;
                const int space = reader.readSignedShort();
                const double w = reader.readUnsignedShort(), x = reader.readUnsignedShort();
                const double y = reader.readUnsignedShort(), z = reader.readUnsignedShort();
                QString name;
                if (version == 2) {
                    name = reader.readUnicodeString().value_or(QString());
                    // Names end with a zero in the file; it is no part of them.
                    if (name.endsWith(QChar(0)))
                        name.chop(1);
                }
                // The colour is judged after the name has been read, so a skipped record still
                // leaves the reader at the start of the next one.
                const std::optional<qm::Color> color = nsColorInSpace(space, w, x, y, z);
                if (!color)
                    continue;
                // A colour met again takes the later name.
                const auto [entry, added] = indexOfColor.emplace(
                    std::make_tuple(color->red, color->green, color->blue, int(color->space)), colors.size());
                // A repeated colour keeps its first place in the list. When a version 2 section
                // repeats the colours of a version 1 section, the order stays and the names are
                // filled in.
                if (added)
                    colors.emplace_back(*color, name);
                else
                    colors[entry->second].second = name;
            }
        }
    } catch (const QMDataRangeError &) {
        // An empty file throws before the loop has counted a section, so it is reported as ending
        // in the header of section 1.
        section = std::max(section, 1);
        // A file cut in the third record of its first section is reported as ending inside colour
        // 3 of section 1.
        throw QMDataRangeError(record ? QStringLiteral("the file ends inside colour %1 of section %2")
                                            .arg(record)
                                            .arg(section)
                                            .toStdString()
                                      : QStringLiteral("the file ends inside the header of section %1")
                                            .arg(section)
                                            .toStdString());
    }
    // Only a file read to its end counts.
    m_colorsToNames = std::move(colors);
}

bool QMAdobeColorImporter::import()
{
    for (const auto &[color, name] : m_colorsToNames) {
        QMLibraryItemPtr item = libraryColorForNSColor(color, IntentNone);
        // Only colours this import made take the swatch's name: renaming one the library
        // had would change identifiers in code the user already has.
        if (!name.isEmpty() && didCreateLibraryItem(item)) {
            const QString available = availableName(name, false, QMColor::defaultName());
            undoable([&] { item->setName(available); });
        }
        // This runs for colours the library already had as well, with or without a name.
        addItemToLibrary(item);
    }
    return true;
}
