/*
 * Writes the main text of one code generation run for a canvas. The drawing is made first, and as
 * it is written it registers identifiers, switches flags on and requests colours, shadows,
 * gradients and images; the declarations and the clean-up are then written from those requests,
 * and the parts are joined in reading order. While a fragment is being recorded, the same changes
 * also go into its recording, so a later run can take the kept text and repeat its effect on the
 * state. Without a fragment cache, the beginning of the drawing may instead be handed out in
 * pieces while it grows.
 */
#include "codegen/core/QMCodeProcedural.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <utility>

#include "codegen/core/QMCodeElement.h"
#include "codegen/core/QMCodeFragmentCache.h"
#include "codegen/core/QMCodeProcedural_Color.h"
#include "codegen/core/QMCodeProcedural_Gradient.h"
#include "codegen/core/QMCodeProcedural_Graphic.h"
#include "codegen/core/QMCodeProcedural_Image.h"
#include "codegen/core/QMCodeProcedural_Library.h"
#include "codegen/core/QMCodeProcedural_Shadow.h"
#include "codegen/core/QMCodeProcedural_Variable.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "foundation/StringAdditions.h"
#include "graphics/QMGroup.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMImage.h"
#include "library/QMLibrary.h"
#include "library/QMShadow.h"
#include "library/QMVariable.h"

namespace {

bool anyHasUsage(const QMLibraryItemList &items, int usage)
{
    // Null entries in the list are passed over rather than counted.
    return std::any_of(items.begin(), items.end(),
                       [usage](const QMLibraryItemPtr &item) { return item && item->usage() == usage; });
}

// What the classes of the requested items of one kind write, in library order; with onlyLocal
// only for items of usage 0 (the others are parameters or Stylebook members). With through, each
// item's text is asked of it: through(item, write) with write making the text.
template <class Item, class Element, class Through = std::nullptr_t>
QString textOfRequested(QMCodeProcedural &code, const QMLibraryItemList &items, const QMLibraryItemSet &requests,
                        bool onlyLocal, QString (Element::*write)(Item &, QMCodeProcedural &) const,
                        const Through &through = nullptr)
{
    QString text;
    for (const auto &item : items) {
        // The cast gives null for an empty entry as well as for an item of another kind, so the
        // dereference in the condition below is reached with a real item.
        auto *typed = dynamic_cast<Item *>(item.get());
        if (!typed || !requests.contains(item) || (onlyLocal && !code.declaresLibraryItemLocally(*item)))
            continue;
        // An item whose class has no element of the wanted kind adds nothing to the text.
        if (const auto *element = code.codeGenClassOfObject<Element>(typed)) {
            if constexpr (std::is_same_v<Through, std::nullptr_t>)
                text += (element->*write)(*typed, code);
            else
                text += through(*item, [&] { return (element->*write)(*typed, code); });
        }
    }
    return text;
}

// Keeps a recording's list free of duplicates while holding the order of first request. The search
// is linear, which is why mergeRecording leaves the rects out of it.
template <class T>
void addOnce(std::vector<T> &list, const T &value)
{
    if (std::find(list.begin(), list.end(), value) == list.end())
        list.push_back(value);
}

// Controls whose state canvases show a title.
bool isTextBearingControl(int control)
{
    return control == 1 || control == 6 || control == 7 || control == 12 || control == 13;
}

} // namespace

// ---- Initialization -----------------------------------------------------------------------------

QMCodeProcedural::QMCodeProcedural(const std::shared_ptr<QMCanvas> &canvas, const GraphicSet &selection,
                                   const std::shared_ptr<QMLibrary> &library, const QString &stylebookIdentifier,
                                   std::shared_ptr<const SetUp> setUp)
    : QMCode(canvas, selection, library,
             setUp && setUp->hasFrameMaps && setUp->hasVariablesAndParameters ? std::move(setUp) : nullptr)
    , m_stylebookIdentifier(stylebookIdentifier)
{
    // The base class is given a set-up only when it has both the frame maps and the variables;
    // with either one absent it gets null, and everything is worked out here.
    if (!tookSetUp()) {
        SetUp &own = ownSetUp();
        // Walked once: the parameters below come from the same variables.
        own.usedVariables = QMCanvas::allVariablesTransitivelyUsedByGraphics(own.selection.values());
        // Without a canvas the parameters are empty, while the variables used by the selection are
        // still collected.
        own.parameters = canvas ? canvas->parametersForTransitivelyUsedVariables(own.usedVariables) : Objects();
        own.hasVariablesAndParameters = true;
        updateUsedFrames();
    }
    // Read back through the shared set-up in both cases, so a set-up taken over and one just made
    // go through the same code from here on.
    const SetUp &made = *sharedSetUp();
    for (const auto &variable : made.usedVariables)
        m_variableDeclarationRequests.insert(variable);
    // Null without a canvas; generateMainResource then writes no drawing.
    m_rootGroup = canvas ? canvas->rootGroup() : nullptr;

    if (QMLibrary *lib = this->library()) {
        const auto &colors = lib->colors();
        // Two separate conditions, which different colours may meet: a Stylebook colour that is
        // not derived together with a derived colour of usage 0 is enough to switch this on.
        m_needsColorCategory = anyHasUsage(colors, QMLibraryItemUsageStylebook)
                               && std::any_of(colors.begin(), colors.end(), [](const QMLibraryItemPtr &item) {
                                      const auto *color = dynamic_cast<const QMColor *>(item.get());
                                      return color && color->isDerived();
                                  });
        m_needsGradientClass = anyHasUsage(lib->gradients(), QMLibraryItemUsageStylebook);
        m_needsShadowCategory = anyHasUsage(lib->shadows(), QMLibraryItemUsageStylebook);
    }
    // This loop only switches flags on, so what the library asked for above stands. The flags have
    // to be settled before the first fragment is looked up, as fragmentFlags compares them with
    // those of the kept text.
    for (const auto &variable : m_variableDeclarationRequests) {
        if (variable->type() == 7)
            m_needsShadowCategory = true;
        else if (variable->type() == 6)
            m_needsGradientClass = true;
    }
    m_parameters = made.parameters;
    // In declaration order (library order, each after the functions it calls), never in the
    // order a set happens to hold them.
    if (QMLibrary *lib = this->library())
        for (const auto &item : QMCodeProcedural_Library::variablesOptimallyOrderedForDeclarationsFromLibrary(*lib))
            if (auto variable = std::dynamic_pointer_cast<QMVariable>(item);
                variable && variable->kind() == 14 && m_variableDeclarationRequests.contains(variable))
                m_globalVariableFunctions.push_back(variable);
    if (canvas && canvas->desk() && isTextBearingControl(canvas->desk()->control()))
        m_templateTextGraphicForControl = canvas->topmostGraphicWithTextContent();
}

