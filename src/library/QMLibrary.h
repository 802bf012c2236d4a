#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <QHash>

#include "expressions/PLContextProtocol.h"
#include "library/QMLibraryItem.h"
#include "platform/Archivable.h"
#include "platform/KVObject.h"
#include "platform/Value.h"

class QMColor;
class QMLibraryObserver;
class QMNullItem;
class QMVariable;
namespace qm {
class UndoManager;
}

using QMLibraryItemList = std::vector<QMLibraryItemPtr>;
using QMVariableList = std::vector<std::shared_ptr<QMVariable>>;

// The document's library: ordered lists of colours, gradients, shadows, images and
// variables, the system colours, the null item and the alert placeholders. It reports every
// change to its observer (the document), keeps caches of the dependencies between items,
// and is the expression context in which names resolve.
//
// Lists are immutable values: every change stores a new list through a setter, which
// registers the undo step and the reports. Without an observer (while made or decoded)
// nothing is registered or reported.
class QMLibrary : public qm::KVObject, public qm::Archivable, public PLContextProtocol {
public:
    QM_KV_OBJECT
    using Ptr = std::shared_ptr<QMLibrary>;

    // A library with system items and constants (what a new document uses).
    static Ptr library();
    // A bare library: empty lists, no system colours, no null item, "IS_RETINA" only.
    QMLibrary();
    ~QMLibrary() override;

    void initializeSystemItems();
    void prepareConstants();

    // Class names of the lists.
    static QString colorClassName() { return QStringLiteral("QMColor"); }
    static QString gradientClassName() { return QStringLiteral("QMGradient"); }
    static QString shadowClassName() { return QStringLiteral("QMShadow"); }
    static QString imageClassName() { return QStringLiteral("QMImage"); }
    static QString variableClassName() { return QStringLiteral("QMVariable"); }

    const QMLibraryItemList &colors() const { return m_colors; }
    const QMLibraryItemList &gradients() const { return m_gradients; }
    const QMLibraryItemList &shadows() const { return m_shadows; }
    const QMLibraryItemList &images() const { return m_images; }
    const QMVariableList &variables() const { return m_variables; }
    const QMLibraryItemList &systemColors() const { return m_systemColors; }
    void setColors(const QMLibraryItemList &colors);
    void setGradients(const QMLibraryItemList &gradients);
    void setShadows(const QMLibraryItemList &shadows);
    void setImages(const QMLibraryItemList &images);
    void setVariables(const QMVariableList &variables);
    void setSystemColors(const QMLibraryItemList &colors)
    {
        m_systemColors = colors;
        m_colorsInDeclarationOrder.reset();
    }

    // Colours, gradients, shadows, images, variables.
    QMLibraryItemList allItems() const;
    // An item's identifier changed, or the lists did.
    void invalidateIdentifierIndex();
    QMLibraryItemPtr itemWithIdentifier(const QString &identifier) const;
    QMLibraryItemPtr systemColorWithName(const QString &name) const;
    // The system colour available on an operating system (1 OS X, 2 iOS) that stands for a
    // system colour: among those of the same value, the same name first, else the first one.
    QMLibraryItemPtr systemColorMostCompatibleWithSystemColor(const QMColor &color, int operatingSystem) const;

