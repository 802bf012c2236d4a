// Canvas clones copied directly must equal clones copied through the archive: both copies are
// archived as whole documents and compared key by key, together with what the archive leaves
// out (identifiers, evaluated bindings, used items, selection), for canvases that hold every
// kind of graphic, item and setting, for symbols with parameters, flattened nested symbols,
// imports into another canvas and every canvas of the sample documents.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>

#include <plist/plist.h>

#include "CanvasTestSupport.h"
#include "document/QMCanvasClone.h"
#include "document/QMKeyedUnarchiver.h"
#include "graphics/QMBezier.h"
#include "graphics/QMBezierPathPointData.h"
#include "graphics/QMOval.h"
#include "graphics/QMPolygon.h"
#include "graphics/QMRoundedRectangle.h"
#include "graphics/QMStar.h"
#include "graphics/QMSymbol.h"
#include "graphics/handles/QMStaticMagnetLineCustom.h"
#include "library/QMColor.h"
#include "library/QMFont.h"
#include "library/QMGradient.h"
#include "library/QMGradientLinearityStep.h"
#include "library/QMImage.h"
#include "library/QMImageResource.h"
#include "library/QMLibrary.h"
#include "library/QMShadow.h"
#include "library/QMValueProviderExpression.h"
#include "library/QMVariable.h"
#include "platform/ArchiveError.h"
#include "platform/BezierPath.h"
#include "platform/FileWrapper.h"
#include "platform/Image.h"
#include "platform/Logger.h"
#include "platform/qt/QtImage.h"

namespace {

using Lines = std::vector<std::string>;
using Method = QMCanvasClone::CopyMethod;

// The copy method for one scope; the default comes back afterwards.
class CopyMethodScope {
public:
    // The member initialiser runs before the body, so the method in force is read before the new
    // one replaces it. Scopes can nest: an inner one puts back the outer one's method, since each
    // remembers what it found.
    explicit CopyMethodScope(Method method) : m_saved(QMCanvasClone::copyMethod()) { QMCanvasClone::setCopyMethod(method); }
    ~CopyMethodScope() { QMCanvasClone::setCopyMethod(m_saved); }
    // Copying is forbidden because a second object would write the saved method back once more, at
    // a moment of its own.
    CopyMethodScope(const CopyMethodScope &) = delete;
    CopyMethodScope &operator=(const CopyMethodScope &) = delete;

private:
    Method m_saved;
};

// Seventeen significant digits tell any two different doubles apart, so equal text means equal
// numbers, while a shorter format would hide small rounding differences between the copies. 0.1,
// for example, prints as 0.10000000000000001. The longest result, a sign, 17 digits, a point and
// an exponent such as e-308, takes 24 characters and fits the buffer.
std::string realText(double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// A keyed archive as lines "path = value", objects resolved: a record's class on a line of its
// own, an object met again as "-> path of its first place", set members sorted (their order
// carries no meaning).
class ArchiveLines {
public:
    // Parses the binary property list, gathers the object table and then walks from "$top",
    // following references into the table. The whole text is built here, so afterwards only lines
    // is of interest. Data that does not parse leaves m_root null and ends in the single marker
    // line.
    explicit ArchiveLines(const QByteArray &data)
    {
        plist_from_bin(data.constData(), uint32_t(data.size()), &m_root);
        plist_t objects = m_root ? plist_dict_get_item(m_root, "$objects") : nullptr;
        plist_t top = m_root ? plist_dict_get_item(m_root, "$top") : nullptr;
        if (!objects || !top) {
            lines.push_back("<not a keyed archive>");
            return;
        }
        // The nodes are borrowed from the tree under m_root. Their order matters: a UID in the
        // archive is an index into this array.
        for (uint32_t i = 0; i < plist_array_get_size(objects); ++i)
            m_objects.push_back(plist_array_get_item(objects, i));
        // One slot for each object, parallel to m_objects. An empty string means that the walk has
        // not reached the object yet.
        m_firstPath.resize(m_objects.size());
        writeEntries(top, "", lines);
    }
    // Freeing the root frees the whole tree, including the nodes that m_objects points to, so that
    // vector needs no clean-up of its own.
    ~ArchiveLines()
    {
        if (m_root)
            plist_free(m_root);
    }
    // A copy would hold the same root pointer and free the tree a second time.
    ArchiveLines(const ArchiveLines &) = delete;
    ArchiveLines &operator=(const ArchiveLines &) = delete;

    Lines lines;

private:
    // Follows the record's "$class" reference to the class record and reads "$classname" there. An
    // index beyond the table, or a class record without a name, gives "?" instead of failing, so
    // that damaged data still yields comparable text.
    std::string className(plist_t record)
    {
        plist_t cls = plist_dict_get_item(record, "$class");
        uint64_t uid = 0;
        if (cls && plist_get_node_type(cls) == PLIST_UID)
            plist_get_uid_val(cls, &uid);
        if (uid >= m_objects.size())
            return "?";
        plist_t name = plist_dict_get_item(m_objects[uid], "$classname");
        char *text = nullptr;
        if (name)
            plist_get_string_val(name, &text);
        std::string result = text ? text : "?";
        // libplist hands out strings as allocated copies, which the caller has to free; free()
        // accepts null when there was no name.
        free(text);
        return result;
    }
    // Writes the entries of a dictionary below path, joining names with a dot: an entry "name"
    // under "root" becomes "root.name", and at the top, where path is empty, the key stands alone.
    // Entries are taken in the order the iterator yields them, without sorting.
    void writeEntries(plist_t dict, const std::string &path, Lines &out)
    {
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(dict, &it);
        for (;;) {
            char *key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(dict, it, &key, &value);
            // A null value marks the end of the iteration. The key is an allocated copy and is
            // freed on both ways out, while the value still belongs to the tree.
            if (!value) {
                free(key);
                break;
            }
            const std::string name = key;
            free(key);
            // The class is left out here because write() has already put it on the record's own
            // line.
            if (name != "$class")
                write(value, path.empty() ? name : path + "." + name, out);
        }
        free(it);
    }
    // The recursive heart of the class. References are resolved and written in place, containers
    // descend with a longer path, and everything else becomes one line through scalar(). It
    // appends to out rather than straight to lines, so that keys and set members can be rendered
    // apart and then labelled or sorted.
    void write(plist_t node, const std::string &path, Lines &out)
    {
        switch (plist_get_node_type(node)) {
        case PLIST_UID: {
            uint64_t uid = 0;
            plist_get_uid_val(node, &uid);
            // Index 0 of a keyed archive's object table is its "$null" entry, so such a reference
            // is nil. An index outside the table is written the same way instead of being
            // followed.
            if (uid == 0 || uid >= m_objects.size()) {
                out.push_back(path + " = nil");
            } else if (!m_firstPath[uid].empty()) {
                // The reference line keeps sharing visible. Where one copy holds the same object
                // in two places and the other holds two equal objects, the second place reads "->"
                // in one list and is written out in full in the other, so the lists differ.
                out.push_back(path + " -> " + m_firstPath[uid]);
            } else {
                // The path has to be recorded before the descent. An object that refers back to
                // its owner then finds the owner's path filled and ends in a "->" line; recorded
                // afterwards, such a cycle would recurse without end.
                m_firstPath[uid] = path;
                write(m_objects[uid], path, out);
            }
            break;
        }
        case PLIST_DICT: {
            // A dictionary without a class is plain data, not an archived object, so it gets no
            // class line and its entries follow directly.
            if (!plist_dict_get_item(node, "$class")) {
                writeEntries(node, path, out);
                break;
            }
            const std::string cls = className(node);
            plist_t members = plist_dict_get_item(node, "NS.objects");
            plist_t keys = plist_dict_get_item(node, "NS.keys");
            plist_t string = plist_dict_get_item(node, "NS.string");
            // A string kept in a record of its own is written like a bare string, without its
            // class. Whether the archive stores the text directly or wrapped therefore makes no
            // difference to the lines.
            if (string) {
                write(string, path, out);
            } else if (keys && members) {
                out.push_back(path + " : " + cls);
                // Keys and values are parallel arrays. The key is rendered into a list of its own
                // under the path "k", and its first line becomes the label of the value: a string
                // key "fill", met for the first time, puts the value at path[k = "fill"].
                for (uint32_t i = 0; i < plist_array_get_size(keys); ++i) {
                    Lines key;
                    write(plist_array_get_item(keys, i), "k", key);
                    write(plist_array_get_item(members, i), path + "[" + (key.empty() ? "" : key.front()) + "]", out);
                }
            } else if (members && cls.find("Set") != std::string::npos) {
                out.push_back(path + " : " + cls);
                std::vector<Lines> blocks;
                for (uint32_t i = 0; i < plist_array_get_size(members); ++i) {
                    // Each member is written to a separate block so that its lines stay together
                    // when the blocks are sorted. The path ends in "{}" without an index, because
                    // a number would bring the stored order back into the text.
                    blocks.emplace_back();
                    write(plist_array_get_item(members, i), path + "{}", blocks.back());
                }
                std::sort(blocks.begin(), blocks.end());
                for (const Lines &block : blocks)
                    out.insert(out.end(), block.begin(), block.end());
            } else if (members) {
                // For other collections the order is part of the content, so the index goes into
                // the path: the second element is written below path[1], and two swapped elements
                // show up as differences.
                out.push_back(path + " : " + cls);
                for (uint32_t i = 0; i < plist_array_get_size(members); ++i)
                    write(plist_array_get_item(members, i), path + "[" + std::to_string(i) + "]", out);
            } else {
                // Any remaining record is an archived object with named fields: its class on one
                // line, then its fields below the same path.
                out.push_back(path + " : " + cls);
                writeEntries(node, path, out);
            }
            break;
        }
        case PLIST_ARRAY:
            for (uint32_t i = 0; i < plist_array_get_size(node); ++i)
                write(plist_array_get_item(node, i), path + "[" + std::to_string(i) + "]", out);
            break;
        default:
            out.push_back(path + " = " + scalar(node));
            break;
        }
    }
    // Renders a leaf value as text. Strings get quotes and data gets angle brackets, so that a
    // number 1, a string "1" and the bytes of "1" stay three different texts.
    static std::string scalar(plist_t node)
    {
        switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t b = 0;
            plist_get_bool_val(node, &b);
            return b ? "true" : "false";
        }
        case PLIST_UINT: {
            uint64_t v = 0;
            plist_get_uint_val(node, &v);
            // The value is read as unsigned and printed as signed, so a stored 64-bit pattern of
            // all ones appears as -1 and not as 18446744073709551615.
            return std::to_string(int64_t(v));
        }
        case PLIST_REAL: {
            double v = 0;
            plist_get_real_val(node, &v);
            return realText(v);
        }
        case PLIST_STRING: {
            char *text = nullptr;
            plist_get_string_val(node, &text);
            std::string result = "\"" + std::string(text ? text : "") + "\"";
            free(text);
            return result;
        }
        case PLIST_DATA: {
            uint64_t length = 0;
            const char *bytes = plist_get_data_ptr(node, &length);
            QByteArray data(bytes, qsizetype(length));
            // Colours store their components as text.
            const QByteArray text = data.endsWith('\0') ? data.chopped(1) : data;
            // Text is shown as it is, which keeps a difference readable. The range from space to
            // 126 excludes control characters and also bytes above 127, whether char is signed or
            // not. Empty data takes the hashed form below.
            if (!text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c < 127; }))
                return "<" + text.toStdString() + ">";
            // Binary data, such as image bytes, is cut down to its length and the first 12 hex
            // digits of a hash: enough to notice a difference without filling the output. The hash
            // covers the full data, a closing zero included.
            return "<" + std::to_string(length) + " bytes "
                + QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex().left(12).toStdString() + ">";
        }
        default:
            return "<node type " + std::to_string(int(plist_get_node_type(node))) + ">";
        }
    }

    // Owns the parsed tree; null when the data could not be parsed.
    plist_t m_root = nullptr;
    // Borrowed nodes, valid as long as m_root is, indexed by UID.
    std::vector<plist_t> m_objects;
    // Where the walk first met each object. It is shared by all nested write() calls, those for
    // keys and set members included, because they run on the same instance.
    std::vector<std::string> m_firstPath;
};

