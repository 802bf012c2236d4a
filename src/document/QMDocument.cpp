/*
 * Holds the state of an open document: its desks and their canvases, the selection, the library,
 * the undo manager, and the view and code-generation settings. makeDocument() builds it with one
 * desk and one canvas while undo registration is off. After that, undoable setters pair will/did
 * notices with an undo action that calls the same setter with the old value, so undoing also
 * repeats the notices. Several setters write to the user defaults too, from which init() takes the
 * starting values of the next document. Canvases are reached through the desks.
 */
#include "document/QMDocument.h"

#include <algorithm>

#include "document/QMCanvas.h"
#include "document/QMCanvasClone.h"
#include "document/QMCanvasViewInterface.h"
#include "document/QMDesk.h"
#include "document/QMDeskViewSettings.h"
#include "document/QMUndoManager.h"
#include "foundation/StringAdditions.h"
#include "platform/Logger.h"
#include "platform/UserDefaults.h"

// ---- Creation --------------------------------------------------------------------------

QMDocument::QMDocument() = default;

// The observers go first, so that nothing done during teardown, such as emptying the undo manager,
// can call back into a document that is being destroyed.
QMDocument::~QMDocument()
{
    m_changeObserver.reset();
    m_undoObservers.clear();
    // Desks and canvases keep plain pointers back to the document; undo closures may keep
    // them alive beyond it.
    for (const auto &desk : m_desks)
        desk->setDocument(nullptr);
    // The library holds a plain pointer to the document as its observer and is itself held by a
    // shared pointer, so it may outlive the document and has to let go here.
    if (m_library)
        m_library->setObserver(nullptr);
    // Undo closures capture the document as a bare pointer, and some hold old desk lists or the
    // address of a member, so they must not outlast it.
    if (m_undoManager)
        m_undoManager->removeAllActions();
}

// The constructor leaves the undo manager unset and several setters use it without a check, so a
// document is handed out only after init() has run.
std::shared_ptr<QMDocument> QMDocument::makeDocument()
{
    auto document = std::shared_ptr<QMDocument>(new QMDocument());
    document->init();
    return document;
}

void QMDocument::init()
{
    QMCanvasClone::registerSymbolContentReplacer();
    // All of the setup is one change batch, closed by endChanges() at the end. Code generation
    // stays off until the first desk and canvas are in place.
    beginChanges();
    setShouldGenerateCode(false);
    m_stylebookName = QStringLiteral("StylebookName");
    m_projectName = QStringLiteral("ProjectName");
    m_authorName = defaultAuthorName();
    m_companyName = defaultCompanyName();

    // This has to exist before the setters below, which register undo actions through it.
    // Registration is disabled meanwhile, so a new document does not start with its own setup on
    // the undo stack.
    m_undoManager = std::make_unique<QMUndoManager>();
    m_undoManager->disableUndoRegistration();
    auto &center = m_undoManager->notificationCenter();
    const void *sender = m_undoManager.get();
    // Naming the sender limits the four handlers to this document's undo manager. They capture the
    // document itself, which is why the destructor drops them before anything else.
    m_undoObservers.emplace_back(center, qm::kUndoManagerWillUndoChangeNotification, sender,
                                 [this](const qm::Notification &) { willUndoChange(); });
    m_undoObservers.emplace_back(center, qm::kUndoManagerDidUndoChangeNotification, sender,
                                 [this](const qm::Notification &) { didUndoChange(); });
    m_undoObservers.emplace_back(center, qm::kUndoManagerWillRedoChangeNotification, sender,
                                 [this](const qm::Notification &) { willRedoChange(); });
    m_undoObservers.emplace_back(center, qm::kUndoManagerDidRedoChangeNotification, sender,
                                 [this](const qm::Notification &) { didRedoChange(); });

    // The stored values start as the defaults, so the setters below only write them back
    // where they correct them.
    m_operatingSystem = defaultOperatingSystem();
    // There are no desks yet, so allCanvases() is empty and the canvas loops inside these setters
    // do nothing. The first canvas gets its origin type further down.
    setOperatingSystem(defaultOperatingSystem());
    setMemoryManagement(defaultMemoryManagement());
    setIosVersion(defaultIOSVersion());
    setOsxVersion(defaultOSXVersion());
    setColorPickerColorModel(defaultColorPickerColorModel());
    setResolutionBehavior(defaultResolutionBehavior());

    m_ignoredWarnings.clear();
    m_library = QMLibrary::library();
    m_library->setObserver(this);

    auto desk = QMDesk::deskWithDocument(this);
    auto canvas = QMCanvas::canvasWithDesk(desk.get());
    canvas->setOriginType(1);
    desk->addCanvas(canvas);
    desk->setSingleSelectedCanvas(canvas);
    // The list is assigned directly and not through setDesks(), which would enter the canvases of
    // a new desk itself. That is why deskDidAddCanvas() is called by hand on the next line.
    m_desks = {desk};
    deskDidAddCanvas(*desk, canvas);
    m_selectedDesk = desk;

    m_drawGrid = false;
    m_drawOutlinesOnly = false;
    m_showCanvas = true;
    m_usePixelGrid = true;
    m_useGuides = true;
    m_variableShowMode = 1;
    m_showCustomGuides = true;
    m_showContourOrientation = false;

    m_undoManager->enableUndoRegistration();
    setShouldGenerateCode(true);
    m_isNewDocument = true;

    // The remembered boxes are joined with those that are shown on opening. The result goes
    // straight into the member, so the added names are not written back to the user defaults.
    StringSet boxes = defaultVisibleInspectorBoxes();
    boxes.insertAll(inspectorBoxesVisibleOnOpen());
    m_visibleInspectorBoxes = boxes;
    endChanges();
}

