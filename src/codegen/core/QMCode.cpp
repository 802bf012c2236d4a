/*
 * Keeps the tables through which generators are found, works out which graphics one run covers,
 * and holds that run's resources and warnings. The constructor either takes a finished set-up or
 * closes the selection and then filters the canvas's lists by it. A resource name sits in at most
 * one of m_resources, m_unjoined and m_unencoded; readers move pending entries into m_resources
 * under m_joining. The adders note how to repeat themselves while a fragment is being written,
 * then change those stores. The static helpers prepare image names, comment text, paths and angles
 * for the generated code.
 */
#include "codegen/core/QMCode.h"

#include <cmath>
#include <utility>

#include "codegen/core/QMCodeWarning.h"
#include "codegen/core/QMIdentifiers.h"
#include "document/QMCanvas.h"
#include "foundation/StringAdditions.h"
#include "graphics/QMGroup.h"
#include "library/QMImage.h"
#include "library/QMImageResource.h"
#include "library/QMLibrary.h"
#include "platform/BezierPath.h"
#include "platform/Logger.h"
#include "platform/NumberFormatter.h"

namespace {

QHash<int, QMCode::Maker> &makers()
{
    // Built on first use, so a registration made from another source file's static initializer
    // finds the table ready whatever the initialization order.
    static QHash<int, QMCode::Maker> registered;
    return registered;
}

struct GeneratorClass {
    QString name;
    QMCode::SuffixFunction suffixes;
};

// A vector rather than a hash, because registeredGeneratorClasses reports registration order.
std::vector<GeneratorClass> &generatorClasses()
{
    static std::vector<GeneratorClass> registered;
    return registered;
}

} // namespace

// ---- Factory ------------------------------------------------------------------------------------

std::shared_ptr<QMCode> QMCode::codeForCanvas(const std::shared_ptr<QMCanvas> &canvas, const GraphicSet &selection,
                                              const std::shared_ptr<QMLibrary> &library, int operatingSystem,
                                              int memoryManagement, int iosVersion, int osxVersion,
                                              int resolutionBehavior, const QString &stylebookIdentifier)
{
    if (!canvas || !library)
        return nullptr;
    // QHash::value gives an empty function for an unregistered target, which the next test turns
    // into null. It also returns a copy, so the maker stays alive even if the table changes while
    // it runs.
    const Maker maker = makers().value(operatingSystem);
    if (!maker)
        return nullptr;
    return maker(Request{canvas, selection, library, operatingSystem, memoryManagement, iosVersion, osxVersion,
                         resolutionBehavior, stylebookIdentifier, nullptr});
}

std::shared_ptr<QMCode> QMCode::codeForRequest(const Request &request)
{
    if (!request.canvas || !request.library)
        return nullptr;
    const Maker maker = makers().value(request.operatingSystem);
    return maker ? maker(request) : nullptr;
}

void QMCode::registerMaker(int operatingSystem, Maker maker)
{
    // The canvas script and HTML generators exist, but the target switch never reaches them.
    if (!QM_ASSERT_PARAM(operatingSystem != 8 && operatingSystem != 16))
        return;
    if (maker)
        makers().insert(operatingSystem, std::move(maker));
    else
        makers().remove(operatingSystem);
}

QMCode::Maker QMCode::registeredMaker(int operatingSystem)
{
    return makers().value(operatingSystem);
}

void QMCode::registerGeneratorClass(const QString &className, SuffixFunction allIdentifierSuffixes)
{
    // Removing the old entry first keeps each name in the list once; registering a class again
    // moves it to the end.
    unregisterGeneratorClass(className);
    // The stored function is never empty, so allIdentifierSuffixesOfGeneratorClass can call it
    // untested.
    if (!allIdentifierSuffixes)
        allIdentifierSuffixes = [] { return StringSet(); };
#ifndef NDEBUG
    // A check of our own tables: checked builds (every test) run it, releases start without it.
    QMIdentifiers::checkSuffixesAreReserved(allIdentifierSuffixes(), className);
#endif
    generatorClasses().push_back({className, std::move(allIdentifierSuffixes)});
}

void QMCode::unregisterGeneratorClass(const QString &className)
{
    auto &classes = generatorClasses();
    std::erase_if(classes, [&className](const GeneratorClass &entry) { return entry.name == className; });
}

