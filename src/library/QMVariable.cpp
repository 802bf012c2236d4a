/*
 * Implements a named library item whose value comes from a replaceable provider: a constant for
 * kinds 0 to 8, an expression for 13 and a function for 14. Reads and writes are forwarded to the
 * provider, while the variable acts as its delegate, giving it the library as context and
 * resolving names. Changes of kind or provider go through setKindValueProvider, which keeps undo,
 * key observers and the library in step. Value changes come back through the provider callbacks,
 * which clear the cached thumbnail and let the library update dependants. The provider can be
 * missing, so the accessors test for it.
 */
#include "library/QMVariable.h"

#include <algorithm>
#include <cmath>

#include "foundation/ImageAdditions.h"
#include "platform/AttributedString.h"
#include "platform/DrawingContext.h"
#include "platform/Font.h"
#include "platform/TextLayout.h"
#include "library/QMLibrary.h"
#include "library/QMNullItem.h"
#include "library/QMValueProviderConstant.h"
#include "library/QMValueProviderExpression.h"
#include "library/QMValueProviderFunction.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Logger.h"
#include "platform/UndoManager.h"

const qm::KVClass &QMVariable::staticKVClass()
{
    using qm::Value;
    // The value key has no setter, since its type depends on the provider; writing goes through
    // the typed keys. Setting kind by key runs the full setKind with its conversion and undo.
    static const qm::KVClass cls("QMVariable", &QMLibraryItem::staticKVClass(), {
        qm::kvCustom<QMVariable>("kind", Value::Type::Int, [](const QMVariable &v) { return Value(v.kind()); },
                                 [](QMVariable &v, const Value &x) { v.setKind(int(x.toInt())); }),
        qm::kvCustom<QMVariable>("value", Value::Type::Null, [](const QMVariable &v) { return v.value(); }),
        qm::kvCustom<QMVariable>("doubleValue", Value::Type::Double,
                                 [](const QMVariable &v) { return Value(v.doubleValue()); },
                                 [](QMVariable &v, const Value &x) { v.setDoubleValue(x.toDouble()); }),
        qm::kvCustom<QMVariable>("boolValue", Value::Type::Bool, [](const QMVariable &v) { return Value(v.boolValue()); },
                                 [](QMVariable &v, const Value &x) { v.setBoolValue(x.toBool()); }),
        qm::kvCustom<QMVariable>("stringValue", Value::Type::String,
                                 [](const QMVariable &v) { return Value(v.stringValue()); },
                                 [](QMVariable &v, const Value &x) { v.setStringValue(x.toString()); }),
        qm::kvCustom<QMVariable>("pointValue", Value::Type::Point, [](const QMVariable &v) { return Value(v.pointValue()); },
                                 [](QMVariable &v, const Value &x) { v.setPointValue(x.toPoint()); }),
        qm::kvCustom<QMVariable>("sizeValue", Value::Type::Size, [](const QMVariable &v) { return Value(v.sizeValue()); },
                                 [](QMVariable &v, const Value &x) { v.setSizeValue(x.toSize()); }),
        qm::kvCustom<QMVariable>("rectValue", Value::Type::Rect, [](const QMVariable &v) { return Value(v.rectValue()); },
                                 [](QMVariable &v, const Value &x) { v.setRectValue(x.toRect()); }),
    });
    return cls;
}

const qm::KVClass &QMVariable::kvClass() const
{
    return staticKVClass();
}

std::shared_ptr<QMVariable> QMVariable::variableWithName(const QString &name, int kind, QMLibrary *library)
{
    std::shared_ptr<QMVariable> variable(new QMVariable(name));
    // Has to come before setKind, which turns expressions and functions into ordinary items. In
    // the reverse order they would end up as parameters.
    variable->setUsage(QMLibraryItemUsageParameter);
    variable->m_kind = kind;
    variable->setKind(kind);
    // The library is set last, so the notifications sent while the first provider is installed do
    // not reach it for a variable that is still being built.
    variable->setLibrary(library);
    return variable;
}

