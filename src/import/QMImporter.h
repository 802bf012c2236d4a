#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "import/QMImportIssue.h"
#include "library/QMLibraryItem.h"
#include "platform/AffineTransform.h"
#include "platform/BezierPath.h"
#include "platform/Color.h"
#include "platform/Font.h"
#include "platform/Gradient.h"
#include "platform/Shadow.h"

class PYPolybezier;
class QMCanvas;
class QMDocument;
class QMFont;
class QMGraphic;
class QMGroup;
class QMImage;
class QMImporterDelegate;
class QMOval;
class QMPathGraphic;
class QMProgress;
class QMRectangle;
class QMRectangularGraphic;

namespace qm {
class Image;
class Pasteboard;
}

// The base of the importers: one importer per input (a file, a block of data, a pasteboard
// item) turns it into canvases, graphics and library items of a document.
//
// Class side: a registry of importer classes in a fixed order (the first class whose types
// accept the input's type takes it), the type tests the interface asks before it offers an
// import, and the entry points that make importers and schedule them as one sequence. Every
// operation of the class side takes the class it is sent to as `receiver`: sent to an
// importer class it considers only that class and its subclasses (the library sidebar sends
// to QMImageImporter and QMAdobeColorImporter).
//
// Instance side: setup parses the input, import builds the model inside one undo group
// named "Import" and one change batch; a failure or a cancellation undoes everything the
// importer did. Importers never raise to their callers: they register issues (a failure
// stops them) and answer NO. Exceptions raised while they parse or import become the
// failure "Unexpected error happened: <its reason>.".
//
// A new importer subclasses QMImporter, overrides setup, import and what else describes its
// input (size, title, hasOriginAtTop, wantsCanvas, typeDescription), and registers its
// class with registerImporterClass at its order (1 Photoshop, 2 PDF, 3 SVG, 4 EPS,
// 5 colour swatches, 6 bitmaps). Its import builds graphics with the helpers below:
// createGraphicFromPath (which recognises primitive shapes), the library-item conversions,
// addGraphicToCanvas, createGroupWithName and flipGraphicIfNeeded for sources whose y axis
// grows downwards.
class QMImporter : public std::enable_shared_from_this<QMImporter> {
public:
    using Ptr = std::shared_ptr<QMImporter>;
    using GraphicList = std::vector<std::shared_ptr<QMGraphic>>;

    static QString className() { return QStringLiteral("QMImporter"); }

    // ---- Registry ------------------------------------------------------------------------
    // One registered importer class.
    struct Class {
        QString name;              // "QMImageImporter"
        QStringList superclasses;  // nearest first; QMImporter is implied
        int order = 0;             // place in the registry
        QString mainUTI;           // empty for abstract classes
        // Whether the class takes a type; empty: the type conforms to the main type.
        std::function<bool(const QString &type)> supportsUTI;
        std::function<Ptr(const QByteArray &data, const QString &type, QMDocument &document)> make;

        bool isKindOf(const QString &className) const;
        bool accepts(const QString &type) const;
    };
    // Replaces a class of the same name.
    static void registerImporterClass(Class importerClass);
    static void unregisterImporterClass(const QString &name);
    // The bitmap and colour swatch importers, and the document's hooks for foreign files and
    // pasteboard contents. Idempotent; the application and tools call it at start-up.
    static void registerStandardImporters();

    // The registered classes in order, whatever the receiver.
    static std::vector<const Class *> importerSubclasses();
    // The first registered class that is the receiver or a subclass of it and takes the type.
    static const Class *importerSubclassForUTI(const QString &type, const QString &receiver = className());
    // The type must not be empty.
    static bool isUTISupported(const QString &type, const QString &receiver = className());
    static QString fileURLUTI();
    static bool isFileURLUTI(const QString &type) { return type == fileURLUTI(); }
    static bool containsFileURLUTI(const QStringList &types) { return types.contains(fileURLUTI()); }
    // The file-URL type, then every registered class's main type.
    static QStringList supportedBaseUTIs();
    // The extensions of the file types some class takes (lower-case): what the Import
    // command's file dialog offers.
    static QStringList supportedFileExtensions(const QString &receiver = className());
    // The first of the types that some class takes; else the file-URL type when it is
    // allowed and among them; else empty.
    static QString firstSupportedUTIFrom(const QStringList &types, bool allowFileURL,
                                         const QString &receiver = className());
    // Whether some item of the pasteboard carries a type that a class takes, or a file URL
    // of a file whose type one takes.
    static bool isPasteboardSupported(const qm::Pasteboard &pasteboard, const QString &receiver = className());

