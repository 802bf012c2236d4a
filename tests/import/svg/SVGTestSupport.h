#pragma once

#include <optional>
#include <ostream>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include "common/QStringPrinting.h"
#include "import/svg/SVGImporter.h"
#include "import/svg/SVGRecord.h"


namespace svgtest {

// A document around the content, 200 by 100 without viewBox unless the caller gives a root.
inline QByteArray document(const QString &content, const QString &rootAttributes = QStringLiteral(
                                                                 "width=\"200\" height=\"100\""))
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" %1>%2</svg>")
        .arg(rootAttributes, content)
        .toUtf8();
}

inline std::optional<SVGRecordList> parse(const QByteArray &data, SVGImporter *importer = nullptr)
{
    SVGImporter local;
    return (importer ? *importer : local).parseXMLData(data, qm::Size());
}

// The records after the two leading tables, one line each; "none" when parsing failed.
inline QStringList body(const QByteArray &data, bool withGeometry = false, SVGImporter *importer = nullptr)
{
    const std::optional<SVGRecordList> records = parse(data, importer);
    if (!records)
        return {QStringLiteral("none")};
    QStringList lines;
    for (size_t i = 2; i < records->size(); ++i)
        lines << (*records)[i].description(withGeometry);
    return lines;
}

inline QStringList body(const QString &content, bool withGeometry = false)
{
    return body(document(content), withGeometry);
}

// The one drawable of the content (the last record), described.
inline QString only(const QString &content, bool withGeometry = false)
{
    const QStringList lines = body(content, withGeometry);
    return lines.isEmpty() ? QString() : lines.last();
}

inline QByteArray testFile(const QString &name)
{
    QFile file(QStringLiteral(QM_TEST_DATA "/svg/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace svgtest
