/*
 * Fixture for tests of the OS X and iOS Objective-C generators. SetUp installs them, the helpers
 * put named graphics on the base's canvas and items in the document's library, and generator() or
 * mainText() turns the result into code. Graphics are collected when generator() is called, so a
 * test has to place them first.
 */
#pragma once

#include <memory>
#include <ostream>

#include "codegen/core/QMCodeDocumentGenerator.h"
#include "codegen/objc/QMCodeIOSObjectiveC.h"
#include "codegen/objc/QMCodeOSXObjectiveC.h"
#include "document/CanvasTestSupport.h"
#include "graphics/QMOval.h"
#include "graphics/QMRoundedRectangle.h"
#include "library/QMColor.h"
#include "library/QMShadow.h"

// GoogleTest finds this by the argument's type and prints readable text when a comparison fails.
// The quotes make empty strings and trailing spaces visible.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// Both Objective-C generators installed; graphics placed as the tools make them (anchored at
// their rectangle's origin) and library items local to the drawing code. The base is a canvas
// test, or one that also draws with the renderers.
template <class Base>
class ObjectiveCTestOn : public Base {
protected:
    static constexpr int kOSX = 1;
    static constexpr int kIOS = 2;

    void SetUp() override
    {
        Base::SetUp();
        QMCodeDocumentGenerator::install();
        QMCodeOSXObjectiveC::install();
        QMCodeIOSObjectiveC::install();
    }

    // Base is a template parameter, so its members are found only through this->.
    std::shared_ptr<QMLibrary> library() const { return this->document->sharedLibrary(); }

    template <class T>
    std::shared_ptr<T> placed(std::shared_ptr<T> graphic, const QString &name, const qm::Rect &rect)
    {
        graphic->setName(name);
        // The anchor carries the position and the frame is relative to it. Rect(10, 20, 30, 40)
        // gives anchor (10, 20) and frame (0, 0, 30, 40); repeating the origin in the frame would
        // count it twice.
        graphic->setAnchor(rect.origin);
        graphic->setFrame(qm::Rect(0, 0, rect.size.width, rect.size.height));
        this->canvas->rootGroup()->addGraphic(graphic);
        return graphic;
    }
    std::shared_ptr<QMRectangle> rectangle(const QString &name, const qm::Rect &rect)
    {
        return placed(QMRectangle::rectangleWithCanvas(this->canvas.get()), name, rect);
    }
    std::shared_ptr<QMRoundedRectangle> roundedRectangle(const QString &name, const qm::Rect &rect)
    {
        return placed(QMRoundedRectangle::roundedRectangleWithCanvas(this->canvas.get()), name, rect);
    }
    std::shared_ptr<QMOval> oval(const QString &name, const qm::Rect &rect)
    {
        return placed(QMOval::ovalWithCanvas(this->canvas.get()), name, rect);
    }
    QMLibraryItemPtr color(const QString &name, const qm::Color &value = qm::Color::rgb(1, 0, 0))
    {
        auto made = library()->addColorWithName(name, value);
        made->setUsage(0);
        return made;
    }
    QMLibraryItemPtr shadow(const QString &name, const QMLibraryItemPtr &shadowColor, double x, double y, double blur,
                            double opacity = 1)
    {
        auto made = library()->addShadowWithName(name, shadowColor, x, y, blur, opacity);
        made->setUsage(0);
        return made;
    }

    // A generator of the target for the selection (the whole canvas by default).
    std::shared_ptr<QMCodeObjectiveC> generator(int target, int memoryManagement = 0, int version = 0,
                                                const QMCode::GraphicSet *selection = nullptr)
    {
        // Hidden graphics are left out of the default selection.
        const auto graphics = this->canvas->allNonHiddenGraphics();
        const QMCode::GraphicSet all(graphics.begin(), graphics.end());
        // Version 0 means the defaults, 70 for iOS and 110 for OS X. Another value goes to both,
        // so 80 passes 80 and 80, whichever target is chosen.
        const int ios = version ? version : 70, osx = version ? version : 110;
        // The cast gives null when the target's generator is not an Objective-C one, so pass kOSX
        // or kIOS.
        return std::dynamic_pointer_cast<QMCodeObjectiveC>(QMCode::codeForCanvas(
            this->canvas, selection ? *selection : all, library(), target, memoryManagement, ios, osx, 0,
            QStringLiteral("Stylebook")));
    }
    QString mainText(int target, int memoryManagement = 0, int version = 0)
    {
        auto code = generator(target, memoryManagement, version);
        // Has to run before the resources are read. std::get then throws if the main resource
        // holds something other than text.
        code->generate();
        return std::get<QString>(code->resources().at(code->mainResource()));
    }
};

using ObjectiveCTest = ObjectiveCTestOn<CanvasTest>;