// ---- User defaults ----------------------------------------------------------------------

void QMDocument::registerDefaults(qm::UserDefaults &defaults)
{
    defaults.registerDefaults({
        {QStringLiteral("target"), 2},
        {QStringLiteral("memoryManagement"), 1},
        {QStringLiteral("iosVersion"), 70},
        {QStringLiteral("colorPickerColorModel"), 2},
        {QStringLiteral("resolutionBehavior"), 0},
        {QStringLiteral("visibleInspectorBoxes"), qm::ValueList()},
    });
}

namespace {

qm::UserDefaults &defaults()
{
    return qm::UserDefaults::standardUserDefaults();
}

// The stored or registered integer; fallback when there is none. Values are clamped into
// the int range, as they may have been edited by hand.
int integerDefault(const char *key, int fallback)
{
    // The object is looked up first to tell a missing key from a stored 0, which the integer alone
    // could not do.
    const qm::Value value = defaults().objectForKey(QString::fromLatin1(key));
    if (value.isNull())
        return fallback;
    // A plain cast would keep only the low bits: a stored 2^40 would turn into 0, whereas the
    // clamp makes it 2147483647.
    return int(std::clamp<std::int64_t>(defaults().integerForKey(QString::fromLatin1(key)), INT32_MIN, INT32_MAX));
}

} // namespace

// A stored 0 counts as no choice and gives 2, the same value as when nothing is stored.
int QMDocument::defaultOperatingSystem()
{
    const int target = integerDefault("target", 2);
    return target == 0 ? 2 : target;
}

int QMDocument::defaultMemoryManagement() { return integerDefault("memoryManagement", 1); }
int QMDocument::defaultIOSVersion() { return integerDefault("iosVersion", 70); }
// registerDefaults() has no entry for this key, so the 70 given here is what a user without a
// stored value gets.
int QMDocument::defaultOSXVersion() { return integerDefault("osxVersion", 70); }
int QMDocument::defaultColorPickerColorModel() { return integerDefault("colorPickerColorModel", 2); }
int QMDocument::defaultResolutionBehavior() { return integerDefault("resolutionBehavior", 0); }

QMDocument::StringSet QMDocument::defaultVisibleInspectorBoxes()
{
    const QStringList names = defaults().stringArrayForKey(QStringLiteral("visibleInspectorBoxes"));
    return StringSet(names.begin(), names.end());
}

// Only a null string counts as missing. A name that is empty but not null is returned as it is.
QString QMDocument::defaultAuthorName()
{
    const QString name = defaults().stringForKey(QStringLiteral("authorName"));
    return name.isNull() ? QStringLiteral("AuthorName") : name;
}

QString QMDocument::defaultCompanyName()
{
    const QString name = defaults().stringForKey(QStringLiteral("companyName"));
    return name.isNull() ? QStringLiteral("CompanyName") : name;
}