    const QMLibraryItemPtr &alertColor() const { return m_alertColor; }
    void setAlertColor(QMLibraryItemPtr item) { m_alertColor = std::move(item); }
    const QMLibraryItemPtr &blackColor() const { return m_blackColor; }
    void setBlackColor(QMLibraryItemPtr item) { m_blackColor = std::move(item); }
    const QMLibraryItemPtr &grayColor() const { return m_grayColor; }
    void setGrayColor(QMLibraryItemPtr item) { m_grayColor = std::move(item); }
    const QMLibraryItemPtr &whiteColor() const { return m_whiteColor; }
    void setWhiteColor(QMLibraryItemPtr item) { m_whiteColor = std::move(item); }
    const std::shared_ptr<QMNullItem> &nullItem() const { return m_nullItem; }
    void setNullItem(std::shared_ptr<QMNullItem> item);
    const QMLibraryItemPtr &alertGradient() const { return m_alertGradient; }
    void setAlertGradient(QMLibraryItemPtr item) { m_alertGradient = std::move(item); }
    const QMLibraryItemPtr &alertShadow() const { return m_alertShadow; }
    void setAlertShadow(QMLibraryItemPtr item) { m_alertShadow = std::move(item); }
    const QMLibraryItemPtr &alertImage() const { return m_alertImage; }
    void setAlertImage(QMLibraryItemPtr item) { m_alertImage = std::move(item); }
    QMLibraryObserver *observer() const { return m_observer; }
    void setObserver(QMLibraryObserver *observer) { m_observer = observer; }

    // Adding. Names come from the observer (a free identifier); without one they stay.
    QMLibraryItemPtr addColorWithName(const QString &name, const qm::Color &color);
    QMLibraryItemPtr addGradientWithName(const QString &name, const QMLibraryItemList &colors,
                                         const std::vector<double> &locations);
    QMLibraryItemPtr addGradientWithName(const QString &name, const QMLibraryItemPtr &color1,
                                         const QMLibraryItemPtr &color2);
    QMLibraryItemPtr addShadowWithName(const QString &name, const QMLibraryItemPtr &color, double xOffset,
                                       double yOffset, double blurRadius, double opacity);
    QMLibraryItemPtr addImageWithName(const QString &name);
    std::shared_ptr<QMVariable> addVariableWithName(const QString &name, int kind);
    QMLibraryItemPtr addLibraryItemWithType(int type, const qm::Value &value);
    QMLibraryItemPtr addLibraryItem(const QMLibraryItemPtr &item);
    QMLibraryItemPtr equivalentItemOrAddedItem(const QMLibraryItemPtr &item);
    // Items from another library; old identifier to new one for each renamed item.
    std::map<QString, QString> importLibraryItems(const QMLibraryItemList &items);

    // replacement null removes the item. Replacements that break the rules (itself, the
    // null item, another class or type, a system colour) are logged and refused.
    void replaceLibraryItem(const QMLibraryItemPtr &item, const QMLibraryItemPtr &replacement);
    void removeLibraryItem(const QMLibraryItemPtr &item) { replaceLibraryItem(item, nullptr); }

    QMLibraryItemList validParentColorsForColor(QMLibraryItem &color);
    QMLibraryItemList validStepColorsForGradient(const QMLibraryItem &gradient) const;
    QMLibraryItemList validColorsForShadow(const QMLibraryItem &shadow) const;
    QMLibraryItemList validReplacementItemsForItem(QMLibraryItem &item);

    // Declaration orders. The prefix list holds each item once, at the place of its last
    // occurrence in the walk of the item and its derived items.
    static QMLibraryItemList prefixItemsStartingInItem(const QMLibraryItemPtr &item, const QMLibraryItemList &items);
    static QMLibraryItemList itemsOptimallyOrderedForDeclarations(const QMLibraryItemList &items);
    // The system colours, then the colours in their optimal order. Every code update declares
    // its colours in this order and a large import holds tens of thousands of them, so it is
    // kept until a colour list or the items' dependencies change. Shared: a change while the
    // caller walks it leaves the caller's list whole.
    std::shared_ptr<const QMLibraryItemList> colorsInDeclarationOrder() const;
    QMLibraryItemList hierarchyForColor(const QMLibraryItemPtr &color) const;
    QMLibraryItemList colorsInPreorder(const QMLibraryItemList &colors) const;