    // ---- Making importers --------------------------------------------------------------------
    // None when no class takes the type. Data of the file-URL type names a file, which is
    // imported by its own type.
    static Ptr importerForData(const QByteArray &data, const QString &type, QMDocument &document,
                               const QString &receiver = className());
    // None for a URL that is not a file URL, a file of no type or one that cannot be read; only
    // regular files of at most kMaximumFileSize bytes are read, and reason says why one was not.
    // The importer's title is the file name.
    static Ptr importerForURL(const QUrl &url, QMDocument &document, const QString &receiver = className(),
                              QString *reason = nullptr);
    // Larger than any drawing or picture an importer keeps.
    static constexpr qint64 kMaximumFileSize = qint64(256) << 20;
    // One importer per pasteboard item that has an importable type (its own data) or a file URL.
    static std::vector<Ptr> importersFromPasteboard(const qm::Pasteboard &pasteboard, QMDocument &document,
                                                    const QString &receiver = className());

    // ---- Entry points: YES when a sequence was scheduled ----------------------------------------
    // The preferred canvas (none: importers that want a canvas make one) is honoured for a
    // sequence of one importer; content is centred on the position in it. The sequence keeps
    // the delegate alive until it has ended.
    using Delegate = std::shared_ptr<QMImporterDelegate>;
    // Without an importer the delegate hears importFailedWithIssue alone.
    static bool importData(const QByteArray &data, const QString &type, QMDocument &document,
                           const std::shared_ptr<QMCanvas> &preferredCanvas, qm::Point preferredPosition,
                           const Delegate &delegate, const QString &receiver = className());
    static bool importURL(const QUrl &url, QMDocument &document, const std::shared_ptr<QMCanvas> &preferredCanvas,
                          qm::Point preferredPosition, const Delegate &delegate,
                          const QString &receiver = className());
    // URLs without an importer are skipped without a message.
    static bool importURLs(const std::vector<QUrl> &urls, QMDocument &document,
                           const std::shared_ptr<QMCanvas> &preferredCanvas, qm::Point preferredPosition,
                           const Delegate &delegate, const QString &receiver = className());
    static bool importPaths(const QStringList &paths, QMDocument &document,
                            const std::shared_ptr<QMCanvas> &preferredCanvas, qm::Point preferredPosition,
                            const Delegate &delegate, const QString &receiver = className());
    static bool importPasteboard(const qm::Pasteboard &pasteboard, QMDocument &document,
                                 const std::shared_ptr<QMCanvas> &preferredCanvas, qm::Point preferredPosition,
                                 const Delegate &delegate, const QString &receiver = className());
    // Schedules the importers as one sequence, 1/60 s from now on the main import queue.
    // An empty list answers NO and tells the delegate nothing.
    static bool runImporters(const std::vector<Ptr> &importers, std::shared_ptr<QMCanvas> preferredCanvas,
                             qm::Point preferredPosition, const Delegate &delegate);

    // The upper-cased preferred extension of a type ("PNG"), or "".
    static QString descriptionOfUTI(const QString &type);
    // "Cannot import %@" with the type's description, then " (%@)" with the file name and
    // ": %@" with the reason, if any.
    static QMImportIssue issueOfUnsupportedFile(const QUrl &url, const QString &type, const QString &reason = {});

    // ---- The importer ----------------------------------------------------------------------
    QMImporter(const QByteArray &data, const QString &type, QMDocument &document);
    virtual ~QMImporter();
    QMImporter(const QMImporter &) = delete;
    QMImporter &operator=(const QMImporter &) = delete;