int QMVariable::typeFromKind(int kind)
{
    // Kinds 0 to 3 are all numbers that differ only in range and meaning, so they share type 2.
    // Kinds 13 and 14 give 0 because their type depends on the expression. Note the crossed pair:
    // kind 7 is type 11 and kind 8 is type 10.
    switch (kind) {
    case 0: case 1: case 2: case 3: return 2;
    case 4: return 3;
    case 5: return 4;
    case 6: return 9;
    case 7: return 11;
    case 8: return 10;
    default: return 0;
    }
}

int QMVariable::kindFromType(int type)
{
    // Not a full inverse of typeFromKind: an angle, kind 3, has type 2 and comes back as kind 0.
    // Types without a kind of their own also give 0, so the result does not tell whether the type
    // was recognised.
    switch (type) {
    case 2: return 0;
    case 3: return 4;
    case 4: return 5;
    case 9: return 6;
    case 10: return 8;
    case 11: return 7;
    default: return 0;
    }
}

QString QMVariable::defaultNameFromKind(int kind)
{
    switch (kind) {
    case 0: return QStringLiteral("number");
    case 1: return QStringLiteral("percent");
    case 2: return QStringLiteral("fraction");
    case 3: return QStringLiteral("angle");
    case 4: return QStringLiteral("text");
    case 5: return QStringLiteral("boolean");
    case 6: return QStringLiteral("point");
    case 7: return QStringLiteral("size");
    case 8: return QStringLiteral("rectangle");
    case 13: return QStringLiteral("expression");
    case 14: return QStringLiteral("func");
    default: return QStringLiteral("errorVariable");
    }
}

bool QMVariable::isKnownKind(int kind)
{
    // Kinds 9 to 12 are not in use. The accepted numbers must match the cases of
    // defaultValueProviderOfKind, because setKind relies on getting a provider for each of them.
    return (kind >= 0 && kind <= 8) || kind == 13 || kind == 14;
}

QMValueProvider::Ptr QMVariable::defaultValueProviderOfKind(int kind, QMValueProviderDelegate *delegate)
{
    using C = QMValueProviderConstant;
    // These are the starting values of a new variable, and also what a variable gets when its old
    // value cannot be carried over to a new kind.
    switch (kind) {
    case 0: return C::providerWithNumber(123, delegate);
    case 1: return C::providerWithNumber(50, delegate);
    case 2: return C::providerWithNumber(0.5, delegate);
    case 3: return C::providerWithNumber(90, delegate);
    case 4: return C::providerWithString(QStringLiteral("Hello, World!"), delegate);
    case 5: return C::providerWithBool(true, delegate);
    case 6: return C::providerWithPoint({10, 20}, delegate);
    case 7: return C::providerWithSize({30, 40}, delegate);
    case 8: return C::providerWithRect({{10, 20}, {30, 40}}, delegate);
    case 13: {
        // The error is dropped because the text is fixed and names no variables, so it does not
        // depend on what the library contains.
        std::optional<PLError> error;
        return QMValueProviderExpression::providerWithExpression(QStringLiteral("1 + 2"), delegate, error);
    }
    case 14: {
        std::optional<PLError> error;
        // Both arguments start as type 2, matching the sum in the body.
        return QMValueProviderFunction::providerWithFunctionArguments(
            QMValueProviderFunction::argumentsWithIdentifiers({QStringLiteral("arg1"), QStringLiteral("arg2")}, {2, 2}),
            QStringLiteral("arg1 + arg2"), delegate, error);
    }
    default:
        return nullptr;
    }
}

