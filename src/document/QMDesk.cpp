/*
 * Keeps a desk's ordered canvases, its selected canvases, its name and its control number, and
 * reports changes to the desk's document. The setters shown follow one pattern: register an undo
 * step that calls back with the old value, announce the change, store it, then announce that it is
 * done. Because the undo step runs the same code, it also registers the redo. addCanvas and
 * removeCanvasAddedLast undo each other and share changeLastCanvas, a shorter path for the end of
 * the list. Without a document, changes go through with no undo and no report to one.
 */
#include "document/QMDesk.h"

#include <algorithm>
#include <atomic>

#include <QHash>

#include "document/QMCanvas.h"
#include "document/QMDeskViewSettings.h"
#include "document/QMDocument.h"
#include "document/QMUndoManager.h"
#include "foundation/StringAdditions.h"
#include "platform/KVClass.h"

namespace {

QHash<QString, std::weak_ptr<QMDesk>> &livingDesks()
{
    static QHash<QString, std::weak_ptr<QMDesk>> desks;
    return desks;
}

struct ControlInfo {
    const char *classString;
    const char *defaultName;
};

// The control number is the index, so the entries must keep their order. Numbers outside 0 to 13
// fall back to entry 0: both -1 and 14 give Tab. Controls 12 and 13 share a class string, so the
// string does not lead back to the number.
const ControlInfo *controlInfo(int control)
{
    static const ControlInfo table[] = {
        {"!BadClass!", "Tab"},
        {"UIButton", "Button"},
        {"UIStepper", "Stepper"},
        {"UIProgressView", "Progress View"},
        {"UISwitch", "Switch Control"},
        {"UISlider", "Slider"},
        {"UISegmentedControl", "Segmented Control"},
        {"UITextField", "Text Field"},
        {"UIToolbar", "Toolbar"},
        {"UITabBar", "Tab Bar"},
        {"UINavigationBar", "Navigation Bar"},
        {"UISearchBar", "Search Bar"},
        {"UIBarButtonItem", "Bar Button Item"},
        {"UIBarButtonItem", "Back Bar Button Item"},
    };
    return control >= 0 && control < int(std::size(table)) ? &table[control] : &table[0];
}

} // namespace

// Keys count up from 1 within a run; the atomic counter keeps them distinct even when desks are
// made on several threads.
QMDesk::QMDesk()
{
    static std::atomic<std::uint64_t> serial{0};
    m_key = QString::number(++serial);
}

QMDesk::~QMDesk()
{
    livingDesks().remove(m_key);
    // Canvases keep a plain pointer to their desk; those that outlive it (held by undo, a
    // pasteboard or an archive being read) must not reach it.
    for (const auto &canvas : m_canvases)
        if (canvas->desk() == this)
            canvas->setDesk(nullptr);
    // The comparison with this desk spares a former canvas that has since moved to another one.
    for (const auto &former : m_formerCanvases)
        if (auto canvas = former.lock(); canvas && canvas->desk() == this)
            canvas->setDesk(nullptr);
}

std::shared_ptr<QMDesk> QMDesk::makeDesk()
{
    auto desk = std::shared_ptr<QMDesk>(new QMDesk());
    livingDesks().insert(desk->m_key, desk);
    return desk;
}

// The document comes first, because nextAvailableName asks it for a free name and the setters
// after it take their undo manager from it.
std::shared_ptr<QMDesk> QMDesk::deskWithDocument(QMDocument *document)
{
    auto desk = makeDesk();
    desk->setDocument(document);
    desk->setName(desk->nextAvailableName());
    desk->setCanvases({});
    desk->setControl(0);
    desk->setSpecialCanvases({});
    return desk;
}

std::shared_ptr<QMDesk> QMDesk::deskWithDocument(QMDocument *document, int control)
{
    auto desk = deskWithDocument(document);
    // The name is set a second time because it depends on the control: the call above named the
    // desk without it, and now the new control's default is used, such as Button for 1.
    desk->setControl(control);
    desk->setName(desk->nextAvailableName());
    desk->setupCanvases();
    return desk;
}

