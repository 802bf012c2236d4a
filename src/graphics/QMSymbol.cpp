/*
 * Places another canvas as a graphic and keeps one map of parameter values for it. The provider is
 * never stored: each query looks it up in the document from m_symbolProviderID, so attributes,
 * limits and valid keys follow whatever the document answers at that moment. Edits to the values
 * arrive through the undefined-key hooks of key-value coding, which register undo and announce the
 * change. When the provider or its parameters change, updateVirtualProperties brings the map in
 * line, adding defaults and dropping stale keys. Archiving, direct copying and migration write the
 * members directly, without undo or notices.
 */
#include "graphics/QMSymbol.h"

#include <algorithm>

#include "foundation/QMValueBox.h"
#include "graphics/QMGraphicCanvas.h"
#include "graphics/QMGraphicCopier.h"
#include "graphics/QMGraphicDocument.h"
#include "library/QMLibraryItem.h"
#include "library/QMLimitInterval.h"
#include "platform/ArchiveClassRegistry.h"
#include "platform/ArchiveError.h"
#include "platform/KVClass.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Logger.h"

using namespace qm;

namespace {

// The older prefix "VIRTUAL_" is a beginning of this one, so a test for the old form has to rule
// out this one as well, as migratedVirtualPropertyKey does.
const QString kVirtualPrefix = QStringLiteral("VIRTUAL__");

// A type without an archive form, or an object that is not a library item, becomes a nil value.
// initWithCoder skips nil entries, so such a parameter comes back as absent instead of making the
// document unreadable.
ArchiveValue archiveValueOf(const Value &v)
{
    switch (v.type()) {
    case Value::Type::Bool:
        return ArchiveValue(v.toBool());
    case Value::Type::Int:
        // Widened to long long so that the value is archived as an integer.
        return ArchiveValue(static_cast<long long>(v.toInt()));
    case Value::Type::Double:
        return ArchiveValue(v.toDouble());
    case Value::Type::String:
        return ArchiveValue(v.toString());
    case Value::Type::Object:
        if (auto item = v.toObject<QMLibraryItem>())
            return ArchiveValue(item);
        return ArchiveValue();
    default:
        return ArchiveValue();
    }
}

// The inverse of archiveValueOf for the kinds it writes, except nil, which falls into the default
// branch and throws. Callers must therefore filter nil out first, as initWithCoder does.
Value valueOf(const ArchiveValue &a)
{
    switch (a.kind()) {
    case ArchiveValue::Kind::Bool:
        return Value(a.toBool());
    case ArchiveValue::Kind::Integer:
        return Value(a.toInteger());
    case ArchiveValue::Kind::Real:
        return Value(a.toDouble());
    case ArchiveValue::Kind::String:
        return Value(a.toString());
    case ArchiveValue::Kind::Object:
        return Value(a.toObjectOfClass<QMLibraryItem>());
    default:
        throw ArchiveError(QStringLiteral("A symbol's parameter value is neither a number, a text nor a library item"));
    }
}

} // namespace

