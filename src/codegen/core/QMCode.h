#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include "document/QMDocumentChanges.h"
#include "document/QMGeneratedCode.h"
#include "platform/Point.h"

namespace qm {
class BezierPath;
}
class QMCanvas;
class QMCodeFragmentCache;
class QMGraphic;
class QMImage;
class QMImageResource;
class QMLibrary;
class QMLibraryItem;
class QMVariable;

// The root of every generator: one object turns one canvas, or the part of it a selection
// names, into resources (source texts and image files) and warnings. It owns the inputs of one
// run, the lists of graphics derived from them, the frame maps that tell which graphics resize
// with which frames (QMCodeFrames.cpp), the current indentation and the result.
//
// A caller gets a generator from codeForCanvas, sends generate once and then only reads it.
// Targets are filled by the language libraries through registerMaker; a target without a
// maker has no generator.
class QMCode : public QMGeneratedCode {
public:
    using GraphicPtr = std::shared_ptr<QMGraphic>;
    using GraphicSet = QMDocumentChanges::Set<QMGraphic>;
    using Graphics = std::vector<GraphicPtr>;
    using StringSet = QMCodeIdentifiers;
    // Keyed by the graphic's identity key.
    using GraphicMap = QHash<std::uint64_t, GraphicPtr>;
    using GraphicListMap = QHash<std::uint64_t, Graphics>;
    using KeySet = QSet<std::uint64_t>;

    // What construction derives from the canvas, the selection and the library, before any
    // text: the closed selection and its lists, the frame maps, and for the procedural
    // generators the variables the selection uses and the parameters. A run may take it whole
    // from an earlier run whose inputs it knows to be unchanged (QMCodeFragmentCache); once
    // shared it is never written again.
    struct SetUp {
        GraphicSet selection;
        QSet<const QMGraphic *> selectedGraphics;
        Graphics graphics;
        Graphics shapes;
        Graphics frames;
        GraphicMap frameOfGraphic;
        GraphicMap optimizedFrameForFrame;
        GraphicSet optimizedUsedFrames;
        Graphics rootFrames;
        GraphicListMap childrenOfFrame;
        KeySet groupsOptimizedAway;
        bool hasFrameMaps = false;
        std::vector<std::shared_ptr<QMVariable>> usedVariables;
        std::vector<std::shared_ptr<qm::Object>> parameters;
        bool hasVariablesAndParameters = false;
    };

    // ---- Factory -----------------------------------------------------------------------------
    // Everything a language's maker may take from the caller. The resolution behaviour reaches
    // no generator.
    struct Request {
        std::shared_ptr<QMCanvas> canvas;
        GraphicSet selection;
        std::shared_ptr<QMLibrary> library;
        int operatingSystem = 0;
        int memoryManagement = 0;
        int iosVersion = 0;
        int osxVersion = 0;
        int resolutionBehavior = 0;
        QString stylebookIdentifier;
        // A set-up to take instead of deriving one from the canvas and selection.
        std::shared_ptr<const SetUp> setUp;
    };
    using Maker = std::function<std::shared_ptr<QMCode>(const Request &request)>;
    // A new generator of the target (1 OS X Objective-C, 2 iOS Objective-C, 4 iOS C#, 32 SVG,
    // 64 OS X Swift, 128 iOS Swift), not yet generated; null for a target without a maker.
    // Callers must cope with null: no resources, no warnings.
    static std::shared_ptr<QMCode> codeForCanvas(const std::shared_ptr<QMCanvas> &canvas, const GraphicSet &selection,
                                                 const std::shared_ptr<QMLibrary> &library, int operatingSystem,
                                                 int memoryManagement, int iosVersion, int osxVersion,
                                                 int resolutionBehavior, const QString &stylebookIdentifier);
    // The maker of a target code; an empty maker removes it. The HTML5 canvas script (8) and
    // HTML with CSS (16) generators are never made by the factory: their codes are refused.
    static void registerMaker(int operatingSystem, Maker maker);
    static Maker registeredMaker(int operatingSystem);
    // The same for a whole request.
    static std::shared_ptr<QMCode> codeForRequest(const Request &request);
    // The generator classes of the system with their identifier suffixes (the class method
    // allIdentifierSuffixes), including those the factory does not make. Registration checks
    // that the naming reserves every suffix.
    using SuffixFunction = std::function<StringSet()>;
    static void registerGeneratorClass(const QString &className, SuffixFunction allIdentifierSuffixes);
    static void unregisterGeneratorClass(const QString &className);
    // In registration order.
    static QStringList registeredGeneratorClasses();
    static StringSet allIdentifierSuffixesOfGeneratorClass(const QString &className);