QMDocument::StringSet QMDocument::inspectorBoxesVisibleOnOpen()
{
    return {QStringLiteral("codeExport"), QStringLiteral("imageExport")};
}

// Setters call this during undo and redo as well, so the stored value follows the document's
// current setting and not just the user's last direct choice.
void QMDocument::writeDefault(const QString &key, const qm::Value &value)
{
    defaults().setObject(value, key);
}

// The order matters at the front: the first entry, 1, is what operatingSystem() and
// setOperatingSystem() fall back to for a target that is not listed.
const std::vector<int> &QMDocument::supportedTargets()
{
    static const std::vector<int> targets = {1, 2, 4, 64, 128, 32};
    return targets;
}

// The same targets as above without 32. A target added to one list has to be considered for the
// other.
const std::vector<int> &QMDocument::supportedTargetsThatAlsoSupportStylebooks()
{
    static const std::vector<int> targets = {1, 2, 4, 64, 128};
    return targets;
}

// ---- Code-generation settings -------------------------------------------------------------

namespace {
bool isSupported(int target)
{
    const auto &targets = QMDocument::supportedTargets();
    return std::find(targets.begin(), targets.end(), target) != targets.end();
}
} // namespace

// The field may hold an unlisted number taken from the user defaults, so readers should come
// through here: a field of 5, for instance, reads as 1.
int QMDocument::operatingSystem() const
{
    return isSupported(m_operatingSystem) ? m_operatingSystem : supportedTargets().front();
}

// With calibrated colors honored the color passes through untouched. Otherwise the same four
// components are given the requested space; the numbers are not converted here.
qm::Color QMDocument::color(const qm::Color &color, qm::ColorSpace space) const
{
    if (m_honorsCalibratedColors)
        return color;
    return qm::Color::rgb(color.red, color.green, color.blue, color.alpha, space);
}

// Registers no undo of its own and does not compare with the current value, so each call posts the
// notification. All canvases hear of the change before the flag flips, and the notification goes
// out between their two calls, when the new value can already be read.
void QMDocument::setHonorsCalibratedColors(bool honors)
{
    beginChanges();
    const CanvasList canvases = allCanvases();
    for (const auto &canvas : canvases)
        canvas->colorSpaceWillChange();
    m_honorsCalibratedColors = honors;
    qm::NotificationCenter::defaultCenter().post(QString::fromLatin1(QMDocumentDidChangeColorSpaceNotification), this);
    for (const auto &canvas : canvases)
        canvas->colorSpaceDidChange();
    endChanges();
}

// An unsupported target is replaced by the first supported one before it is compared with the
// current one. The will/did pair encloses the whole method, so it is sent even when the target
// turns out to be unchanged.
void QMDocument::setOperatingSystem(int target)
{
    codeGenerationAttributeWillChange();
    const CanvasList canvases = allCanvases();
    if (!isSupported(target)) {
        target = supportedTargets().front();
        for (const auto &canvas : canvases)
            canvas->setOriginType(1);
    }
    // Taken from the checked getter and not from the field, so the undo closure gets a supported
    // target to return to.
    const int old = operatingSystem();
    if (target != old) {
        // Type 1 becomes 2, type 2 becomes 1 and type 0 stays, and only when the change crosses
        // between the two families. This runs before the new target is stored, so the types are
        // still read under the old one.
        if (isOSXTarget(old) != isOSXTarget(target)) {
            // Origin types are relative to the target family: swap them so that each canvas
            // reads the same type under the new target.
            for (const auto &canvas : canvases) {
                const int type = canvas->originType();
                if (type == 2)
                    canvas->setOriginType(1);
                else if (type == 1)
                    canvas->setOriginType(2);
            }
        }
        m_undoManager->registerUndo(this, [this, old] { setOperatingSystem(old); });
        m_undoManager->setActionName(QStringLiteral("Change Operating System"));
        // The origin type is relative to the target, so storing a new target can change what a
        // canvas reports even if its own value stays. The key is therefore announced around the
        // assignment for every canvas.
        for (const auto &canvas : canvases)
            canvas->willChangeValueForKey(QStringLiteral("originType"));
        m_operatingSystem = target;
        // Of the supported targets only 32 shares a bit with this mask; 1, 2, 4, 64 and 128 do
        // not. The types are read afresh, because the swap above may just have turned a 1 into a
        // 2, which is set back to 1 here.
        if (target & (8 | 16 | 32)) {
            for (const auto &canvas : canvases) {
                const int type = canvas->originType();
                if (type == 2)
                    canvas->setOriginType(1);
                else if (type == 0)
                    canvas->setIsFlipped(true);
            }
        }
        for (const auto &canvas : canvases)
            canvas->didChangeValueForKey(QStringLiteral("originType"));
        // Derived from the target, which is why it needs no undo action: undoing the target change
        // passes through here again and sets it to match the old target.
        setHonorsCalibratedColors(isOSXTarget(target));
        writeDefault(QStringLiteral("target"), target);
    }
    codeGenerationAttributeDidChange();
}