    const QByteArray &data() const { return m_data; }
    const QString &UTI() const { return m_UTI; }
    QMDocument &document() const { return *m_document; }
    const std::shared_ptr<QMDocument> &documentPointer() const { return m_document; }
    virtual QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title.isNull() ? QStringLiteral("") : title; }
    const std::shared_ptr<QMCanvas> &preferredCanvas() const { return m_preferredCanvas; }
    qm::Point preferredPosition() const { return m_preferredPosition; }
    QMImporterDelegate *delegate() const { return m_delegate; }

    // What a subclass says about its input.
    virtual QString typeDescription() const { return descriptionOfUTI(m_UTI); }
    // Parses the input; failures are registered issues.
    virtual void setup() {}
    // The size of the drawing in points; zero when it has none.
    virtual qm::Size size() const { return {}; }
    // Whether the source's y axis grows downwards.
    virtual bool hasOriginAtTop() const { return false; }
    // Whether the run provides a canvas before import.
    virtual bool wantsCanvas() const { return true; }
    // Creates graphics and library items; YES on success.
    virtual bool import() = 0;

    // Runs once: setup, then import in one undo group; exactly one completion message.
    bool run();
    // The block's answer; an exception it raises becomes a failure that names its reason.
    bool guardedBlock(const std::function<bool()> &block);
    bool performSetup();
    bool performImport();
    // Asks the delegate until it answers YES once.
    bool isCancelled();
    // The latch alone, without asking.
    bool wasCancelled() const { return m_isCancelled; }

    // ---- Nested imports ----
    // Imports a converted form of the input (the PDF that EPS renders to) with the importer
    // that takes its type, inside this importer's run: the nested importer fills this
    // importer's preferred canvas or canvases of its own within this run's undo step, its
    // progress is a share of this importer's current progress, its canvases reach this
    // importer's delegate, and its title (when it has one) and issues become this
    // importer's. True when the nested import succeeded.
    bool importNestedData(const QByteArray &data, const QString &type);

    // ---- Progress ----
    const std::shared_ptr<QMProgress> &mainProgress() const { return m_mainProgress; }
    // The progress node the importer advances; a finished one gives way to its nearest
    // unfinished ancestor (the main progress when there is none).
    std::shared_ptr<QMProgress> currentProgress();
    // A child of the current progress for the fraction of its remaining work, total 1.
    std::shared_ptr<QMProgress> startProgressPhase(const QString &title, double fraction);
    // A child of the current progress for 1 unit of its work, total count, advanced by 1 per item.
    std::shared_ptr<QMProgress> splitProgressTo(const QString &title, double count);

    // ---- Issues ----
    // Equal issues count once; a failure becomes the fatal issue.
    void registerIssue(const std::optional<QMImportIssue> &issue);
    // A failure with the importer's title as place.
    void registerImportFailure(const QString &message);
    std::vector<QMImportIssue> issues() const { return m_issues; }
    const std::optional<QMImportIssue> &fatalIssue() const { return m_fatalIssue; }

    // ---- Canvases and placement ----
    const std::shared_ptr<QMCanvas> &currentCanvas() const { return m_currentCanvas; }
    bool ownsCurrentCanvas() const { return m_ownsCurrentCanvas; }
    QMGroup *importingGroup() const { return m_importingGroup; }
    const GraphicList &importedGraphics() const { return m_importedGraphics; }
    void setCurrentCanvas(const std::shared_ptr<QMCanvas> &canvas);
    // A new canvas on the selected desk, right of everything on it, top-aligned, named
    // "<title> Canvas", of the size (when both sides are at least 1).
    std::shared_ptr<QMCanvas> createCanvasWithTitle(const QString &title, qm::Size size);
    // Between these, new canvases are placed by the desk's bounds measured once and grown by
    // each canvas added, not measured over every canvas each time.
    void beginCanvasPlacementRun();
    void endCanvasPlacementRun() { m_placementBounds.reset(); }
    // Keeps the top edge in place; sizes are rounded up.
    void resizeCanvas(QMCanvas &canvas, qm::Size size, bool onlyEnlarge);
    void addGraphicToCanvas(const std::shared_ptr<QMGraphic> &graphic);
    // The same for many graphics in order, as one change of the target's members.
    void addGraphicsToCanvas(const GraphicList &graphics);
    std::shared_ptr<QMGroup> createGroupWithName(const QString &name);
    // Unwraps a single object, deletes an empty new canvas, sizes the canvas and places the
    // content, and reports the canvas.
    void finalizeCurrentCanvas();
    QString availableName(const QString &proposedName, bool inCurrentCanvas, const QString &fallback);
    // The union of the graphics' canvas rectangles (null for none), with integral edges on request.
    static qm::Rect boundingBoxForGraphics(const GraphicList &graphics, bool integral);
    // Runs the block with undo registration on.
    void undoable(const std::function<void()> &block);

    // ---- Library items from imported values ----
    // Intents of colours: they name new colours and keep separate caches.
    enum ColorIntent : unsigned { IntentNone = 0, IntentFill = 1, IntentStroke = 2, IntentText = 3,
                                  IntentShadow = 4, IntentGradient = 5 };
    // Puts the item into the library (or finds an equivalent one there), undoably; the
    // reference becomes the item the library holds.
    void addItemToLibrary(QMLibraryItemPtr &item);
    // Whether this importer added the item to the library (rather than finding it there).
    bool didCreateLibraryItem(const QMLibraryItemPtr &item) const;
    QMLibraryItemPtr libraryColorForNSColor(const std::optional<qm::Color> &color, unsigned intent);
    static QString colorNameForIntent(unsigned intent);
    QMLibraryItemPtr systemBlackColor() const;
    QMLibraryItemPtr libraryGradientForNSGradient(const std::optional<qm::Gradient> &gradient);
    QMLibraryItemPtr libraryShadowForNSShadow(const std::optional<qm::Shadow> &shadow);
    std::shared_ptr<QMImage> libraryImageWithName(const QString &name);
    QMLibraryItemPtr libraryImageForNSImage(const qm::Image &image);
    // Type 2 GIF, 3 JPEG, 4 PNG with the encoded data; without data the image is encoded as PNG.
    QMLibraryItemPtr libraryImageForNSImage(const qm::Image &image, int type, const QByteArray &data);
    std::shared_ptr<QMFont> fontForNSFont(const std::optional<qm::Font> &font);

    // ---- Graphics from imported paths and text ----
    // A rectangle, oval, rounded rectangle, polygon or star when the path is one, else a
    // bezier; fill and stroke colour are the null item, the stroke and its dash from the path.
    std::shared_ptr<QMGraphic> createGraphicFromPath(const qm::BezierPath &path);
    std::shared_ptr<QMGraphic> detectRectangleFromPolybezier(const PYPolybezier *polybezier);
    std::shared_ptr<QMGraphic> detectOvalFromPolybezier(const PYPolybezier *polybezier);
    std::shared_ptr<QMGraphic> detectRoundedRectangleFromPolybezier(const PYPolybezier *polybezier);
    std::shared_ptr<QMGraphic> detectPolygonFromPolybezier(const PYPolybezier *polybezier);
    std::shared_ptr<QMGraphic> detectStarFromPolybezier(const PYPolybezier *polybezier);
    std::shared_ptr<QMOval> createOvalInRect(const qm::Rect &rect);
    std::shared_ptr<QMRectangle> createRectangleWithBounds(const qm::Rect &bounds, double cornerRadius);
    // A "Picture" rectangle at (0, 0) of the image's size, filled with it.
    std::shared_ptr<QMRectangle> createImageRectangleWithImage(const std::shared_ptr<QMImage> &image);
    // A "Label" rectangle with the text, centred, in the library font for the font.
    std::shared_ptr<QMRectangle> createTextRectangleWithString(const QString &text, const qm::Font &font);
    // Moves, turns and scales the graphic by the transform's decomposition.
    // Whether the graphic's own outline starts at the path's first point and heads the same way.
    static bool outlineStartsAsPathDoes(const QMPathGraphic &graphic, const qm::BezierPath &path);
    void transformGraphic(QMGraphic &graphic, const qm::AffineTransform &transform);
    // Converts the vertical placement for sources with the origin at the top and for flipped canvases.
    void flipGraphicIfNeeded(QMGraphic &graphic);
    // From the source's space to the graphic's shape space, for gradient end points.
    qm::AffineTransform gradientTransformForGraphic(const QMGraphic &graphic);
    static double firstBaselineOfText(const QString &text, const qm::Font &font);
    static qm::Size sizeOfText(const QString &text, const qm::Font &font);
    static double lineHeightOfFont(const qm::Font &font);