std::string quoted(const QString &s)
{
    return "\"" + s.toStdString() + "\"";
}

// Text for a property value as it stands after evaluation. Geometry and colours go through
// realText() so that they are compared at full precision.
std::string valueText(const qm::Value &value)
{
    using T = qm::Value::Type;
    switch (value.type()) {
    case T::Point:
        return "(" + realText(value.toPoint().x) + ", " + realText(value.toPoint().y) + ")";
    case T::Size:
        return "(" + realText(value.toSize().width) + " x " + realText(value.toSize().height) + ")";
    case T::Rect: {
        const qm::Rect r = value.toRect();
        return "(" + realText(r.origin.x) + ", " + realText(r.origin.y) + ", " + realText(r.size.width) + " x "
            + realText(r.size.height) + ")";
    }
    case T::Color: {
        const qm::Color c = value.toColor();
        return "rgba(" + realText(c.red) + ", " + realText(c.green) + ", " + realText(c.blue) + ", " + realText(c.alpha) + ")";
    }
    case T::Object:
        // A library item is named by its identifier because the two copies hold separate item
        // objects and a pointer would differ in each run. Other objects are reduced to present or
        // nil for the same reason.
        if (auto item = value.toObject<QMLibraryItem>())
            return "item " + quoted(item->identifier());
        return value.toObject() ? "object" : "nil";
    case T::Null:
        return "nil";
    default:
        return value.toString().toStdString();
    }
}

// The identifiers are sorted, so the order in which the set yields its items has no influence. A
// null entry is kept as "<nil>", which makes it count in the comparison instead of vanishing.
std::string identifiersOf(const QMLibraryItemSet &items)
{
    QStringList identifiers;
    for (const auto &item : items)
        identifiers << (item ? item->identifier() : QStringLiteral("<nil>"));
    identifiers.sort();
    return quoted(identifiers.join(", "));
}

