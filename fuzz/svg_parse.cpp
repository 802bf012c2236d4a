// SVG files from outside (opened, imported, pasted): the XML reader under its limits, the
// walk over the element tree with its references, and each value parser on raw text.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include "import/svg/SVGCSSStyleParser.h"
#include "import/svg/SVGColorParser.h"
#include "import/svg/SVGCoordinateParser.h"
#include "import/svg/SVGImporter.h"
#include "import/svg/SVGPathParser.h"
#include "import/svg/SVGPointParser.h"
#include "import/svg/SVGTransformParser.h"
#include "platform/Logger.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    qm::Logger::setEchoEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    SVGImporter importer;
    if (const std::optional<SVGRecordList> records = importer.parseXMLData(bytes, qm::Size(10, 10))) {
        (void)SVGImporter::checkObjects(*records);
        for (const SVGRecord &record : *records)
            (void)record.description();
    }

    // The value parsers read attribute text of any shape.
    if (size <= 4096) {
        const QString text = QString::fromUtf8(bytes);
        SVGPathParser paths;
        (void)paths.parseString(text);
        (void)SVGPointParser::parseString(text);
        (void)SVGTransformParser::parseString(text);
        (void)SVGColorParser::parseString(text);
        (void)SVGCSSStyleParser::parseString(text);
        (void)SVGCoordinateParser::parseString(text, 100.0);
        const SVGAttributes attributes{{QStringLiteral("viewbox"), text}, {QStringLiteral("preserveaspectratio"), text}};
        (void)SVGCoordinateParser::parseViewBoxForAttributes(attributes, 100, 50);
    }
    return 0;
}
