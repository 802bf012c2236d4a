#pragma once

#include <memory>
#include <ostream>

#include "codegen/core/QMCode.h"
#include "codegen/core/QMCodeDocumentGenerator.h"
#include "codegen/core/QMCodeProcedural.h"
#include "codegen/objc/QMCodeIOSObjectiveC.h"
#include "codegen/objc/QMCodeOSXObjectiveC.h"
#include "codegen/swift-csharp/QMCodeIOSMonoTouch.h"
#include "codegen/swift-csharp/QMCodeIOSSwift.h"
#include "codegen/swift-csharp/QMCodeOSXSwift.h"
#include "document/CanvasTestSupport.h"
#include "document/QMCodeViewInterface.h"
#include "document/QMUndoManager.h"
#include "graphics/QMFrame.h"
#include "graphics/QMRectangle.h"
#include "library/QMValueProviderExpression.h"
#include "library/QMVariable.h"

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// A code pane that keeps the last main text it was shown, with its identifiers, and counts the
// warnings of the last update. It takes the text as the code pane does, perhaps spliced, and
// joins it, as the pane's worker does.
class LiveCodePane : public QMCodeViewInterface {
public:
    bool isFirstResponder() const override { return false; }
    void setCode(const QMGeneratedCode &code) override
    {
        const std::optional<qm::SplicedText> main = code.mainText();
        text = main ? main->toString() : QString();
        spliced += main && main->isSpliced() ? 1 : 0;
        identifiers = code.allIdentifiers();
    }
    void setWarnings(const QMCodeWarningList &list) override { warnings = list.size(); }

    QString text;
    QMCodeIdentifiers identifiers;
    std::size_t warnings = 0;
    int spliced = 0; // updates whose text came spliced
};

// A canvas named icon with the three generators installed.
// The targets of the three generators.
constexpr int kOSXSwift = 64, kIOSSwift = 128, kCSharp = 4;

class SwiftCSharpTest : public CanvasTest {
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        QMCodeDocumentGenerator::install();
        QMCodeOSXSwift::install();
        QMCodeIOSSwift::install();
        QMCodeIOSMonoTouch::install();
        canvas->setName(QStringLiteral("icon"));
    }

    std::shared_ptr<QMLibrary> library() const { return document->sharedLibrary(); }

    // A new generator of the target for the selection, not yet generated.
    template <class T>
    std::shared_ptr<T> generator(const QMCode::GraphicSet &selection = {}, int osxVersion = 100)
    {
        return std::dynamic_pointer_cast<T>(QMCode::codeForCanvas(canvas, selection, library(), T::kTarget, 0, 70,
                                                                  osxVersion, 0, QStringLiteral("Stylebook")));
    }

    template <class T>
    QString mainText(const QMCode::GraphicSet &selection = {})
    {
        auto code = generator<T>(selection);
        code->generate();
        return std::get<QString>(code->resources().at(code->mainResource()));
    }

    // Placed as the tools place them: the anchor at the rectangle's origin.
    template <class T>
    std::shared_ptr<T> placed(std::shared_ptr<T> graphic, const QString &name, const qm::Rect &rect)
    {
        graphic->setName(name);
        graphic->setAnchor(rect.origin);
        graphic->setFrame(qm::Rect(0, 0, rect.size.width, rect.size.height));
        canvas->rootGroup()->addGraphic(graphic);
        return graphic;
    }
    std::shared_ptr<QMRectangle> rectangleAt(const QString &name, const qm::Rect &rect)
    {
        return placed(QMRectangle::rectangleWithCanvas(canvas.get()), name, rect);
    }
    std::shared_ptr<QMFrame> frameAt(const QString &name, const qm::Rect &rect)
    {
        return placed(QMFrame::frameWithCanvas(canvas.get()), name, rect);
    }

    std::shared_ptr<QMVariable> numberVariable(const QString &name, double value, int usage = 0)
    {
        auto variable = library()->addVariableWithName(name, 0);
        variable->setDoubleValue(value);
        variable->setUsage(usage);
        return variable;
    }
    std::shared_ptr<QMVariable> variableWithText(const QString &name, int kind, const QString &text)
    {
        auto variable = library()->addVariableWithName(name, kind);
        auto provider = std::static_pointer_cast<QMValueProviderExpression>(variable->valueProvider());
        if (const auto error = provider->setExpression(text, {}, nullptr))
            ADD_FAILURE() << error->message().toStdString();
        return variable;
    }

    // The live code tests' set-up: iOS Objective-C, and tones of colour named "Tone 0" on.
    std::vector<QMLibraryItemPtr> setUpLiveCodeTones(int count)
    {
        QMCodeOSXObjectiveC::install();
        QMCodeIOSObjectiveC::install();
        document->setOperatingSystem(2);
        std::vector<QMLibraryItemPtr> tones;
        for (int i = 0; i < count; ++i)
            tones.push_back(library()->addColorWithName(QStringLiteral("Tone %1").arg(i),
                                                        qm::Color::rgb(0.2 * i, 0.5, 1 - 0.2 * i, 0.6 + 0.1 * i)));
        return tones;
    }
    // The document's live code goes to the pane from now on, each edit an undo step of its own.
    void showLiveCodeIn(LiveCodePane &pane)
    {
        document->setCodeViewController(&pane);
        document->startObservingChanges();
        resetUndo(*document);
        document->undoManager()->setGroupsByEvent(false);
    }
    void TearDown() override
    {
        document->setCodeViewController(nullptr);
        CanvasTest::TearDown();
    }

    QMCode::GraphicSet wholeCanvas() const
    {
        const auto graphics = canvas->allNonHiddenGraphics();
        return QMCode::GraphicSet(graphics.begin(), graphics.end());
    }
};