QMCodeProcedural::~QMCodeProcedural() = default;

bool QMCodeProcedural::declaresLibraryItemLocally(const QMLibraryItem &item) const
{
    // declarations() makes two exceptions to this: variables of usage 1 on a control state canvas,
    // and colours of which particular components were requested.
    return item.usage() == 0;
}

bool QMCodeProcedural::isParameter(const qm::Object *object) const
{
    // Compares addresses, not contents: an equal copy of a parameter is not a parameter.
    return std::any_of(m_parameters.begin(), m_parameters.end(),
                       [object](const std::shared_ptr<qm::Object> &parameter) { return parameter.get() == object; });
}

bool QMCodeProcedural::isFlipped() const
{
    return canvas() && canvas()->isFlipped();
}

// ---- Requests -----------------------------------------------------------------------------------

void QMCodeProcedural::setColorNeedsDeclaration(const QMLibraryItemPtr &color)
{
    // Zero components still make an entry for the colour. isColorRequested then answers true and
    // colorNeedsDeclarationOfSomeComponents false, so declarations() writes the colour if its
    // usage is 0 and leaves it out otherwise.
    setColor(color, 0);
}

// Requests add up within a run: asking for components 1 and later for 4 leaves 5. A null colour is
// ignored, as in the other requests.
void QMCodeProcedural::setColor(const QMLibraryItemPtr &color, int components)
{
    if (!color)
        return;
    if (recordsMutations())
        addColorRequest(*recording(), color, components);
    // A colour not seen before starts from 0 here, so even a request for no components leaves an
    // entry behind.
    m_colorDeclarationRequests[color->key()] |= components;
}

bool QMCodeProcedural::colorNeedsDeclarationOfSomeComponents(const QMLibraryItem &color) const
{
    // An absent colour and one requested with zero components give the same answer here;
    // isColorRequested tells them apart.
    return m_colorDeclarationRequests.value(color.key()) != 0;
}

bool QMCodeProcedural::isColorRequested(const QMLibraryItem &color) const
{
    return m_colorDeclarationRequests.contains(color.key());
}

void QMCodeProcedural::setShadowNeedsDeclaration(const QMLibraryItemPtr &shadow)
{
    if (!shadow)
        return;
    // The recording keeps the order of requests without repeats; the set below serves the lookups
    // of declarations() and cleanupCode().
    if (recordsMutations())
        addOnce(recording()->shadows, shadow);
    m_shadowDeclarationRequests.insert(shadow);
}

void QMCodeProcedural::setGradientNeedsDeclaration(const QMLibraryItemPtr &gradient)
{
    if (!gradient)
        return;
    if (recordsMutations())
        addOnce(recording()->gradients, gradient);
    m_gradientDeclarationRequests.insert(gradient);
}

void QMCodeProcedural::setImageNeedsDeclaration(const QMLibraryItemPtr &image)
{
    if (!image)
        return;
    // Just the image is recorded. repeatRecording calls this method again for it, whereas shadows
    // and gradients go straight into their sets.
    if (recordsMutations())
        addOnce(recording()->images, image);
    // The image's resources and warnings come with it when it is repeated.
    const MutationScope scope(*this);
    addToResourcesImage(std::dynamic_pointer_cast<QMImage>(image));
    m_imageDeclarationRequests.insert(image);
}

void QMCodeProcedural::registerIdentifier(const QString &identifier)
{
    // Written to both places: the recording lets a later run register the name again without
    // making the text, and the log serves this run's own lookups.
    if (recordsMutations())
        recording()->identifiers.append(identifier);
    m_identifierLog.append(identifier);
}

void QMCodeProcedural::registerHelperIdentifier(const QString &identifier)
{
    if (recordsMutations())
        recording()->helperIdentifiers.append(identifier);
    m_helperIdentifierLog.append(identifier);
}

const std::array<bool QMCodeProcedural::*, 13> &QMCodeProcedural::recordedFlags()
{
    // A flag's place in this table is its bit in a recording: the first is bit 0, the thirteenth
    // bit 12. setFlag and repeatRecording both go by the table, so they must share it, and as they
    // shift a 32-bit one it can hold 32 flags at most. A flag left out still works, since setFlag
    // then records it as an effect.
    static const std::array<bool QMCodeProcedural::*, 13> flags = {
        &QMCodeProcedural::m_needsShadowCategory,    &QMCodeProcedural::m_needsGradientClass,
        &QMCodeProcedural::m_needsColorCategory,     &QMCodeProcedural::m_needsColorBlendCategory,
        &QMCodeProcedural::m_needsCGColorSpace,      &QMCodeProcedural::m_needsCGContext,
        &QMCodeProcedural::m_needsCGAffineTransform, &QMCodeProcedural::m_needsUserSpaceOffset,
        &QMCodeProcedural::m_needsMissingColor,      &QMCodeProcedural::m_needsMissingGradient,
        &QMCodeProcedural::m_needsMissingShadow,     &QMCodeProcedural::m_needsMissingImage,
        &QMCodeProcedural::m_needsIsRetinaConstant};
    return flags;
}

void QMCodeProcedural::setFlag(bool QMCodeProcedural::*flag, bool value)
{
    // Recorded even when the flag is on already: a fragment may be repeated where it is not.
    if (recordsMutations()) {
        // The place in the table becomes the bit: m_needsCGColorSpace is at index 4 and is
        // recorded as 16.
        const auto &flags = recordedFlags();
        const auto found = std::find(flags.begin(), flags.end(), flag);
        // A bit can only say that a flag was switched on. Switching one off, or setting one that
        // is not in the table, is kept as an effect that calls this method again on the run it is
        // repeated in.
        if (value && found != flags.end())
            recording()->flags |= std::uint32_t(1) << (found - flags.begin());
        else
            recording()->effects.emplace_back(
                [flag, value](QMCode &code) { static_cast<QMCodeProcedural &>(code).setFlag(flag, value); });
    }
    this->*flag = value;
}

void QMCodeProcedural::setNeedsShadowCategory(bool needs)
{
    setFlag(&QMCodeProcedural::m_needsShadowCategory, needs);
}

void QMCodeProcedural::setNeedsGradientClass(bool needs)
{
    setFlag(&QMCodeProcedural::m_needsGradientClass, needs);
}

void QMCodeProcedural::setNeedsColorCategory(bool needs)
{
    setFlag(&QMCodeProcedural::m_needsColorCategory, needs);
}

void QMCodeProcedural::setNeedsColorBlendCategory(bool needs)
{
    setFlag(&QMCodeProcedural::m_needsColorBlendCategory, needs);
}

void QMCodeProcedural::setNeedsCGColorSpace(bool needs)
{
    setFlag(&QMCodeProcedural::m_needsCGColorSpace, needs);
}

