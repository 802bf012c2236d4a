#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "graphics/QMGraphic.h"
#include "platform/Rect.h"
#include "platform/Value.h"

class QMCanvas;
class QMDocument;
class QMGroup;
class QMLibrary;
class QMSymbol;

// A private copy of one canvas in a temporary document, free to change without touching the
// user's document. Made for a symbol, the copy takes the symbol's parameter values into its
// library items, variables and symbol frame, and its graphics become one group placed,
// scaled, rotated and clipped the way the symbol shows them; hidden graphics and parameter
// variables are gone. Nested symbols can be flattened the same way, transitively. The
// temporary document is an ordinary document that no window shows and that lives exactly as
// long as the clone (this layer has no autosaving to switch off).
class QMCanvasClone {
public:
    using Ptr = std::shared_ptr<QMCanvasClone>;
    using Graphics = std::vector<QMGraphic::Ptr>;
    using ParameterValues = std::map<QString, qm::Value>;

    // Parameter values by parameter identifier: a library item (colour, gradient, shadow,
    // image) for item parameters, a number, string, boolean, point, size or rectangle for
    // variables, a rectangle for the symbol frame. Nested symbols find their providers in the
    // source document. Null when the canvas cannot be copied.
    static Ptr cloneOfCanvas(QMCanvas &canvas, QMSymbol *symbol, const ParameterValues &parameters,
                             bool replaceNestedSymbols, QMDocument *sourceDocument);
    ~QMCanvasClone();
    QMCanvasClone(const QMCanvasClone &) = delete;
    QMCanvasClone &operator=(const QMCanvasClone &) = delete;

    QMDocument *document() const { return m_document.get(); }
    QMCanvas *canvas() const { return m_canvas.get(); }
    QMLibrary *library() const;

    // Copies of the copy's top-level graphics, with the library items they use, added to the
    // group (the target's active group when none) without moving; answers them. Detached, they
    // are named and placed on the target but left for the caller to put in a group.
    Graphics importToCanvas(QMCanvas &target, QMGroup *group = nullptr, bool detached = false);
    // Replaces a symbol graphic of the copy by its own clone's content; a symbol whose provider
    // the source document does not know stays.
    void unpackContentOfSymbol(QMSymbol &symbol, bool transitively, QMDocument *sourceDocument);
    // Removes hidden shapes and groups, at every depth; frames stay.
    void removeInvisibleGraphicsFromGroup(QMGroup &group);
    // The union of the graphics' canvas rectangles; those without width or height add nothing.
    static qm::Rect boundingRectOfGraphics(const Graphics &graphics);

    // Lets symbols replace themselves by their content (idempotent).
    static void registerSymbolContentReplacer();

    // How canvases and graphics are copied: directly, or by archiving and unarchiving them,
    // which gives the same copy more slowly (tests compare the two). Direct by default.
    enum class CopyMethod { Direct, Archive };
    static CopyMethod copyMethod();
    static void setCopyMethod(CopyMethod method);

private:
    QMCanvasClone() = default;
    bool copyCanvas(QMCanvas &canvas);
    bool copyCanvasThroughArchive(QMCanvas &canvas);
    void joinCopyToDocument(const std::vector<QMLibraryItemPtr> &items);
    void placeAnchorsBeforeJoining();
    void applyParameters(QMCanvas &source, const ParameterValues &parameters);
    void placeAsSymbol(QMCanvas &source, QMSymbol &symbol);
    // The copied content that replaces a nested symbol, named on the copy but in no group;
    // none when the symbol stays.
    std::optional<Graphics> contentOfSymbol(QMSymbol &symbol, bool transitively, QMDocument *sourceDocument);

    std::shared_ptr<QMDocument> m_document;
    std::shared_ptr<QMCanvas> m_canvas;
    // The copied items by their identifier in the source document.
    std::map<QString, QMLibraryItemPtr> m_itemsBySourceIdentifier;
};