QStringList QMCode::registeredGeneratorClasses()
{
    QStringList names;
    for (const GeneratorClass &entry : generatorClasses())
        names.append(entry.name);
    return names;
}

// An unknown class and a class without suffixes both give an empty set.
QMCode::StringSet QMCode::allIdentifierSuffixesOfGeneratorClass(const QString &className)
{
    for (const GeneratorClass &entry : generatorClasses())
        if (entry.name == className)
            return entry.suffixes();
    return {};
}

// ---- Initialization -----------------------------------------------------------------------------

QMCode::QMCode(const std::shared_ptr<QMCanvas> &canvas, const GraphicSet &selection,
               const std::shared_ptr<QMLibrary> &library, std::shared_ptr<const SetUp> setUp)
    : m_canvas(canvas), m_library(library)
{
    m_resources.emplace(QStringLiteral("main"), QString(QLatin1String("")));
    // A taken set-up already holds the closed selection and its lists, so the selection argument
    // is not looked at here.
    if (setUp) {
        m_setUp = std::move(setUp);
        m_tookSetUp = true;
        return;
    }
    m_setUp = std::make_shared<SetUp>();
    // Must come before the lists: selectedOf asks isSelected, which reads the pointer set filled
    // here. Without a canvas the lists stay empty.
    closeSelection(selection);
    if (m_canvas) {
        SetUp &own = ownSetUp();
        own.graphics = selectedOf(m_canvas->allNonHiddenGraphics());
        own.shapes = selectedOf(m_canvas->allNonHiddenShapes());
        own.frames = selectedOf(m_canvas->allNonHiddenGroupsAndFrames());
    }
}

QMCode::SetUp &QMCode::ownSetUp()
{
    // Copy on write: once sharedSetUp has handed the set-up out, the other holders keep the old
    // object and this run goes on with its own copy. A reference obtained before such a copy still
    // points to the old object, so don't keep one across handing the set-up out.
    if (m_setUp.use_count() > 1)
        m_setUp = std::make_shared<SetUp>(*m_setUp);
    // Made here, never const itself.
    return const_cast<SetUp &>(*m_setUp);
}

QMCode::~QMCode() = default;

QMCode::GraphicPtr QMCode::pointerOf(QMGraphic *graphic)
{
    // shared_from_this needs a graphic that a shared_ptr already owns; for any other it throws.
    return graphic ? std::static_pointer_cast<QMGraphic>(graphic->shared_from_this()) : nullptr;
}

void QMCode::insertIntoSelection(const GraphicPtr &graphic)
{
    SetUp &setUp = ownSetUp();
    // selection and selectedGraphics must name the same graphics, so the pointer set grows only
    // when the insertion reports a new entry.
    if (graphic && setUp.selection.insert(graphic))
        setUp.selectedGraphics.insert(graphic.get());
}

void QMCode::closeSelection(const GraphicSet &selection)
{
    // Copied whole: the caller's set holds each graphic once already.
    SetUp &setUp = ownSetUp();
    setUp.selection = selection;
    // The walks below dereference every entry, so nulls have to go first.
    setUp.selection.eraseIf([](const GraphicPtr &graphic) { return !graphic; });
    setUp.selectedGraphics.reserve(qsizetype(setUp.selection.size()));
    for (const GraphicPtr &graphic : setUp.selection)
        setUp.selectedGraphics.insert(graphic.get());
    if (!m_canvas)
        return;

    // Graphics that resize with a selected frame belong to the frame's code.
    Graphics selectedFrames;
    // The order of the three steps matters: graphics that depend on frames come first, then the
    // groups of masks, then the members of groups, so each step sees what the earlier ones added.
    // Selecting only the mask of a plain group thus adds the group in the second step and its
    // visible members in the third.
    for (const GraphicPtr &frame : m_canvas->allFrames())
        if (isSelected(frame.get()))
            selectedFrames.push_back(frame);
    if (!selectedFrames.empty())
        for (const GraphicPtr &graphic : allGraphicsDependingOnSomeOfFrames(selectedFrames))
            insertIntoSelection(graphic);

    // A mask shape brings its group. Each walk visits the graphics selected when it starts:
    // what it adds goes to the end, and the set's places stay valid, so none is copied.
    const auto forEachSelectedSoFar = [&setUp](const auto &visit) {
        // The iterator and the count are both taken before the first visit, so a group added by
        // the mask walk is not itself examined in that walk.
        auto it = setUp.selection.begin();
        for (size_t count = setUp.selection.size(); count > 0; --count, ++it)
            visit(*it);
    };
    forEachSelectedSoFar([this](const GraphicPtr &graphic) {
        QMGraphicContainer *container = graphic->group();
        QMGroup *group = container ? container->asGroup() : nullptr;
        if (group && group->clip() == graphic.get())
            insertIntoSelection(pointerOf(group));
    });

    // A plain group brings its visible members.
    forEachSelectedSoFar([this](const GraphicPtr &graphic) {
        // The exact archive name decides here, not asGroup as in the mask walk, so a graphic
        // archived under another name brings no members.
        if (graphic->archiveClassName() == QLatin1String("QMGroup"))
            for (QMGraphic *member : graphic->asGroup()->allNonHiddenGraphicsRecursive())
                insertIntoSelection(pointerOf(member));
    });
}