const KVClass &QMSymbol::staticKVClass()
{
    // Built on the first call, which also builds the base class's table because its address is
    // needed here.
    static const KVClass cls("QMSymbol", &QMRectangularGraphic::staticKVClass(),
                             {kvProperty("showSymbolInterface", &QMSymbol::showSymbolInterface,
                                         &QMSymbol::setShowSymbolInterface),
                              // The identifier travels boxed, as the inspector's pop-up reads it.
                              kvCustom<QMSymbol>(
                                  "symbolProviderID", Value::Type::Object,
                                  [](const QMSymbol &s) { return QMValueBox<QMSymbolProviderID>::box(s.symbolProviderID()); },
                                  [](QMSymbol &s, const Value &v) {
                                      // An equal identifier is ignored, so choosing the current
                                      // provider again registers no undo step and does not run
                                      // updateVirtualProperties. setSymbolProviderID itself makes
                                      // no such check.
                                      const auto identifier = QMValueBox<QMSymbolProviderID>::unbox(v);
                                      if (!isEqualSymbolProviderID(identifier.get(), s.symbolProviderID().get()))
                                          s.setSymbolProviderID(identifier);
                                  }),
                              // The canvases themselves, which are key-value objects.
                              kvCustom<QMSymbol>("validSymbolProviders", Value::Type::List,
                                                 [](const QMSymbol &s) {
                                                     ValueList providers;
                                                     // Providers that are not key-value objects are left
                                                     // out, so the list can be shorter than
                                                     // validSymbolProviders().
                                                     for (QMSymbolProvider *p : s.validSymbolProviders())
                                                         if (auto *object = dynamic_cast<Object *>(p))
                                                             providers.push_back(Value(object->shared_from_this()));
                                                     return Value(std::move(providers));
                                                 })});
    return cls;
}

const KVClass &QMSymbol::kvClass() const
{
    return staticKVClass();
}

void QMSymbol::registerArchiveClasses()
{
    // A symbol's archive also holds its provider identifier, so that class is registered here
    // along with the base.
    QMRectangularGraphic::registerArchiveClasses();
    QMSymbolProviderID::registerArchiveClasses();
    ArchiveClassRegistry::registerClass<QMSymbol>("QMSymbol", "QMRectangularGraphic");
}

QMSymbol::QMSymbol() = default;

// Goes through the setters, so their undo registration and notices run here too. The map is
// emptied first, which leaves updateVirtualProperties nothing to drop when the provider is set to
// none.
void QMSymbol::initWithCanvas(QMGraphicCanvas *canvas)
{
    QMRectangularGraphic::initWithCanvas(canvas);
    m_virtualProperties.clear();
    setSymbolProviderID(nullptr);
    setShowSymbolInterface(true);
}

// Works on the two ends of the key independently: "VIRTUAL_size__value" becomes "VIRTUAL__size",
// and "VIRTUAL__size__width" comes back unchanged.
QString QMSymbol::migratedVirtualPropertyKey(const QString &key)
{
    static const QString oldPrefix = QStringLiteral("VIRTUAL_");
    static const QString valueSuffix = QStringLiteral("__value");
    QString result = key;
    // "VIRTUAL__size" also starts with the old prefix; without the second test it would gain a
    // third underscore.
    if (result.startsWith(oldPrefix) && !result.startsWith(kVirtualPrefix))
        result = kVirtualPrefix + result.mid(oldPrefix.size());
    if (result.endsWith(valueSuffix))
        result.chop(valueSuffix.size());
    return result;
}

QMSymbolProviderSource *QMSymbol::providerSource() const
{
    return dynamic_cast<QMSymbolProviderSource *>(document());
}

// Null when there is no document, when the document is not a provider source, when no identifier
// is set or when the source does not know it. Callers have to handle null even while
// m_symbolProviderID is set.
QMSymbolProvider *QMSymbol::symbolProvider() const
{
    QMSymbolProviderSource *source = providerSource();
    return (source && m_symbolProviderID) ? source->symbolProviderWithID(*m_symbolProviderID) : nullptr;
}

// Takes the first attribute of each parameter and leaves out the symbol frame, whose value is this
// graphic's own size rather than an entry in the map. attributes() in contrast includes every
// attribute of every parameter.
std::vector<QMGraphicAttribute::Ptr> QMSymbol::virtualAttributes() const
{
    std::vector<QMGraphicAttribute::Ptr> result;
    for (const auto &p : providerParameters())
        if (!p->isSymbolFrame() && !p->attributes().empty())
            result.push_back(p->attributes().front());
    return result;
}

