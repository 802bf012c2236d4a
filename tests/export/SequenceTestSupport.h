#pragma once

#include <memory>
#include <optional>

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "canvas/render/QMBytecodeSymbolCompiler.h"
#include "canvas/render/QMRenderers.h"
#include "document/DocumentTestSupport.h"
#include "export/QMCanvasExporterGIF.h"
#include "export/QMCanvasExporterPNG.h"
#include "export/QMCanvasExporterSequenceGIF.h"
#include "export/QMExportCommands.h"
#include "export/QMExporters.h"
#include "graphics/QMRectangle.h"
#include "library/QMLibrary.h"
#include "library/QMValueProviderExpression.h"
#include "library/QMVariable.h"

// A document whose canvas "Grow Bar" (40 × 20, background not exported) holds a black bar
// whose width is the number variable "grow" (a parameter of the drawing), with the
// exporters, renderers and symbol compiler installed.
class SequenceTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        QMDocument::registerArchiveClasses();
        QMRenderers::install();
        QMBytecodeSymbolCompiler::install();
        QMExporters::install();
        QMExportCommands::install();
        document = QMDocument::makeDocument();
        canvas = document->allCanvases().front();
        canvas->setName(QStringLiteral("Grow Bar"));
        canvas->setSize(qm::Size(40, 20));
        canvas->setIsBackgroundExported(false);
        grow = numberVariable(QStringLiteral("grow"), QMLibraryItemUsageParameter);
        grow->setDoubleValue(10);
        auto bar = QMRectangle::rectangleWithCanvas(canvas.get());
        bar->setAnchor(qm::Point(0, 0));
        bar->setFrame(qm::Rect(0, 0, 10, 20));
        bar->setFill(document->library()->addColorWithName(QStringLiteral("Ink"), qm::Color{0, 0, 0, 1}));
        std::optional<PLError> error;
        auto providers = bar->propertyValueProviders();
        providers[QStringLiteral("displayWidth")] = QMValueProviderExpression::providerWithExpression("grow", bar.get(), error);
        bar->setPropertyValueProviders(providers);
        canvas->rootGroup()->addGraphic(bar);
        canvas->setExporters({});
        resetUndo(*document);
    }

    std::shared_ptr<QMVariable> numberVariable(const QString &name, int usage)
    {
        auto variable = document->library()->addVariableWithName(name, QMVariableKindNumber);
        variable->setUsage(usage);
        return variable;
    }
    template <class Sequence = QMCanvasExporterSequence, class Frame = QMCanvasExporterPNG>
    std::shared_ptr<Sequence> sequence(std::int64_t frames, double minimal, double maximal, int easing = 0,
                                       const QString &suffix = QString(QLatin1String("")), double scale = 1)
    {
        return QMCanvasExporterSequence::sequenceWithSuffix<Sequence, Frame>(suffix, scale, 0, grow, minimal, maximal,
                                                                            frames, easing);
    }
    std::shared_ptr<QMCanvasExporterSequenceGIF> gifSequence(std::int64_t frames, double minimal, double maximal)
    {
        return sequence<QMCanvasExporterSequenceGIF, QMCanvasExporterGIF>(frames, minimal, maximal);
    }

    std::shared_ptr<QMDocument> document;
    std::shared_ptr<QMCanvas> canvas;
    std::shared_ptr<QMVariable> grow;
};
