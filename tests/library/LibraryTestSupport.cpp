/*
 * Gives the library tests an observer that turns notices into text lines, a minimal item with
 * settable dependencies, and a fixture that joins them to a fresh library. The fixture registers
 * the archive classes, creates the observer, which attaches itself, and detaches it again on
 * destruction. Its helpers then fill the library, while the observer logs what the library reports
 * and answers its questions about names and outside uses. A test usually does its setup, calls
 * take() to drop the lines logged so far, makes one change and compares the next take().
 */
#include "LibraryTestSupport.h"

#include "foundation/StringAdditions.h"
#include "library/QMValueProviderExpression.h"
#include "platform/ArchiveClassRegistry.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

// The library is given a plain pointer to this object, so it must be detached before the observer
// dies; LibraryFixture does that in its destructor.
RecordingObserver::RecordingObserver(QMLibrary *library)
{
    library->setObserver(this);
}

// Returns the lines and empties the log, so a second call with no change in between gives an empty
// list.
QStringList RecordingObserver::take()
{
    QStringList lines = log;
    log.clear();
    return lines;
}

void RecordingObserver::libraryWillChangeStructureOfClass(QMLibrary *, const QString &className)
{
    log << "willChangeStructure " + className;
}

void RecordingObserver::libraryDidChangeStructureOfClass(QMLibrary *, const QString &className)
{
    log << "didChangeStructure " + className;
}

void RecordingObserver::libraryWillChangeUsageStructure(QMLibrary *)
{
    log << QStringLiteral("willChangeUsageStructure");
}

void RecordingObserver::libraryDidChangeUsageStructure(QMLibrary *)
{
    log << QStringLiteral("didChangeUsageStructure");
}

void RecordingObserver::libraryWillChangeColorsHierarchy(QMLibrary *)
{
    log << QStringLiteral("willChangeColorsHierarchy");
}

void RecordingObserver::libraryDidChangeColorsHierarchy(QMLibrary *)
{
    log << QStringLiteral("didChangeColorsHierarchy");
}

// The name is read at the moment of the call, so a pair of notices around a rename shows the old
// name here and the new one in the did line.
void RecordingObserver::libraryWillChangeNameOfItem(QMLibrary *, QMLibraryItem &item)
{
    log << "willChangeName " + item.name();
}

void RecordingObserver::libraryDidChangeNameOfItem(QMLibrary *, QMLibraryItem &item)
{
    log << "didChangeName " + item.name();
}

void RecordingObserver::libraryWillChangeValueOfItem(QMLibrary *, QMLibraryItem &item)
{
    log << "willChangeValue " + item.name();
}

void RecordingObserver::libraryDidChangeValueOfItem(QMLibrary *, QMLibraryItem &item)
{
    log << "didChangeValue " + item.name();
}

void RecordingObserver::libraryWillChangeUsageOfItem(QMLibrary *, QMLibraryItem &item)
{
    log << "willChangeUsage " + item.name();
}

void RecordingObserver::libraryDidChangeUsageOfItem(QMLibrary *, QMLibraryItem &item)
{
    log << "didChangeUsage " + item.name();
}

void RecordingObserver::libraryWillChangeKindOfVariable(QMLibrary *, QMVariable &variable)
{
    log << "willChangeKind " + variable.name();
}

void RecordingObserver::libraryDidChangeKindOfVariable(QMLibrary *, QMVariable &variable)
{
    log << "didChangeKind " + variable.name();
}

void RecordingObserver::libraryDidChangeItemOldIdentifier(QMLibrary *, const QString &oldIdentifier,
                                                          const QString &newIdentifier)
{
    log << "didChangeIdentifier " + oldIdentifier + " " + newIdentifier;
}

// The item must not be null. A null replacement, meaning the item goes without a successor, is
// logged as nil.
void RecordingObserver::libraryWillReplaceItem(QMLibrary *, const QMLibraryItemPtr &item,
                                               const QMLibraryItemPtr &replacement)
{
    log << "willReplace " + item->name() + " " + (replacement ? replacement->name() : QStringLiteral("nil"));
}

// Logs the question too, so a test can see when the library asks. The answer is a copy of the
// vector, in which an item may stand several times to count as several uses.
std::vector<QMLibraryItemPtr> RecordingObserver::libraryCountedSetOfUsedLibraryItems(QMLibrary *)
{
    log << QStringLiteral("countedSet");
    return outsideUses;
}