QMCode::Graphics QMCode::selectedOf(const Graphics &list) const
{
    Graphics result;
    for (const GraphicPtr &graphic : list)
        if (isSelected(graphic.get()))
            result.push_back(graphic);
    return result;
}

// ---- Result -------------------------------------------------------------------------------------

const QMCodeResources &QMCode::resources() const
{
    // The lock covers the joining only, while the reference is used after its release. As long as
    // no adder runs, later calls find nothing pending and leave the map as it is.
    const std::lock_guard<std::mutex> lock(m_joining);
    joinLocked();
    return m_resources;
}

void QMCode::joinLocked() const
{
    // The order of these two calls is free, since a pending text and a pending image never share a
    // name.
    encodeLocked();
    joinTextLocked();
}

void QMCode::joinTextLocked() const
{
    if (!m_unjoined)
        return;
    m_resources.insert_or_assign(m_unjoined->name, m_unjoined->text.toString());
    m_unjoined.reset();
}

const QString *QMCode::textResource(const QString &name) const
{
    const std::lock_guard<std::mutex> lock(m_joining);
    // Only the text asked for is joined. A pending image is not in m_resources yet, so the lookup
    // misses it and gives null, as get_if does for an entry that holds bytes.
    if (m_unjoined && m_unjoined->name == name)
        joinTextLocked();
    const auto found = m_resources.find(name);
    return found == m_resources.end() ? nullptr : std::get_if<QString>(&found->second);
}

void QMCode::encodeLocked() const
{
    for (const auto &[name, image] : m_unencoded)
        m_resources.insert_or_assign(name, image->data());
    m_unencoded.clear();
}

std::optional<qm::SplicedText> QMCode::mainText() const
{
    // Asked before locking: the mutex is not recursive, so an override that read the resources
    // while it was held would deadlock.
    const QString main = mainResource();
    const std::lock_guard<std::mutex> lock(m_joining);
    // Hands out the pieces as they are and leaves them pending, which spares the join.
    if (m_unjoined && m_unjoined->name == main)
        return m_unjoined->text;
    const auto found = m_resources.find(main);
    if (found == m_resources.end())
        return std::nullopt;
    if (const auto *text = std::get_if<QString>(&found->second))
        return qm::SplicedText(*text);
    return std::nullopt;
}

QMCodeResources QMCode::resourcesBesideMain() const
{
    const QString main = mainResource();
    const std::lock_guard<std::mutex> lock(m_joining);
    // A pending main text would be dropped from the copy anyway, so it stays in pieces and only
    // the images are encoded.
    if (m_unjoined && m_unjoined->name != main)
        joinLocked();
    else
        encodeLocked();
    QMCodeResources all = m_resources;
    all.erase(main);
    return all;
}

void QMCode::setResources(QMCodeResources resources)
{
    // Pending entries left here would be written over the new resources at the next join.
    m_unjoined.reset();
    m_unencoded.clear();
    m_resources = std::move(resources);
}

