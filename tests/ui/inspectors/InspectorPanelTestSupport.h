/*
 * Builds small documents for tests, one step on top of the other: a canvas on the selected desk,
 * then rectangles on that canvas, with shared pointers to each part kept for the test.
 */
#pragma once

#include <memory>
#include <vector>

#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangle.h"

namespace qmtest {

// A new document whose selected desk holds a new 400 × 300 canvas.
struct CanvasDocument {
    CanvasDocument()
    {
        document = QMDocument::makeDocument();
        desk = document->selectedDesk();
        canvas = QMCanvas::canvasWithDesk(desk.get());
        desk->addCanvas(canvas);
        canvas->setSize({400, 300});
    }
    std::shared_ptr<QMDocument> document;
    std::shared_ptr<QMDesk> desk;
    std::shared_ptr<QMCanvas> canvas;
};

// That canvas holding two rectangles, 40 and 70 points wide.
struct TwoRectanglesDocument : CanvasDocument {
    TwoRectanglesDocument()
    {
        // The base constructor has already run, so the canvas exists. Both rectangles start at
        // (10, 10) and overlap; rectangles[0] is 40 wide and rectangles[1] 70.
        for (double width : {40.0, 70.0}) {
            auto rectangle = QMRectangle::rectangleWithCanvas(canvas.get());
            rectangle->setFrame(qm::Rect(10, 10, width, 30));
            canvas->rootGroup()->addGraphic(rectangle);
            rectangles.push_back(rectangle);
        }
    }
    std::vector<std::shared_ptr<QMRectangle>> rectangles;
};

} // namespace qmtest