// Null entries are filtered out here, so callers dereference without a check. The list is a copy
// that shares ownership, which keeps it stable while callers such as updateVirtualProperties set
// values. Without a provider it is empty.
std::vector<QMSymbolParameter::Ptr> QMSymbol::providerParameters() const
{
    QMSymbolProvider *provider = symbolProvider();
    std::vector<QMSymbolParameter::Ptr> result;
    if (provider)
        for (const auto &p : provider->symbolParameters())
            if (p)
                result.push_back(p);
    return result;
}

// The direct provider comes first and is skipped in its own list, so it does not appear twice.
std::vector<QMSymbolProvider *> QMSymbol::usedSymbolProviders() const
{
    QMSymbolProvider *provider = symbolProvider();
    if (!provider)
        return {};
    std::vector<QMSymbolProvider *> result{provider};
    for (QMSymbolProvider *p : provider->usedSymbolProviders())
        if (p != provider)
            result.push_back(p);
    return result;
}

std::vector<QMSymbolProvider *> QMSymbol::validSymbolProviders() const
{
    QMSymbolProviderSource *source = providerSource();
    if (!source)
        return {};
    // Null when the canvas is not itself a provider, for instance when there is no canvas. Nothing
    // can then form a cycle, and every non-null provider is accepted.
    const auto *own = dynamic_cast<const QMSymbolProvider *>(canvas());
    std::vector<QMSymbolProvider *> result;
    for (QMSymbolProvider *p : source->allSymbolProviders())
        if (p && p != own && !(own && p->usesSymbolProvider(own)))
            result.push_back(p);
    return result;
}

// Applies the same cycle test as validSymbolProviders, but to the provider already chosen.
// symbolProvider() makes no such test, so drawing code has to ask here.
QMSymbolProvider *QMSymbol::drawableSymbolProvider() const
{
    QMSymbolProvider *provider = symbolProvider();
    const auto *own = dynamic_cast<const QMSymbolProvider *>(canvas());
    if (!provider || (own && (provider == own || provider->usesSymbolProvider(own))))
        return nullptr;
    return provider;
}

std::vector<QMGraphicAttribute::Ptr> QMSymbol::attributes() const
{
    std::vector<QMGraphicAttribute::Ptr> result = QMRectangularGraphic::attributes();
    for (const auto &p : providerParameters())
        result.insert(result.end(), p->attributes().begin(), p->attributes().end());
    return result;
}

// The base class wins over a parameter attribute of the same name; among parameters the first
// match in provider order is taken.
QMGraphicAttribute::Ptr QMSymbol::attributeWithName(const QString &name) const
{
    if (auto attribute = QMRectangularGraphic::attributeWithName(name))
        return attribute;
    for (const auto &p : providerParameters())
        for (const auto &attribute : p->attributes())
            if (attribute->name() == name)
                return attribute;
    return nullptr;
}

QMGraphic::Limits QMSymbol::propertyLimits() const
{
    // Provider limits are written over the base limits, so for a key present in both the
    // provider's limit applies.
    Limits limits = QMRectangularGraphic::propertyLimits();
    for (const auto &p : providerParameters())
        for (const auto &[key, limit] : p->propertyLimits())
            limits[key] = limit;
    return limits;
}

// Swaps the identifier and then reconciles the values with the new provider's parameters. If the
// new identifier is null or the document cannot resolve it, there are no parameters and
// updateVirtualProperties drops every stored value.
void QMSymbol::setSymbolProviderID(const QMSymbolProviderID::Ptr &providerID)
{
    const QMSymbolProviderID::Ptr old = m_symbolProviderID;
    registerUndo<QMSymbol>(QStringLiteral("Change Symbol Provider"), QString(),
                           [old](QMSymbol &s) { s.setSymbolProviderID(old); });
    willChange();
    // Kept in a local so that the refresh is ended on the same source it was begun on. The pairs
    // nest: values that appear or vanish in updateVirtualProperties open a pair of their own in
    // setValueForUndefinedKey.
    QMSymbolProviderSource *source = providerSource();
    if (source)
        source->beginInspectorRefresh();
    willChangeValueForKey(QStringLiteral("symbolProviderID"));
    m_symbolProviderID = providerID;
    didChangeValueForKey(QStringLiteral("symbolProviderID"));
    // Has to follow the assignment, because the parameters are looked up through
    // m_symbolProviderID.
    updateVirtualProperties();
    if (source)
        source->endInspectorRefresh();
    didChange();
}