void QMCodeProcedural::requestCGContext()
{
    setFlag(&QMCodeProcedural::m_needsCGContext);
}

void QMCodeProcedural::requestCGAffineTransform()
{
    setFlag(&QMCodeProcedural::m_needsCGAffineTransform);
    // declarations() writes the context's line ahead of the transform's, so a transform requested
    // alone still finds the context declared above it.
    requestCGContext();
}

void QMCodeProcedural::requestUserSpaceOffset()
{
    setFlag(&QMCodeProcedural::m_needsUserSpaceOffset);
    // As with the transform, the offset's line comes after the context's, which has to be there
    // too.
    requestCGContext();
}

void QMCodeProcedural::requestRectForGraphic(QMGraphic &graphic)
{
    if (recordsMutations())
        addOnce(recording()->rects, pointerOf(&graphic));
    // Requests made directly go into the set at once; repeated ones wait in m_repeatedRectRequests
    // until didGraphicRequestRect has been asked often enough.
    m_graphicsRequestingRect.insert(&graphic);
}

// Looks in the set, then in the list of repeated requests. Although const, it may move that list
// into the set, which changes where the requests are held but not the answer.
bool QMCodeProcedural::didGraphicRequestRect(const QMGraphic &graphic) const
{
    if (m_graphicsRequestingRect.contains(&graphic))
        return true;
    if (m_repeatedRectRequests.empty())
        return false;
    // A scan of the list costs a tenth of putting it into the set or less.
    constexpr int kScansBeforeSet = 8;
    // The first eight questions that reach this point scan the list; the ninth puts the list into
    // the set, and later ones are answered from there.
    if (m_repeatedRectScans < kScansBeforeSet) {
        ++m_repeatedRectScans;
        return std::find(m_repeatedRectRequests.begin(), m_repeatedRectRequests.end(), &graphic)
               != m_repeatedRectRequests.end();
    }
    for (const QMGraphic *requesting : m_repeatedRectRequests)
        m_graphicsRequestingRect.insert(requesting);
    // Emptied along with the count, so that requests repeated after this get eight cheap scans of
    // their own.
    m_repeatedRectRequests.clear();
    m_repeatedRectScans = 0;
    return m_graphicsRequestingRect.contains(&graphic);
}

// ---- Fragments kept between runs ----------------------------------------------------------------

std::uint8_t QMCodeProcedural::fragmentFlags() const
{
    // The part of the run's state that kept text is matched against: with the shadow and colour
    // categories on and the gradient class off, this gives 5. These bits are separate from those
    // of recordedFlags.
    return std::uint8_t((m_needsShadowCategory ? 1 : 0) | (m_needsGradientClass ? 2 : 0) | (m_needsColorCategory ? 4 : 0));
}

// Needs a fragment cache. On a match the recorded requests are repeated before the text is
// returned, so the caller must use the text and not write the graphic as well. The pointer leads
// into the cache's own entry.
const QString *QMCodeProcedural::reusedFragment(const QMGraphic &graphic)
{
    const QMCodeFragmentCache::Fragment *fragment = fragmentCache()->fragment(graphic.key());
    // Text written at another indentation or under other flags is not usable here, even for an
    // unchanged graphic.
    if (!fragment || fragment->flags != fragmentFlags() || fragment->indent != indentString())
        return nullptr;
    fragmentCache()->noteReused();
    repeatRecording(fragment->recording);
    return &fragment->text;
}

std::optional<QMCodeProcedural::Stretch> QMCodeProcedural::reusedStretch(const std::vector<std::uint64_t> &members)
{
    // The key comes from the first member alone, so members must not be empty, and the whole list
    // of keys is compared below: a stretch that begins alike but goes on differently is refused.
    const QMCodeFragmentCache::Fragment *stretch =
        fragmentCache()->fragment(QMCodeFragmentCache::stretchKey(members.front()));
    if (!stretch || !stretch->pieces || stretch->members != members || stretch->flags != fragmentFlags()
        || stretch->indent != indentString())
        return std::nullopt;
    fragmentCache()->noteReused();
    repeatRecording(stretch->recording);
    return Stretch{stretch->text, stretch->pieces};
}

QMCodeProcedural::Stretch QMCodeProcedural::stretchOfMembers(std::vector<QString> members)
{
    // Joined before the vector is moved from in the next statement. Members "a" and "b" give "a",
    // two line feeds and "b", with nothing after the last one.
    Stretch stretch{QStringList(members.begin(), members.end()).join(QStringLiteral("\n\n")), nullptr};
    stretch.members = std::make_shared<const std::vector<QString>>(std::move(members));
    return stretch;
}

// Answers how many members from first on a kept stretch covers, or 0, and changes nothing. A
// caller that wants the stretch goes on to takeKeptStretchAt.
std::size_t QMCodeProcedural::keptStretchLengthAt(const Graphics &members, std::size_t first) const
{
    if (!fragmentCache() || first >= members.size() || !members[first])
        return 0;
    const QMCodeFragmentCache::Fragment *stretch =
        fragmentCache()->fragment(QMCodeFragmentCache::stretchKey(members[first]->key()));
    // The check on first above keeps the subtraction from wrapping round. With 10 members and
    // first at 7, three are left, so a stretch of four is refused before its keys are compared.
    if (!stretch || !stretch->pieces || stretch->members.size() > members.size() - first
        || stretch->flags != fragmentFlags() || stretch->indent != indentString())
        return 0;
    for (std::size_t k = 0; k < stretch->members.size(); ++k) {
        const QMGraphic *member = members[first + k].get();
        if (!member || member->key() != stretch->members[k])
            return 0;
    }
    return stretch->members.size();
}

QMCodeProcedural::Stretch QMCodeProcedural::takeKeptStretchAt(const QMGraphic &first)
{
    // Not checked for null, and the indentation and flags are not compared again: this may be
    // called only after keptStretchLengthAt gave a length other than 0 for the same graphic, with
    // nothing changed in between.
    const QMCodeFragmentCache::Fragment *stretch =
        fragmentCache()->fragment(QMCodeFragmentCache::stretchKey(first.key()));
    fragmentCache()->noteReused();
    repeatRecording(stretch->recording);
    return {stretch->text, stretch->pieces};
}

