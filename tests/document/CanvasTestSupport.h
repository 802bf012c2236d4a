#pragma once

#include <memory>

#include "DocumentTestSupport.h"
#include "common/CanvasBuilding.h"
#include "graphics/QMFrame.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangle.h"
#include "library/QMStandardLibraryItemMaker.h"

// A new document whose first canvas is ready for graphics, with empty undo stacks.
class CanvasTest : public DocumentTest {
protected:
    // Empty stacks; registrations outside explicit groups still open groups of their own.
    static void resetUndo(QMDocument &document)
    {
        document.undoManager()->closeEventGroup();
        document.undoManager()->removeAllActions();
    }
    void SetUp() override
    {
        DocumentTest::SetUp();
        QMStandardLibraryItemMaker::install();
        QMCanvas::registerArchiveClasses();
        document = QMDocument::makeDocument();
        desk = document->desks().front();
        canvas = desk->canvases().front();
        // OS X targets: the canvas's default origin is its bottom left corner, y up.
        document->setOperatingSystem(1);
        resetUndo(*document);
    }
    // A rectangle added to the group (the root group by default) at (x, y, w, h).
    std::shared_ptr<QMRectangle> addRectangle(double x, double y, double w, double h, QMGroup *group = nullptr)
    {
        auto rect = QMRectangle::rectangleWithCanvas(canvas.get());
        rect->setFrame(qm::Rect(x, y, w, h));
        (group ? group : canvas->rootGroup())->addGraphic(rect);
        resetUndo(*document);
        return rect;
    }
    std::shared_ptr<QMFrame> addFrame(double x, double y, double w, double h, QMGroup *group = nullptr)
    {
        auto frame = QMFrame::frameWithCanvas(canvas.get());
        frame->setFrame(qm::Rect(x, y, w, h));
        (group ? group : canvas->rootGroup())->addGraphic(frame);
        resetUndo(*document);
        return frame;
    }
    // Any graphic at that frame, added like the others.
    template <class T>
    std::shared_ptr<T> add(std::shared_ptr<T> graphic, const qm::Rect &frame, QMGroup *group = nullptr)
    {
        graphic->setFrame(frame);
        (group ? group : canvas->rootGroup())->addGraphic(graphic);
        resetUndo(*document);
        return graphic;
    }
    std::shared_ptr<QMGroup> addGroup(QMGroup *parent = nullptr)
    {
        auto group = QMGroup::groupWithCanvas(canvas.get());
        (parent ? parent : canvas->rootGroup())->addGraphic(group);
        resetUndo(*document);
        return group;
    }
    // A canvas of that name and size added to the desk.
    std::shared_ptr<QMCanvas> addCanvas(const QString &name, qm::Size size) { return addCanvasTo(*desk, name, size); }
    QMCanvas::GraphicSet setOf(std::initializer_list<QMGraphic::Ptr> graphics) { return QMCanvas::GraphicSet(graphics); }

    std::shared_ptr<QMDocument> document;
    std::shared_ptr<QMDesk> desk;
    std::shared_ptr<QMCanvas> canvas;
};