void QMCode::addResource(const QString &name, QMCodeResource content)
{
    // The scope needs a name: a temporary would end at once, and mutators called further down
    // would be recorded as well. The effect captures its own copy of the content, because the
    // original is moved away below.
    const MutationScope scope = recordMutation([name, content](QMCode &code) { code.addResource(name, content); });
    if (m_unjoined && m_unjoined->name == name)
        m_unjoined.reset();
    m_unencoded.erase(name);
    m_resources.insert_or_assign(name, std::move(content));
}

void QMCode::addSplicedResource(const QString &name, qm::SplicedText text)
{
    // This branch returns before recording, since addResource records itself; the change would
    // otherwise be replayed twice.
    if (!text.isSpliced()) {
        addResource(name, QMCodeResource(text.base()));
        return;
    }
    const MutationScope scope = recordMutation([name, text](QMCode &code) { code.addSplicedResource(name, text); });
    const std::lock_guard<std::mutex> lock(m_joining);
    joinLocked(); // an earlier one, of another name
    // Follows the join on purpose: an earlier pending text of this same name has just been stored
    // by it and must not stay beside the new one.
    m_resources.erase(name);
    m_unencoded.erase(name);
    m_unjoined = Unjoined{name, std::move(text)};
}

void QMCode::removeResource(const QString &name)
{
    // The name leaves all three stores; a pending entry left behind would bring it back at the
    // next join.
    if (m_unjoined && m_unjoined->name == name)
        m_unjoined.reset();
    m_unencoded.erase(name);
    m_resources.erase(name);
}

const QMCodeIdentifiers &QMCode::allIdentifiers() const
{
    static const QMCodeIdentifiers none;
    return none;
}

void QMCode::indent()
{
    // Added at the front because dedent cuts there, so the two undo each other even when
    // setIndentString has set other characters.
    m_indentString.prepend(QStringLiteral("    "));
}

void QMCode::dedent()
{
    m_indentString.remove(0, 4);
}

void QMCode::addWarningWithMessage(const QString &message, const QMCodeAffectedObjects &affectedObjects,
                                   bool coalesce)
{
    // The call is recorded, not its outcome, so a replay decides afresh whether to merge, against
    // the warnings of the run it is replayed in.
    const MutationScope scope = recordMutation([message, affectedObjects, coalesce](QMCode &code) {
        code.addWarningWithMessage(message, affectedObjects, coalesce);
    });
    if (coalesce) {
        for (const auto &warning : m_warnings) {
            if (warning->message() == message) {
                QMCodeAffectedObjects objects = warning->affectedObjects();
                objects.insertAll(affectedObjects);
                warning->setAffectedObjects(objects);
                return;
            }
        }
    }
    m_warnings.push_back(QMCodeWarning::warningWithMessage(message, affectedObjects));
}

// ---- Images -------------------------------------------------------------------------------------

void QMCode::addToResourcesImage(const std::shared_ptr<QMImage> &image)
{
    if (!image)
        return;
    // Recorded before the test for an image already present. A fragment thus keeps its own need
    // for the image, and reusing it still brings the files when the fragment that added them first
    // is gone.
    const MutationScope scope = recordMutation([image](QMCode &code) { code.addToResourcesImage(image); });
    const QString key1 = urlForImage(*image, 1, false);
    // The scale-1 name marks the whole image as done. It works as a mark because that entry is
    // made even without a resource, with empty bytes. The warning below therefore comes once per
    // image.
    if (m_resources.count(key1) || m_unencoded.count(key1))
        return;
    if (image->imageResources().empty())
        addWarningWithMessage(QStringLiteral("The images for all resolutions are missing."), {image}, false);
    // Encoded when read: see m_unencoded.
    const auto addImage = [this](const QString &name, const std::shared_ptr<QMImageResource> &resource) {
        if (!resource) {
            addResource(name, QByteArray());
            return;
        }
        if (m_unjoined && m_unjoined->name == name)
            m_unjoined.reset();
        m_resources.erase(name);
        m_unencoded.insert_or_assign(name, resource);
    };
    addImage(key1, image->imageResourceWithScale(1, true));
    // Scales within 0.001 of 1 are skipped, as key1 already covers them.
    for (const auto &resource : image->imageResources())
        if (std::fabs(resource->scale() - 1) >= 0.001)
            addImage(urlForImage(*image, resource->scale(), isWebTarget()), resource);
}