void QMSymbol::setShowSymbolInterface(bool show)
{
    const bool old = m_showSymbolInterface;
    registerUndo<QMSymbol>(QStringLiteral("Change Show Symbol Interface"), QString(),
                           [old](QMSymbol &s) { s.setShowSymbolInterface(old); });
    willChangeInterface();
    {
        // The inner block ends the scope, and with it the property's change, before
        // didChangeInterface runs.
        ChangeScope scope(this, QStringLiteral("showSymbolInterface"));
        m_showSymbolInterface = show;
    }
    didChangeInterface();
}

// Runs in two passes: the first gives each expected key without a value its default and notes the
// key, the second removes stored keys nobody noted. Values under keys that both the old and the
// new provider use survive a switch.
void QMSymbol::updateVirtualProperties()
{
    std::vector<QString> remembered;
    for (const auto &p : providerParameters()) {
        if (p->isSymbolFrame() || p->attributes().empty())
            continue;
        for (const auto &[key, format] : p->attributes().front()->propertyExpressions()) {
            // A key driven by a variable or already holding a value keeps it; a default only fills
            // a gap.
            if (!hasVariableValueForProperty(key) && !m_virtualProperties.count(key)) {
                const auto it = p->propertyDefaultValues().find(key);
                if (it != p->propertyDefaultValues().end())
                    setValueForKey(it->second, key);
            }
            // Noted even when there is no default, so an existing value under this key is not
            // dropped below.
            remembered.push_back(key);
        }
    }
    // Collected before removal, because setting a null value erases the entry and would invalidate
    // the iterator of a loop over the map.
    std::vector<QString> dropped;
    for (const auto &[key, value] : m_virtualProperties)
        if (std::find(remembered.begin(), remembered.end(), key) == remembered.end())
            dropped.push_back(key);
    for (const QString &key : dropped) {
        stopUsingVariableForProperty(key);
        setValueForKey(Value(), key);
    }
}

// Keys with the three variable endings are bookkeeping that the base class handles, although they
// carry the virtual prefix. "VIRTUAL__size__width" is virtual here, "VIRTUAL__size__width__VAR" is
// not.
bool QMSymbol::isVirtualKey(const QString &key)
{
    return key.startsWith(kVirtualPrefix) && !key.endsWith(QLatin1String("__VAR"))
        && !key.endsWith(QLatin1String("__USESVAR")) && !key.endsWith(QLatin1String("__VAROFFSET"));
}

// A virtual key without an entry answers null instead of reaching the base class, so asking for a
// parameter that has no value yet is harmless.
Value QMSymbol::valueForUndefinedKey(const QString &key) const
{
    if (!isVirtualKey(key))
        return QMRectangularGraphic::valueForUndefinedKey(key);
    const auto it = m_virtualProperties.find(key);
    return it == m_virtualProperties.end() ? Value() : it->second;
}