// Finds several kept stretches in a row as one run. Gives its length in members and that of its
// last stretch, or an empty answer; like keptStretchLengthAt it repeats nothing yet.
QMCodeProcedural::KeptRun QMCodeProcedural::keptRunAt(const QMGroup &group, std::size_t first) const
{
    const Graphics &members = group.shapesAndGroups();
    if (!fragmentCache() || first >= members.size() || !members[first])
        return {};
    // Runs and stretches live in the same cache and may begin with the same graphic, so each has a
    // key of its own made from that graphic's key.
    const QMCodeFragmentCache::Fragment *run = fragmentCache()->fragment(QMCodeFragmentCache::runKey(members[first]->key()));
    if (!run || run->addresses.size() > members.size() - first || run->flags != fragmentFlags()
        || run->indent != indentString())
        return {};
    // The members were already compared for this group at this version of its list, so the
    // comparison below, which grows with the run, can be skipped.
    if (run->groupKey == group.key() && run->membersVersion == group.membersVersion())
        return {run->addresses.size(), run->lastStretchLength};
    // The same pointers with the same owners are the same bytes. Another owner of the same
    // graphic only misses the run.
    if (std::memcmp(static_cast<const void *>(members.data() + first), static_cast<const void *>(run->addresses.data()),
                    run->addresses.size() * sizeof(Graphics::value_type))
        != 0)
        return {};
    // Remembered in the kept run after a successful comparison, so that the next question for the
    // same unchanged group takes the short way above.
    run->groupKey = group.key();
    run->membersVersion = group.membersVersion();
    return {run->addresses.size(), run->lastStretchLength};
}

const QMCodeMainTextRecycler::Run &QMCodeProcedural::takeKeptRunAt(const QMGraphic &first)
{
    // As with takeKeptStretchAt, keptRunAt must have found the run just before. The reference
    // returned is to the cache's own entry, whose shared pointer the recycler compares to leave a
    // whole run in place.
    const QMCodeFragmentCache::Fragment *run = fragmentCache()->fragment(QMCodeFragmentCache::runKey(first.key()));
    fragmentCache()->noteReused();
    repeatRecording(run->recording);
    return run->pieces;
}

// Puts stretches that are already kept and follow one another into one entry, which a later run
// can take with a single lookup. It keeps nothing at all if any of the stretches does not fit.
void QMCodeProcedural::keepRun(const QMGroup &group, const std::vector<std::size_t> &stretchStarts)
{
    const Graphics &members = group.shapesAndGroups();
    QMCodeFragmentCache *cache = fragmentCache();
    // A single stretch is found under its own key already, so a run needs at least two.
    if (!cache || stretchStarts.size() < 2)
        return;
    QMCodeFragmentCache::Fragment run;
    std::vector<QString> pieces;
    std::size_t next = stretchStarts.front();
    for (const std::size_t start : stretchStarts) {
        // Each stretch has to start where the one before it ended: starts 0, 5 and 12 need lengths
        // of 5 and 7. A gap, a null member or a start beyond the list gives null here and ends the
        // attempt.
        const QMCodeFragmentCache::Fragment *stretch =
            start == next && start < members.size() && members[start]
                ? cache->fragment(QMCodeFragmentCache::stretchKey(members[start]->key()))
                : nullptr;
        // A stretch not kept (its text left the indentation changed) leaves no run.
        if (!stretch || !stretch->pieces || stretch->members.empty()
            || stretch->members.size() > members.size() - start)
            return;
        // A run is looked up with the state at its beginning, so it takes the indentation and
        // flags of its first stretch.
        if (start == stretchStarts.front()) {
            run.indent = stretch->indent;
            run.flags = stretch->flags;
        }
        // Copying a QString shares its characters, so these pieces keep the addresses of the
        // stretches' texts, and it is by address that the main text recycler recognises a fragment
        // lying in place.
        pieces.insert(pieces.end(), stretch->pieces->begin(), stretch->pieces->end());
        run.stretches.push_back(QMCodeFragmentCache::stretchKey(members[start]->key()));
        mergeRecording(run.recording, stretch->recording);
        run.members.insert(run.members.end(), stretch->members.begin(), stretch->members.end());
        // Overwritten on each turn, so it ends up as the length of the last stretch.
        run.lastStretchLength = stretch->members.size();
        next = start + stretch->members.size();
    }
    // A key outside the graphics' range would name a stretch.
    if (QMCodeFragmentCache::runKey(run.members.front()) == QMCodeFragmentCache::stretchKey(run.members.front()))
        return;
    for (std::size_t k = stretchStarts.front(); k < next; ++k) {
        // The stretches were found by their first member alone; this makes sure that the group's
        // present members are the ones the stretches were written for.
        if (!members[k] || members[k]->key() != run.members[k - stretchStarts.front()])
            return;
        // The pointers are held, not just their addresses, so these graphics stay alive as long as
        // the run does. An equal address in keptRunAt therefore cannot belong to a new graphic at
        // a freed place.
        run.addresses.push_back(members[k]);
    }
    run.pieces = std::make_shared<const std::vector<QString>>(std::move(pieces));
    // Worked out before the run is moved into the cache below.
    const std::uint64_t key = QMCodeFragmentCache::runKey(run.members.front());
    run.groupKey = group.key();
    run.membersVersion = group.membersVersion();
    cache->keep(key, std::move(run));
}

// Does to this run's state what writing the recorded fragment did to the state of its own run. It
// must be called once for each kept text taken; without it the text would use colours, constants
// and names that declarations() knows nothing of.
void QMCodeProcedural::repeatRecording(const FragmentRecording &recorded)
{
    {
        // The state changes directly; the recording of an enclosing fragment takes the lists whole.
        const MutationScope quiet(*this);
        m_identifierLog.append(recorded.identifiers);
        m_helperIdentifierLog.append(recorded.helperIdentifiers);
        const auto &flags = recordedFlags();
        // Set directly and only ever to true: a bit that is not set means the fragment did not
        // touch the flag, not that it needs it off.
        for (std::size_t i = 0; i < flags.size(); ++i)
            if (recorded.flags & (std::uint32_t(1) << i))
                this->*flags[i] = true;
        for (const auto &[color, components] : recorded.colors)
            setColor(color, components);
        for (const auto &shadow : recorded.shadows)
            m_shadowDeclarationRequests.insert(shadow);
        for (const auto &gradient : recorded.gradients)
            m_gradientDeclarationRequests.insert(gradient);
        // Goes through the method rather than into the set, because the image's resources have to
        // be added to this run too.
        for (const auto &image : recorded.images)
            setImageNeedsDeclaration(image);
        // Appended to a plain list, which is cheaper than inserting into the set;
        // didGraphicRequestRect moves them over if it is asked often.
        for (const auto &graphic : recorded.rects)
            m_repeatedRectRequests.push_back(graphic.get());
        // Effects come last, in the order they were recorded, and so run on a state that already
        // has the lists and flags above.
        for (const Effect &effect : recorded.effects)
            effect(*this);
    }
    // After the scope has ended, the enclosing fragment takes the recording once and whole. As the
    // changes above were made quietly, none of them is recorded a second time.
    if (FragmentRecording *outer = recording())
        mergeRecording(*outer, recorded);
}

