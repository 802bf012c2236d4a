/*
 * Provides the fixture for sequence exports, in which one number variable sets the width of the
 * drawn bar and the exporters step that same variable from frame to frame. SetUp extends the one
 * of ExportTest, which has to run first because the document and canvas are used right after it.
 * The helpers sequence() and gifSequence() pass on the variable that SetUp creates, so they belong
 * after it.
 */
#pragma once

#include <memory>
#include <optional>

#include "ExportTestSupport.h"
#include "export/QMCanvasExporterGIF.h"
#include "export/QMCanvasExporterPNG.h"
#include "export/QMCanvasExporterSequenceGIF.h"
#include "export/QMExportCommands.h"
#include "expressions/PLError.h"
#include "library/QMLibrary.h"
#include "library/QMValueProviderExpression.h"
#include "library/QMVariable.h"

// A document whose canvas "Grow Bar" (40 × 20, background not exported) holds a black bar
// whose width is the number variable "grow" (a parameter of the drawing), with the export
// commands' services installed.
class SequenceTest : public ExportTest {
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        QMDocument::registerArchiveClasses();
        QMExportCommands::install();
        setCanvasSize(40, 20);
        canvas->setName(QStringLiteral("Grow Bar"));
        canvas->setIsBackgroundExported(false);
        grow = numberVariable(QStringLiteral("grow"), QMLibraryItemUsageParameter);
        // This matches the width of the rectangle added next.
        grow->setDoubleValue(10);
        auto bar = addRect(qm::Rect(0, 0, 10, 20), color(0, 0, 0));
        std::optional<PLError> error;
        // The providers are read, extended and set again, so those the bar already has are kept.
        auto providers = bar->propertyValueProviders();
        providers[QStringLiteral("displayWidth")] = QMValueProviderExpression::providerWithExpression("grow", bar.get(), error);
        bar->setPropertyValueProviders(providers);
        // Each test starts without exporters and sets its own.
        canvas->setExporters({});
        commit();
    }

    std::shared_ptr<QMVariable> numberVariable(const QString &name, int usage)
    {
        auto variable = document->library()->addVariableWithName(name, QMVariableKindNumber);
        variable->setUsage(usage);
        return variable;
    }
    // Sequence is the exporter class to create and Frame the class that makes its single images.
    // Neither can be deduced from the arguments, so callers name both or take the PNG default.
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

    std::shared_ptr<QMVariable> grow;
};