std::shared_ptr<QMDesk> QMDesk::deskForKey(const QString &key)
{
    // An unknown key gives an empty weak pointer, and locking that gives null.
    return livingDesks().value(key).lock();
}

QString QMDesk::classStringFromControl(int control)
{
    return QString::fromLatin1(controlInfo(control)->classString);
}

QString QMDesk::defaultNameFromControl(int control)
{
    return QString::fromLatin1(controlInfo(control)->defaultName);
}

QString QMDesk::defaultDisplayName() const
{
    return m_control != 0 ? classStringFromControl(m_control) : defaultName();
}

QString QMDesk::nextAvailableName() const
{
    const QString name = defaultNameFromControl(m_control);
    return m_document ? m_document->firstAvailableNameForProposedName(name, name, nullptr) : name;
}

QMUndoManager *QMDesk::undoManager() const
{
    return m_document ? m_document->undoManager() : nullptr;
}

const qm::KVClass &QMDesk::staticKVClass()
{
    static const qm::KVClass cls("QMDesk", &qm::KVObject::staticKVClass(),
                                 {qm::kvProperty("name", &QMDesk::name, &QMDesk::setName)});
    return cls;
}

const qm::KVClass &QMDesk::kvClass() const
{
    return staticKVClass();
}

void QMDesk::setName(const QString &name)
{
    if (auto undo = undoManager()) {
        undo->registerUndoWithTarget(self(), [old = m_name](QMDesk &desk) { desk.setName(old); });
        undo->setActionName(QStringLiteral("Change Desk Name"));
    }
    if (m_document)
        m_document->deskWillChangeName(this);
    willChangeValueForKey(QStringLiteral("name"));
    m_name = name;
    // Replaced together with the name, before observers hear of the change, so that they do not
    // see a new name with the old identifier.
    m_identifier = qm::identifierString(name);
    didChangeValueForKey(QStringLiteral("name"));
    syncNamesOfSpecialCanvasesWithDeskName();
    if (m_document)
        m_document->deskDidChangeName(this);
}

// Compares the old and new lists as sets: going from A, B to B, C reports C as added and A as
// removed, while a mere reordering reports just the structure change. The list is stored before
// these reports, so the document sees the new state, and the old set keeps removed canvases alive
// until the reports are done.
void QMDesk::setCanvases(const CanvasList &canvases)
{
    if (auto undo = undoManager()) {
        undo->registerUndoWithTarget(self(), [old = m_canvases](QMDesk &desk) { desk.setCanvases(old); });
        undo->setActionName(QStringLiteral("Change Canvases"));
    }
    QMDocument *document = m_document;
    if (document) {
        document->willChangeValueForKey(QStringLiteral("allCanvases"));
        document->deskWillChangeStructure(this);
    }
    const CanvasSet before(m_canvases.begin(), m_canvases.end());
    const CanvasSet after(canvases.begin(), canvases.end());
    forgetFreedFormerCanvases();
    // Remembered weakly, because a removed canvas held by an undo step may still point to this
    // desk when the desk is destroyed.
    for (const auto &canvas : before)
        if (!after.contains(canvas))
            m_formerCanvases.push_back(canvas);
    m_canvases = canvases;
    if (document) {
        for (const auto &canvas : after)
            if (!before.contains(canvas))
                document->deskDidAddCanvas(*this, canvas);
        for (const auto &canvas : before)
            if (!after.contains(canvas))
                document->deskDidRemoveCanvas(*this, *canvas);
        for (const auto &canvas : canvases)
            if (!before.contains(canvas))
                document->didAddSymbolProvider(canvas);
        for (const auto &canvas : before)
            if (!after.contains(canvas))
                document->didRemoveSymbolProvider(canvas);
        document->deskDidChangeStructure(this);
        document->didChangeValueForKey(QStringLiteral("allCanvases"));
    }
}

