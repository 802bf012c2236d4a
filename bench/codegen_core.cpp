// One code update of a canvas of 2,000 rectangles in 100 groups, half of them laid out by
// frames: the generator's set-up (selection, lists, frame maps) and its main text, through a
// minimal language whose groups draw their selected members.
#include <benchmark/benchmark.h>

#include "codegen/core/QMCodeDocumentGenerator.h"
#include "codegen/core/QMCodeElement.h"
#include "codegen/core/QMCodeProcedural.h"
#include "codegen/core/QMCodeProcedural_Graphic.h"
#include "document/QMCanvas.h"
#include "document/QMDocument.h"
#include "graphics/QMFrame.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangle.h"
#include "platform/UserDefaults.h"

namespace {

// Times the generation of text for one canvas through a tiny language. The benchmark registers
// BenchGroup and BenchShape under the string className() returns; each pass then builds a
// BenchLanguage from the same request, runs generate() and reads the text stored under the name
// mainResource() returns. The drawing text grows by recursion: BenchGroup looks up the element of
// each child and appends what it returns, and BenchShape ends a branch with a single line.
class BenchLanguage : public QMCodeProcedural {
public:
    explicit BenchLanguage(const Request &r) : QMCodeProcedural(r.canvas, r.selection, r.library, r.stylebookIdentifier) {}
    QString className() const override { return QStringLiteral("QMCodeBench"); }
    QString mainResource() const override { return QStringLiteral("main.c"); }
    QString rectType() override { return QStringLiteral("Rect"); }
};

class BenchGroup : public QMCodeProcedural_Graphic {
public:
    // Expects a graphic for which asGroup() is not null. Children without a registered element are
    // left out.
    QString drawingOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override
    {
        QString text;
        for (const auto &child : graphic.asGroup()->shapesAndGroups()) {
            // A nested group is entered even when it is not selected itself, so that selected
            // shapes inside it still get their line; other graphics must be selected.
            if (const auto *element = code.codeGenClassOfObject<QMCodeProcedural_Graphic>(child.get()))
                if (child->asGroup() || code.isSelected(child.get()))
                    text += element->drawingOfGraphic(*child, code);
        }
        return text;
    }
    QString declarationOfFrame(QMGraphic &frame, QMCodeProcedural &code) const override
    {
        return code.declarationOfVariableWithIdentifier(frame.identifier(), code.rectType(), QStringLiteral("r")) + '\n';
    }
};

class BenchShape : public QMCodeProcedural_Graphic {
public:
    QString drawingOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override
    {
        QMGraphic *frame = code.frameOfGraphic(graphic);
        // Both names go in with one arg() call, so a percent sign in the first is not taken for a
        // place marker. Without a frame the second place stays empty.
        return QStringLiteral("fill(%1, %2);\n").arg(graphic.identifier(), frame ? frame->identifier() : QString());
    }
};

void codeUpdateOfALargeCanvas(benchmark::State &state)
{
    qm::UserDefaults::setStandardUserDefaults(std::make_unique<qm::UserDefaults>());
    QMDocument::registerDefaults(qm::UserDefaults::standardUserDefaults());
    QMDocument::registerArchiveClasses();
    QMCodeDocumentGenerator::install();
    QMCodeElement::registerElement("QMCodeBench", "QMGroup", std::make_shared<BenchGroup>());
    QMCodeElement::registerElement("QMCodeBench", "QMFrame", std::make_shared<BenchGroup>());
    QMCodeElement::registerElement("QMCodeBench", "QMRectangle", std::make_shared<BenchShape>());

    auto document = QMDocument::makeDocument();
    auto canvas = document->allCanvases().front();
    document->beginChanges();
    // Opened inside the change batch and closed before it: the names of all the new graphics are
    // added within this one bracket.
    document->beginMultipleNamesAdditionToNamespace(canvas.get());
    QMGroup::Graphics groups;
    for (int g = 0; g < 100; ++g) {
        auto group = QMGroup::groupWithCanvas(canvas.get());
        QMGroup::Graphics members;
        if (g % 2 == 0) {
            auto frame = QMFrame::frameWithCanvas(canvas.get());
            frame->setFrame(qm::Rect(0, 0, 400, 400));
            group->setFrames({frame});
        }
        for (int i = 0; i < 20; ++i) {
            auto rectangle = QMRectangle::rectangleWithCanvas(canvas.get());
            // Five columns and four rows, 50 apart: i = 13 gives column 3 and row 2, so the anchor
            // (150, 100). Each group uses the same twenty anchors.
            rectangle->setAnchor({double(i % 5) * 50, double(i / 5) * 50});
            rectangle->setFrame(qm::Rect(0, 0, 40, 40));
            members.push_back(rectangle);
        }
        group->setShapesAndGroups(members);
        groups.push_back(group);
    }
    canvas->rootGroup()->setShapesAndGroups(groups);
    document->endMultipleNamesAddition();
    document->endChanges();

    // Selection and request are made once, before the loop, and stay out of the time.
    QMCode::GraphicSet selection;
    for (const auto &graphic : canvas->allNonHiddenGraphics())
        selection.insert(graphic);
    QMCode::Request request;
    request.canvas = canvas;
    request.selection = selection;
    request.library = document->sharedLibrary();
    qsizetype length = 0;
    for (auto _ : state) {
        // A new generator for each pass, so that its set-up is timed along with generate() and no
        // pass starts from the lists of the one before.
        BenchLanguage code(request);
        code.generate();
        length = std::get<QString>(code.resources().at("main.c")).size();
        benchmark::DoNotOptimize(length);
    }
    // The length of the last pass's text, to tell whether two runs being compared generated the
    // same amount.
    state.counters["characters"] = double(length);
}

} // namespace

BENCHMARK(codeUpdateOfALargeCanvas)->Unit(benchmark::kMillisecond);
