#include "import/pdf/QMPDFTilingPattern.h"

#include "import/pdf/QMPDFColor.h"
#include "import/pdf/QMPDFContent.h"
#include "import/pdf/QMPDFGroupLayer.h"
#include "import/pdf/QMPDFPage.h"
#include "import/pdf/QMPDFPaint.h"
#include "import/pdf/QMPDFStream.h"

namespace {

const QMPDFObject &patternEntry(const QMPDFStream &stream, const char *key)
{
    static const QMPDFObject none;
    auto it = stream.dictionary().find(QString::fromLatin1(key));
    return it == stream.dictionary().end() ? none : it->second;
}

} // namespace

std::shared_ptr<QMPDFStream> QMPDFTilingPattern::tilingPatternForName(QMPDFContent &content, const QString &name,
                                                                      bool *colored)
{
    std::shared_ptr<QMPDFStream> pattern = content.resource(QStringLiteral("Pattern"), name).toStream();
    if (pattern && patternEntry(*pattern, "PatternType").toInteger(0) == 1) {
        if (colored)
            *colored = patternEntry(*pattern, "PaintType").toInteger(0) == 1;
        return pattern;
    }
    if (content.page())
        content.page()->reportLimitedSupport(QStringLiteral("Tiling Patterns"));
    return nullptr;
}

void QMPDFTilingPattern::loadTilingPattern(QMPDFContent &content, std::shared_ptr<QMPDFStream> pattern,
                                           std::optional<QMPDFColor> color, std::shared_ptr<QMPDFPaint> paint)
{
    if (!pattern || !paint)
        return;
    content.addOperation([pattern = std::move(pattern), color = std::move(color), paint](QMPDFContent &c) {
        if (!c.canScanNestedStream(*pattern))
            return;
        QMPDFContent nested(pattern, c, true);
        paint->setPatternFrame(nested.rect());
        paint->setPatternColor(color);
        paint->setPatternStep({patternEntry(*pattern, "XStep").toDouble(0), patternEntry(*pattern, "YStep").toDouble(0)});
        paint->setPatternTransform(nested.graphicsState()->transform());
        nested.scan();
        std::shared_ptr<QMPDFGroupLayer> root = nested.rootGroupLayer();
        paint->setPatternLayer(root);
    });
}