void QMDesk::addCanvas(const std::shared_ptr<QMCanvas> &canvas)
{
    if (!canvas)
        return;
    // A canvas already in the list goes through setCanvases, whose set comparison sees no new
    // canvas; changeLastCanvas would report it to the document as added a second time.
    if (std::find(m_canvases.begin(), m_canvases.end(), canvas) != m_canvases.end()) {
        CanvasList canvases = m_canvases;
        canvases.push_back(canvas);
        setCanvases(canvases);
        return;
    }
    // What setCanvases does for a new last canvas, without copying the list and sets: an import
    // of thousands of pages adds them one by one.
    changeLastCanvas(canvas, true);
}

void QMDesk::removeCanvasAddedLast(const std::shared_ptr<QMCanvas> &canvas)
{
    // Undoing an import of thousands of pages takes its canvases off the end one by one: what
    // setCanvases does for that, without copying the list and sets.
    if (m_canvases.empty() || m_canvases.back() != canvas
        || std::find(m_canvases.begin(), m_canvases.end() - 1, canvas) != m_canvases.end() - 1) {
        // Taken when the canvas is not last or also stands elsewhere in the list. Its last
        // occurrence alone goes: removing A from A, B, A, C leaves A, B, C, and as A is still a
        // member it is not reported as removed.
        CanvasList canvases = m_canvases;
        if (auto last = std::find(canvases.rbegin(), canvases.rend(), canvas); last != canvases.rend())
            canvases.erase(std::next(last).base());
        setCanvases(canvases);
        return;
    }
    changeLastCanvas(canvas, false);
}

// Relies on its callers' checks: when adding, the canvas is not in the list yet; when removing, it
// is the last and occurs once. The undo step owns the canvas, so a removed one lives on to be put
// back.
void QMDesk::changeLastCanvas(const std::shared_ptr<QMCanvas> &canvas, bool adding)
{
    if (auto undo = undoManager(); undo && undo->isUndoRegistrationEnabled()) {
        undo->registerUndoWithTarget(self(), [canvas, adding](QMDesk &desk) {
            if (adding)
                desk.removeCanvasAddedLast(canvas);
            else
                desk.addCanvas(canvas);
        });
        undo->setActionName(QStringLiteral("Change Canvases"));
    }
    QMDocument *document = m_document;
    if (document) {
        document->willChangeValueForKey(QStringLiteral("allCanvases"));
        document->deskWillChangeStructure(this);
    }
    forgetFreedFormerCanvases();
    if (adding) {
        m_canvases.push_back(canvas);
    } else {
        m_formerCanvases.push_back(canvas);
        m_canvases.pop_back();
    }
    if (document) {
        if (adding) {
            document->deskDidAddCanvas(*this, canvas);
            document->didAddSymbolProvider(canvas);
        } else {
            document->deskDidRemoveCanvas(*this, *canvas);
            document->didRemoveSymbolProvider(canvas);
        }
        document->deskDidChangeStructure(this);
        document->didChangeValueForKey(QStringLiteral("allCanvases"));
    }
}

// The first sweep comes at 16 entries. If 10 of them are still alive, the next one waits for 2 *
// 10 + 16 = 36.
void QMDesk::forgetFreedFormerCanvases()
{
    // Swept once the list doubled since the last sweep, so that removing canvases one by one stays
    // linear in their number.
    if (m_formerCanvases.size() < 2 * m_formerCanvasesAfterSweep + 16)
        return;
    std::erase_if(m_formerCanvases, [](const std::weak_ptr<QMCanvas> &c) { return c.expired(); });
    m_formerCanvasesAfterSweep = m_formerCanvases.size();
}

// The selection is mended before the list shrinks, so it does not name canvases that are already
// gone. With A, B, C and C selected, deleting C empties the selection, selects B, the last one
// left, and then shortens the list to A, B. If nothing remains, the selection stays empty.
void QMDesk::deleteCanvases(const CanvasSet &deleted)
{
    CanvasList remaining;
    for (const auto &canvas : m_canvases)
        if (!deleted.contains(canvas))
            remaining.push_back(canvas);
    bool selectionShared = false;
    CanvasSet selection;
    for (const auto &canvas : m_selectedCanvases) {
        if (deleted.contains(canvas))
            selectionShared = true;
        else
            selection.insert(canvas);
    }
    if (selectionShared)
        setSelectedCanvases(selection);
    if (m_selectedCanvases.empty() && !remaining.empty())
        setSelectedCanvases(CanvasSet{remaining.back()});
    setCanvases(remaining);
}

