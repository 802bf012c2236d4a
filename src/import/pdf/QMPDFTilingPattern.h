#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "platform/AffineTransform.h"
#include "platform/BezierPath.h"
#include "platform/Color.h"

class QMPDFColor;
class QMPDFContent;
class QMPDFGroupLayer;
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

    // The cells of a loaded pattern whose frames meet an area: columns i0…i1 and rows j0…j1 of
    // the lattice, each cell moved by shift(i, j) from where the pattern group has its layers.
    struct Tiles {
        double i0, i1, j0, j1;
        qm::AffineTransform toPattern, toPage;
        qm::Point step;
        double count() const { return (i1 - i0 + 1) * (j1 - j0 + 1); }
        qm::AffineTransform shift(double i, double j) const;
    };
    // None when the pattern has no cell, a zero step or a singular matrix.
    static std::optional<Tiles> tilesCovering(const QMPDFPaint &paint, const qm::Rect &area);

    // The pattern's cells repeated over the path's area as a group clipped to the path (an
    // uncoloured pattern's shapes in its colour), their graphics taken from the page's budget;
    // none when that budget cannot hold them.
    static std::shared_ptr<QMPDFGroupLayer> tiledLayer(QMPDFContent &content, const QMPDFPaint &paint,
                                                       const qm::BezierPath &path);
    // The cell's colour averaged over its frame, its alpha the share the cell covers.
    static std::optional<qm::Color> averageColor(const QMPDFPaint &paint);
};
