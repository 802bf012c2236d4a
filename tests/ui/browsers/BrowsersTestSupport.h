/*
 * Gives browser tests a fixture with a fresh document, its first desk and that desk's first
 * canvas, and helpers that make colours and rectangles and read a widget's pixels. SetUp installs
 * the process-wide pieces first and makes the document after them. Since setting up may itself be
 * recorded for undo, it ends by emptying the undo history.
 */
#pragma once

#include <memory>

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "document/QMUndoManager.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangle.h"
#include "library/QMColor.h"
#include "library/QMLibrary.h"
#include "library/QMStandardLibraryItemMaker.h"
#include "library/QMVariable.h"
#include "platform/UserDefaults.h"

// A document with one desk and canvas, ready for shapes that use library items; undo groups
// are explicit.
class BrowsersTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets a new store, so settings don't pass from one to the next; registering
        // comes second because it goes into the store now in place.
        qm::UserDefaults::setStandardUserDefaults(std::make_unique<qm::UserDefaults>());
        QMDocument::registerDefaults(qm::UserDefaults::standardUserDefaults());
        QMStandardLibraryItemMaker::install();
        QMDocument::registerArchiveClasses();
        document = QMDocument::makeDocument();
        desk = document->desks().front();
        canvas = desk->canvases().front();
        resetUndo();
    }
    // The factory is static and may hold a lambda that captures the fixture, so it must not
    // outlive it.
    void TearDown() override { QMDocument::setLibraryItemDeleteControllerFactory(nullptr); }
    void resetUndo()
    {
        QMUndoManager &undo = *document->undoManager();
        undo.closeEventGroup();
        undo.removeAllActions();
    }
    QMLibrary &library() { return *document->library(); }
    QMLibraryItemPtr color(const QString &name, double red = 0.2)
    {
        return library().addColorWithName(name, qm::Color{red, 0.4, 0.6, 1});
    }
    std::shared_ptr<QMRectangle> rectangle(const QString &name, const QMLibraryItemPtr &fill,
                                           QMGroup *group = nullptr, QMCanvas *in = nullptr)
    {
        // A given `group` wins over the target's root group, so it should belong to the same
        // canvas.
        QMCanvas *target = in ? in : canvas.get();
        auto rect = QMRectangle::rectangleWithCanvas(target);
        rect->setFrame(qm::Rect(10, 10, 40, 30));
        rect->setName(name);
        if (fill)
            rect->setFill(fill);
        (group ? group : target->rootGroup())->addGraphic(rect);
        return rect;
    }
    // The colour of a widget's pixel, in its device-independent coordinates.
    static QColor pixel(QWidget *widget, int x, int y)
    {
        const QImage image = widget->grab().toImage();
        // With a ratio of 2, the point (100, 41) is read at (200, 82) of the grabbed image.
        const double scale = image.devicePixelRatio();
        return image.pixelColor(int(x * scale), int(y * scale));
    }

    std::shared_ptr<QMDocument> document;
    std::shared_ptr<QMDesk> desk;
    std::shared_ptr<QMCanvas> canvas;
};