// The early return keeps an unchanged value from leaving an empty step on the undo stack. The
// closure copies the old value when it is created, so it has to be registered before the
// assignment.
void QMDocument::setMemoryManagement(int memoryManagement)
{
    if (memoryManagement == m_memoryManagement)
        return;
    codeGenerationAttributeWillChange();
    m_undoManager->registerUndo(this, [this, old = m_memoryManagement] { setMemoryManagement(old); });
    m_undoManager->setActionName(QStringLiteral("Change Memory Management"));
    m_memoryManagement = memoryManagement;
    writeDefault(QStringLiteral("memoryManagement"), memoryManagement);
    codeGenerationAttributeDidChange();
}

// Shared by the iOS and OS X version setters. The field points into this document, and defaultsKey
// must outlive the undo closure, which keeps the bare pointer; the callers pass string literals.
void QMDocument::setCodeGenerationVersion(int *field, int version, const char *defaultsKey,
                                          const QString &actionName, bool tellCanvases)
{
    if (version == *field)
        return;
    codeGenerationAttributeWillChange();
    // One list serves both loops, so each canvas that was told its content will change is also
    // told that it did.
    const CanvasList canvases = allCanvases();
    for (const auto &canvas : canvases)
        canvasWillChangeEntireContent(canvas.get());
    const int old = *field;
    // All arguments are captured, so undoing runs this same method with the old version, tells the
    // canvases again and registers the opposite step.
    m_undoManager->registerUndo(this, [this, field, old, defaultsKey, actionName, tellCanvases] {
        setCodeGenerationVersion(field, old, defaultsKey, actionName, tellCanvases);
    });
    m_undoManager->setActionName(actionName);
    *field = version;
    writeDefault(QString::fromLatin1(defaultsKey), version);
    for (const auto &canvas : canvases) {
        canvasDidChangeEntireContent(canvas.get());
        if (tellCanvases)
            canvas->documentDidChangeCodeGenSetting();
    }
    codeGenerationAttributeDidChange();
}

// Passing true makes each canvas also receive documentDidChangeCodeGenSetting(), which the OS X
// setter leaves out.
void QMDocument::setIosVersion(int version)
{
    setCodeGenerationVersion(&m_iosVersion, version, "iosVersion",
                             QStringLiteral("Change Minimal Supported iOS Version"), true);
}

void QMDocument::setOsxVersion(int version)
{
    setCodeGenerationVersion(&m_osxVersion, version, "osxVersion",
                             QStringLiteral("Change Minimal Supported OS X Version"), false);
}

// Remembered in the user defaults but neither undoable nor announced as a code-generation change,
// unlike its neighbors.
void QMDocument::setColorPickerColorModel(int model)
{
    if (model == m_colorPickerColorModel)
        return;
    m_colorPickerColorModel = model;
    writeDefault(QStringLiteral("colorPickerColorModel"), model);
}

// The new value is stored before the code-generation pair below starts, so whoever reacts to
// either call already reads the new setting.
void QMDocument::setResolutionBehavior(int behavior)
{
    if (behavior == m_resolutionBehavior)
        return;
    m_undoManager->registerUndo(this, [this, old = m_resolutionBehavior] { setResolutionBehavior(old); });
    m_undoManager->setActionName(QStringLiteral("Change Retina Resolution Setting"));
    m_resolutionBehavior = behavior;
    writeDefault(QStringLiteral("resolutionBehavior"), behavior);
    // The code is regenerated by the observer of the document's notification; a batch of its
    // own announces the new setting.
    codeGenerationAttributeWillChange();
    codeGenerationAttributeDidChange();
}

