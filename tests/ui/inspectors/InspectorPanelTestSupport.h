#pragma once

#include <memory>
#include <vector>

#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangle.h"

namespace qmtest {

// A new document with a 400 × 300 canvas holding two rectangles, 40 and 70 points wide.
struct TwoRectanglesDocument {
    TwoRectanglesDocument()
    {
        document = QMDocument::makeDocument();
        desk = document->selectedDesk();
        canvas = QMCanvas::canvasWithDesk(desk.get());
        desk->addCanvas(canvas);
        canvas->setSize({400, 300});
        for (double width : {40.0, 70.0}) {
            auto rectangle = QMRectangle::rectangleWithCanvas(canvas.get());
            rectangle->setFrame(qm::Rect(10, 10, width, 30));
            canvas->rootGroup()->addGraphic(rectangle);
            rectangles.push_back(rectangle);
        }
    }
    std::shared_ptr<QMDocument> document;
    std::shared_ptr<QMDesk> desk;
    std::shared_ptr<QMCanvas> canvas;
    std::vector<std::shared_ptr<QMRectangle>> rectangles;
};

} // namespace qmtest