void QMCodeProcedural::addColorRequest(FragmentRecording &recording, const QMLibraryItemPtr &color, int components)
{
    // A colour has one entry per recording: components 2 and then 4 leave a single request for 6.
    for (auto &request : recording.colors)
        if (request.first == color) {
            request.second |= components;
            return;
        }
    recording.colors.emplace_back(color, components);
}

// Adds one recording to another as if its changes had been made there afterwards. from is left as
// it was, so the callers can still move it into the cache.
void QMCodeProcedural::mergeRecording(FragmentRecording &into, const FragmentRecording &from)
{
    // Effects are actions and cannot be compared, so they are appended without a search, in their
    // order.
    into.effects.insert(into.effects.end(), from.effects.begin(), from.effects.end());
    into.frameKeys.insert(into.frameKeys.end(), from.frameKeys.begin(), from.frameKeys.end());
    into.identifiers += from.identifiers;
    into.helperIdentifiers += from.helperIdentifiers;
    into.flags |= from.flags;
    for (const auto &[color, components] : from.colors)
        addColorRequest(into, color, components);
    for (const auto &shadow : from.shadows)
        addOnce(into.shadows, shadow);
    for (const auto &gradient : from.gradients)
        addOnce(into.gradients, gradient);
    for (const auto &image : from.images)
        addOnce(into.images, image);
    // A repeat changes nothing, and fragments put together rarely share one: no search.
    into.rects.insert(into.rects.end(), from.rects.begin(), from.rects.end());
}

QMCodeProcedural::FragmentStart QMCodeProcedural::beginFragment(FragmentRecording &own)
{
    // Takes down the enclosing recording, the indentation and the flags before own takes over. The
    // flags kept with a fragment are thus those it was begun with, which are the ones a later
    // lookup has to match.
    FragmentStart start{recording(), indentString(), fragmentFlags()};
    // own is written through this pointer until endFragment or endStretch puts the outer recording
    // back, so it must stay at its address until then.
    setRecording(&own);
    return start;
}

void QMCodeProcedural::endFragment(const QMGraphic &graphic, FragmentRecording &own, const FragmentStart &start,
                                   const QString &text)
{
    setRecording(start.outer);
    // Merged before own is moved into the cache below, so a nested fragment's requests also belong
    // to each fragment around it, whether or not the nested one is kept.
    if (start.outer)
        mergeRecording(*start.outer, own);
    // A fragment that leaves the indentation changed cannot stand alone.
    if (indentString() == start.indent)
        fragmentCache()->keep(graphic.key(), {start.indent, start.flags, text, std::move(own), {},
                                              QMCodeFragmentCache::placementOf(graphic), {}, {}, 0, {}, 0, 0});
}

// The counterpart of endFragment for several members written together. It is kept under the first
// member's key, so members must not be empty.
void QMCodeProcedural::endStretch(std::vector<std::uint64_t> members, FragmentRecording &own, const FragmentStart &start,
                                  const Stretch &stretch)
{
    setRecording(start.outer);
    if (start.outer)
        mergeRecording(*start.outer, own);
    if (indentString() == start.indent) {
        // Worked out before members is moved from in the call below.
        const std::uint64_t key = QMCodeFragmentCache::stretchKey(members.front());
        fragmentCache()->keep(key, {start.indent, start.flags, stretch.text, std::move(own), std::move(members), 0,
                                    stretch.members, {}, 0, {}, 0, 0});
    }
}

// ---- Per-element classes ------------------------------------------------------------------------

const QMCodeElement *QMCodeProcedural::codeGenClassOfObject(const qm::Archivable *object)
{
    if (!object)
        return nullptr;
    const QString modelClass = object->archiveClassName();
    // Elements are remembered by class name, so one lookup by name serves every object of the
    // class. value() gives null for a class not met yet.
    if (const QMCodeElement *cached = m_codeGenClassOfModel.value(modelClass))
        return cached;
    const QMCodeElement *element = QMCodeElement::elementNamed(QMCodeElement::elementClassName(className(), modelClass));
    // A failed lookup is not remembered; the next object of that class is looked up by name again.
    if (element)
        m_codeGenClassOfModel.insert(modelClass, element);
    return element;
}

// The element for the class one step above the object's own. Unlike codeGenClassOfObject, this
// remembers its result per object rather than per class name.
const QMCodeElement *QMCodeProcedural::codeGenSuperClassOfObject(const qm::Archivable *object)
{
    if (!object)
        return nullptr;
    if (const QMCodeElement *cached = m_codeGenSuperClassDict.value(object))
        return cached;
    const QString superclass = modelSuperclassName(object->archiveClassName());
    if (superclass.isEmpty())
        return nullptr;
    const QMCodeElement *element = QMCodeElement::elementNamed(QMCodeElement::elementClassName(className(), superclass));
    if (element)
        m_codeGenSuperClassDict.insert(object, element);
    return element;
}

QString QMCodeProcedural::modelSuperclassName(const QString &modelClass)
{
    // Each entry goes up a single step: QMRectangle leads to QMRoundedRectangle, then
    // QMPathGraphic, QMRectangularGraphic and QMGraphic. The two roots, QMGraphic and
    // QMLibraryItem, have no entry.
    static const QHash<QString, QString> superclasses = {
        {QStringLiteral("QMRectangle"), QStringLiteral("QMRoundedRectangle")},
        {QStringLiteral("QMStar"), QStringLiteral("QMPolygon")},
        {QStringLiteral("QMRoundedRectangle"), QStringLiteral("QMPathGraphic")},
        {QStringLiteral("QMPolygon"), QStringLiteral("QMPathGraphic")},
        {QStringLiteral("QMOval"), QStringLiteral("QMPathGraphic")},
        {QStringLiteral("QMBezier"), QStringLiteral("QMPathGraphic")},
        {QStringLiteral("QMPathGraphic"), QStringLiteral("QMRectangularGraphic")},
        {QStringLiteral("QMFrame"), QStringLiteral("QMRectangularGraphic")},
        {QStringLiteral("QMGroup"), QStringLiteral("QMRectangularGraphic")},
        {QStringLiteral("QMSymbol"), QStringLiteral("QMRectangularGraphic")},
        {QStringLiteral("QMRectangularGraphic"), QStringLiteral("QMGraphic")},
        {QStringLiteral("QMColor"), QStringLiteral("QMLibraryItem")},
        {QStringLiteral("QMGradient"), QStringLiteral("QMLibraryItem")},
        {QStringLiteral("QMShadow"), QStringLiteral("QMLibraryItem")},
        {QStringLiteral("QMImage"), QStringLiteral("QMLibraryItem")},
        {QStringLiteral("QMVariable"), QStringLiteral("QMLibraryItem")},
        {QStringLiteral("QMNullItem"), QStringLiteral("QMLibraryItem")},
    };
    // A name that is not in the table gives an empty string, which codeGenSuperClassOfObject takes
    // as having no superclass.
    return superclasses.value(modelClass);
}