// Built once, on first use, and linked to the base class table. Each key is tied to the regular
// setter, so a write through it registers undo and sends notices like a direct call.
const qm::KVClass &QMDocument::staticKVClass()
{
    static const qm::KVClass cls("QMDocument", &qm::KVObject::staticKVClass(),
                                 {
                                     qm::kvProperty("stylebookName", &QMDocument::stylebookName, &QMDocument::setStylebookName),
                                     qm::kvProperty("projectName", &QMDocument::projectName, &QMDocument::setProjectName),
                                     qm::kvProperty("authorName", &QMDocument::authorName, &QMDocument::setAuthorName),
                                     qm::kvProperty("companyName", &QMDocument::companyName, &QMDocument::setCompanyName),
                                 });
    return cls;
}

const qm::KVClass &QMDocument::kvClass() const
{
    return staticKVClass();
}

namespace {
struct NameSetting {
    QString QMDocument::*field;
    const char *actionName;
    const char *defaultsKey; // null when not remembered
};
} // namespace

// Produces a full setter for one name. The value notice for the key is nested inside the
// code-generation notice, and the old name is captured before the member changes. There is no test
// for equality, so setting the same name again still registers an undo step. The cast is needed
// for a nullptr key: the call to fromLatin1 is compiled even though the condition keeps it from
// running, and it needs a definite pointer type.
#define QM_NAME_SETTER(setter, member, kvKey, action, key)                                        \
    void QMDocument::setter(const QString &name)                                                   \
    {                                                                                              \
        codeGenerationAttributeWillChange();                                                       \
        willChangeValueForKey(QStringLiteral(kvKey));                                              \
        m_undoManager->registerUndo(this, [this, old = member] { setter(old); });                  \
        m_undoManager->setActionName(QStringLiteral(action));                                      \
        member = name;                                                                             \
        if (key)                                                                                   \
            writeDefault(QString::fromLatin1(static_cast<const char *>(key)), name);               \
        didChangeValueForKey(QStringLiteral(kvKey));                                               \
        codeGenerationAttributeDidChange();                                                        \
    }

// A null key means that the name belongs to this document alone. Author and company are also
// stored for later documents.
QM_NAME_SETTER(setStylebookName, m_stylebookName, "stylebookName", "Change Stylebook Name", nullptr)
QM_NAME_SETTER(setProjectName, m_projectName, "projectName", "Change Project Name", nullptr)
QM_NAME_SETTER(setAuthorName, m_authorName, "authorName", "Change Author Name", "authorName")
QM_NAME_SETTER(setCompanyName, m_companyName, "companyName", "Change Company Name", "companyName")
#undef QM_NAME_SETTER

QString QMDocument::stylebookIdentifier() const
{
    return qm::stringWithCapitalizedFirstChar(qm::identifierString(m_stylebookName));
}

// ---- View settings -------------------------------------------------------------------------

void QMDocument::setDisplayMode(int mode)
{
    beginChanges();
    m_displayMode = mode;
    // The constant only tells zero from nonzero modes: mode 1 and mode 3 both give 1, although
    // their canvas scales are 2 and 3.
    if (m_library)
        m_library->setValueForConstant(qm::Value(mode != 0 ? 1 : 0), QStringLiteral("IS_RETINA"));
    const double scale = scaleAccordingToDisplayMode();
    for (const auto &canvas : allCanvases())
        canvas->setDisplayScale(scale);
    endChanges();
}

// Modes 2 and 3 share the scale 3, and mode 0 or a mode not listed gives 1.
double QMDocument::scaleAccordingToDisplayMode() const
{
    switch (m_displayMode) {
    case 1:
        return 2.0;
    case 2:
    case 3:
        return 3.0;
    default:
        return 1.0;
    }
}

// Every canvas has to be redrawn, so each is told that its entire content changes, with the flag
// switched between the two loops. This is a view setting and registers no undo.
void QMDocument::setDrawOutlinesOnly(bool outlinesOnly)
{
    beginChanges();
    const CanvasList canvases = allCanvases();
    for (const auto &canvas : canvases)
        canvasWillChangeEntireContent(canvas.get());
    m_drawOutlinesOnly = outlinesOnly;
    for (const auto &canvas : canvases)
        canvasDidChangeEntireContent(canvas.get());
    endChanges();
}

