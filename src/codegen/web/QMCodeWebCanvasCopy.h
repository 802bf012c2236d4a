#pragma once

#include <memory>

#include "codegen/core/QMCode.h"

class QMCanvas;
class QMCanvasClone;
class QMLibrary;

// The web pages draw y down from the top-left corner of the canvas. A canvas drawn otherwise
// (y up, or its origin moved) is generated from a flipped copy with its origin there; the
// selection is carried over by each graphic's place in the tree.
struct QMCodeWebCanvasCopy {
    std::shared_ptr<QMCanvasClone> clone; // null when no copy was made
    std::shared_ptr<QMCanvas> canvas;     // the copy's canvas (keeps the clone alive), or the original
    std::shared_ptr<QMLibrary> library;
    QMCode::GraphicSet selection;

    static bool drawsFromTopLeft(const QMCanvas &canvas);
    // The copy, with symbols replaced by their content when asked (a selected symbol's content
    // is then selected too); the original inputs when the canvas cannot be copied.
    static QMCodeWebCanvasCopy copyOf(const std::shared_ptr<QMCanvas> &canvas, const QMCode::GraphicSet &selection,
                                      const std::shared_ptr<QMLibrary> &library, bool replaceSymbols);
};