void QMVariable::setKind(int kind)
{
    if (!isKnownKind(kind)) {
        // Such a kind has no provider; a variable without one has no value to give.
        qm::Logger::assertFailed(QStringLiteral("Cannot set variable kind %1").arg(kind));
        return;
    }
    // The scope reports the change of kind for the whole method, which is why setKindValueProvider
    // is called below with changeNotify off.
    qm::KVObject::ChangeScope scope(this, QStringLiteral("kind"));
    if (kind == QMVariableKindExpression || kind == QMVariableKindFunction)
        setUsage(QMLibraryItemUsageOrdinary);

    QMValueProvider::Ptr provider;
    const int providerType = m_valueProvider ? m_valueProvider->type() : 0;
    // An expression turned into a constant kind keeps its current result if the types agree. The
    // range test on kind is needed as well: typeFromKind gives 0 for kind 13, which would match an
    // expression whose type is still 0.
    if (m_kind == QMVariableKindExpression && m_valueProvider && providerType == typeFromKind(kind) && kind >= 0
        && kind <= 8) {
        qm::Value value = m_valueProvider->value();
        if (providerType == 2) {
            double v = value.toDouble();
            // NaN stands for no upper limit, as for kind 0. A result of 250 becomes 100 as a
            // percent and 1 as a fraction, but stays 250 as an angle.
            const double upper = kind == 3 ? 360 : kind == 2 ? 1 : kind == 1 ? 100 : NAN;
            // std::clamp would pass NaN through unchanged, so it is turned into 0 first. A plain
            // number, having no limit, keeps its value as it is.
            if (!std::isnan(upper))
                v = std::isnan(v) ? 0 : std::clamp(v, 0.0, upper);
            value = qm::Value(v);
        }
        provider = QMValueProviderConstant::providerWithType(providerType, value, this);
    } else if (m_kind >= 0 && m_kind <= 8 && m_valueProvider && kind == QMVariableKindExpression) {
        // The opposite way: the constant is printed as expression text and compiled, so the new
        // expression starts with the same value.
        const int type = m_valueProvider->type();
        const PLValue current = QMPLValueFromValue(m_valueProvider->value());
        std::optional<PLError> error;
        if (auto text = PLNode::expressionForType(type, current))
            provider = QMValueProviderExpression::providerWithExpression(*text, this, error);
        // This is tried only if the text has no double quote, which would end the literal early. A
        // text such as it's therefore goes between double quotes, while one with both kinds of
        // quote falls through to the default expression.
        if (!provider && type == 3 && !current.toString().contains(QLatin1Char('"')))
            // A text with a single quote does not print between single quotes.
            provider = QMValueProviderExpression::providerWithExpression(
                QStringLiteral("\"%1\"").arg(current.toString()), this, error);
        if (!provider)
            provider = defaultValueProviderOfKind(kind, this);
    } else {
        // Other changes start from the default value. Going from number to percent gives 50
        // whatever the number was, and setting a constant kind again also resets its value.
        provider = defaultValueProviderOfKind(kind, this);
    }
    setKindValueProvider(kind, provider, false);
}

void QMVariable::setValueProvider(QMValueProvider::Ptr provider)
{
    // Keeps the kind and swaps only the provider. No ChangeScope is open here, so the change of
    // kind has to be reported by the call itself.
    setKindValueProvider(m_kind, std::move(provider), true);
}