QString QMCode::commentSafe(const QString &text)
{
    // Line ends would end the comment; format characters (bidirectional controls and the
    // like) would make it, and the code after it, read otherwise than it runs.
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        char32_t codePoint = c.unicode();
        // Characters beyond 16 bits take two units and must be judged by their full code point. An
        // unpaired surrogate is no pair and is copied unchanged.
        const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        if (pair)
            codePoint = QChar::surrogateToUcs4(c, text.at(i + 1));
        if (qm::isFormatCharacter(codePoint))
            result += QChar(QChar::ReplacementCharacter);
        else if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            result += QLatin1Char(' ');
        else if (pair)
            result += QStringView(text).mid(i, 2);
        else
            result += c;
        // Steps over the second unit of a pair, which has been handled with the first.
        i += pair;
    }
    // C splices a line that ends in a backslash (blanks after it too, or the trigraph of one)
    // with the next one, and the comment would swallow the code below it.
    qsizetype end = result.size();
    // Tabs and other controls have become spaces above, so testing for spaces alone finds the real
    // end. Text of blanks only ends at 0 and matches neither case below.
    while (end > 0 && result.at(end - 1) == QLatin1Char(' '))
        --end;
    const QStringView kept = QStringView(result).left(end);
    // The added full stop keeps the backslash from being last: a name ending in a backslash and
    // two spaces loses the spaces and ends in a backslash and a stop. Other text keeps its
    // trailing blanks. The escape inside the literal keeps it from being read as a trigraph here.
    if (kept.endsWith(QLatin1Char('\\')) || kept.endsWith(QLatin1String("?\?/")))
        return kept.toString() + QLatin1Char('.');
    return result;
}

QString QMCode::urlForImage(const QMImage &image, double scale, bool isWebTarget)
{
    QString suffix;
    // Scale 2 gives "@2x", or "_2x" for the web; scale 1 gives no suffix, so the web flag makes no
    // difference there.
    if (std::fabs(scale - 1) >= 0.001)
        suffix = QStringLiteral("%1%2x").arg(isWebTarget ? QStringLiteral("_") : QStringLiteral("@"),
                                             qm::NumberFormatter::qformat("%.0f", scale));
    // One arg call with all three values fills the places in a single pass, so a percent sign and
    // digit inside the identifier are not taken for a place.
    return QStringLiteral("images/%1%2.%3").arg(image.identifier(), suffix, image.extensionForScale(scale));
}

// ---- Geometry -----------------------------------------------------------------------------------

std::optional<qm::BezierPath> QMCode::drawingPathInOutermostUntransformedGraphicSpaceForGraphic(
    const QMGraphic &graphic)
{
    std::optional<qm::BezierPath> path = graphic.drawingPathInShape();
    if (!path)
        return path;
    const auto *current = dynamic_cast<const QMRectangularGraphic *>(&graphic);
    // A graphic with a transformation of its own keeps its path in its own space, as does one that
    // is not rectangular.
    if (!current || current->needsTransformation())
        return path;
    // Each pass carries the path from the current graphic's space into its group's. For a shape in
    // plain group A inside group B that needs a transformation, the shape's and A's transforms are
    // applied and the path ends in B's space. B's own transform is left out, as is the root
    // group's.
    while (current) {
        const QMGroup *asGroup = current->asGroup();
        if (asGroup && asGroup->isRootGroup())
            break;
        path->transform(current->groupFromShapeTransform());
        current = current->group();
        if (current && current->needsTransformation())
            break;
    }
    return path;
}

double QMCode::flipAwareSmallAngle(double angle, bool isFlipped)
{
    if (!isFlipped)
        return angle;
    const auto near = [](double a, double b) { return std::fabs(a - b) < 0.001; };
    // Mirrors the angle, then brings it into range: 90 gives 270 and then -90, while -90 gives
    // 450, then 90. Each correction takes off 360 at most once, so the range holds for angles from
    // -360 to 360.
    double b = 360 - angle;
    if (b > 360 || near(b, 360))
        b -= 360;
    if (b > 180 || near(b, 180))
        b -= 360;
    // A half turn has just become -180 and is returned as exactly 180, also when rounding left it
    // up to 0.001 off, so both spellings give the same code.
    return near(b + 180, 0) ? 180 : b;
}
