/*
 * Provides a filled document and a stand-alone recorder for item editing requests. The fixture
 * builds library items and boxes, then empties the undo history, so a test starts with nothing to
 * undo; select() keeps the canvas selection and the object controller in step. The recorder notes
 * each request, shows one reused popover beside the asking view and tells that view when the
 * popover closes. The fixture only holds the recorder: a test has to pass it to the view it
 * examines.
 */
#pragma once

// A document whose library has a colour with a derived child, a gradient, an image and a
// shadow, and rectangles that use them; an item editor that records what it was asked.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangle.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMImage.h"
#include "library/QMLibrary.h"
#include "library/QMShadow.h"
#include "library/QMVariable.h"
#include "platform/UndoManager.h"
#include "ui/QMLibraryItemEditorProtocol.h"
#include "ui/QMPopoverStatusUpdateProtocol.h"
#include "ui/controls/QMPopover.h"
#include "ui/controls/QMObjectController.h"

namespace qmtest {

// Records each request and, as the inspector does, shows a real popover beside the view: it
// closes on a press outside it and then tells the view that editing stopped.
struct RecordingItemEditor : QMLibraryItemEditorProtocol {
    struct Call {
        QString kind;
        QMLibraryItemPtr item;
        QWidget *view;
    };
    std::vector<Call> calls;
    // Becomes null by itself when the view is destroyed, so the closing handler cannot reach a
    // deleted widget.
    QPointer<QWidget> editing;
    // Counts calls of stopEditing() only; a popover closed by a press outside does not raise it.
    int stops = 0;
    std::unique_ptr<QMPopover> popover;

    void record(const char *kind, const QMLibraryItemPtr &item, QWidget *view)
    {
        calls.push_back({QString::fromLatin1(kind), item, view});
        // Must come before the new view is stored: the closing handler reads the editing field,
        // and the view that had the popover until now is the one to be told.
        if (popover && popover->isShown())
            popover->closeDirectly();
        editing = view;
        // A request without a view is recorded too, but there is nothing to show a popover beside.
        if (!view)
            return;
        if (!popover) {
            popover = std::make_unique<QMPopover>();
            auto *content = new QWidget;
            content->resize(160, 100);
            popover->setContentWidget(content);
            // Set once, as the popover is reused. It captures this, so the recorder must stay
            // where it is once a popover exists.
            popover->popoverWillClose = [this] {
                // The cast gives null both for a view that is gone and for one that does not take
                // such messages; neither is called.
                if (auto *listener = dynamic_cast<QMPopoverStatusUpdateProtocol *>(editing.data()))
                    listener->editingWasStopped();
                editing = nullptr;
            };
        }
        popover->showRelativeToRect(view->rect(), view, Qt::RightEdge);
    }
    void editColor(const std::shared_ptr<QMColor> &c, QWidget *v) override { record("color", c, v); }
    void editGradient(const std::shared_ptr<QMGradient> &g, QWidget *v) override { record("gradient", g, v); }
    void editShadow(const std::shared_ptr<QMShadow> &s, QWidget *v) override { record("shadow", s, v); }
    void editImage(const std::shared_ptr<QMImage> &i, QWidget *v) override { record("image", i, v); }
    void editVariable(const std::shared_ptr<QMVariable> &x, QWidget *v) override { record("variable", x, v); }
    QWidget *lastViewUsedForEditingItem() const override { return editing; }
    void stopEditing() override
    {
        ++stops;
        if (popover && popover->isShown())
            popover->closeDirectly();
        // Also covers the case in which no popover was open and so no closing handler ran.
        editing = nullptr;
    }
};

struct LibraryPickerFixture {
    LibraryPickerFixture()
    {
        QMDocument::registerArchiveClasses(); // the maker of new library items
        document = QMDocument::makeDocument();
        library = document->library();
        canvas = document->desks().front()->canvases().front();
        sky = library->addColorWithName(QStringLiteral("Sky"), qm::Color::rgb(0.2, 0.5, 0.9));
        skyDark = library->addColorWithName(QStringLiteral("Sky Dark"), qm::Color::rgb(0.1, 0.25, 0.45));
        // The library hands items back as the general type, hence the conversion before a parent
        // can be set.
        QMColor::asColor(skyDark)->setParentColor(sky);
        dawn = library->addGradientWithName(QStringLiteral("Dawn"), sky, library->whiteColor());
        logo = library->addImageWithName(QStringLiteral("Logo"));
        drop = library->addShadowWithName(QStringLiteral("Drop"), library->blackColor(), 1, -1, 2, 1);
        // boxes[0] is filled with the plain colour and boxes[1] with the gradient; both have the
        // same frame.
        for (const auto &fill : {sky, dawn}) {
            auto box = QMRectangle::rectangleWithCanvas(canvas.get());
            box->setFrame(qm::Rect(10, 10, 40, 30));
            box->setFill(fill);
            canvas->rootGroup()->addGraphic(box);
            boxes.push_back(box);
        }
        // The open group is closed first, so that the set-up's changes are in the history when it
        // is emptied.
        document->undoManager()->closeEventGroup();
        document->undoManager()->removeAllActions();
    }
    // Selected on the canvas too: only selected graphics tell their observers of changes.
    void select(std::vector<std::shared_ptr<QMRectangle>> selected)
    {
        QMCanvas::GraphicSet graphics;
        for (const auto &box : selected)
            graphics.insert(box);
        canvas->setSelection(graphics);
        // The controller takes general objects, so the pointers are converted in their given
        // order. An empty selection clears both sides.
        std::vector<std::shared_ptr<qm::KVObject>> objects(selected.begin(), selected.end());
        controller.setSelectedObjects(std::move(objects));
    }
    std::shared_ptr<QMDocument> document;
    // Belongs to the document and is valid only as long as that lives.
    QMLibrary *library = nullptr;
    std::shared_ptr<QMCanvas> canvas;
    QMLibraryItemPtr sky, skyDark, dawn, logo, drop;
    std::vector<std::shared_ptr<QMRectangle>> boxes;
    QMObjectController controller;
    RecordingItemEditor editor;
};

} // namespace qmtest