// ---- Assembly -----------------------------------------------------------------------------------

QString QMCodeProcedural::headingLine(const QString &heading) const
{
    return indentString() + heading + QLatin1Char('\n');
}

QString QMCodeProcedural::line(const QString &statement) const
{
    // An empty statement gives no line at all, not one holding just the indentation.
    return statement.isEmpty() ? QString() : indentString() + statement + QLatin1Char('\n');
}

// Has to run after the drawing, whose requests decide what is written here. Writing the sections
// may itself request more colours and switch more flags on, so the order in which they are made
// differs from the order in which they appear.
QString QMCodeProcedural::declarations()
{
    QMLibrary *lib = library();
    if (!lib)
        return QStringLiteral("\n");

    // Each section in a buffer of its own, in an order where declarations requested by an
    // earlier section (a shadow's colour, a derived colour's parent) reach a later one.
    QString variables;
    for (const auto &item : QMCodeProcedural_Library::variablesOptimallyOrderedForDeclarationsFromLibrary(*lib)) {
        auto variable = std::dynamic_pointer_cast<QMVariable>(item);
        // Variables of kind 14 are written by generateMainResource, ahead of the method, and would
        // otherwise appear twice.
        if (!variable || !m_variableDeclarationRequests.contains(variable) || variable->kind() == 14)
            continue;
        const int usage = variable->usage();
        // On a control state canvas, variables of usage 1 are declared here as well, although they
        // do not count as local.
        if (!declaresLibraryItemLocally(*variable) && !(usage == 1 && canvas() && canvas()->isControlStateCanvas()))
            continue;
        if (const auto *element = codeGenClassOfObject<QMCodeProcedural_Variable>(variable.get()))
            variables += element->declarationOfVariable(*variable, *this);
    }
    // Shadows and gradients come in one form each, so they are kept without components. Images are
    // written below without this and made afresh in each run.
    const auto kept = [this](const QMLibraryItem &item, const auto &write) {
        return declarationOfLibraryItem(item, kNoComponents, write);
    };
    const QString shadows = textOfRequested(*this, lib->shadows(), m_shadowDeclarationRequests, true,
                                            &QMCodeProcedural_Shadow::declarationsOfShadow, kept);
    const QString gradients = textOfRequested(*this, lib->gradients(), m_gradientDeclarationRequests, true,
                                              &QMCodeProcedural_Gradient::declarationsOfGradient, kept);
    // Visited from the last to the first, each in front of the earlier ones: a colour's
    // declaration may request the colours it derives from, which come before it. Written
    // straight into the declarations' text and put in order there once at the end: tens of
    // thousands of them put in front one by one would move the text each time, and kept as
    // lines to join they would be held twice.
    const auto orderedColors = QMCodeProcedural_Library::colorsOptimallyOrderedForDeclarationsFromLibrary(*lib);
    QString result;
    // Sized once, with room for a line of colour each: the colours of a
    // large import alone run to megabytes. The room in front takes the sections that go before
    // the colours and what the main text puts before the declarations, so nothing is copied
    // once more.
    constexpr qsizetype kRoomBeforeColors = 4096;
    constexpr qsizetype kRoomForColor = 128;
    // For 10,000 colours this reserves 1,280,000 characters behind the start, besides the other
    // sections and 4096 more, and 6144 in front of it.
    qm::reserveTextWithHead(result, 2048 + kRoomBeforeColors,
                            qsizetype(orderedColors->size()) * kRoomForColor + gradients.size() + shadows.size()
                                + variables.size() + 4096);
    std::vector<qsizetype> colorLengths;
    for (auto it = orderedColors->rbegin(); it != orderedColors->rend(); ++it) {
        auto *color = dynamic_cast<QMColor *>(it->get());
        // Asked at the moment of the visit, not gathered beforehand: a derived colour visited
        // earlier in this loop may just have requested this one.
        if (!color || !isColorRequested(*color))
            continue;
        // A colour that is not local is skipped unless particular components of it were requested.
        if (!declaresLibraryItemLocally(*color) && !colorNeedsDeclarationOfSomeComponents(*color))
            continue;
        if (const auto *element = codeGenClassOfObject<QMCodeProcedural_Color>(color)) {
            const qsizetype before = result.size();
            // The components are read only now, when the colours that come later in the order have
            // already been written and have added theirs.
            result += declarationOfColor(*element, *color, m_colorDeclarationRequests.value(color->key()));
            colorLengths.push_back(result.size() - before);
        }
    }
    const qsizetype colorsSize = result.size();
    if (colorsSize > 0) {
        // The whole run reversed puts the declarations in order, each backwards; then each is
        // turned the right way round.
        QChar *colors = result.data();
        // With C written before B, the text "C;B;" becomes ";B;C" here, and turning each piece of
        // two characters round gives "B;C;".
        std::reverse(colors, colors + colorsSize);
        qsizetype at = 0;
        // The reversal put the last declaration written first, so the lengths are read from the
        // back to match.
        for (auto it = colorLengths.rbegin(); it != colorLengths.rend(); ++it) {
            std::reverse(colors + at, colors + at + *it);
            at += *it;
        }
    }
    const QString images = textOfRequested(*this, lib->images(), m_imageDeclarationRequests, true,
                                           &QMCodeProcedural_Image::declarationOfImage);
    // Made after the sections, since writing them may still switch on the flags read here.
    QString front;
    if (m_needsCGContext || m_needsCGColorSpace || m_needsCGAffineTransform || m_needsUserSpaceOffset
        || m_needsIsRetinaConstant) {
        front += headingLine(QStringLiteral("//// General Declarations"));
        if (m_needsCGColorSpace)
            front += line(declarationOfCGColorSpace());
        if (m_needsCGContext)
            front += line(declarationOfCGContext());
        if (m_needsCGAffineTransform)
            front += line(declarationOfCGAffineTransform());
        if (m_needsUserSpaceOffset)
            front += line(declarationOfUserSpaceOffset());
        if (m_needsIsRetinaConstant)
            front += line(declarationOfIsRetinaConstant());
        front += QLatin1Char('\n');
    }
    // The placeholder for a missing colour needs the heading even when no colour was written.
    if (colorsSize > 0 || m_needsMissingColor) {
        front += headingLine(QStringLiteral("//// Color Declarations"));
        if (m_needsMissingColor)
            front += declarationOfMissingColor();
    }
    // Goes into the room reserved at the front, so the colours behind it need not move as long as
    // it fits.
    result.prepend(front);
    // Adds a blank line, the heading, the placeholder for a missing item if one is needed, and
    // then the section. With neither a placeholder nor any text, not even the heading is written.
    const auto section = [&](const QString &buffer, bool missing, const char *heading, QString (QMCodeProcedural::*declaration)()) {
        if (buffer.isEmpty() && !missing)
            return;
        result += QLatin1Char('\n');
        result += headingLine(QString::fromLatin1(heading));
        if (missing)
            result += (this->*declaration)();
        result += buffer;
    };
    section(gradients, m_needsMissingGradient, "//// Gradient Declarations", &QMCodeProcedural::declarationOfMissingGradient);
    section(shadows, m_needsMissingShadow, "//// Shadow Declarations", &QMCodeProcedural::declarationOfMissingShadow);
    section(images, m_needsMissingImage, "//// Image Declarations", &QMCodeProcedural::declarationOfMissingImage);
    if (!variables.isEmpty()) {
        result += QLatin1Char('\n');
        result += headingLine(QStringLiteral("//// Variable Declarations"));
        result += variables;
    }
    // Ends the declarations in a blank line without doubling one that is there. An empty result
    // becomes a single line feed, the same as without a library.
    if (!result.endsWith(QLatin1String("\n\n")))
        result += QLatin1Char('\n');
    return result;
}