    ~QMCode() override;
    QMCode(const QMCode &) = delete;
    QMCode &operator=(const QMCode &) = delete;

    // The generator's class name: per-element classes are found under it.
    virtual QString className() const { return QStringLiteral("QMCode"); }

    // ---- Inputs and derived lists ------------------------------------------------------------
    const std::shared_ptr<QMCanvas> &canvas() const { return m_canvas; }
    QMLibrary *library() const { return m_library.get(); }
    const std::shared_ptr<QMLibrary> &sharedLibrary() const { return m_library; }
    // The graphics to generate after the closure of the initializer.
    const GraphicSet &selection() const { return m_setUp->selection; }
    bool isSelected(const QMGraphic *graphic) const { return graphic && m_setUp->selectedGraphics.contains(graphic); }
    // The canvas's non-hidden graphics, and shapes, that are selected, in canvas order.
    const Graphics &graphics() const { return m_setUp->graphics; }
    const Graphics &shapes() const { return m_setUp->shapes; }
    // The selected non-hidden groups, then the selected frames (hidden or not), each in canvas order.
    const Graphics &frames() const { return m_setUp->frames; }
    // The set-up of this run, to hand to a later one; whether it was taken from an earlier run.
    std::shared_ptr<const SetUp> sharedSetUp() const { return m_setUp; }
    bool tookSetUp() const { return m_tookSetUp; }

    // ---- Frame maps (QMCodeFrames.cpp) -------------------------------------------------------
    // Every graphic of the canvas that depends on one of the frames, directly or through nested
    // frames; a graphic reached twice is listed twice.
    Graphics allGraphicsDependingOnSomeOfFrames(const Graphics &frames) const;
    // Fills the frame maps from graphics, frames and selection; once, after initialization.
    void updateUsedFrames();
    // The set-up's selection, lists, variables and parameters with frame maps made afresh from
    // the graphics as they are now: what a new set-up holds while only how graphics fold into
    // their groups or resize with their frames changed.
    static std::shared_ptr<const SetUp> setUpWithFreshFrameMaps(const SetUp &kept);
    // The frame or group relative to which the graphic's geometry is expressed; null when none.
    virtual QMGraphic *frameOfGraphic(const QMGraphic &graphic) const;
    const GraphicMap &frameOfGraphicMap() const { return m_setUp->frameOfGraphic; }
    void setFrameOfGraphicMap(GraphicMap map) { ownSetUp().frameOfGraphic = std::move(map); }
    // Selected frame or group key to the frame or group that stands for it in the code.
    const GraphicMap &optimizedFrameForFrame() const { return m_setUp->optimizedFrameForFrame; }
    void setOptimizedFrameForFrame(GraphicMap map) { ownSetUp().optimizedFrameForFrame = std::move(map); }
    QMGraphic *optimizedFrameForFrame(const QMGraphic &frame) const;
    const GraphicSet &optimizedUsedFrames() const { return m_setUp->optimizedUsedFrames; }
    // The needed frames and groups without a frame of their own, in the reverse of frames' order.
    const Graphics &rootFrames() const { return m_setUp->rootFrames; }
    const GraphicListMap &childrenOfFrame() const { return m_setUp->childrenOfFrame; }
    void setChildrenOfFrame(GraphicListMap map) { ownSetUp().childrenOfFrame = std::move(map); }
    const Graphics *childrenOfFrame(const QMGraphic &frame) const;
    // Keys of groups folded into an enclosing frame or group.
    const KeySet &groupsOptimizedAway() const { return m_setUp->groupsOptimizedAway; }