// What the archive does not hold or holds only indirectly but a copy must get right.
void appendFacts(const QMCanvas &canvas, QMLibrary &library, const std::string &prefix, Lines &out)
{
    // The prefix tells the facts about an import target from those about the clone, since both end
    // up in one list.
    auto add = [&](const std::string &line) { out.push_back(prefix + line); };
    add("canvas.name = " + quoted(canvas.name()));
    add("canvas.identifier = " + quoted(canvas.identifier()));
    add("canvas.usedLibraryItems = " + identifiersOf(const_cast<QMCanvas &>(canvas).usedLibraryItems()));
    add("canvas.activeGroup = " + (canvas.activeGroup() ? quoted(canvas.activeGroup()->identifier()) : "nil"));
    QStringList selection;
    for (const auto &graphic : canvas.selection())
        selection << graphic->identifier();
    // The selection is compared as a set: the same graphics chosen in another order give the same
    // line.
    selection.sort();
    add("canvas.selection = " + quoted(selection.join(", ")));
    // Not sorted, unlike the selection: a copy that lists its parameters in another order fails
    // the comparison. The same holds for the graphics and library items below.
    for (const auto &parameter : canvas.symbolParameters())
        add("canvas.symbolParameter = " + quoted(parameter->identifier()));
    for (const auto &graphic : canvas.allGraphics()) {
        const std::string at = "graphic " + quoted(graphic->identifier());
        add(at + " : " + graphic->archiveClassName().toStdString() + " " + quoted(graphic->name()) + " visible "
            + (graphic->isVisible() ? "yes" : "no"));
        add(at + ".rectInCanvasSpace = " + valueText(graphic->rectInCanvasSpace()));
        add(at + ".usedLibraryItems = " + identifiersOf(graphic->usedLibraryItems()));
        // For each bound property the line holds the result of the binding, not its expression. A
        // binding that was copied word for word but refers to the wrong variable can so be caught
        // by its value.
        for (const auto &[key, provider] : graphic->propertyValueProviders())
            add(at + ".bound " + key.toStdString() + " = " + valueText(graphic->objectValueForProperty(key)));
    }
    for (const auto &item : library.allItems()) {
        const std::string at = "item " + quoted(item->identifier());
        // Besides name and usage this lists what the item depends on, directly or through others,
        // such as the colours behind a gradient. A copied item that lost one of those links shows
        // here.
        add(at + " : " + item->archiveClassName().toStdString() + " " + quoted(item->name()) + " usage "
            + std::to_string(item->usage()) + " uses " + identifiersOf(item->transitivelyUsedLibraryItems()));
        if (auto variable = std::dynamic_pointer_cast<QMVariable>(item))
            add(at + ".value = " + valueText(variable->kind() == QMVariableKindFunction ? qm::Value() : variable->value()));
    }
}

// The differing stretches of two line lists, each with the line before it, as "-" (archive
// copy) and "+" (direct copy) lines; after a difference the lists resynchronise at the nearest
// pair of equal lines.
std::string diffOf(const Lines &expected, const Lines &actual)
{
    // The search for a meeting point skips at most twice kLookAhead lines, counted over both lists
    // together. The two other limits keep the message short: at most six stretches, with up to
    // eight lines from each side.
    constexpr std::size_t kLookAhead = 400;
    constexpr int kHunks = 6;
    constexpr std::size_t kHunkLines = 8;
    std::string out = "archive copy " + std::to_string(expected.size()) + " lines, direct copy "
        + std::to_string(actual.size()) + "\n";
    std::size_t i = 0, j = 0;
    int hunks = 0;
    while ((i < expected.size() || j < actual.size()) && hunks < kHunks) {
        if (i < expected.size() && j < actual.size() && expected[i] == actual[j]) {
            ++i, ++j;
            continue;
        }
        // The nearest resynchronisation: the smallest di + dj with equal lines.
        std::size_t di = expected.size() - i, dj = actual.size() - j;
        // Tries all ways to skip sum lines in total, a of them from the archive copy, and raises
        // sum until two lines agree. With A B C against A X C the first mismatch is at index 1;
        // skipping one line finds nothing, skipping one on each side meets at C, so B is reported
        // as "-" and X as "+".
        for (std::size_t sum = 1; sum <= 2 * kLookAhead && di + dj > sum; ++sum)
            for (std::size_t a = 0; a <= sum; ++a)
                if (i + a < expected.size() && j + sum - a < actual.size() && expected[i + a] == actual[j + sum - a]) {
                    di = a, dj = sum - a;
                    // The break leaves just the inner loop. Setting sum to its upper limit ends
                    // the outer one too, so that a longer skip cannot replace the shortest one.
                    sum = 2 * kLookAhead;
                    break;
                }
        // The position counts from 1 and refers to the archive copy's list.
        out += "@@ line " + std::to_string(i + 1) + "\n";
        if (i > 0)
            out += "    " + expected[i - 1] + "\n";
        // Writes the first lines of one side's stretch and a count for the rest: of 11 lines,
        // eight are printed, followed by "... 3 more".
        auto side = [&](const Lines &lines, std::size_t from, std::size_t count, const char *mark) {
            for (std::size_t k = 0; k < count && k < kHunkLines; ++k)
                out += std::string(mark) + lines[from + k] + "\n";
            if (count > kHunkLines)
                out += std::string(mark) + "... " + std::to_string(count - kHunkLines) + " more\n";
        };
        side(expected, i, di, "  - ");
        side(actual, j, dj, "  + ");
        // At least one of the two is greater than zero here, because a mismatch means that one
        // list still has lines. Each stretch therefore moves the loop forward.
        i += di, j += dj;
        ++hunks;
    }
    if (hunks == kHunks)
        out += "(more differences follow)\n";
    return out;
}

// Which copy is made and what becomes of it.
struct CopyRequest {
    // Null stands for the fixture's main canvas, which expectSame() fills in. The pointers in this
    // struct own nothing; whoever builds the request keeps the objects alive until both copies are
    // made.
    QMCanvas *source = nullptr;
    QMSymbol *symbol = nullptr;
    // Keyed by the identifier of the parameter item, as symbolRequest() fills it.
    QMCanvasClone::ParameterValues parameters;
    bool replaceNestedSymbols = false;
    QMDocument *sourceDocument = nullptr;
    // When set, copyOf() also imports the finished clone into a fresh document and compares the
    // outcome of that.
    bool importIntoAnotherCanvas = false;
};

// A document whose canvas already holds names and an item name the import must avoid.
std::shared_ptr<QMDocument> importTarget(const QMCanvas &source)
{
    auto document = QMDocument::makeDocument();
    document->undoManager()->disableUndoRegistration();
    // The canvas belongs to the document, so the caller must hold the returned document for as
    // long as it uses the canvas.
    auto canvas = document->desks().front()->canvases().front();
    canvas->setName(QStringLiteral("Target"));
    auto clash = QMRectangle::rectangleWithCanvas(canvas.get());
    clash->setFrame(qm::Rect(1, 2, 3, 4));
    canvas->rootGroup()->addGraphic(clash);
    const auto graphics = source.allGraphics();
    // The name is borrowed from the source's first graphic, so at least one clash is certain
    // whenever the source has graphics; an empty source has no name to borrow.
    if (!graphics.empty())
        clash->setName(graphics.front()->name());
    // The fixture's library has a "Brand" of its own with other components. The import thus meets
    // an item of the same name that is not the same colour.
    clash->setFill(document->library()->addColorWithName(QStringLiteral("Brand"), qm::Color::rgb(0.1, 0.1, 0.1)));
    return document;
}