// The single place where edits reach the map. A null value erases the entry, so a stored null
// never stands for "no value", and undoing the first assignment of a key removes it again.
void QMSymbol::setValueForUndefinedKey(const Value &value, const QString &key)
{
    if (!isVirtualKey(key)) {
        QMRectangularGraphic::setValueForUndefinedKey(value, key);
        return;
    }
    const auto it = m_virtualProperties.find(key);
    const Value old = it == m_virtualProperties.end() ? Value() : it->second;
    registerUndo<QMSymbol>(QStringLiteral("Change Symbol Attribute"), QString(),
                           [old, key](QMSymbol &s) { s.setValueForUndefinedKey(old, key); });
    willChange();
    // The inspector is refreshed only when a value appears or disappears; replacing one value by
    // another needs just the key's own notice.
    QMSymbolProviderSource *source = old.isNull() != value.isNull() ? providerSource() : nullptr;
    if (source)
        source->beginInspectorRefresh();
    {
        ChangeScope scope(this, key);
        if (value.isNull()) {
            m_virtualProperties.erase(key);
        } else {
            Value stored = value;
            // For a key whose sole type is 2, what is stored is the result of
            // adjustedValueOfVariableProperty, which sees the old and the proposed number. It can
            // differ from the value passed in, so callers should read it back.
            const std::vector<int> types = typesOfAttribute(key);
            if (types.size() == 1 && types.front() == 2)
                stored = Value(adjustedValueOfVariableProperty(key, old.toDouble(), value.toDouble()));
            m_virtualProperties[key] = stored;
        }
    }
    if (source)
        source->endInspectorRefresh();
    didChange();
}

// Assembles one value from the separate entries of a parameter. With an "x" entry of 3 and no "y"
// entry, a type 9 parameter gives the point (3, 0).
Value QMSymbol::currentValueOfParameter(const QMSymbolParameter &p) const
{
    // The frame is given in the symbol's own coordinates, so its origin is zero wherever the
    // symbol lies on the canvas.
    if (p.isSymbolFrame())
        return Value(Rect(0, 0, width(), height()));
    std::vector<QString> keys;
    if (!p.attributes().empty())
        for (const auto &[key, format] : p.attributes().front()->propertyExpressions())
            keys.push_back(key);
    // The first key with the suffix decides; a missing key or a missing entry counts as 0.
    const auto component = [&](const char *suffix) {
        for (const QString &k : keys)
            if (k.endsWith(QLatin1String(suffix))) {
                const auto it = m_virtualProperties.find(k);
                return it == m_virtualProperties.end() ? 0.0 : it->second.toDouble();
            }
        return 0.0;
    };
    const int type = p.type();
    switch (type) {
    case 9:
        return Value(Point(component("x"), component("y")));
    case 10:
        return Value(Rect(component("x"), component("y"), component("width"), component("height")));
    case 11:
        return Value(Size(component("width"), component("height")));
    default:
        // These types have a single key. With no key the result is null, and a key without a
        // stored value gives null as well.
        if (type >= 2 && type <= 8) {
            if (keys.size() != 1)
                Logger::assertFailed(QStringLiteral("There should only be one property associated with these attributes"));
            if (keys.empty())
                return Value();
            const auto it = m_virtualProperties.find(keys.front());
            return it == m_virtualProperties.end() ? Value() : it->second;
        }
        Logger::assertFailed(QStringLiteral("Unhandled symbol parameter type"));
        return Value();
    }
}

// The first symbol frame parameter decides and ends the loop; without one the base class answers.
// The minimum is returned whether or not the proposal fits. With minimums of 40 by 20, a proposal
// of 30 by 50 marks the graphic invalid because of its width, and {40, 20} is returned.
Size QMSymbol::minimalValidSizeByInvalidatingForProposedRect(const Rect &rect)
{
    for (const auto &p : providerParameters()) {
        if (!p->isSymbolFrame())
            continue;
        const auto &limits = p->propertyLimits();
        // Null when the limit is missing or is not an interval, which the check below treats
        // alike.
        const auto find = [&](const char *component) -> std::shared_ptr<QMLimitInterval> {
            const auto it = limits.find(kVirtualPrefix + p->identifier() + QLatin1String(component));
            return it == limits.end() ? nullptr : std::dynamic_pointer_cast<QMLimitInterval>(it->second);
        };
        const auto w = find("__width");
        const auto h = find("__height");
        if (!w || !h) {
            Logger::assertFailed(QStringLiteral("Symbol Frame parameter doesn't have proper interval limits."));
            return QMRectangularGraphic::minimalValidSizeByInvalidatingForProposedRect(rect);
        }
        if (w->min() > rect.size.width || h->min() > rect.size.height)
            setIsInvalid(true);
        return {w->min(), h->min()};
    }
    return QMRectangularGraphic::minimalValidSizeByInvalidatingForProposedRect(rect);
}

