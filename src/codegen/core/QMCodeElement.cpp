/*
 * Keeps the registry in which generators find the classes that write their model objects.
 * Registering puts an element both in a hash, for lookup by its combined name, and in a list,
 * which gives the order and the generator it belongs to. The two must always change together, as
 * the queries for a whole generator read only the list.
 */
#include "codegen/core/QMCodeElement.h"

#include <algorithm>

#include <QHash>

#include "codegen/core/QMIdentifiers.h"

namespace {

struct Entry {
    QString generatorClass;
    QString name;
    QMCodeElement::Ptr element;
};

// Few entries, looked up by name through a hash and listed in registration order.
struct Registry {
    QHash<QString, QMCodeElement::Ptr> byName;
    std::vector<Entry> entries;
};

Registry &registry()
{
    // Made on first use, so elements can be registered while other static objects are still being
    // initialised.
    static Registry instance;
    return instance;
}

} // namespace

QString QMCodeElement::usageExpressionOfLibraryItem(QMLibraryItem &, QMCodeProcedural &) const
{
    // Stands out in the generated code when a class is asked for an expression without overriding
    // this.
    return QStringLiteral("!UsageExpressionOfLibraryItemCodeGenError!");
}

QString QMCodeElement::elementClassName(const QString &generatorClass, const QString &modelClass)
{
    return generatorClass + QLatin1Char('_') + modelClass.mid(2);
}

void QMCodeElement::registerElement(const QString &generatorClass, const QString &modelClass, Ptr element)
{
    Registry &r = registry();
    const QString name = elementClassName(generatorClass, modelClass);
    // Registering a name again drops the old entry first, so the list never holds it twice and the
    // new element moves to the end of the order.
    if (r.byName.remove(name))
        std::erase_if(r.entries, [&name](const Entry &entry) { return entry.name == name; });
    if (!element)
        return;
#ifndef NDEBUG
    // As for generator classes: checked builds only.
    QMIdentifiers::checkSuffixesAreReserved(element->allIdentifierSuffixes(), name);
#endif
    r.byName.insert(name, element);
    r.entries.push_back({generatorClass, name, std::move(element)});
}

const QMCodeElement *QMCodeElement::elementNamed(const QString &elementClassName)
{
    // An unknown name gives null. The registry owns the element, so the pointer may dangle once it
    // is replaced or unregistered.
    return registry().byName.value(elementClassName).get();
}

void QMCodeElement::unregisterElementsOfGenerator(const QString &generatorClass)
{
    Registry &r = registry();
    // The hash goes first, because the list entries supply the names to remove from it.
    for (const Entry &entry : r.entries)
        if (entry.generatorClass == generatorClass)
            r.byName.remove(entry.name);
    std::erase_if(r.entries, [&generatorClass](const Entry &entry) { return entry.generatorClass == generatorClass; });
}

std::vector<const QMCodeElement *> QMCodeElement::elementsOfGenerator(const QString &generatorClass)
{
    std::vector<const QMCodeElement *> elements;
    // One instance may serve several model classes: registered for two of them, it has two entries
    // but is returned once, at the place of the first.
    for (const Entry &entry : registry().entries)
        if (entry.generatorClass == generatorClass
            && std::find(elements.begin(), elements.end(), entry.element.get()) == elements.end())
            elements.push_back(entry.element.get());
    return elements;
}

QMCodeIdentifiers QMCodeElement::allIdentifierSuffixesOfGenerator(const QString &generatorClass)
{
    QMCodeIdentifiers suffixes;
    for (const QMCodeElement *element : elementsOfGenerator(generatorClass))
        suffixes.insertAll(element->allIdentifierSuffixes());
    return suffixes;
}