// Makes one copy with the given method and turns all that can be observed of it into lines: first
// the archived document, then the facts, then the import if one is wanted. Both methods run
// through the same steps, so a difference in the result comes from the method.
Lines copyOf(const CopyRequest &request, Method method)
{
    // The scope spans the whole function, so the import below runs under the same method as the
    // cloning.
    CopyMethodScope scope(method);
    auto clone = QMCanvasClone::cloneOfCanvas(*request.source, request.symbol, request.parameters,
                                              request.replaceNestedSymbols, request.sourceDocument);
    // A failed clone gives exactly one line, which expectSameCopies() recognises by the size of
    // the list.
    if (!clone)
        return {"<no clone>"};
    Lines lines = ArchiveLines(clone->document()->archivedData()).lines;
    appendFacts(*clone->canvas(), *clone->library(), "", lines);
    if (request.importIntoAnotherCanvas) {
        // Each call builds a new target. With a shared one, the second import would find the
        // graphics and items of the first and have to choose other names.
        auto target = importTarget(*request.source);
        QMCanvas &canvas = *target->desks().front()->canvases().front();
        const auto imported = clone->importToCanvas(canvas);
        // The number of graphics handed back gets a line too, so a differing return value is
        // noticed even where the target ends up the same.
        lines.push_back("imported " + std::to_string(imported.size()));
        // Binding the loop to the member keeps the temporary ArchiveLines alive until the loop
        // ends.
        for (const std::string &line : ArchiveLines(target->archivedData()).lines)
            lines.push_back("import: " + line);
        appendFacts(canvas, *target->library(), "import: ", lines);
    }
    return lines;
}

// The one comparison: both copies, line by line.
void expectSameCopies(const CopyRequest &request)
{
    // The archive copy is the reference; the direct copy is measured against it.
    const Lines archived = copyOf(request, Method::Archive);
    const Lines direct = copyOf(request, Method::Direct);
    // If neither method produced a clone, both lists would hold the same single marker line and
    // compare equal. The size check turns that case into a failure.
    ASSERT_GT(archived.size(), 1u) << "the archive copy failed";
    // The comparison is a plain boolean, which keeps googletest from printing both lists in full.
    // The streamed diffOf() is evaluated only when the check fails.
    EXPECT_TRUE(archived == direct) << diffOf(archived, direct);
}

// The builders are public for the table of cases.
class CanvasCloneCopyTest : public CanvasTest {
public:
    using CanvasTest::canvas;
    // Fills the library with items that depend on each other: Light builds on Brand, the gradient
    // uses both, and the shadows use one each. The builders below draw on these, so copying a
    // single graphic can pull in a chain of items. The base class goes first because document and
    // canvas are needed right away.
    void SetUp() override
    {
        CanvasTest::SetUp();
        QMSymbol::registerArchiveClasses();
        QMCanvasClone::registerSymbolContentReplacer();
        lib = document->library();
        canvas->setName(QStringLiteral("Main"));
        canvas->setSize(qm::Size(200, 160));
        brand = lib->addColorWithName(QStringLiteral("Brand"), qm::Color::rgb(0.2, 0.4, 0.8, 0.9));
        auto light = std::static_pointer_cast<QMColor>(lib->addColorWithName(QStringLiteral("Light"), qm::Color::rgb(0, 0, 0)));
        light->setParentColor(brand);
        light->setOperation(QMColor::OperationHighlight);
        light->setOperationAmount(0.4);
        derived = light;
        auto ramp = std::static_pointer_cast<QMGradient>(lib->addGradientWithName(
            QStringLiteral("Ramp"), {brand, derived, lib->blackColor()}, {0, 0.3, 1}));
        // The linearity steps are made for this very gradient, hence the raw pointer. There are
        // two, one for each gap between the three colour stops.
        ramp->setLinearitySteps({QMGradientLinearityStep::linearityStepWithLocation(0.2, ramp.get()),
                                 QMGradientLinearityStep::linearityStepWithLocation(0.7, ramp.get())});
        gradient = ramp;
        outer = lib->addShadowWithName(QStringLiteral("Drop"), derived, 2, -3, 4, 0.5);
        inner = lib->addShadowWithName(QStringLiteral("Inset"), brand, -1, 1, 2, 0.8);
        auto logo = std::static_pointer_cast<QMImage>(lib->addImageWithName(QStringLiteral("Logo")));
        QImage pixels(4, 3, QImage::Format_ARGB32_Premultiplied);
        pixels.fill(0xff336699);
        // One pixel of another colour keeps the bitmap from being uniform, so that damaged pixel
        // data has a chance to show in the hash.
        pixels.setPixel(1, 1, 0xffff0000);
        logo->addImageResource(QMImageResource::imageWithImage(qm::imageFromQImage(pixels), 1));
        // The second resource has twice the width and height of the first and is registered with 2
        // instead of 1, so the image item holds more than one resource to copy.
        logo->addImageResource(QMImageResource::imageWithImage(qm::imageFromQImage(pixels.scaled(8, 6)), 2));
        image = logo;
    }

    // Sets frame and name and then adds the graphic to the given group or, without one, to the
    // root group of the canvas it was created for. Builders can so use the same call for the main
    // canvas and for the provider canvases they make.
    template <class T>
    std::shared_ptr<T> add(std::shared_ptr<T> graphic, const qm::Rect &frame, const QString &name,
                           QMGroup *group = nullptr)
    {
        graphic->setFrame(frame);
        graphic->setName(name);
        (group ? group : graphic->canvas() == canvas.get() ? canvas->rootGroup()
                                                           : static_cast<QMCanvas *>(graphic->canvas())->rootGroup())
            ->addGraphic(graphic);
        return graphic;
    }
    std::shared_ptr<QMSymbol> addSymbol(QMCanvas &provider, QMCanvas &on, const qm::Rect &frame, QMGroup *group = nullptr)
    {
        auto symbol = QMSymbol::symbolWithCanvas(&on);
        symbol->setFrame(frame);
        symbol->setName(QStringLiteral("Instance"));
        (group ? group : on.rootGroup())->addGraphic(symbol);
        // The symbol is tied to its provider through an ID and not a pointer, and this is done
        // once the symbol has its frame and its place in a group.
        symbol->setSymbolProviderID(provider.symbolProviderID());
        return symbol;
    }
    // Takes the request by value because it completes it: the source if none was named, and the
    // fixture's document as source document in any case. Requests about other documents must go to
    // expectSameCopies() directly.
    void expectSame(CopyRequest request)
    {
        if (!request.source)
            request.source = canvas.get();
        request.sourceDocument = document.get();
        resetUndo(*document);
        expectSameCopies(request);
        // The clone shows every graphic of a canvas copied as it is.
        if (!request.symbol && !request.replaceNestedSymbols) {
            // The line comparison cannot notice a graphic that is missing from both copies.
            // Counting against the source does. Flattened and symbol copies are exempt, since
            // their content may rightly differ from the canvas.
            CopyMethodScope scope(Method::Direct);
            auto clone = QMCanvasClone::cloneOfCanvas(*request.source, nullptr, {}, false, document.get());
            ASSERT_TRUE(clone);
            EXPECT_EQ(clone->canvas()->allGraphics().size(), request.source->allGraphics().size());
        }
    }