QString QMCodeProcedural::declarationOfColor(const QMCodeProcedural_Color &element, QMColor &color, int components)
{
    return declarationOfLibraryItem(color, components,
                                    [&] { return element.declarationOfColor(color, *this, components); });
}

// Takes the kept text of a library item if it was written in the same state, and otherwise calls
// write and records what it does. Either way the run ends up with the same requests and flags.
QString QMCodeProcedural::declarationOfLibraryItem(const QMLibraryItem &item, int components,
                                                   const std::function<QString()> &write)
{
    QMCodeLibraryDeclarationCache *cache = fragmentCache() ? &fragmentCache()->libraryDeclarations() : nullptr;
    if (!cache)
        return write();
    if (const auto *kept = cache->declaration(item.key(), components, indentString(), fragmentFlags())) {
        cache->noteReused();
        repeatRecording(kept->recording);
        return kept->text;
    }
    QMCodeLibraryDeclarationCache::Declaration made{components, indentString(), fragmentFlags(), {}, {}};
    const FragmentStart start = beginFragment(made.recording);
    made.text = write();
    // Recording into made has to end before it is moved into the cache below.
    setRecording(start.outer);
    if (start.outer)
        mergeRecording(*start.outer, made.recording);
    // A declaration that leaves the indentation or the flags changed cannot be repeated alone.
    const QString text = made.text;
    if (indentString() == start.indent && fragmentFlags() == start.flags)
        cache->keep(item.key(), std::move(made));
    return text;
}

QString QMCodeProcedural::declarationOfFrameWithClass(QMGraphic &frame)
{
    const auto *element = codeGenClassOfObject<QMCodeProcedural_Graphic>(&frame);
    return element ? element->declarationOfFrame(frame, *this) : QString();
}

QString QMCodeProcedural::declarationsOfFrames()
{
    QString result;
    Graphics work;
    bool headed = false;
    // Walked from last to first, the order in which the frames are declared.
    const Graphics &roots = rootFrames();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
        QMGraphic &frame = **it;
        // Collected before the parameter check below: a frame that is a parameter is not declared,
        // but its subframes still have to be.
        if (const Graphics *children = childrenOfFrame(frame))
            work.insert(work.end(), children->begin(), children->end());
        if (isParameter(&frame))
            continue;
        if (!headed) {
            result += headingLine(QStringLiteral("//// Frames"));
            headed = true;
        }
        result += declarationOfFrameWithClass(frame);
    }
    if (!work.empty()) {
        result += QLatin1Char('\n');
        result += headingLine(QStringLiteral("//// Subframes"));
    }
    // Depth first. The frames nest as a tree; a frame met again (a damaged tree) is skipped.
    KeySet declared;
    while (!work.empty()) {
        // Copied, as pop_back destroys the entry it came from.
        const GraphicPtr frame = work.back();
        work.pop_back();
        if (declared.contains(frame->key()))
            continue;
        declared.insert(frame->key());
        // Put on top of the stack, so a frame's whole subtree is declared before its remaining
        // siblings, the last child first. Each frame comes before its own children.
        if (const Graphics *children = childrenOfFrame(*frame))
            work.insert(work.end(), children->begin(), children->end());
        result += declarationOfFrameWithClass(*frame);
    }
    return result;
}

// Run after declarations(), which may still add requests. The false passed to textOfRequested
// brings in every requested shadow and gradient whatever its usage, not just those declared
// locally.
QString QMCodeProcedural::cleanupCode()
{
    QString result;
    QMLibrary *lib = library();
    if (m_needsMissingShadow)
        result += cleanUpOfMissingShadow();
    if (lib)
        result += textOfRequested(*this, lib->shadows(), m_shadowDeclarationRequests, false,
                                  &QMCodeProcedural_Shadow::cleanUpOfShadow);
    if (m_needsMissingGradient)
        result += cleanUpOfMissingGradient();
    if (lib)
        result += textOfRequested(*this, lib->gradients(), m_gradientDeclarationRequests, false,
                                  &QMCodeProcedural_Gradient::cleanUpOfGradient);
    if (m_needsCGColorSpace)
        result += CGColorSpaceCleanup();
    return result;
}