// Logs the proposal as it came, even when empty, and then falls back to the default name. If
// "Color" and "Color 2" are taken the result is "Color 3", or "Color3" without the space when
// "Color" and "Color2" are.
QString RecordingObserver::libraryFirstAvailableNameForProposedName(QMLibrary *library, const QString &proposedName,
                                                                    const QString &defaultName,
                                                                    bool useSpaceBeforeNumber)
{
    log << "name " + proposedName;
    const QString base = proposedName.isEmpty() ? defaultName : proposedName;
    QString name = base;
    // Names are compared by identifier, so two spellings with the same identifier count as taken.
    // The number goes after the base and not after the last try, which keeps "Color 2 3" from
    // arising.
    for (int n = 2; library->itemWithIdentifier(qm::identifierString(name)); ++n)
        name = useSpaceBeforeNumber ? QStringLiteral("%1 %2").arg(base).arg(n) : QStringLiteral("%1%2").arg(base).arg(n);
    return name;
}

// The set drops duplicates: an item listed twice in uses is reported once.
QMLibraryItemSet TestColor::usedLibraryItems() const
{
    QMLibraryItemSet set;
    for (const auto &u : uses)
        set.insert(u);
    return set;
}

// Replaces each occurrence. A null replacement first leaves nulls in the list, which the erase
// then removes: replacing a by null in {a, b, a} leaves {b}.
void TestColor::replaceLibraryItem(const QMLibraryItemPtr &item, const QMLibraryItemPtr &replacement)
{
    for (auto &u : uses)
        if (u == item)
            u = replacement;
    std::erase(uses, nullptr);
}

void TestColor::encodeWithCoder(qm::KeyedArchiver &coder)
{
    QMLibraryItem::encodeWithCoder(coder);
    coder.encodeObject(qm::ArchiveValue::arrayOf(uses), QStringLiteral("uses"));
}

// Reads in the same order as encodeWithCoder writes, base first, and under the same key; the two
// must change together.
void TestColor::initWithCoder(qm::KeyedUnarchiver &coder)
{
    QMLibraryItem::initWithCoder(coder);
    uses = coder.decodeArrayOfObjectsOfClass<QMLibraryItem>(QStringLiteral("uses"));
}

void registerLibraryTestClasses()
{
    // The static's initialiser runs on the first call alone, so each fixture can call this without
    // registering twice.
    static const bool once = [] {
        QMLibrary::registerArchiveClasses();
        // The first name must stay equal to TestColor::archiveClassName().
        qm::ArchiveClassRegistry::registerClass<TestColor>("QMTestColor", "QMLibraryItem");
        return true;
    }();
    (void)once;
}

LibraryFixture::LibraryFixture() : library(QMLibrary::library())
{
    registerLibraryTestClasses();
    observer = std::make_unique<RecordingObserver>(library.get());
}

// Runs before the members are destroyed. A test may still hold the library after the observer is
// gone, and it would then keep a dangling pointer.
LibraryFixture::~LibraryFixture()
{
    library->setObserver(nullptr);
}

std::shared_ptr<QMVariable> LibraryFixture::number(const QString &name, double value)
{
    auto variable = library->addVariableWithName(name, QMVariableKindNumber);
    variable->setDoubleValue(value);
    return variable;
}

// The kind decides which provider the variable gets, and the unchecked cast depends on that. Text
// that does not compile throws, so the test stops at the setup; the variable has already been
// added by then.
std::shared_ptr<QMVariable> LibraryFixture::expression(const QString &name, const QString &text)
{
    auto variable = library->addVariableWithName(name, QMVariableKindExpression);
    auto provider = std::static_pointer_cast<QMValueProviderExpression>(variable->valueProvider());
    auto error = provider->setExpression(text, {}, nullptr);
    if (error)
        throw std::runtime_error(error->message().toStdString());
    return variable;
}

// Works as expression() does, through the same provider class; the kind passed to the library is
// the difference.
std::shared_ptr<QMVariable> LibraryFixture::function(const QString &name, const QString &text)
{
    auto variable = library->addVariableWithName(name, QMVariableKindFunction);
    auto provider = std::static_pointer_cast<QMValueProviderExpression>(variable->valueProvider());
    auto error = provider->setExpression(text, {}, nullptr);
    if (error)
        throw std::runtime_error(error->message().toStdString());
    return variable;
}

std::shared_ptr<TestColor> LibraryFixture::color(const QString &name)
{
    auto color = TestColor::make(name);
    library->addLibraryItem(color);
    return color;
}

// The checked cast gives null for a provider of another class, which becomes a null string.
QString expressionText(const QMVariable &variable)
{
    auto provider = std::dynamic_pointer_cast<QMValueProviderExpression>(variable.valueProvider());
    return provider ? provider->expression() : QString();
}