    // Plain colours only, in each colour space, one with an operation amount: the copy needs
    // no archive at all. A symbol shows a canvas of its own coloured so.
    void plainColors()
    {
        auto sky = std::static_pointer_cast<QMColor>(
            lib->addColorWithName(QStringLiteral("Sky"), qm::Color::rgb(0.2, 0.4, 0.9, 0.75)));
        sky->setOperationAmount(0.3);
        const QMLibraryItemPtr ink = lib->addColorWithName(
            QStringLiteral("Ink"), qm::Color::rgb(0.1, 0.15, 0.1, 1, qm::ColorSpace::DeviceRGB));
        const QMLibraryItemPtr fog = lib->addColorWithName(QStringLiteral("Fog"), qm::Color::white(0.8, 0.5));
        const QMLibraryItemPtr chalk = lib->addColorWithName(
            QStringLiteral("Chalk"), qm::Color::white(0.95, 1, qm::ColorSpace::DeviceWhite));
        auto box = add(QMRectangle::rectangleWithCanvas(canvas.get()), qm::Rect(4, 4, 30, 20), "Box");
        box->setFill(sky);
        box->setStrokeColor(ink);
        add(QMOval::ovalWithCanvas(canvas.get()), qm::Rect(40, 4, 20, 20), "Dot")->setFill(fog);
        auto label = add(QMRectangle::rectangleWithCanvas(canvas.get()), qm::Rect(4, 30, 60, 20), "Label");
        label->setText(QStringLiteral("Hi"));
        label->setFontColor(chalk);
        auto group = add(QMGroup::groupWithCanvas(canvas.get()), qm::Rect(0, 0, 1, 1), "Cluster");
        add(QMStar::starWithCanvas(canvas.get()), qm::Rect(70, 4, 20, 20), "Spark", group.get())->setFill(ink);
        // The names on this canvas, "Box" and "Label", are also used on the main one. When the
        // symbol is flattened, graphics of the same name come together.
        auto tile = addCanvas(QStringLiteral("Tile"), qm::Size(30, 10));
        add(QMRectangle::rectangleWithCanvas(tile.get()), qm::Rect(0, 0, 10, 10), "Box")->setFill(sky);
        add(QMRectangle::rectangleWithCanvas(tile.get()), qm::Rect(20, 0, 10, 10), "Label")->setFill(fog);
        // The canvas measures 30 by 10 and the symbol 60 by 20, so its content is shown at twice
        // its size.
        addSymbol(*tile, *canvas, qm::Rect(10, 60, 60, 20));
    }