// Reacts when a changed provider is the one placed here or one it uses in turn. An unresolved
// provider gives an empty list, so the stored values are left alone in that case.
void QMSymbol::symbolProvidersDidChange(const std::vector<QMSymbolProvider *> &providers)
{
    const auto used = usedSymbolProviders();
    const bool meets = std::any_of(providers.begin(), providers.end(), [&](QMSymbolProvider *p) {
        return std::find(used.begin(), used.end(), p) != used.end();
    });
    if (!meets)
        return;
    willChange();
    updateVirtualProperties();
    didChange();
}

void QMSymbol::didAddSymbolProvider(QMSymbolProvider *provider)
{
    announceValidSymbolProvidersIfPlacing(provider);
}

// The values are not reconciled on removal, so they are still there if a provider with the same
// identifier is added again.
void QMSymbol::didRemoveSymbolProvider(QMSymbolProvider *provider)
{
    announceValidSymbolProvidersIfPlacing(provider);
}

// The identifier stays the same while what it resolves to has changed, so the symbol announces a
// change although no member is written.
void QMSymbol::announceValidSymbolProvidersIfPlacing(const QMSymbolProvider *provider)
{
    const QMSymbolProviderID::Ptr id = provider ? provider->symbolProviderID() : nullptr;
    if (!m_symbolProviderID || !id || !m_symbolProviderID->isEqual(*id))
        return;
    willChange();
    // The list is computed on demand, so there is nothing to assign between the two calls; they
    // make observers read it again.
    willChangeValueForKey(QStringLiteral("validSymbolProviders"));
    didChangeValueForKey(QStringLiteral("validSymbolProviders"));
    didChange();
}

// The document must already know the provider under newID when this is called. Otherwise
// setSymbolProviderID finds no parameters and drops the values.
void QMSymbol::didChangeSymbolProviderOldID(const QMSymbolProviderID &oldID, const QMSymbolProviderID::Ptr &newID)
{
    if (m_symbolProviderID && m_symbolProviderID->isEqual(oldID))
        setSymbolProviderID(newID);
}

// Moves the values and their value providers to the new name. Renaming "size" to "box" turns
// "VIRTUAL__size__width" into "VIRTUAL__box__width", since the 13 characters of the old prefix are
// cut and the rest is kept.
void QMSymbol::didChangeSymbolProviderOldParameterIdentifier(const QString &oldIdentifier, const QString &newIdentifier)
{
    const QString prefix = kVirtualPrefix + oldIdentifier;
    QMSymbolProviderSource *source = providerSource();
    if (source)
        source->beginInspectorRefresh();
    Providers providers = propertyValueProviders();
    bool providersMoved = false;
    std::vector<QString> keys;
    // The "__" after the prefix keeps a parameter named "sizes" from being taken for a component
    // of "size". The keys are gathered first because the loop below changes the map.
    for (const auto &[key, value] : m_virtualProperties)
        if (key == prefix || key.startsWith(prefix + QLatin1String("__")))
            keys.push_back(key);
    for (const QString &key : keys) {
        const QString newKey = kVirtualPrefix + newIdentifier + key.mid(prefix.size());
        // Copied before the old key is cleared, since clearing erases the entry.
        const Value v = m_virtualProperties[key];
        setValueForKey(Value(), key);
        setValueForKey(v, newKey);
        if (auto it = providers.find(key); it != providers.end()) {
            providers[newKey] = it->second;
            providers.erase(key);
            providersMoved = true;
        }
    }
    if (providersMoved)
        setPropertyValueProviders(providers);
    if (source)
        source->endInspectorRefresh();
}