// The flag does more than hide the canvas: while it is false selectedCanvases() is empty, so a
// selection kept by the desk is out of reach until the canvas is shown again.
void QMDocument::setShowCanvas(bool show)
{
    stylebookModeWillChange();
    m_showCanvas = show;
    stylebookModeDidChange();
}

QSet<QString> QMDocument::visibleInspectorBoxes() const
{
    return QSet<QString>(m_visibleInspectorBoxes.begin(), m_visibleInspectorBoxes.end());
}

// QSet iterates in an unspecified order. Sorting first keeps that order from deciding how the
// names are passed on.
void QMDocument::setVisibleInspectorBoxes(const QSet<QString> &boxes)
{
    QStringList sorted(boxes.begin(), boxes.end());
    sorted.sort();
    setVisibleInspectorBoxes(StringSet(sorted.begin(), sorted.end()));
}

void QMDocument::setVisibleInspectorBoxes(const StringSet &boxes)
{
    // Fetched once, so that both notices go to the same canvas. It is null unless exactly one
    // canvas is selected and shown, and then no notice is sent.
    auto canvas = singleSelectedCanvas();
    if (canvas)
        canvasWillChangeInterface(canvas.get());
    m_visibleInspectorBoxes = boxes;
    qm::ValueList names;
    for (const QString &name : boxes)
        names.push_back(name);
    writeDefault(QStringLiteral("visibleInspectorBoxes"), names);
    if (canvas)
        canvasDidChangeInterface(canvas.get());
}

// ---- Desks ---------------------------------------------------------------------------------

void QMDocument::setDesks(const DeskList &desks)
{
    // The captured list shares ownership of its desks, so a removed desk stays alive with its
    // canvases for as long as it can be brought back.
    m_undoManager->registerUndo(this, [this, old = m_desks] { setDesks(old); });
    m_undoManager->setActionName(QStringLiteral("Change Tabs"));
    desksWillChange();
    // The library is warned before any desk moves and told again after the last provider has
    // changed, so the whole exchange counts as one change of item usage.
    if (m_library)
        m_library->externalObjectWillChangeLibraryItemUsage();
    // Only the difference between the two sets is processed. Going from A, B to B, C takes out the
    // canvases of A and enters those of C, while B is left alone. A mere reordering changes
    // nothing but the list itself.
    const QMDocumentChanges::Set<QMDesk> before(m_desks.begin(), m_desks.end());
    const QMDocumentChanges::Set<QMDesk> after(desks.begin(), desks.end());
    // The index of canvases leaves with the desks that go before the list changes.
    for (const auto &desk : before)
        if (!after.contains(desk))
            for (const auto &canvas : QMDocumentChanges::Set<QMCanvas>(desk->canvases().begin(), desk->canvases().end()))
                deskDidRemoveCanvas(*desk, *canvas);
    m_desks = desks;
    for (const auto &desk : desks)
        if (!before.contains(desk)) {
            desk->setDocument(this);
            for (const auto &canvas : QMDocumentChanges::Set<QMCanvas>(desk->canvases().begin(), desk->canvases().end()))
                deskDidAddCanvas(*desk, canvas);
            // Symbol providers are added only after the desk has its document and all its canvases
            // have been entered, so that a provider's canvas is known by then.
            for (const auto &canvas : desk->canvases())
                didAddSymbolProvider(canvas);
        }
    for (const auto &desk : before)
        if (!after.contains(desk))
            for (const auto &canvas : desk->canvases())
                didRemoveSymbolProvider(canvas);
    // A selected desk that has left the list is replaced by the first one. This call registers its
    // own undo step. The test for an empty list protects front().
    if (!after.contains(m_selectedDesk) && !desks.empty())
        setSelectedDesk(desks.front());
    if (m_library)
        m_library->externalObjectDidChangeLibraryItemUsage();
    desksDidChange();
}