    // Every kind of shape with fills, strokes, dashes, shadows and text.
    void shapes()
    {
        // This graphic carries fill, stroke, dash and all three shadows at once. The outer shadow
        // item serves two properties, so a copy has to keep both pointing to the same item.
        auto r = add(QMRectangle::rectangleWithCanvas(canvas.get()), qm::Rect(4, 4, 30, 20), "Box");
        r->setFill(brand);
        r->setStrokeColor(derived);
        r->setStrokeWidth(3);
        r->setHasStrokePattern(true);
        r->setStrokePatternDash(5);
        r->setStrokePatternGap(2);
        r->setStrokePatternPhase(1);
        r->setFillOuterShadow(outer);
        r->setFillInnerShadow(inner);
        r->setStrokeShadow(outer);
        auto rounded = add(QMRoundedRectangle::roundedRectangleWithCanvas(canvas.get()), qm::Rect(40, 4, 30, 20), "Pill");
        rounded->setCornerRadius(7);
        // Two corners are switched off and two left alone; a copy that treats all corners alike
        // gives itself away.
        rounded->setIsTopLeftCornerRounded(false);
        rounded->setIsBottomLeftCornerRounded(false);
        rounded->setFill(gradient);
        rounded->setFillGradientType(1);
        rounded->setFillGradientStartCenter(qm::Point(0.2, 0.3));
        rounded->setFillGradientEndCenter(qm::Point(0.6, 0.5));
        rounded->setFillGradientStartRadius(0.1);
        rounded->setFillGradientEndRadius(0.8);
        auto linear = add(QMRectangle::rectangleWithCanvas(canvas.get()), qm::Rect(76, 4, 30, 20), "Linear");
        linear->setFill(gradient);
        linear->setFillGradientAngle(35);
        auto pattern = add(QMRectangle::rectangleWithCanvas(canvas.get()), qm::Rect(110, 4, 30, 20), "Pattern");
        pattern->setFill(image);
        pattern->setFillPatternType(2);
        pattern->setFillPatternOffset(qm::Point(2, 1));
        auto arc = add(QMOval::ovalWithCanvas(canvas.get()), qm::Rect(4, 30, 30, 20), "Arc");
        // Arc and Pie use the same shape with opposite closed settings and different angles, one
        // of them negative.
        arc->setStartAngle(30);
        arc->setEndAngle(250);
        arc->setIsClosed(false);
        auto pie = add(QMOval::ovalWithCanvas(canvas.get()), qm::Rect(40, 30, 30, 20), "Pie");
        pie->setStartAngle(-45);
        pie->setEndAngle(90);
        pie->setIsClosed(true);
        auto polygon = add(QMPolygon::polygonWithCanvas(canvas.get()), qm::Rect(76, 30, 24, 24), "Polygon");
        polygon->setNumberOfSides(7);
        auto star = add(QMStar::starWithCanvas(canvas.get()), qm::Rect(110, 30, 26, 26), "Star");
        star->setInnerRadiusPercentage(35);
        star->setRotation(12);
        // The path has two parts, an open one and a closed one, both with a curve and a straight
        // line, so that each kind of path element occurs.
        qm::BezierPath path;
        path.moveTo(qm::Point(6, 70));
        path.curveTo(qm::Point(50, 70), qm::Point(20, 58), qm::Point(36, 82));
        path.lineTo(qm::Point(90, 64));
        path.moveTo(qm::Point(100, 60));
        path.lineTo(qm::Point(120, 60));
        path.curveTo(qm::Point(100, 80), qm::Point(125, 70), qm::Point(110, 85));
        path.closePath();
        auto curve = QMBezier::bezierWithBezierPath(path, canvas.get());
        curve->setName(QStringLiteral("Curve"));
        curve->setLineCapStyle(1);
        curve->setLineJoinStyle(2);
        curve->setWindingRule(1);
        // This is a copy of the map, so the changes reach the curve only through
        // setPathPointData() below. The entries are keyed by point identifiers, which means that
        // they fit the copied curve only if its points keep matching identifiers.
        auto pointData = curve->pathPointData();
        pointData[curve->path()->identifierOfPointAtIndex(1, 0)]
            = QMBezierPathPointData::bezierPathPointData()->dataWithXAlignment(2, 1);
        pointData[curve->path()->identifierOfPointAtIndex(0, 1)]
            = QMBezierPathPointData::bezierPathPointData()->dataWithXAlignment(0, 2);
        curve->setPathPointData(pointData);
        // Added by hand instead of through add(), which would set a frame; the curve's extent is
        // to come from its path.
        canvas->rootGroup()->addGraphic(curve);
        auto label = add(QMRectangle::rectangleWithCanvas(canvas.get()), qm::Rect(4, 100, 120, 40), "Label");
        label->setText(QStringLiteral("Hello, copy\nsecond line"));
        label->setFont(QMFont::fontWithFamily(QStringLiteral("Georgia"), QStringLiteral("Bold"),
                                              QStringLiteral("Georgia-Bold"), QMFont::OSX));
        label->setFontSize(17);
        label->setFontColor(derived);
        label->setHorizontalAlignment(2);
        label->setVerticalAlignment(1);
        label->setTextInsetHorizontal(3);
        label->setTextInsetVertical(5);
        label->setTextOuterShadow(outer);
        label->setTextInnerShadow(inner);
        // Hidden graphics, visibility modes and names that clash.
        add(QMRectangle::rectangleWithCanvas(canvas.get()), qm::Rect(150, 100, 10, 10), "Box")->setIsHidden(true);
        add(QMOval::ovalWithCanvas(canvas.get()), qm::Rect(160, 100, 10, 10), "Box")->setVisibilityMode(2);
        // Three of the graphics are selected, one of them the curve. Their identifiers reach the
        // comparison through the "canvas.selection" line of appendFacts().
        canvas->setSelection(setOf({r, curve, star}));
    }
    // Groups with every group setting, nested, clipped, transformed, with autoresizing frames.
    void groups()
    {
        auto outerGroup = addGroup();
        outerGroup->setName(QStringLiteral("Outer"));
        auto a = add(QMRectangle::rectangleWithCanvas(canvas.get()), qm::Rect(10, 10, 40, 30), "A", outerGroup.get());
        a->setFill(brand);
        auto innerGroup = addGroup(outerGroup.get());
        innerGroup->setName(QStringLiteral("Inner"));
        auto mask = add(QMOval::ovalWithCanvas(canvas.get()), qm::Rect(20, 20, 40, 40), "Mask", innerGroup.get());
        add(QMRectangle::rectangleWithCanvas(canvas.get()), qm::Rect(15, 15, 50, 20), "B", innerGroup.get())
            ->setFill(gradient);
        // The clip is one of the group's own graphics. The copied group must refer to its own
        // copied mask, neither to the source's nor to a second oval.
        innerGroup->setClip(mask);
        innerGroup->setAlpha(0.6);
        innerGroup->setBlendMode(3);
        innerGroup->setShadow(outer);
        innerGroup->setRotation(20);
        // The two scales differ and lie on either side of 1, so exchanging them or dropping one
        // changes the result.
        innerGroup->setScaleX(1.5);
        innerGroup->setScaleY(0.75);
        outerGroup->setAlpha(0.9);
        auto frame = addFrame(5, 60, 100, 60, outerGroup.get());
        frame->setName(QStringLiteral("Frame"));
        auto pinned = add(QMRectangle::rectangleWithCanvas(canvas.get()), qm::Rect(10, 70, 30, 20), "Pinned", outerGroup.get());
        pinned->setFlexibleMinX(true);
        pinned->setFlexibleWidth(true);
        pinned->setFlexibleMaxY(true);
        auto strict = addFrame(50, 70, 40, 40, outerGroup.get());
        strict->setIsStrict(true);
        strict->setFlexibleHeight(true);
        // Active group and selection both lie inside a nested group, so the copy has to find the
        // matching objects below the top level.
        canvas->setActiveGroup(innerGroup.get());
        canvas->setSelection(setOf({mask}));
    }
    // Variables of every kind, expressions between them and graphics bound to them.
    void bindings()
    {
        std::map<int, std::shared_ptr<QMVariable>> variables;
        // The name carries the kind number: kind 13 becomes "v13". The expressions below refer to
        // the variables by these names.
        for (int kind : {0, 1, 2, 3, 4, 5, 6, 7, 8, 13, 14})
            variables[kind] = lib->addVariableWithName(QStringLiteral("v%1").arg(kind), kind);
        variables[0]->setDoubleValue(42);
        std::optional<PLError> error;
        // This starts a chain across two owners. v0 is 42, so v13 gives 84, and the graphic's
        // displayX, "v13 + 5", gives 89. A copy has to carry over both links for the evaluated
        // value to agree.
        variables[13]->setValueProvider(
            QMValueProviderExpression::providerWithExpression(QStringLiteral("v0 * 2"), variables[13].get(), error));
        auto bound = add(QMRectangle::rectangleWithCanvas(canvas.get()), qm::Rect(10, 10, 30, 20), "Bound");
        bound->useVariable(variables[0], QStringLiteral("displayWidth"));
        bound->useVariable(variables[3], QStringLiteral("displayRotation"));
        bound->useVariable(variables[1], QStringLiteral("strokeWidth"));
        // The map is taken out, extended and set again as a whole. Starting from the existing one
        // keeps the three bindings made just above.
        auto providers = bound->propertyValueProviders();
        providers[QStringLiteral("displayX")]
            = QMValueProviderExpression::providerWithExpression(QStringLiteral("v13 + 5"), bound.get(), error);
        bound->setPropertyValueProviders(providers);
        auto text = add(QMRectangle::rectangleWithCanvas(canvas.get()), qm::Rect(60, 10, 60, 20), "Text");
        text->useVariable(variables[4], QStringLiteral("text"));
        text->useVariable(variables[5], QStringLiteral("visibilityMode"));
        text->useVariable(variables[6], QStringLiteral("position"));
        add(QMStar::starWithCanvas(canvas.get()), qm::Rect(120, 60, 20, 20), "Framed")
            ->useVariable(variables[8], QStringLiteral("displayFrame"));
        add(QMPolygon::polygonWithCanvas(canvas.get()), qm::Rect(150, 60, 20, 20), "Sized")
            ->useVariable(variables[7], QStringLiteral("displayFrameSize"));
        auto color = add(QMOval::ovalWithCanvas(canvas.get()), qm::Rect(60, 50, 20, 20), "Coloured");
        color->useLibraryItem(derived, QStringLiteral("fill"));
    }
    // The canvas's own settings.
    void canvasSettings()
    {
        add(QMRectangle::rectangleWithCanvas(canvas.get()), qm::Rect(10, 10, 30, 20), "Box")->setFill(brand);
        canvas->setIsFlipped(true);
        canvas->setOriginType(2);
        canvas->setOrigin(qm::Point(20, 30));
        canvas->setPosition(qm::Point(300, -40));
        canvas->setBackgroundColor(qm::Color::rgb(0.9, 0.8, 0.7));
        canvas->setGridColor(qm::Color::rgb(0.1, 0.2, 0.3, 0.5));
        QImage pixels(3, 2, QImage::Format_ARGB32);
        pixels.fill(0xff00ff00);
        canvas->setBackgroundImage(qm::imageFromQImage(pixels, 2));
        canvas->setUseBackgroundImage(true);
        // Paired settings get different values here and below, such as 4 and -6 or 8 and 6, so
        // that a copy which mixes up the two directions cannot pass unnoticed.
        canvas->setBackgroundOffsetX(4);
        canvas->setBackgroundOffsetY(-6);
        canvas->setLayoutMagnetColumnWidth(40);
        canvas->setLayoutMagnetRowHeight(30);
        canvas->setLayoutMagnetGutterWidth(8);
        canvas->setLayoutMagnetGutterHeight(6);
        canvas->setEnabledMagnets(5);
        // Each line is given by two points: the first runs vertically at x = 10, the second
        // horizontally at y = 25.
        canvas->setCustomLineMagnets(
            {QMStaticMagnetLineCustom::staticMagnetLineWithLine({{10, 0}, {10, 1}}, true, nullptr),
             QMStaticMagnetLineCustom::staticMagnetLineWithLine({{0, 25}, {1, 25}}, true, nullptr)});
        canvas->setCapLeftPosition(5);
        canvas->setCapRightPosition(7);
        canvas->setUsage(3);
        canvas->setIsAvailableAsSymbol(false);
        canvas->setIsExported(false);
        canvas->setIsBackgroundExported(true);
        canvas->setWantsOutletImageCustomization(true);
        canvas->setImageCustomizationSelector(2);
        canvas->setImageRenderingMode(1);
    }
    // A provider with colour, gradient, shadow, variable and frame parameters, a hidden graphic
    // and a nested symbol, shown by a symbol on the main canvas with values of its own.
    std::shared_ptr<QMSymbol> badgeSymbol(bool flipped)
    {
        auto dot = addCanvas(QStringLiteral("Dot"), qm::Size(20, 20));
        add(QMOval::ovalWithCanvas(dot.get()), qm::Rect(0, 0, 20, 20), "Dot")->setFill(derived);
        auto badge = addCanvas(QStringLiteral("Badge"), qm::Size(100, 50));
        badge->setIsFlipped(flipped);
        auto tint = lib->addColorWithName(QStringLiteral("Tint"), qm::Color::rgb(0, 1, 0));
        // The gradient mixes a colour that becomes a parameter with one that stays an ordinary
        // item, and the shadow uses the same parameter colour. Replacing Tint therefore matters
        // beyond the graphics that use it directly.
        auto ramp = lib->addGradientWithName(QStringLiteral("Fade"), tint, brand);
        auto glow = lib->addShadowWithName(QStringLiteral("Glow"), tint, 1, 1, 3, 1);
        auto width = lib->addVariableWithName(QStringLiteral("Width"), QMVariableKindNumber);
        auto icon = std::static_pointer_cast<QMImage>(lib->addImageWithName(QStringLiteral("Icon")));
        QImage pixels(2, 2, QImage::Format_ARGB32_Premultiplied);
        pixels.fill(0xff804020);
        icon->addImageResource(QMImageResource::imageWithImage(qm::imageFromQImage(pixels), 1));
        // This usage turns the items into parameters of the symbol. It is set before the symbol is
        // created and its virtual properties are updated further down.
        for (const auto &item : std::vector<QMLibraryItemPtr>{tint, ramp, glow, width, icon})
            item->setUsage(QMLibraryItemUsageParameter);
        auto frame = QMFrame::frameWithCanvas(badge.get());
        frame->setFrame(qm::Rect(0, 0, 100, 50));
        frame->setName(QStringLiteral("Frame"));
        badge->rootGroup()->addGraphic(frame);
        auto body = add(QMRectangle::rectangleWithCanvas(badge.get()), qm::Rect(10, 10, 30, 20), "Body");
        body->setFill(ramp);
        body->setStrokeColor(tint);
        body->setFillOuterShadow(glow);
        body->useVariable(width, QStringLiteral("displayWidth"));
        add(QMRectangle::rectangleWithCanvas(badge.get()), qm::Rect(0, 0, 5, 5), "Hidden")->setIsHidden(true);
        add(QMRectangle::rectangleWithCanvas(badge.get()), qm::Rect(40, 30, 20, 15), "Picture")->setFill(icon);
        // The provider itself contains a symbol, which gives the cases with replaced nested
        // symbols something to flatten.
        addSymbol(*dot, *badge, qm::Rect(60, 10, 20, 20));
        // The canvas is 100 by 50 and the symbol 120 by 60, a scale of 1.2 in both directions;
        // anchor and rotation add to the transformation.
        auto symbol = addSymbol(*badge, *canvas, qm::Rect(20, 10, 120, 60));
        symbol->setAnchorX(30);
        symbol->setAnchorY(40);
        symbol->setRotation(15);
        // Brings the symbol's virtual properties up to date before two of them are set by key.
        symbol->updateVirtualProperties();
        // A parameter's key on the symbol is "VIRTUAL__" followed by the item's identifier. Tint
        // and Width get values of their own, while Fade, Glow and Icon are left as they are, so
        // the request mixes both sorts.
        symbol->setValueForKey(qm::Value(lib->addColorWithName(QStringLiteral("Blue"), qm::Color::rgb(0, 0, 1))),
                               QStringLiteral("VIRTUAL__") + tint->identifier());
        symbol->setValueForKey(qm::Value(65.0), QStringLiteral("VIRTUAL__") + width->identifier());
        m_provider = badge;
        return symbol;
    }
    // Builds the badge and describes how it is shown: the provider as source, the symbol, and the
    // symbol's current value for each parameter. badgeSymbol() has to run first because it sets
    // m_provider, which the rest reads.
    CopyRequest symbolRequest(bool flipped, bool nested)
    {
        auto symbol = badgeSymbol(flipped);
        CopyRequest request;
        request.source = m_provider.get();
        request.symbol = symbol.get();
        for (const auto &parameter : m_provider->symbolParameters())
            request.parameters[parameter->identifier()] = symbol->currentValueOfParameter(*parameter);
        request.replaceNestedSymbols = nested;
        // The request holds raw pointers. This member and m_provider keep symbol and canvas alive
        // for the rest of the test.
        m_keep = symbol;
        return request;
    }