void QMVariable::setKindValueProvider(int kind, QMValueProvider::Ptr provider, bool changeNotify)
{
    if (!provider) {
        qm::Logger::assertFailed(QStringLiteral("A variable needs a value provider"));
        return;
    }
    // Registered before the fields change, so the closure captures the old pair and keeps the old
    // provider alive. Undoing calls this method again and so registers the way back. The very
    // first provider replaces none, and undoing that step leaves the variable as it is.
    registerUndo<QMVariable>(QStringLiteral("Change Variable Kind"),
                             [oldKind = m_kind, old = m_valueProvider](QMVariable &self) {
                                 if (old)
                                     self.setKindValueProvider(oldKind, old, true);
                             });
    // The library is told before and after the swap, with the kind change nested inside the change
    // of used items. The first calls must run while the old provider is still in place, so that
    // the library can see the uses that are about to go away.
    QMLibrary *library = this->library();
    if (library)
        library->libraryItemWillChangeUsedItems(*this);
    if (changeNotify)
        willChangeValueForKey(QStringLiteral("kind"));
    if (library)
        library->variableWillChangeKind(*this);
    m_kind = kind;
    // Copied and not moved, because provider is still needed for the notifications at the end.
    m_valueProvider = provider;
    // The delegate must be set before the library is told, since the provider finds its context
    // and its variables through it.
    m_valueProvider->setDelegate(this);
    if (library)
        library->variableDidChangeKind(*this);
    if (changeNotify)
        didChangeValueForKey(QStringLiteral("kind"));
    if (library)
        library->libraryItemDidChangeUsedItems(*this);
    // A new provider can change what each of the value keys reads. Going through the callbacks
    // also clears the cached thumbnail and passes the change on to dependent items.
    willChangeValueOfProvider(*provider);
    didChangeValueOfProvider(*provider);
}

int QMVariable::type() const
{
    return m_valueProvider ? m_valueProvider->type() : 0;
}

qm::Value QMVariable::value() const
{
    return m_valueProvider ? m_valueProvider->value() : qm::Value();
}

double QMVariable::doubleValue() const
{
    return m_valueProvider ? m_valueProvider->doubleValue() : 0;
}

bool QMVariable::boolValue() const
{
    return m_valueProvider && m_valueProvider->boolValue();
}

QString QMVariable::stringValue() const
{
    return m_valueProvider ? m_valueProvider->stringValue() : QString();
}

qm::Point QMVariable::pointValue() const
{
    return m_valueProvider ? m_valueProvider->pointValue() : qm::Point();
}

qm::Size QMVariable::sizeValue() const
{
    return m_valueProvider ? m_valueProvider->sizeValue() : qm::Size();
}

qm::Rect QMVariable::rectValue() const
{
    return m_valueProvider ? m_valueProvider->rectValue() : qm::Rect();
}

QMLibraryItemPtr QMVariable::colorValue() const
{
    // Without a provider the item getters answer the shared null item, not a null pointer, so the
    // caller still gets an object.
    return m_valueProvider ? m_valueProvider->colorValue() : QMNullItem::nullItem();
}

QMLibraryItemPtr QMVariable::gradientValue() const
{
    return m_valueProvider ? m_valueProvider->gradientValue() : QMNullItem::nullItem();
}

QMLibraryItemPtr QMVariable::shadowValue() const
{
    return m_valueProvider ? m_valueProvider->shadowValue() : QMNullItem::nullItem();
}

QMLibraryItemPtr QMVariable::imageValue() const
{
    return m_valueProvider ? m_valueProvider->imageValue() : QMNullItem::nullItem();
}

void QMVariable::setDoubleValue(double value)
{
    // A write without a provider is dropped; it does not create one.
    if (m_valueProvider)
        m_valueProvider->setDoubleValue(value);
}

void QMVariable::setBoolValue(bool value)
{
    if (m_valueProvider)
        m_valueProvider->setBoolValue(value);
}

void QMVariable::setStringValue(const QString &value)
{
    if (m_valueProvider)
        m_valueProvider->setStringValue(value);
}

void QMVariable::setPointValue(qm::Point value)
{
    if (m_valueProvider)
        m_valueProvider->setPointValue(value);
}

void QMVariable::setSizeValue(qm::Size value)
{
    if (m_valueProvider)
        m_valueProvider->setSizeValue(value);
}

void QMVariable::setRectValue(const qm::Rect &value)
{
    if (m_valueProvider)
        m_valueProvider->setRectValue(value);
}