    // Reporting (called by items, variables and the document).
    void beginChanges();
    void endChanges();
    void libraryWillChangeStructureOfClass(const QString &className);
    void libraryDidChangeStructureOfClass(const QString &className);
    void libraryItemWillChangeName(QMLibraryItem &item);
    void libraryItemDidChangeName(QMLibraryItem &item);
    void libraryItemWillChangeValue(QMLibraryItem &item);
    void libraryItemDidChangeValue(QMLibraryItem &item);
    void libraryWillChangeUsageStructure();
    void libraryDidChangeUsageStructure();
    void externalObjectWillChangeLibraryItemUsage();
    void externalObjectDidChangeLibraryItemUsage();
    void invalidateDerivedItemsCache();
    void libraryItemWillChangeUsedItems(QMLibraryItem &item);
    void libraryItemDidChangeUsedItems(QMLibraryItem &item);
    void variableWillChangeKind(QMVariable &variable);
    void variableDidChangeKind(QMVariable &variable);
    void itemDidChangeOldIdentifier(const QString &oldIdentifier, const QString &newIdentifier);
    qm::UndoManager *undoManager() const;

    // Dependencies.
    QMLibraryItemSet derivedItemsOfItem(const QMLibraryItem &item);
    QMLibraryItemSet transitivelyUsedItemsOfItem(QMLibraryItem &item);
    unsigned numberOfUsesOfLibraryItem(const QMLibraryItem &item);
    QMLibraryItemList allItemsTransitivelyUsingSomeOfLibraryItems(const QMLibraryItemSet &items);
    QMLibraryItemList allItemsUsingSomeOfLibraryItems(const QMLibraryItemList &items) const;

    // Constants.
    void setConstants(const qm::ValueMap &constants);
    void setValueForConstant(const qm::Value &value, const QString &name);
    const qm::ValueMap &constants() const { return m_constants; }

    // PLContextProtocol
    PLValue valueForVariable(const QString &name) override;
    int typeForVariable(const QString &name) override;
    bool hasVariable(const QString &name) override;
    std::optional<QString> closestAvailableIdentifierForIdentifier(const QString &name) override;
    bool hasFunction(const QString &name) override;
    std::vector<int> argumentTypesForFunction(const QString &name) override;
    int typeForFunction(const QString &name) override;
    PLValue valueForFunction(const QString &name, const std::vector<PLValue> &arguments) override;
    PLValue valueForConstant(const QString &name) override;
    std::shared_ptr<QMVariable> functionWithIdentifier(const QString &name) const;

    // Keyed archive. Reading checks what it reads (variables re-check their expressions, the
    // variables of a cycle lose theirs) and throws qm::ArchiveError when the library cannot be made sound.
    QString archiveClassName() const override { return QStringLiteral("QMLibrary"); }
    void encodeWithCoder(qm::KeyedArchiver &coder) override;
    void initWithCoder(qm::KeyedUnarchiver &coder) override;

    // Brings every item that depends on item, directly or through others, up to date: each
    // once, after the items it uses. Changes made by those updates travel with this pass.
    void propagateChangeOfItem(QMLibraryItem &item);

    // True while the library reads its archive: values are computed once, in dependency
    // order, instead of being pushed along every dependency.
    bool isReading() const { return m_reading; }

    // The variables that lost their expressions while the library was read, in the order
    // of the library: those on a cycle of uses, and those whose text no longer compiles.
    struct VariableWithoutExpression {
        QString name;
        bool onCycle = false;
    };
    const std::vector<VariableWithoutExpression> &variablesReadWithoutExpression() const
    {
        return m_variablesReadWithoutExpression;
    }

    // Longest chain of functions calling functions that a read library may hold.
    static constexpr int kMaximumFunctionNesting = 32;

    // Registers every class of the library's archives (idempotent).
    static void registerArchiveClasses();