    // Belongs to the fixture's document.
    QMLibrary *lib = nullptr;
    QMLibraryItemPtr brand;
    QMLibraryItemPtr derived;
    QMLibraryItemPtr gradient;
    QMLibraryItemPtr outer;
    QMLibraryItemPtr inner;
    QMLibraryItemPtr image;
    std::shared_ptr<QMCanvas> m_provider;
    std::shared_ptr<QMSymbol> m_keep;
};

// One row of the table. The name serves as the test's suffix and as the printed parameter.
struct CopyCase {
    const char *name;
    // A function rather than a finished request, because rows are created when the tests are
    // registered, before any fixture with a document exists.
    std::function<CopyRequest(CanvasCloneCopyTest &)> build;
};

// googletest finds this function by argument-dependent lookup. Without it, a parameter of this
// type would be printed as raw bytes.
void PrintTo(const CopyCase &copyCase, std::ostream *os)
{
    *os << copyCase.name;
}

class CanvasCloneCopyTable : public CanvasCloneCopyTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(CanvasCloneCopyTable, DirectCopyEqualsArchiveCopy)
{
    // SetUp() has already run at this point, so the builder finds the library and canvas ready.
    expectSame(GetParam().build(*this));
}

template <void (CanvasCloneCopyTest::*Build)()>
CopyRequest plain(CanvasCloneCopyTest &test, bool import = false)
{
    (test.*Build)();
    // The source stays null, which expectSame() reads as the main canvas that the builder has just
    // filled.
    CopyRequest request;
    request.importIntoAnotherCanvas = import;
    return request;
}