PLValue QMVariable::valueForArguments(const std::vector<PLValue> &arguments)
{
    // Both the kind and the provider's class are checked, so the cast pointer can be used without
    // further tests. A wrong number of arguments is handled by the provider, which then answers no
    // value.
    auto function = std::dynamic_pointer_cast<QMValueProviderFunction>(m_valueProvider);
    if (m_kind != QMVariableKindFunction || !function) {
        qm::Logger::assertFailed(QStringLiteral("This variable is not a function"));
        return {};
    }
    return function->valueForArgumentValues(arguments);
}

std::vector<int> QMVariable::argumentTypes() const
{
    auto function = std::dynamic_pointer_cast<QMValueProviderFunction>(m_valueProvider);
    if (m_kind != QMVariableKindFunction || !function) {
        qm::Logger::assertFailed(QStringLiteral("This variable is not a function"));
        return {};
    }
    return function->argumentTypes();
}

QStringList QMVariable::additionalIdentifiers() const
{
    auto function = std::dynamic_pointer_cast<QMValueProviderFunction>(m_valueProvider);
    // Unlike argumentTypes, this answers quietly for a variable that is not a function, so it can
    // be asked of variables of other kinds too. displayName does the same.
    if (m_kind != QMVariableKindFunction || !function)
        return {};
    return function->argumentNames();
}

QString QMVariable::displayName() const
{
    auto function = std::dynamic_pointer_cast<QMValueProviderFunction>(m_valueProvider);
    if (m_kind != QMVariableKindFunction || !function)
        return name();
    // A function named func with the default arguments shows as "func (arg1, arg2)". Passing both
    // strings to one arg call keeps a %2 inside the name from being replaced.
    return QStringLiteral("%1 (%2)").arg(name(), function->argumentNames().join(QStringLiteral(", ")));
}

void QMVariable::update()
{
    if (m_valueProvider)
        m_valueProvider->update();
}

QMLibraryItemSet QMVariable::usedLibraryItems() const
{
    QMLibraryItemSet items = QMLibraryItem::usedLibraryItems();
    if (m_valueProvider)
        for (const auto &item : m_valueProvider->usedLibraryItems())
            items.insert(item);
    return items;
}

QStringList QMVariable::usedConstants() const
{
    // The function provider derives from the expression provider, so this cast covers both, here
    // and in the rename and replace methods below.
    auto expression = std::dynamic_pointer_cast<QMValueProviderExpression>(m_valueProvider);
    if (!expression || !expression->expressionNode())
        return {};
    return expression->expressionNode()->allConstants();
}

void QMVariable::boundVariableDidChangeOldIdentifier(const QString &oldIdentifier, const QString &newIdentifier)
{
    // Expressions refer to variables by name in their text, so a rename elsewhere in the library
    // has to be carried into that text. Constants refer to no names and are skipped.
    if (auto expression = std::dynamic_pointer_cast<QMValueProviderExpression>(m_valueProvider))
        expression->renameVariable(oldIdentifier, newIdentifier);
}

void QMVariable::replaceLibraryItem(const QMLibraryItemPtr &item, const QMLibraryItemPtr &replacement)
{
    if (!item)
        return;
    if (auto expression = std::dynamic_pointer_cast<QMValueProviderExpression>(m_valueProvider))
        expression->replaceVariable(*item, replacement);
}

bool QMVariable::isEquivalentTo(const QMLibraryItem &other) const
{
    if (!QMLibraryItem::isEquivalentTo(other))
        return false;
    const auto &o = static_cast<const QMVariable &>(other);
    if (m_kind != o.m_kind)
        return false;
    // Two variables that both lack a provider count as equivalent; if only one lacks it, they
    // differ.
    if (!m_valueProvider || !o.m_valueProvider)
        return m_valueProvider == o.m_valueProvider;
    return m_valueProvider->isEquivalentTo(*o.m_valueProvider);
}