void QMDesk::deleteCanvas(const std::shared_ptr<QMCanvas> &canvas)
{
    deleteCanvases(CanvasSet{canvas});
}

void QMDesk::setSelectedCanvases(const CanvasSet &canvases)
{
    if (auto undo = undoManager()) {
        undo->registerUndoWithTarget(self(), [old = m_selectedCanvases](QMDesk &desk) {
            desk.setSelectedCanvases(old);
        });
        undo->setActionName(QStringLiteral("Change Canvas Selection"));
    }
    if (m_document)
        m_document->deskWillChangeSelectedCanvas(this);
    // The union is a copy, so the same control state canvases, from the old or the new selection,
    // get both the call before and the call after the assignment.
    CanvasSet affected = m_selectedCanvases;
    affected.insertAll(canvases);
    for (const auto &canvas : affected)
        if (canvas->isControlStateCanvas() && m_document)
            m_document->canvasWillChangeEntireContent(canvas.get());
    m_selectedCanvases = canvases;
    for (const auto &canvas : affected)
        if (canvas->isControlStateCanvas() && m_document)
            m_document->canvasDidChangeEntireContent(canvas.get());
    if (m_document)
        m_document->deskDidChangeSelectedCanvas(this);
}

void QMDesk::setSingleSelectedCanvas(const std::shared_ptr<QMCanvas> &canvas)
{
    setSelectedCanvases(canvas ? CanvasSet{canvas} : CanvasSet{});
}

std::shared_ptr<QMCanvas> QMDesk::singleSelectedCanvas() const
{
    return m_selectedCanvases.size() == 1 ? m_selectedCanvases.front() : nullptr;
}

// Locked bounds, when set, win over the canvases. Otherwise canvases at x 100 and x 200, both 50
// wide, give a left edge of 100 and a width of 150. Empty ones are left out, and with none to
// count the result is the default rectangle.
qm::Rect QMDesk::bounds() const
{
    if (m_lockedBounds != qm::Rect())
        return m_lockedBounds;
    // The union starts from nothing: the desk's origin is not part of its content.
    qm::Rect bounds = qm::Rect::null();
    for (const auto &canvas : m_canvases)
        if (!canvas->bounds().isEmpty())
            bounds = bounds.unionWith(canvas->bounds());
    return bounds.isNull() ? qm::Rect() : bounds;
}

// Setting a cap position on another canvas can lead back here; the flag stops the change from
// bouncing between members of a set. The first set containing the canvas is the one used, and a
// canvas in no set changes nothing.
void QMDesk::capPositionWasChangedInCanvas(QMCanvas *canvas, double left, double right, double top, double bottom)
{
    if (m_updatingCanvasCapPositions)
        return;
    m_updatingCanvasCapPositions = true;
    for (const auto &set : m_setsOfBoundedCanvases) {
        if (std::none_of(set.begin(), set.end(), [canvas](const auto &member) { return member.get() == canvas; }))
            continue;
        for (const auto &other : set) {
            if (other.get() == canvas)
                continue;
            other->setCapLeftPosition(left);
            other->setCapRightPosition(right);
            other->setCapTopPosition(top);
            other->setCapBottomPosition(bottom);
        }
        break;
    }
    m_updatingCanvasCapPositions = false;
}

void QMDesk::migrateFromVersion(std::int64_t version)
{
    // The version is clamped to what an int holds: 5000000000 becomes 2147483647, where a plain
    // conversion would wrap to an unrelated number.
    for (const auto &canvas : m_canvases)
        canvas->migrateFromVersion(int(std::clamp<std::int64_t>(version, INT32_MIN, INT32_MAX)));
}