protected:
    // For an importer that is done with its input once set up: the bytes go (data() is empty).
    void releaseData() { m_data = QByteArray(); }

    // Places a rectangular graphic by its centre, size and rotation (radians) in the source's
    // space, as recognised shapes are placed.
    void positionRecognisedGraphic(QMRectangularGraphic &graphic, qm::Point center, qm::Size size, double rotation);

    // Set by the sequence.
    friend class QMImportSequence;
    void setMainProgress(std::shared_ptr<QMProgress> progress);
    void setPreferredCanvas(std::shared_ptr<QMCanvas> canvas) { m_preferredCanvas = std::move(canvas); }
    void setPreferredPosition(qm::Point position) { m_preferredPosition = position; }
    void setDelegate(QMImporterDelegate *delegate) { m_delegate = delegate; }

private:
    // Canvas provision, import and completion, inside an undo group the caller opened.
    bool importContent();
    // A child of the current progress for the work the function finds in it; it becomes current.
    std::shared_ptr<QMProgress> startChildProgress(const QString &title,
                                                   const std::function<double(const QMProgress &)> &work,
                                                   double totalWork);
    // A graphic of the class for the recognised shape, placed by its centre, size and rotation.
    template <class Graphic, class Shape, class Geometry>
    std::shared_ptr<QMGraphic> graphicForShape(const PYPolybezier *polybezier, Geometry geometry);
    QMLibraryItemPtr cachedColor(unsigned intent, const qm::Color &key) const;

    QByteArray m_data;
    QString m_UTI;
    std::shared_ptr<QMDocument> m_document;
    QString m_title = QStringLiteral("");
    std::shared_ptr<QMCanvas> m_preferredCanvas;
    qm::Point m_preferredPosition;
    QMImporterDelegate *m_delegate = nullptr;
    bool m_isCancelled = false;
    std::optional<qm::Rect> m_placementBounds;
    std::shared_ptr<QMProgress> m_mainProgress;
    std::shared_ptr<QMProgress> m_currentProgress;

    std::shared_ptr<QMCanvas> m_currentCanvas;
    bool m_ownsCurrentCanvas = false;
    bool m_isAddingNames = false;
    QMGroup *m_importingGroup = nullptr;
    GraphicList m_importedGraphics;

    std::optional<QMImportIssue> m_fatalIssue;
    std::vector<QMImportIssue> m_issues;

    // Caches of library items made from imported values; colours by intent and components.
    using ColorKey = std::tuple<double, double, double, double, int>;
    struct ColorKeyHash {
        size_t operator()(const ColorKey &key) const;
    };
    static ColorKey colorKey(const qm::Color &color);
    std::map<unsigned, std::unordered_map<ColorKey, QMLibraryItemPtr, ColorKeyHash>> m_colorCaches;
    std::vector<std::pair<qm::Gradient, QMLibraryItemPtr>> m_gradientCache;
    std::vector<std::pair<qm::Shadow, QMLibraryItemPtr>> m_shadowCache;
    QHash<QString, std::shared_ptr<QMFont>> m_fontCache;
    // Keys of the library items this import made: looked up once per item it hands out.
    std::unordered_set<std::uint64_t> m_createdItemKeys;
};