qm::Image QMVariable::thumbnail()
{
    // A value that is itself a library item shows that item's thumbnail. It is not cached here, so
    // it is asked of the item each time.
    if (auto item = value().toObject<QMLibraryItem>())
        return item->thumbnail();
    if (cachedThumbnail().isNull())
        setCachedThumbnail(defaultThumbnail());
    return cachedThumbnail();
}

qm::Image QMVariable::defaultThumbnail()
{
    return qm::bitmapImageWithSize(thumbnailSize(), 2, [](qm::DrawingContext &context) {
        qm::TextAttributes attributes;
        auto font = qm::Font::withName(QStringLiteral("AvenirNext-Medium"), 8);
        // If the named font is not installed, a sans-serif one of the same size is used, and
        // failing that the font the attributes started with.
        if (font)
            attributes.font = *font;
        else
            attributes.font = qm::Font::withFamily(QStringLiteral("Sans"), 500, false, 8).value_or(attributes.font);
        attributes.color = qm::Color::rgb(0, 0, 0);
        const std::pair<const char *, double> parts[] = {{"a+", 1.5}, {"b", 11.5}};
        for (const auto &[text, x] : parts) {
            qm::TextLayout layout(qm::AttributedString(QString::fromUtf8(text), attributes));
            const double height = layout.usedRect().size.height;
            // Centred in a 16 by 15 box whose bottom is at 5.5, then 3 points lower.
            const qm::Rect box{{x, 5.5}, {16, 15}};
            // Save and restore are needed for each part because clips intersect. Without them the
            // box of the second part, from 11.5 to 27.5, would be cut to 11.5 to 17.5 by the first
            // one's.
            context.saveGState();
            context.clipToRect(box);
            // For a text 11 points high this gives 5.5 + 26 / 2 - 3 = 15.5 as its top edge.
            layout.draw(context, {x, box.origin.y + (box.size.height + height) / 2 - 3});
            context.restoreGState();
        }
    });
}

void QMVariable::encodeWithCoder(qm::KeyedArchiver &coder)
{
    QMLibraryItem::encodeWithCoder(coder);
    coder.encodeInt32(m_kind, QStringLiteral("kind"));
    coder.encodeObject(qm::ArchiveValue(m_valueProvider), QStringLiteral("valueProvider"));
}

void QMVariable::initWithCoder(qm::KeyedUnarchiver &coder)
{
    QMLibraryItem::initWithCoder(coder);
    m_kind = coder.decodeInt32(QStringLiteral("kind"));
    // Set directly, so reading registers no undo step and tells neither observers nor the library.
    m_valueProvider = coder.decodeObjectOfClass<QMValueProvider>(QStringLiteral("valueProvider"));
    // A damaged archive can give two variables one provider. The provider calls back the
    // variable it serves, which may be dropped: each variable keeps a provider of its own.
    if (m_valueProvider && m_valueProvider->delegate()
        && m_valueProvider->delegate() != static_cast<QMValueProviderDelegate *>(this))
        m_valueProvider = m_valueProvider->copyWithDelegate(this);
    else if (m_valueProvider)
        m_valueProvider->setDelegate(this);
    // A provider whose type does not fit the kind is replaced when the library checks its
    // variables; a missing one too.
    const bool fits = !m_valueProvider
        || (m_kind >= 0 && m_kind <= 8 ? m_valueProvider->type() == typeFromKind(m_kind)
                                                 && dynamic_cast<QMValueProviderConstant *>(m_valueProvider.get())
            : m_kind == QMVariableKindFunction ? dynamic_cast<QMValueProviderFunction *>(m_valueProvider.get()) != nullptr
            : m_kind == QMVariableKindExpression
                ? dynamic_cast<QMValueProviderExpression *>(m_valueProvider.get())
                      && !dynamic_cast<QMValueProviderFunction *>(m_valueProvider.get())
                : true);
    // A constant kind needs a constant provider of the matching type, so kind 3 accepts type 2
    // only. An expression variable must not hold a function, which has to be ruled out explicitly
    // because the function class derives from the expression class. From here until the
    // replacement the variable has no provider, and the accessors answer their empty values.
    if (!fits)
        m_valueProvider = nullptr;
}

