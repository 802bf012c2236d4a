#pragma once

#include <memory>
#include <optional>

#include <QString>

class QMPDFColor;
class QMPDFContent;
class QMPDFPaint;
class QMPDFStream;

// Tiling patterns of a content's resources: the cell is scanned as a nested content after the
// colour operator that named it, and its layers become the paint's pattern group.
class QMPDFTilingPattern {
public:
    // The pattern stream, with colored set from its PaintType; nothing (and "Tiling Patterns"
    // reported) for shading patterns and names the resources lack.
    static std::shared_ptr<QMPDFStream> tilingPatternForName(QMPDFContent &content, const QString &name, bool *colored);
    static void loadTilingPattern(QMPDFContent &content, std::shared_ptr<QMPDFStream> pattern,
                                  std::optional<QMPDFColor> color, std::shared_ptr<QMPDFPaint> paint);
};