    // ---- Result ----------------------------------------------------------------------------
    // Joins a spliced text first.
    const QMCodeResources &resources() const override;
    // One text resource, joined, without encoding any image; none when missing or an image.
    const QString *textResource(const QString &name) const;
    std::optional<qm::SplicedText> mainText() const override;
    QMCodeResources resourcesBesideMain() const override;
    void setResources(QMCodeResources resources);
    // Adds or replaces one entry.
    void addResource(const QString &name, QMCodeResource content);
    // A text perhaps in pieces, joined when the resources are read.
    void addSplicedResource(const QString &name, qm::SplicedText text);
    // Removes one entry, when there is one.
    void removeResource(const QString &name);
    // None in the base: every concrete generator names its own.
    QString mainResource() const override { return {}; }
    QString resourceForCopy() const override { return {}; }
    const QMCodeWarningList &warnings() const override { return m_warnings; }
    // The identifiers the generated text declares; none in the base.
    const QMCodeIdentifiers &allIdentifiers() const override;
    // The suffixes the generator appends to user identifiers; none in the base.
    static StringSet allIdentifierSuffixes() { return {}; }
    // Fills the resources and warnings; the base does nothing.
    virtual void generate() {}

    // ---- Indentation -------------------------------------------------------------------------
    const QString &indentString() const { return m_indentString; }
    void setIndentString(const QString &indent) { m_indentString = indent; }
    void indent();
    // Takes four characters off; less indentation than that leaves none.
    void dedent();

    // ---- Warnings ----------------------------------------------------------------------------
    // With coalesce, the first warning of the same text takes the objects into its set; else a
    // new warning goes at the end.
    void addWarningWithMessage(const QString &message, const QMCodeAffectedObjects &affectedObjects, bool coalesce);

    // ---- Images ------------------------------------------------------------------------------
    // Whether image names use the web scale suffix ("_2x" instead of "@2x").
    virtual bool isWebTarget() const { return false; }
    // The image's files, once per run: the scale-1 file (the placeholder when the image has
    // none, with a warning) and every other scale's file.
    virtual void addToResourcesImage(const std::shared_ptr<QMImage> &image);
    // "images/<identifier><suffix>.<extension>" of one resolution.
    static QString urlForImage(const QMImage &image, double scale, bool isWebTarget);

    // ---- Fragments kept between runs (QMCodeFragmentCache) ----------------------------------
    // The cache the document's live code reuses fragments from; none for other runs (Copy,
    // Stylebook, bytecode), which generate everything.
    QMCodeFragmentCache *fragmentCache() const { return m_fragmentCache; }
    void setFragmentCache(QMCodeFragmentCache *cache) { m_fragmentCache = cache; }
    // How a change of the run's state is repeated when the fragment that made it is reused.
    using Effect = std::function<void(QMCode &)>;
    // What one fragment did while it was written: the changes of the run's state in order, and
    // the keys of the frames its text was written against.
    struct FragmentRecording {
        // In the order they were made: warnings, resources and what a language adds.
        std::vector<Effect> effects;
        std::vector<std::uint64_t> frameKeys;
        // The procedural generators' requests, each kind in a list of its own (only the order
        // within one kind reaches the state), without repeats where repeating changes nothing.
        QStringList identifiers;
        QStringList helperIdentifiers;
        std::uint32_t flags = 0; // a bit per flag turned on
        std::vector<std::pair<std::shared_ptr<QMLibraryItem>, int>> colors; // components ORed
        std::vector<std::shared_ptr<QMLibraryItem>> shadows;
        std::vector<std::shared_ptr<QMLibraryItem>> gradients;
        std::vector<std::shared_ptr<QMLibraryItem>> images;
        Graphics rects;
    };

    // ---- Comments ----------------------------------------------------------------------------
    // Outside text (names) inside a line comment of any target language: it stays one line and
    // never continues onto the next one.
    static QString commentSafe(const QString &text);

