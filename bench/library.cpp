// Propagation of one variable's change to the expressions that use it; reading a chain of
// variables; the cycle check when a variable is bound at the end of a chain.
#include <benchmark/benchmark.h>

#include "library/QMLibrary.h"
#include "library/QMLibraryObserver.h"
#include "library/QMStandardLibraryItemMaker.h"
#include "library/QMValueProviderExpression.h"
#include "library/QMVariable.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/UndoManager.h"

namespace {

// A document that records nothing, so the figure is the library's own work.
class QuietObserver : public QMLibraryObserver {
public:
    qm::UndoManager undo;
    void libraryWillChangeStructureOfClass(QMLibrary *, const QString &) override {}
    void libraryDidChangeStructureOfClass(QMLibrary *, const QString &) override {}
    void libraryWillChangeUsageStructure(QMLibrary *) override {}
    void libraryDidChangeUsageStructure(QMLibrary *) override {}
    void libraryWillChangeColorsHierarchy(QMLibrary *) override {}
    void libraryDidChangeColorsHierarchy(QMLibrary *) override {}
    void libraryWillChangeNameOfItem(QMLibrary *, QMLibraryItem &) override {}
    void libraryDidChangeNameOfItem(QMLibrary *, QMLibraryItem &) override {}
    void libraryWillChangeValueOfItem(QMLibrary *, QMLibraryItem &) override {}
    void libraryDidChangeValueOfItem(QMLibrary *, QMLibraryItem &) override {}
    void libraryWillChangeUsageOfItem(QMLibrary *, QMLibraryItem &) override {}
    void libraryDidChangeUsageOfItem(QMLibrary *, QMLibraryItem &) override {}
    void libraryWillChangeKindOfVariable(QMLibrary *, QMVariable &) override {}
    void libraryDidChangeKindOfVariable(QMLibrary *, QMVariable &) override {}
    void libraryDidChangeItemOldIdentifier(QMLibrary *, const QString &, const QString &) override {}
    void libraryWillReplaceItem(QMLibrary *, const QMLibraryItemPtr &, const QMLibraryItemPtr &) override {}
    std::vector<QMLibraryItemPtr> libraryCountedSetOfUsedLibraryItems(QMLibrary *) override { return {}; }
    QString libraryFirstAvailableNameForProposedName(QMLibrary *, const QString &proposed, const QString &,
                                                     bool) override
    {
        return proposed;
    }
    qm::UndoManager *libraryUndoManager(QMLibrary *) override { return &undo; }
    void libraryBeginChanges(QMLibrary *) override {}
    void libraryEndChanges(QMLibrary *) override {}
};

// One number variable and state.range(0) expressions over it (a few shapes of text).
void ChangeVariableUsedByExpressions(benchmark::State &state)
{
    auto library = QMLibrary::library();
    QuietObserver observer;
    library->setObserver(&observer);
    auto width = library->addVariableWithName("width", QMVariableKindNumber);
    const QString texts[] = {"width * 2 + 1", "width > 10 ? width / 2 : width", "makePoint(width, width * 3).x",
                             "max(width, 5) - min(width, 3)"};
    for (int i = 0; i < state.range(0); ++i) {
        auto variable = library->addVariableWithName(QStringLiteral("e%1").arg(i), QMVariableKindExpression);
        auto provider = std::static_pointer_cast<QMValueProviderExpression>(variable->valueProvider());
        if (provider->setExpression(texts[i % 4], {}, nullptr))
            state.SkipWithError("expression did not compile");
    }
    double value = 1;
    for (auto _ : state) {
        width->setDoubleValue(value);
        value += 1;
        observer.undo.closeEventGroup();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    library->setObserver(nullptr);
}
BENCHMARK(ChangeVariableUsedByExpressions)->Arg(1000)->Unit(benchmark::kMillisecond);

// A chain: each of state.range(0) expressions uses the one before.
void ChangeVariableAtTheHeadOfAChain(benchmark::State &state)
{
    auto library = QMLibrary::library();
    QuietObserver observer;
    library->setObserver(&observer);
    auto head = library->addVariableWithName("head", QMVariableKindNumber);
    QString previous = "head";
    for (int i = 0; i < state.range(0); ++i) {
        auto variable = library->addVariableWithName(QStringLiteral("c%1").arg(i), QMVariableKindExpression);
        auto provider = std::static_pointer_cast<QMValueProviderExpression>(variable->valueProvider());
        if (provider->setExpression(previous + " + 1", {}, nullptr))
            state.SkipWithError("expression did not compile");
        previous = variable->identifier();
    }
    double value = 1;
    for (auto _ : state) {
        head->setDoubleValue(value);
        value += 1;
        observer.undo.closeEventGroup();
    }
    library->setObserver(nullptr);
}
BENCHMARK(ChangeVariableAtTheHeadOfAChain)->Arg(1000)->Unit(benchmark::kMillisecond);

// A library of state.range(0) variables, each the one before plus one.
std::shared_ptr<QMLibrary> chainedLibrary(int length, QuietObserver &observer, benchmark::State &state)
{
    auto library = QMLibrary::library();
    library->setObserver(&observer);
    QString previous;
    for (int i = 0; i < length; ++i) {
        auto variable = library->addVariableWithName(QStringLiteral("v%1").arg(i), QMVariableKindExpression);
        auto provider = std::static_pointer_cast<QMValueProviderExpression>(variable->valueProvider());
        if (!previous.isEmpty() && provider->setExpression(previous + " + 1", {}, nullptr))
            state.SkipWithError("expression did not compile");
        previous = variable->identifier();
    }
    return library;
}

// Reading the chain back, as opening a document does: every expression is checked again.
// Items per second stay the same from 1,000 to 10,000 variables when reading is linear.
void ReadChainedVariables(benchmark::State &state)
{
    QMStandardLibraryItemMaker::registerArchiveClasses();
    QuietObserver observer;
    auto library = chainedLibrary(int(state.range(0)), observer, state);
    const QByteArray data = qm::KeyedArchiver::archivedDataWithRootObject(qm::ArchiveValue(library));
    library->setObserver(nullptr);
    for (auto _ : state) {
        QString error;
        auto read = qm::KeyedUnarchiver::unarchiveTopLevelObjectWithData(data, &error);
        if (!read)
            state.SkipWithError("the library did not read");
        benchmark::DoNotOptimize(read);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ReadChainedVariables)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The check a user's binding runs, at its longest: the head of the chain bound to its last
// variable walks everything that derives from the head and is refused as a cycle.
void BindTheHeadOfAChainToItsEnd(benchmark::State &state)
{
    QuietObserver observer;
    auto library = chainedLibrary(int(state.range(0)), observer, state);
    const auto &variables = library->variables();
    auto head = std::static_pointer_cast<QMValueProviderExpression>(variables.front()->valueProvider());
    const QString text = variables.back()->identifier() + QStringLiteral(" + 1");
    for (auto _ : state) {
        if (!head->setExpression(text, {}, nullptr))
            state.SkipWithError("the cycle was not refused");
    }
    library->setObserver(nullptr);
}
BENCHMARK(BindTheHeadOfAChainToItsEnd)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