// Library items ------------------------------------------------------------------------------

QMLibraryItemSet QMSymbol::usedLibraryItems()
{
    if (const auto &cached = cachedUsedLibraryItems())
        return *cached;
    QMLibraryItemSet items = QMRectangularGraphic::usedLibraryItems();
    for (const auto &[key, value] : m_virtualProperties)
        if (auto item = value.toObject<QMLibraryItem>())
            items.insert(item);
    // Stored last, so the cached set includes the parameter items and not just those of the base
    // class.
    setCachedUsedLibraryItems(items);
    return items;
}

// Walks the provider's keys instead of the map, so entries can be erased on the way. A null
// newItem removes the value and also detaches the key from its variable.
void QMSymbol::replaceLibraryItem(const QMLibraryItemPtr &oldItem, const QMLibraryItemPtr &newItem)
{
    if (!oldItem || !usedLibraryItems().contains(oldItem))
        return;
    ChangeBatch batch(this);
    QMRectangularGraphic::replaceLibraryItem(oldItem, newItem);
    for (const auto &p : providerParameters()) {
        if (p->isSymbolFrame() || p->attributes().empty())
            continue;
        for (const auto &[key, format] : p->attributes().front()->propertyExpressions()) {
            const auto it = m_virtualProperties.find(key);
            if (it == m_virtualProperties.end() || it->second.toObject<QMLibraryItem>() != oldItem)
                continue;
            if (!newItem)
                stopUsingVariableForProperty(key);
            setValueForKey(newItem ? Value(newItem) : Value(), key);
        }
    }
}

void QMSymbol::importToCanvas(QMGraphicCanvas *canvas, QMLibrary *library, QMGraphicContainer *group,
                              const std::map<QString, QString> &libraryItemNameChanges)
{
    // A symbol arriving in the canvas it places, or in one its provider places, would draw
    // itself forever.
    auto *source = canvas ? dynamic_cast<QMSymbolProviderSource *>(canvas->document()) : nullptr;
    auto *target = dynamic_cast<QMSymbolProvider *>(canvas);
    // Resolved in the destination's document, because the identifier may mean another provider
    // there or none at all.
    QMSymbolProvider *provider = source && m_symbolProviderID ? source->symbolProviderWithID(*m_symbolProviderID)
                                                              : nullptr;
    // Letting go of the provider also drops the parameter values, so the item import below then
    // finds none.
    if (provider && target && (provider == target || provider->usesSymbolProvider(target)))
        setSymbolProviderID(nullptr);
    QMRectangularGraphic::importToCanvas(canvas, library, group, libraryItemNameChanges);
    if (!library)
        return;
    // Gathered first, as setValueForKey writes to the map being walked. Keys driven by a variable
    // are left out, so the import does not overwrite them.
    std::vector<std::pair<QString, QMLibraryItemPtr>> items;
    for (const auto &[key, value] : m_virtualProperties)
        if (auto item = value.toObject<QMLibraryItem>(); item && !hasVariableValueForProperty(key))
            items.emplace_back(key, item);
    for (const auto &[key, item] : items)
        setValueForKey(Value(item->importedToLibrary(library)), key);
}

void QMSymbol::encodeWithCoder(KeyedArchiver &coder)
{
    QMRectangularGraphic::encodeWithCoder(coder);
    ArchiveValue::Dictionary pairs;
    for (const auto &[key, value] : m_virtualProperties)
        pairs.emplace_back(ArchiveValue(key), archiveValueOf(value));
    coder.encodeObject(ArchiveValue::dictionary(std::move(pairs)), QStringLiteral("virtualProperties"));
    coder.encodeObject(ArchiveValue(m_symbolProviderID), QStringLiteral("symbolProviderID"));
    coder.encodeBool(m_showSymbolInterface, QStringLiteral("showSymbolInterface"));
}