    // ---- Geometry ----------------------------------------------------------------------------
    // The graphic's drawing path carried out to the innermost enclosing group that needs a
    // transformation of its own (or the root group); none for a graphic without a path.
    static std::optional<qm::BezierPath> drawingPathInOutermostUntransformedGraphicSpaceForGraphic(
        const QMGraphic &graphic);
    // The angle a flipped canvas's code uses, in (-180, 180]; unchanged when not flipped.
    static double flipAwareSmallAngle(double angle, bool isFlipped);
    static double flipAwareAngle(double angle, bool isFlipped) { return isFlipped ? -angle : angle; }
    static qm::Point originAwarePointForPoint(qm::Point point, bool isFlipped)
    {
        return isFlipped ? qm::Point{point.x, -point.y} : point;
    }

protected:
    // The run's inputs, the closed selection and its lists; the frame maps stay empty until
    // updateUsedFrames.
    QMCode(const std::shared_ptr<QMCanvas> &canvas, const GraphicSet &selection,
           const std::shared_ptr<QMLibrary> &library, std::shared_ptr<const SetUp> setUp = nullptr);
    // The set-up to write while constructing; a shared one is copied first.
    SetUp &ownSetUp();

    // The shared pointer of a graphic of the run's canvas.
    static GraphicPtr pointerOf(QMGraphic *graphic);
    // The frame maps of a set-up whose graphics, frames and selection are made, filled afresh.
    static void fillFrameMaps(SetUp &setUp);
    // Graphics of the list that are selected, in the list's order.
    Graphics selectedOf(const Graphics &list) const;

    // Every change of the run's state that a fragment may make goes through a mutator that
    // records how to repeat it while a fragment is being written, and holds the scope over its
    // body so that the mutators it calls in turn are not recorded twice.
    class MutationScope {
    public:
        explicit MutationScope(QMCode &code) : m_code(code) { ++m_code.m_mutationDepth; }
        ~MutationScope() { --m_code.m_mutationDepth; }
        MutationScope(const MutationScope &) = delete;
        MutationScope &operator=(const MutationScope &) = delete;

    private:
        QMCode &m_code;
    };
    template <class Replay>
    [[nodiscard]] MutationScope recordMutation(Replay &&replay)
    {
        if (m_recording && m_mutationDepth == 0)
            m_recording->effects.emplace_back(std::forward<Replay>(replay));
        return MutationScope(*this);
    }
    // Whether a mutator called now records itself.
    bool recordsMutations() const { return m_recording && m_mutationDepth == 0; }
    // The fragment being written, if any; reads of the frame maps note their keys in it.
    FragmentRecording *recording() const { return m_recording; }
    void setRecording(FragmentRecording *recording) { m_recording = recording; }
    void noteFrameRead(const QMGraphic *frame) const;

private:
    void closeSelection(const GraphicSet &selection);
    void insertIntoSelection(const GraphicPtr &graphic);

    std::shared_ptr<QMCanvas> m_canvas;
    std::shared_ptr<QMLibrary> m_library;
    // Never null; shared with later runs once handed out.
    std::shared_ptr<const SetUp> m_setUp;
    bool m_tookSetUp = false;
    QString m_indentString;
    QMCodeWarningList m_warnings;
    // Mutable: a spliced text is joined into it when it is read.
    mutable QMCodeResources m_resources;
    // A spliced text not yet in m_resources, and the lock of joining it there, which a reader
    // on any thread may do.
    struct Unjoined {
        QString name;
        qm::SplicedText text;
    };
    mutable std::optional<Unjoined> m_unjoined;
    // Image resources whose bytes are not yet in m_resources: a bitmap made from pixels is
    // encoded only when a reader asks for every resource, which the command line writing the
    // main text alone never does.
    mutable std::map<QString, std::shared_ptr<const QMImageResource>> m_unencoded;
    mutable std::mutex m_joining;
    // Puts that text and those images into m_resources; with m_joining held.
    void joinLocked() const;
    // Puts the images alone there, or the text alone; with m_joining held.
    void encodeLocked() const;
    void joinTextLocked() const;

    QMCodeFragmentCache *m_fragmentCache = nullptr;
    FragmentRecording *m_recording = nullptr;
    int m_mutationDepth = 0;
};