// Makes the parts in the order their requests need and joins them in reading order: global
// functions, area prefix, declarations, frames, drawing, clean-up and suffix.
void QMCodeProcedural::generateMainResource()
{
    QString text;
    for (const auto &variable : m_globalVariableFunctions)
        if (const auto *element = codeGenClassOfObject<QMCodeProcedural_Variable>(variable.get())) {
            // Written or not, the declaration registers the names it uses.
            const QString function = element->declarationOfVariable(*variable, *this);
            if (m_writesGlobalFunctions)
                text += function;
        }
    text += areaPrefix();
    const QString frames = declarationsOfFrames();
    QMCodeFragmentCache *cache = fragmentCache();
    // Sized from the hint the cache kept, as repeated fragments append to this list throughout the
    // drawing.
    if (cache)
        m_repeatedRectRequests.reserve(std::size_t(cache->rectRequestsHint()));
    QString drawing;
    if (m_rootGroup)
        if (const auto *element = codeGenClassOfObject<QMCodeProcedural_Graphic>(m_rootGroup))
            drawing = element->drawingOfGraphic(*m_rootGroup, *this);
    // Counts both places: didGraphicRequestRect may have moved part of the list into the set
    // during the drawing.
    if (cache)
        cache->noteRectRequests(m_graphicsRequestingRect.size() + qsizetype(m_repeatedRectRequests.size()));
    // After the drawing, which makes the requests.
    QString declared = declarations();
    const QString cleanup = cleanupCode();
    const QString cleanupHeading = cleanup.isEmpty() ? QString() : headingLine(QStringLiteral("//// Cleanup"));
    // Last: the suffix may close the method's indentation.
    const QString suffix = areaSuffix();
    // The drawing is most of the text: what comes before it is put in front of it, so the
    // drawing is not copied whole; the colours of a large drawing can outweigh it, and then
    // the drawing goes behind them (joinedText).
    qm::prependToText(declared, text);
    text = std::move(declared);
    if (!frames.isEmpty()) {
        text += frames;
        text += QStringLiteral("\n\n");
    }
    // The length of everything in front of the drawing. The recycler and the spill position both
    // need it to find their places in the joined text.
    const qsizetype headSize = text.size();
    if (cache)
        cache->noteMainHeadSize(headSize);
    text = qm::joinedText(std::move(text), std::move(drawing));
    // The recycler counted its splices from the start of the drawing: one at 500 behind a head of
    // 2000 characters is at 2500 in the finished text. Without this call, keep would put it in the
    // wrong place.
    if (cache)
        cache->mainText().notePrefix(headSize);
    // The drawing now lies in the main text at headSize. The null target marks the end of the
    // carrying.
    noteSpillCarried(m_rootGroup, nullptr, headSize);
    text += cleanupHeading;
    text += cleanup;
    qsizetype end = qm::lengthWithoutTrailingLineFeeds(text);
    // Read where they lie, the characters there must be the text's own, not a splice's hole.
    if (cache && cache->mainText().unspliceFrom(text, end))
        end = qm::lengthWithoutTrailingLineFeeds(text);
    // However many line feeds the content ended in, exactly one stands before the suffix.
    text.truncate(end);
    text += QLatin1Char('\n');
    text += suffix;
    if (cache)
        addSplicedResource(mainResource(), cache->mainText().keep(text));
    else
        addResource(mainResource(), std::move(text));
}

void QMCodeProcedural::generate()
{
    // Only here: a subclass that wraps the main text into more builds it whole.
    m_spillsDrawing = m_spill && !fragmentCache();
    // The flag is on just for this call. With a fragment cache nothing is spilled, since the cache
    // keeps fragments by their whole text.
    generateMainResource();
    m_spillsDrawing = false;
}

bool QMCodeProcedural::maySpillContentOfGroup(const QMGraphic &group) const
{
    // Besides the root group, only the group last named by willWriteGroupInContent may spill, and
    // none may once the spilling group has ended.
    return m_spillsDrawing && !m_spillEnded && (&group == m_rootGroup || &group == m_spillEligible);
}

void QMCodeProcedural::willWriteGroupInContent(const QMGraphic &group)
{
    m_spillEligible = &group;
}

void QMCodeProcedural::spillContentOfGroup(const QMGraphic &group, QString &text, qsizetype keep)
{
    // The first group to spill becomes the owner, and the others are refused: the pieces are
    // handed out in sequence, so they have to be one unbroken stretch of the text.
    if (m_spillEnded || (m_spillOwner && m_spillOwner != &group))
        return;
    // With 1000 characters and keep at 100, the first 900 go out, or 899 when the last of them is
    // the first half of a surrogate pair. A keep longer than the text makes this negative, and
    // nothing is sent.
    qsizetype length = text.size() - keep;
    // A pair stays whole, so the pieces encode as the whole text would.
    if (length > 0 && text.at(length - 1).isHighSurrogate())
        --length;
    if (length <= 0)
        return;
    // The view points into text, which changes in the next statement, so the receiver must be done
    // with it or have copied it by the time it returns.
    m_spill(QStringView(text).first(length));
    text.remove(0, length);
    m_spillOwner = &group;
    m_spillCarrier = &group;
    // What is left of the text follows directly on what was sent, so the spilled part belongs at
    // its very start.
    m_spillPosition = 0;
}

void QMCodeProcedural::didEndContentOfGroup(const QMGraphic &group)
{
    // What comes after the owner's content belongs to the text around it, so nothing more may be
    // sent from here on.
    if (m_spillOwner == &group)
        m_spillEnded = true;
}

void QMCodeProcedural::noteSpillCarried(const QMGraphic *from, const QMGraphic *to, qsizetype offset)
{
    // Ignored unless from is where the spilled part lies at the moment, so callers may report each
    // text they place without checking.
    if (!m_spillOwner || m_spillCarrier != from)
        return;
    // The offsets add up on the way outwards: a group's text placed at 40 in its parent's, and
    // that at 300 in the main text, puts the spilled part at 340.
    m_spillPosition += offset;
    // The address of m_spill is a marker equal to no graphic and not null, so once the main text
    // is reached no later call moves the position again.
    m_spillCarrier = to ? static_cast<const void *>(to) : &m_spill;
}

const QMCodeIdentifiers &QMCodeProcedural::registeredIdentifiers() const
{
    // Reads on from where the last call stopped, so repeated questions cost only the names logged
    // since.
    m_identifierLog.readInto(m_registeredIdentifiers, m_registeredRead);
    return m_registeredIdentifiers;
}

const QMCodeIdentifiers &QMCodeProcedural::registeredHelperIdentifiers() const
{
    m_helperIdentifierLog.readInto(m_registeredHelperIdentifiers, m_registeredHelpersRead);
    return m_registeredHelperIdentifiers;
}

std::shared_ptr<const QMCodeIdentifiers> QMCodeProcedural::sharedAllIdentifiers() const
{
    // The logs only grow in this code, so comparing their lengths with those at the last build is
    // enough to tell whether the joined set is out of date.
    if (!m_allIdentifiers || m_allRead != m_identifierLog.size() || m_allHelpersRead != m_helperIdentifierLog.size()) {
        // Built as a new object instead of adding to the old one: whoever still holds the earlier
        // pointer keeps an unchanged set.
        auto identifiers = std::make_shared<QMCodeIdentifiers>(registeredIdentifiers());
        identifiers->insertAll(registeredHelperIdentifiers());
        m_allIdentifiers = std::move(identifiers);
        m_allRead = m_identifierLog.size();
        m_allHelpersRead = m_helperIdentifierLog.size();
    }
    return m_allIdentifiers;
}

const QMCodeIdentifiers &QMCodeProcedural::allIdentifiers() const
{
    // The object behind this reference is replaced when names have been registered and the set is
    // asked for again; use sharedAllIdentifiers to hold on to it.
    return *sharedAllIdentifiers();
}

void QMCodeProcedural::adoptAllIdentifiers(std::shared_ptr<const QMCodeIdentifiers> identifiers)
{
    if (!identifiers)
        return;
    // Taken as covering everything in both logs so far, which is not checked: the caller must pass
    // a set that holds those names. The next name registered makes the lengths differ, and
    // sharedAllIdentifiers then builds its own set again.
    m_allIdentifiers = std::move(identifiers);
    m_allRead = m_identifierLog.size();
    m_allHelpersRead = m_helperIdentifierLog.size();
}