// The last argument names each instance after its row, as in ".../Shapes", so a single case can be
// picked with a test filter. The names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, CanvasCloneCopyTable,
    ::testing::Values(
        CopyCase{"Shapes", [](CanvasCloneCopyTest &t) { return plain<&CanvasCloneCopyTest::shapes>(t); }},
        CopyCase{"ShapesUnflipped",
                 [](CanvasCloneCopyTest &t) {
                     // Set before the builder runs, so the graphics are placed on a canvas that is
                     // already unflipped.
                     t.canvas->setIsFlipped(false);
                     return plain<&CanvasCloneCopyTest::shapes>(t);
                 }},
        CopyCase{"Groups", [](CanvasCloneCopyTest &t) { return plain<&CanvasCloneCopyTest::groups>(t); }},
        CopyCase{"Bindings", [](CanvasCloneCopyTest &t) { return plain<&CanvasCloneCopyTest::bindings>(t); }},
        CopyCase{"CanvasSettings", [](CanvasCloneCopyTest &t) { return plain<&CanvasCloneCopyTest::canvasSettings>(t); }},
        CopyCase{"PlainColors", [](CanvasCloneCopyTest &t) { return plain<&CanvasCloneCopyTest::plainColors>(t); }},
        CopyCase{"PlainColorsImported",
                 [](CanvasCloneCopyTest &t) { return plain<&CanvasCloneCopyTest::plainColors>(t, true); }},
        CopyCase{"PlainColorsFlattened",
                 [](CanvasCloneCopyTest &t) {
                     CopyRequest request = plain<&CanvasCloneCopyTest::plainColors>(t);
                     // With no symbol named in the request, it is the main canvas that is copied,
                     // and the symbol showing "Tile" is replaced by its content.
                     request.replaceNestedSymbols = true;
                     return request;
                 }},
        CopyCase{"ShapesImported", [](CanvasCloneCopyTest &t) { return plain<&CanvasCloneCopyTest::shapes>(t, true); }},
        CopyCase{"GroupsImported", [](CanvasCloneCopyTest &t) { return plain<&CanvasCloneCopyTest::groups>(t, true); }},
        CopyCase{"BindingsImported", [](CanvasCloneCopyTest &t) { return plain<&CanvasCloneCopyTest::bindings>(t, true); }},
        CopyCase{"ProviderCanvas",
                 [](CanvasCloneCopyTest &t) {
                     CopyRequest request;
                     // Takes just the source from the full request. The provider is copied like
                     // any ordinary canvas, with its parameters left in place.
                     request.source = t.symbolRequest(true, false).source;
                     return request;
                 }},
        CopyCase{"HostWithSymbolsFlattened",
                 [](CanvasCloneCopyTest &t) {
                     // Called for its effect on the canvas; the returned request is dropped. The
                     // new one names no source, so the main canvas with the badge symbol is
                     // flattened.
                     t.symbolRequest(true, false);
                     CopyRequest request;
                     request.replaceNestedSymbols = true;
                     return request;
                 }},
        CopyCase{"SymbolWithParameters", [](CanvasCloneCopyTest &t) { return t.symbolRequest(true, false); }},
        CopyCase{"SymbolWithParametersUnflipped",
                 [](CanvasCloneCopyTest &t) { return t.symbolRequest(false, false); }},
        CopyCase{"SymbolWithNestedSymbolsReplaced",
                 [](CanvasCloneCopyTest &t) { return t.symbolRequest(true, true); }},
        CopyCase{"SymbolImported",
                 [](CanvasCloneCopyTest &t) {
                     auto request = t.symbolRequest(true, true);
                     request.importIntoAnotherCanvas = true;
                     return request;
                 }}),
    [](const ::testing::TestParamInfo<CopyCase> &info) { return std::string(info.param.name); });

// Every canvas of every sample document that opens, as it is and flattened.
TEST_F(CanvasCloneCopyTest, SampleDocumentsCopyTheSameBothWays)
{
    qm::Logger::setEchoEnabled(false);
    const QDir corpus(QStringLiteral(QM_SOURCE_DIR "/fuzz/corpus"));
    int canvases = 0;
    for (const QString &folder : {QStringLiteral("document_archive"), QStringLiteral("document_file")}) {
        const QDir dir(corpus.filePath(folder));
        // Sorted by name, so the files are visited in the same order on each run.
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(name));
            // A file that cannot be read ends the test, whereas one that reads but does not open
            // as a document is passed over below.
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            auto sample = QMDocument::makeDocument();
            const bool opened = folder == QStringLiteral("document_archive")
                ? sample->readFromData(bytes)
                : sample->readFromFileWrapper(*qm::FileWrapper::makeRegularFile(bytes), QMDocument::flatType());
            if (!opened)
                continue;
            for (const auto &each : sample->allCanvases()) {
                // Adds the file and canvas name to any failure reported inside the loop, where the
                // comparison alone would not say which sample it concerns.
                SCOPED_TRACE((name + " / " + each->name()).toStdString());
                for (bool flatten : {false, true}) {
                    CopyRequest request;
                    request.source = each.get();
                    request.sourceDocument = sample.get();
                    request.replaceNestedSymbols = flatten;
                    // The two rounds divide the work: the canvas as it is also goes through the
                    // import, the flattened one is compared as a clone alone.
                    request.importIntoAnotherCanvas = !flatten;
                    // Not through expectSame(), which would put the fixture's document in place of
                    // the sample's.
                    expectSameCopies(request);
                }
                ++canvases;
            }
        }
    }
    // The canvas archives, each placed on a document of its own with the items it uses.
    const QDir canvasDir(corpus.filePath(QStringLiteral("canvas_archive")));
    for (const QString &name : canvasDir.entryList(QDir::Files, QDir::Name)) {
        QFile file(canvasDir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        auto sample = QMDocument::makeDocument();
        sample->undoManager()->disableUndoRegistration();
        std::shared_ptr<QMCanvas> decoded;
        try {
            // The unarchiver is created inside the try block so that an error raised on
            // construction is caught as well. decoded then stays null and the file is skipped.
            QMKeyedUnarchiver coder(file.readAll());
            coder.setLibrary(sample->sharedLibrary());
            decoded = coder.decodeObjectOfClass<QMCanvas>(QStringLiteral("root"));
        } catch (const qm::ArchiveError &) {
        }
        if (!decoded)
            continue;
        QMLibraryItemSet used;
        for (const auto &item : decoded->usedLibraryItems()) {
            used.insert(item);
            // Direct use is not enough: a gradient brings its colours, and those may build on
            // further colours. The set removes items that are reached more than once.
            used.insertAll(item->transitivelyUsedLibraryItems());
        }
        QMLibraryItemList items;
        for (const auto &item : used)
            if (item && !item->isNull())
                items.push_back(item);
        sample->beginChanges();
        // The items go in first, because importToDesk() takes the result of this call, the outcome
        // of any renaming, along with the library. The canvas joins the desk last.
        const auto renamed = sample->library()->importLibraryItems(items);
        decoded->importToDesk(sample->desks().front().get(), sample->library(), renamed);
        sample->desks().front()->addCanvas(decoded);
        sample->endChanges();
        SCOPED_TRACE(name.toStdString());
        CopyRequest request;
        request.source = decoded.get();
        request.sourceDocument = sample.get();
        request.importIntoAnotherCanvas = true;
        expectSameCopies(request);
        ++canvases;
    }
    // Samples that do not open are skipped silently, and a missing folder yields no files at all.
    // At least five compared canvases are demanded so that the test cannot pass without having
    // done anything.
    EXPECT_GT(canvases, 4);
}

} // namespace
