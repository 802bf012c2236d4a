/*
 * Gives tests a filled document and a handshake helper for talking to a device served on this
 * machine. Constructing WyrdlinkDocument installs the symbol compiler, fills the library, then
 * adds the desks' canvases, and the destructor uninstalls the compiler. The order matters, since
 * later items are built from earlier ones: the gradient and shadow from colours, the parameters on
 * a canvas. verifyService works on a browser and device the caller owns and returns once the
 * provider lists the service.
 */
#pragma once

#include <memory>

#include <QJsonObject>

#include "canvas/render/QMBytecodeSymbolCompiler.h"
#include "common/WyrdDeviceTestSupport.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "graphics/QMRectangle.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMShadow.h"
#include "library/QMLibrary.h"
#include "library/QMVariable.h"

namespace qmtest {

// A document of three canvases on two desks (one flipped, one with two symbol parameters)
// and a library of Stylebook colours, a gradient and a shadow beside a colour of usage 3.
struct WyrdlinkDocument {
    // Members are released in reverse order, so this reference to the document goes after those to
    // its canvases and library items.
    std::shared_ptr<QMDocument> document = QMDocument::makeDocument();
    std::shared_ptr<QMCanvas> badge, upside, tile;
    QMLibraryItemPtr ink, paper, sea, dusk, drop;

    WyrdlinkDocument()
    {
        QMBytecodeSymbolCompiler::install();
        QMLibrary *library = document->library();
        document->setStylebookName(QStringLiteral("harbour kit"));
        ink = QMColor::colorWithName(QStringLiteral("Ink"), qm::Color::rgb(0.1, 0.2, 0.3, 0.9), library);
        paper = QMColor::colorWithName(QStringLiteral("Paper"), qm::Color::rgb(1, 1, 0.9), library);
        sea = QMColor::colorWithName(QStringLiteral("Sea"), qm::Color::rgb(0, 0.4, 0.8), library);
        library->setColors({ink, paper, sea});
        dusk = QMGradient::gradientWithName(QStringLiteral("Dusk"), {ink, sea, ink}, {0, 0.25, 1}, library);
        library->setGradients({dusk});
        drop = QMShadow::shadowWithName(QStringLiteral("Drop"), ink, 2, -3, 4, 1, library);
        library->setShadows({drop});
        // A Stylebook gradient takes its colours into the Stylebook.
        dusk->setUsage(4);
        drop->setUsage(4);
        paper->setUsage(3);

        const auto desk = document->desks().front();
        badge = addCanvas(*desk, QStringLiteral("Badge"), qm::Size(40, 30), false);
        upside = addCanvas(*desk, QStringLiteral("Upside"), qm::Size(60, 20), true);
        tile = addCanvas(*document->addNewDesk(), QStringLiteral("Tile"), qm::Size(10, 12), false);
        // Each pass binds one parameter to a rectangle of its own on badge, beside the one
        // addCanvas put there.
        for (const auto &[name, kind, attribute] :
             {std::tuple{"turn", QMVariableKindAngle, "displayRotation"}, std::tuple{"spot", QMVariableKindPoint, "displayFrameOrigin"}}) {
            auto variable = library->addVariableWithName(QString::fromLatin1(name), kind);
            variable->setUsage(QMLibraryItemUsageParameter);
            auto rect = QMRectangle::rectangleWithCanvas(badge.get());
            rect->setFrame(qm::Rect(0, 0, 5, 5));
            badge->rootGroup()->addGraphic(rect);
            rect->useVariable(variable, QString::fromLatin1(attribute));
        }
        // Nothing is edited inside this pair, so whatever closing a change group sets off sees the
        // finished content.
        document->beginChanges();
        document->endChanges();
    }
    ~WyrdlinkDocument() { QMBytecodeSymbolCompiler::uninstall(); }

    static std::shared_ptr<QMCanvas> addCanvas(QMDesk &desk, const QString &name, qm::Size size, bool flipped)
    {
        auto canvas = QMCanvas::canvasWithDesk(&desk);
        desk.addCanvas(canvas);
        canvas->setName(name);
        // Keeps the position the canvas has once it is on the desk and sets only the size.
        canvas->setBounds(qm::Rect(canvas->position(), size));
        canvas->setIsFlipped(flipped);
        auto rect = QMRectangle::rectangleWithCanvas(canvas.get());
        // Reaches to 9, 9, so it fits even the smallest canvas here, the 10 by 12 tile.
        rect->setFrame(qm::Rect(1, 1, 8, 8));
        canvas->rootGroup()->addGraphic(rect);
        return canvas;
    }
};

// The provider greets the service and the device answers with the information: the service
// is then available.
inline bool verifyService(FakeServiceBrowser &browser, WyrdDevice &device, const QString &name, const QJsonObject &info)
{
    // Counted before the service is announced, so older messages cannot pass for the new greeting:
    // with two already received, the wait is for a third.
    const std::size_t before = device.messages().size();
    browser.find(device.service(name));
    if (!device.waitForMessages(before + 1))
        return false;
    int conn = 0;
    // Keeps the last match, so the answer goes out on the connection of the latest record without
    // an event name, not on that of an earlier one.
    for (const auto &record : device.records())
        if (record.event.isEmpty())
            conn = record.conn;
    device.send(conn, info);
    // Sending does not mean the provider has handled the answer, so its list is fetched again on
    // each poll.
    return waitUntil([&] {
        const auto &services = QMWyrdlinkServiceProvider::services();
        return std::find(services.begin(), services.end(), device.service(name)) != services.end();
    });
}

} // namespace qmtest