// These are the items copyStateFrom hands to the copier, so a change to which values count as
// items belongs in both methods.
void QMSymbol::libraryItemsForDirectCopy(QMLibraryItemSet &items) const
{
    for (const auto &[key, value] : m_virtualProperties)
        if (value.type() == Value::Type::Object)
            if (auto item = value.toObject<QMLibraryItem>())
                items.insert(item);
}

QMGraphic::Ptr QMSymbol::directCopy(QMGraphicCopier &copier) const
{
    auto copy = std::make_shared<QMSymbol>();
    copy->copyStateFrom(*this, copier);
    return copy;
}

// Has to agree with an archive round trip through archiveValueOf and initWithCoder: types without
// an archive form are dropped here too.
void QMSymbol::copyStateFrom(const QMSymbol &other, QMGraphicCopier &copier)
{
    QMRectangularGraphic::copyStateFrom(other, copier);
    // The values the archive keeps, as it reads them back; the provider's identity is fixed
    // once made, so the copy shares it.
    m_virtualProperties.clear();
    for (const auto &[key, value] : other.m_virtualProperties) {
        switch (value.type()) {
        case Value::Type::Bool:
        case Value::Type::Double:
        case Value::Type::String:
            m_virtualProperties[key] = value;
            break;
        case Value::Type::Int:
            // Sent through the archive form because an integer may come back with a different
            // width or type than it had.
            m_virtualProperties[key] = valueOf(archiveValueOf(value));
            break;
        case Value::Type::Object:
            if (auto item = value.toObject<QMLibraryItem>())
                m_virtualProperties[key] = Value(copier.item(item));
            break;
        default:
            break;
        }
    }
    m_symbolProviderID = other.m_symbolProviderID;
    m_showSymbolInterface = other.m_showSymbolInterface;
}

// An absent dictionary leaves the map empty, while a wrong container, key or value kind throws.
// The values are not reconciled here, since updateVirtualProperties would discard them all if the
// provider could not be resolved yet.
void QMSymbol::initWithCoder(KeyedUnarchiver &coder)
{
    QMRectangularGraphic::initWithCoder(coder);
    m_virtualProperties.clear();
    const ArchiveValue properties = coder.decodeObject(QStringLiteral("virtualProperties"));
    if (!properties.isNil()) {
        if (properties.kind() != ArchiveValue::Kind::Dictionary)
            throw ArchiveError(QStringLiteral("A symbol's parameter values are not a dictionary"));
        for (const auto &[key, value] : properties.toDictionary()) {
            if (key.kind() != ArchiveValue::Kind::String)
                throw ArchiveError(QStringLiteral("A symbol's parameter key is not a text"));
            if (value.kind() == ArchiveValue::Kind::Nil || value.kind() == ArchiveValue::Kind::Null)
                continue;
            m_virtualProperties[key.toString()] = valueOf(value);
        }
    }
    m_symbolProviderID = coder.decodeObjectOfClass<QMSymbolProviderID>(QStringLiteral("symbolProviderID"));
    m_showSymbolInterface = coder.decodeBool(QStringLiteral("showSymbolInterface"));
}

// Only documents of version 22000 have their keys rewritten; any other version keeps the map as
// read.
void QMSymbol::migrateFromVersion(int version)
{
    QMRectangularGraphic::migrateFromVersion(version);
    if (version != 22000)
        return;
    // Built as a separate map so that the lookups for new-form keys still see all the keys that
    // were read. With both "VIRTUAL_size" and "VIRTUAL__size" present, the old entry is skipped.
    VirtualProperties migrated;
    for (const auto &[key, value] : m_virtualProperties) {
        const QString newKey = migratedVirtualPropertyKey(key);
        // A key already in the new form keeps its value over an old one.
        if (newKey == key || !m_virtualProperties.count(newKey))
            migrated[newKey] = value;
    }
    m_virtualProperties = std::move(migrated);
}