    // A random number that tells this library apart from every other library, of this process
    // or another; pasteboard contents name their source library by it.
    std::int64_t pasteboardToken() const;

private:
    template <class List>
    void setList(List &list, const List &newList, const QString &className, const QString &actionName,
                 bool usageStructure, void (QMLibrary::*setter)(const List &));
    // Appends one item: the undo takes that item out again instead of keeping a copy of the
    // whole list, so adding n items costs linear time and memory, not quadratic.
    template <class List>
    void appendToList(List QMLibrary::*member, const typename List::value_type &item, const QString &className,
                      const QString &actionName, bool usageStructure, void (QMLibrary::*setter)(const List &));
    void makeAlertItems(bool gradient, bool shadow, bool image);
    QString availableName(const QString &proposed, const QString &defaultName, bool space) const;
    void makeSound();
    std::shared_ptr<QMLibrary> sharedLibrary();

    QMLibraryItemList m_systemColors;
    QMLibraryItemList m_colors;
    QMLibraryItemList m_gradients;
    QMLibraryItemList m_shadows;
    QMLibraryItemList m_images;
    QMVariableList m_variables;
    QMLibraryItemPtr m_alertColor;
    QMLibraryItemPtr m_blackColor;
    QMLibraryItemPtr m_grayColor;
    QMLibraryItemPtr m_whiteColor;
    std::shared_ptr<QMNullItem> m_nullItem;
    QMLibraryObserver *m_observer = nullptr;
    QMLibraryItemPtr m_alertGradient;
    QMLibraryItemPtr m_alertShadow;
    QMLibraryItemPtr m_alertImage;
    std::vector<VariableWithoutExpression> m_variablesReadWithoutExpression;
    bool m_hasDerivedItems = false;
    // Only the items something derives from: most items (every colour of a large import) have
    // none. The keys of all items the cache was built over, sorted, tell a new item from one
    // with no derived items.
    std::unordered_map<std::uint64_t, QMLibraryItemSet> m_derivedItems;
    std::vector<std::uint64_t> m_derivedItemsKeys;
    mutable std::shared_ptr<const QMLibraryItemList> m_colorsInDeclarationOrder;
    // Items by identifier, the first of each in the lists' order (colours … variables), and
    // variables apart, all of each identifier in their order, since the expressions' look-ups
    // ask for them first and for a function among them: every variable of a chain asks for the
    // one before it while a document opens, which walking the lists made quadratic. Built on
    // the first look-up after a change to the lists or to a name.
    struct IdentifiedItem {
        QMLibraryItemPtr item;
        int type = 0; // typeForVariable's type of a colour, gradient, shadow or image
    };
    mutable bool m_identifierIndexValid = false;
    mutable QHash<QString, IdentifiedItem> m_itemsByIdentifier;
    mutable QHash<QString, QMVariableList> m_variablesByIdentifier;
    void indexIdentifiers() const;
    bool indexIdentifier(const QMLibraryItemPtr &item, const void *list) const;
    bool m_hasNumberOfUses = false;
    std::unordered_map<std::uint64_t, unsigned> m_numberOfUses;
    std::unordered_map<std::uint64_t, QMLibraryItemSet> m_transitivelyUsedItems;
    // The items the equivalence search walks, by equivalence hash, each with its list's rank and
    // its place, so that a search asks only the items that may be equivalent, in the lists' order
    // (two colours of one value met in a large import walked every colour). Rebuilt after a
    // change it cannot follow.
    struct EquivalenceCandidate {
        std::uint32_t rank;
        std::uint32_t order;
        QMLibraryItem *item;
    };
    mutable std::unordered_multimap<std::size_t, EquivalenceCandidate> m_equivalenceIndex;
    mutable std::uint32_t m_equivalenceOrder = 0;
    mutable bool m_equivalenceHashesValid = false;
    void indexEquivalenceCandidate(std::uint32_t rank, QMLibraryItem &item) const;
    std::uint32_t equivalenceRankOfList(const void *list) const;
    bool mayHoldEquivalentOf(const QMLibraryItem &item) const;
    qm::ValueMap m_constants;
    bool m_reading = false;
    bool m_propagating = false;
    mutable std::int64_t m_pasteboardToken = 0;
};