void QMDocument::setSelectedDesk(const std::shared_ptr<QMDesk> &desk)
{
    m_undoManager->registerUndo(this, [this, old = m_selectedDesk] { setSelectedDesk(old); });
    m_undoManager->setActionName(QStringLiteral("Change Selected Tab"));
    selectedDeskWillChange();
    m_selectedDesk = desk;
    // A desk that has canvases but no selection gets its last canvas selected, before the change
    // is reported as finished. A null desk is accepted and simply stored.
    if (desk && desk->selectedCanvases().empty() && !desk->canvases().empty())
        desk->setSingleSelectedCanvas(desk->canvases().back());
    selectedDeskDidChange();
}

std::shared_ptr<QMDesk> QMDocument::addNewDesk()
{
    beginChanges();
    auto desk = QMDesk::deskWithDocument(this);
    auto canvas = QMCanvas::canvasWithDesk(desk.get());
    canvas->setOriginType(1);
    desk->addCanvas(canvas);
    // A copy is extended because setDesks() compares the new list with m_desks to find out what
    // was added. The canvas is already on the desk, so it is entered along with it.
    DeskList desks = m_desks;
    desks.push_back(desk);
    setDesks(desks);
    setSelectedDesk(desk);
    endChanges();
    return desk;
}

// The last remaining desk cannot be removed, so this method never leaves the document without one.
void QMDocument::removeDesk(const std::shared_ptr<QMDesk> &desk)
{
    if (m_desks.size() <= 1)
        return;
    beginChanges();
    DeskList desks;
    for (const auto &d : m_desks)
        if (d != desk)
            desks.push_back(d);
    // The selection moves first, so setDesks() finds the selected desk still listed. With A, B, C
    // and B selected, A gets selected and the list becomes A, C.
    if (desk == m_selectedDesk && !desks.empty())
        setSelectedDesk(desks.front());
    setDesks(desks);
    endChanges();
}

// Returns a copy in desk order. The copy shares ownership, so a caller can keep looping over it
// while the desks change.
QMDocument::CanvasList QMDocument::allCanvases() const
{
    CanvasList canvases;
    for (const auto &desk : m_desks)
        for (const auto &canvas : desk->canvases())
            canvases.push_back(canvas);
    return canvases;
}

// Settings are created on first request and then kept on the desk, so later calls return the same
// object. Creating them registers no undo.
std::shared_ptr<QMDeskViewSettings> QMDocument::viewSettingsForDesk(QMDesk *desk)
{
    if (!desk)
        return nullptr;
    if (!desk->viewSettings()) {
        auto settings = QMDeskViewSettings::deskViewSettings();
        const qm::Rect bounds = desk->bounds();
        // The view starts at the center of the desk's bounds: origin (10, 20) and size 100 by 40
        // give the offset (60, 40).
        settings->setOffset(qm::Point(bounds.origin.x + bounds.size.width / 2, bounds.origin.y + bounds.size.height / 2));
        desk->setViewSettings(settings);
    }
    return desk->viewSettings();
}

QMDocumentChanges::Set<QMCanvas> QMDocument::selectedCanvases() const
{
    if (!m_showCanvas || !m_selectedDesk)
        return {};
    return m_selectedDesk->selectedCanvases();
}

// Returns null for no selection as well as for several canvases, so callers must check the result.
std::shared_ptr<QMCanvas> QMDocument::singleSelectedCanvas() const
{
    auto selection = selectedCanvases();
    return selection.size() == 1 ? selection.front() : nullptr;
}

bool QMDocument::hasSingleSelectedCanvas() const
{
    return m_showCanvas && selectedCanvases().size() == 1;
}

// Turns a plain pointer into one that shares ownership with the existing owners. The desk must
// already be held by a shared pointer, so this cannot be used from its constructor or destructor.
std::shared_ptr<QMDesk> QMDocument::deskPointer(QMDesk *desk) const
{
    if (!desk)
        return nullptr;
    return std::static_pointer_cast<QMDesk>(desk->shared_from_this());
}

std::shared_ptr<QMCanvas> QMDocument::canvasPointer(QMCanvas *canvas) const
{
    if (!canvas)
        return nullptr;
    return std::static_pointer_cast<QMCanvas>(canvas->shared_from_this());
}

// Without an attached canvas view the answer is 0, so a caller cannot tell that case from a view
// whose tool is 0.
int QMDocument::canvasViewTool() const
{
    return m_canvasView ? m_canvasView->tool() : 0;
}