PLContextProtocol *QMVariable::context()
{
    // The library is the context in which expressions look up names. It is null while the variable
    // belongs to none, and a function provider then skips its update.
    return library();
}

QMLibraryItemPtr QMVariable::variableWithIdentifier(const QString &identifier)
{
    return library() ? library()->itemWithIdentifier(identifier) : nullptr;
}

QStringList QMVariable::valueKeys()
{
    // One list serves both the will and the did notifications, so that they stay paired. The
    // thumbnail is included because it is drawn from the value.
    return {QStringLiteral("thumbnail"), QStringLiteral("doubleValue"), QStringLiteral("boolValue"),
            QStringLiteral("stringValue"), QStringLiteral("pointValue"), QStringLiteral("sizeValue"),
            QStringLiteral("rectValue"), QStringLiteral("colorValue"), QStringLiteral("gradientValue"),
            QStringLiteral("shadowValue"), QStringLiteral("imageValue"), QStringLiteral("value"),
            QStringLiteral("previewValue")};
}

void QMVariable::willChangeValueOfProvider(QMValueProvider &)
{
    willChangeValue();
    for (const QString &key : valueKeys())
        willChangeValueForKey(key);
}

void QMVariable::didChangeValueOfProvider(QMValueProvider &)
{
    // Cleared before the keys are reported, so an observer that reads the thumbnail at once does
    // not get the old picture.
    setCachedThumbnail(qm::Image());
    for (const QString &key : valueKeys())
        didChangeValueForKey(key);
    // Dependants are updated before the closing didChangeValue, which pairs with the
    // willChangeValue that opened the change.
    if (QMLibrary *library = this->library())
        library->propagateChangeOfItem(*this);
    didChangeValue();
}

void QMVariable::willChangeUsedItemsOfProvider(QMValueProvider &)
{
    if (library())
        library()->libraryItemWillChangeUsedItems(*this);
}

void QMVariable::didChangeUsedItemsOfProvider(QMValueProvider &)
{
    if (library())
        library()->libraryItemDidChangeUsedItems(*this);
}

bool QMVariable::canProviderUseVariables(QMValueProvider &provider, const QMLibraryItemSet &variables,
                                         QMLibraryItemPtr *badVariable)
{
    // The uses form no cycle, and taking some away makes none: an expression compiled again
    // (every variable as a library is read) needs no walk over what derives from it.
    if (&provider == m_valueProvider.get()) {
        // Applies only to the provider in place. A provider still being compiled for this
        // variable, as during setKind, has no recorded uses to rely on and takes the full check.
        // The variable itself is excluded, so a reference to itself does not pass here.
        const auto used = provider.usedLibraryItems();
        if (std::all_of(variables.begin(), variables.end(), [&](const auto &v) { return v.get() != this && used.contains(v); }))
            return true;
    }
    // Using an item that already depends on this variable would close a circle. If b uses a, then
    // a may not use b: b is among the items derived from a, so the answer is false and badVariable
    // names b for the error message.
    const auto derived = allTransitivelyDerivedItems();
    for (const auto &variable : variables) {
        // The variable itself is tested separately as the shortest cycle, which also means that a
        // function cannot call itself.
        if (derived.contains(variable) || variable.get() == this) {
            if (badVariable)
                *badVariable = variable;
            return false;
        }
    }
    return true;
}

bool QMVariable::shouldMaintainTypeOfProvider(QMValueProvider &)
{
    // Once other items use the variable, their expressions have been checked against its type, so
    // a compile may no longer change it. An unused variable may take on a new type.
    return isBeingUsed();
}
