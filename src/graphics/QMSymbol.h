#pragma once

#include <map>
#include <variant>

#include "platform/Image.h"

#include <QString>

#include "graphics/QMRectangularGraphic.h"
#include "graphics/QMSymbolProvider.h"
#include "platform/Gradient.h"
#include "platform/MenuItem.h"
#include "platform/Shadow.h"

// A rectangular graphic that places another canvas of the document (its symbol provider) at
// its own frame, with its own value for every parameter the provider declares. The values
// are virtual properties under keys "VIRTUAL__<parameter>" (with "__x", "__y", "__width",
// "__height" for the components of points, sizes and rectangles).
class QMSymbol : public QMRectangularGraphic {
public:
    QMSymbol *asSymbol() override { return this; }
    QM_KV_OBJECT
    using Ptr = std::shared_ptr<QMSymbol>;
    using VirtualProperties = std::map<QString, qm::Value>;

    static Ptr symbolWithCanvas(QMGraphicCanvas *canvas) { return makeWithCanvas<QMSymbol>(canvas); }
    static void registerArchiveClasses();

    QString defaultName() const override { return QStringLiteral("Symbol"); }
    QString rendererClass() const override { return QStringLiteral("QMSymbolRenderer"); }
    bool prefersIntegralCoordinates() const override { return true; }
    double alignmentBorderWidth() const override { return 0; }

    const QMSymbolProviderID::Ptr &symbolProviderID() const { return m_symbolProviderID; }
    void setSymbolProviderID(const QMSymbolProviderID::Ptr &providerID);
    bool showSymbolInterface() const { return m_showSymbolInterface; }
    void setShowSymbolInterface(bool show);
    const VirtualProperties &virtualProperties() const { return m_virtualProperties; }

    // The document's provider for the identifier; none without a document that knows it.
    QMSymbolProvider *symbolProvider() const;
    // The provider and every provider it uses, each once.
    std::vector<QMSymbolProvider *> usedSymbolProviders() const;
    // The document's providers that would not make a cycle through this symbol's canvas.
    std::vector<QMSymbolProvider *> validSymbolProviders() const;
    // The provider when it is a valid one; none when it is missing or is this symbol's canvas
    // or shows it (opened files, pastes and moved graphics can make such documents), so that
    // drawing and generated code never place a canvas inside itself.
    QMSymbolProvider *drawableSymbolProvider() const;

    std::vector<QMGraphicAttribute::Ptr> virtualAttributes() const override;
    // The class's attributes, then those of the provider's parameters.
    std::vector<QMGraphicAttribute::Ptr> attributes() const override;
    QMGraphicAttribute::Ptr attributeWithName(const QString &name) const override;
    Limits propertyLimits() const override;
    bool hasOwnPropertyLimits() const override { return true; }
    void updateVirtualProperties();
    static bool isVirtualKey(const QString &key);
    qm::Value valueForUndefinedKey(const QString &key) const override;
    void setValueForUndefinedKey(const qm::Value &value, const QString &key) override;
    // The value of a parameter for the provider's drawing; null for unknown types.
    qm::Value currentValueOfParameter(const QMSymbolParameter &parameter) const;
    qm::Size minimalValidSizeByInvalidatingForProposedRect(const qm::Rect &rect) override;

    // An image parameter as the interpreter draws it: the bitmap and its pixels per point.
    struct ParameterImage {
        qm::Image image;
        double pixelDensity = 1;
    };
    using ParameterObject = std::variant<qm::Value, qm::Color, qm::Gradient, qm::Shadow, ParameterImage>;
    // The parameter's value in the form the bytecode interpreter takes: colours, gradients,
    // shadows and images as drawing objects (images at the canvas's display scale), anything
    // else as currentValueOfParameter. A missing or mistyped item gives a null value.
    ParameterObject currentValueOfParameterAsCGObject(const QMSymbolParameter &parameter, double displayScale) const;

    // Editing interface: red when too small for its frame limits, a crossed box without a
    // provider, the selection handles when selected.
    void drawInterfaceWithTransformer(qm::DrawingContext &context, const QMCanvasTransformer &transformer) override;
    bool drawsInterfaceWhileUnselected() const override { return true; }

    // Provider notices from the document.
    void symbolProvidersDidChange(const std::vector<QMSymbolProvider *> &providers) override;
    void didAddSymbolProvider(QMSymbolProvider *provider) override;
    void didRemoveSymbolProvider(QMSymbolProvider *provider) override;
    void didChangeSymbolProviderOldID(const QMSymbolProviderID &oldID, const QMSymbolProviderID::Ptr &newID) override;
    void didChangeSymbolProviderOldParameterIdentifier(const QString &oldIdentifier,
                                                       const QString &newIdentifier) override;

    // The graphic's pop-up menu: after a separator (when the menu has items), "Replace Symbol
    // With Its Content" with the action "replaceSymbolWithContent" and the symbol (a weak
    // reference) as represented object. Answers the menu.
    qm::MenuItem &populatePopUpMenu(qm::MenuItem &menu);
    // Puts a flattened copy of what the symbol shows in its place (through the registered
    // QMSymbolContentReplacer); transitively also flattens the symbols inside. Nothing without
    // a provider or a replacer.
    std::vector<QMGraphic::Ptr> replaceSymbolWithContentTransitively(bool transitively);
    // Transitively, named "Replace Symbol with its Content" for undo.
    void replaceSymbolWithContent();

    // Library items: the parameter values that are library items count as used; replacing
    // or importing an item rewrites them. A provider that would contain its own symbol
    // after an import (the target canvas, or one that places it) is let go.
    QMLibraryItemSet usedLibraryItems() override;
    void replaceLibraryItem(const QMLibraryItemPtr &oldItem, const QMLibraryItemPtr &newItem) override;
    void importToCanvas(QMGraphicCanvas *canvas, QMLibrary *library, QMGraphicContainer *group,
                        const std::map<QString, QString> &libraryItemNameChanges) override;

    bool hasDirectCopy() const override { return typeid(*this) == typeid(QMSymbol); }
    QMGraphic::Ptr directCopy(QMGraphicCopier &copier) const override;
    void libraryItemsForDirectCopy(QMLibraryItemSet &items) const override;

    QString archiveClassName() const override { return QStringLiteral("QMSymbol"); }
    void encodeWithCoder(qm::KeyedArchiver &coder) override;
    void initWithCoder(qm::KeyedUnarchiver &coder) override;
    void migrateFromVersion(int version) override;

    // The key a virtual property of a version-22000 document is stored under today: the
    // single-underscore prefix "VIRTUAL_" becomes "VIRTUAL__" and a "__value" ending is cut.
    static QString migratedVirtualPropertyKey(const QString &key);

    QMSymbol();
    void initWithCanvas(QMGraphicCanvas *canvas) override;

protected:
    void copyStateFrom(const QMSymbol &other, QMGraphicCopier &copier);

private:
    QMSymbolProviderSource *providerSource() const;
    void announceValidSymbolProvidersIfPlacing(const QMSymbolProvider *provider);
    std::vector<QMSymbolParameter::Ptr> providerParameters() const;

    bool m_showSymbolInterface = false;
    QMSymbolProviderID::Ptr m_symbolProviderID;
    VirtualProperties m_virtualProperties;
};
