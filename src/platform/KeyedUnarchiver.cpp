/*
 * Reads a keyed archive back into values and model objects. The constructor checks the bytes,
 * parses them with libplist and makes the top dictionary the current one; decode calls look their
 * key up in the current dictionary and read it inline or follow its UID. resolve keeps each
 * decoded object in a slot table, so that shared ones are decoded once. decodeRecord makes a model
 * object's record current while that object initialises itself, which calls back into the decode
 * methods. Bad input is reported by throwing ArchiveError. After finishDecoding, keys read as
 * absent.
 */
#include "platform/KeyedUnarchiver.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <QHash>
#include <QSet>
#include <plist/plist.h>
#include <pthread.h>

#include "platform/ArchiveClassRegistry.h"
#include "platform/GeometryStrings.h"
#include "platform/KeyedArchiver.h"

namespace qm {

namespace {

[[noreturn]] void notAnArchive(const QString &why)
{
    throw ArchiveError(QStringLiteral("The data is not a keyed archive: %1").arg(why));
}

[[noreturn]] void damaged(const QString &why)
{
    throw ArchiveError(QStringLiteral("The archive is damaged: %1").arg(why));
}

// Checks a binary property list's structure before libplist parses it. The parser of the
// libplist we build on recurses without a depth limit (a deep file overflows the stack),
// spends quadratic time on deep nesting, and copies shared containers once per reference
// (a small file can expand exponentially). Keyed archives are shallow and share only leaf
// values, so this refuses deep nesting, cycles and expansion beyond a linear bound, and
// sizes the libplist reader would misread.
class BinaryPlistCheck {
public:
    // Limit on the objects open at once in walk, root included: with 32 on the stack, entering one
    // more is refused.
    static constexpr int kMaximumNesting = 32;

    explicit BinaryPlistCheck(const QByteArray &bytes)
        : m_data(reinterpret_cast<const unsigned char *>(bytes.constData())),
          m_length(std::uint64_t(bytes.size()))
    {
    }

    // Goes from the fixed parts to the variable ones: size and header, the 32-byte trailer, the
    // offset table, then the objects. Each step relies on limits set by the ones before, so the
    // order matters.
    void run()
    {
        // 8 bytes of header and 32 of trailer, so that the reads of both below stay inside the
        // data.
        if (m_length < 8 + 32)
            notAnArchive(QStringLiteral("too short"));
        // The constructor hands libplist the size as a 32-bit number; the limit also keeps the
        // products computed from counts below from overflowing.
        if (m_length > UINT32_MAX)
            notAnArchive(QStringLiteral("too large"));
        if (std::memcmp(m_data, "bplist00", 8) != 0)
            notAnArchive(QStringLiteral("not a binary property list"));
        const unsigned char *trailer = m_data + m_length - 32;
        m_offsetSize = trailer[6];
        m_refSize = trailer[7];
        m_count = readUInt(trailer + 8, 8);
        const std::uint64_t root = readUInt(trailer + 16, 8);
        m_table = readUInt(trailer + 24, 8);
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8)
            notAnArchive(QStringLiteral("bad trailer"));
        // An object takes at least one byte, so a count above the file size cannot be right. The
        // bound also caps the vectors that walk allocates per object.
        if (m_count == 0 || m_count > m_length || root >= m_count)
            notAnArchive(QStringLiteral("bad object count"));
        // The offset table has to fit between header and trailer. With 3 objects, 1-byte offsets
        // and a table at 20, the file needs at least 20 + 3 + 32 = 55 bytes. m_table is compared
        // first, so that the subtraction after it cannot wrap.
        if (m_table < 8 || m_table > m_length - 32
            || m_count * m_offsetSize > m_length - 32 - m_table)
            notAnArchive(QStringLiteral("bad offset table"));
        walk(root);
    }

private:
    struct Object {
        unsigned type = 0;
        std::uint64_t refs = 0;       // position of the first reference
        std::uint64_t refCount = 0;   // references held (keys and values for dictionaries)
        bool isDictionary = false;
        std::uint64_t payload = 0;    // strings: where the characters start, and their bytes
        std::uint64_t payloadLength = 0;
    };

    static bool validIntSize(unsigned n) { return n == 1 || n == 2 || n == 4 || n == 8; }

    // Numbers in the format are big-endian: the bytes 01 2C give 1 * 256 + 44 = 300. n is at most
    // 8, so nothing is shifted out.
    static std::uint64_t readUInt(const unsigned char *p, unsigned n)
    {
        std::uint64_t v = 0;
        for (unsigned i = 0; i < n; ++i)
            v = (v << 8) | p[i];
        return v;
    }

    // The bytes [pos, pos + n) lie before the offset table.
    void need(std::uint64_t pos, std::uint64_t n) const
    {
        if (pos > m_table || n > m_table - pos)
            notAnArchive(QStringLiteral("an object runs past its bounds"));
    }

    // Reads the marker byte of an object and checks that its contents end before the offset table.
    // index must be below m_count; run ensures that for the root and ref for the children.
    Object parse(std::uint64_t index) const
    {
        const std::uint64_t offset = readUInt(m_data + m_table + index * m_offsetSize, m_offsetSize);
        if (offset < 8 || offset >= m_table)
            notAnArchive(QStringLiteral("an object offset is out of range"));
        const unsigned marker = m_data[offset];
        Object o;
        o.type = marker >> 4;
        const unsigned info = marker & 0xF;
        std::uint64_t pos = offset + 1;
        // The length of a string, data or container. Up to 14 it sits in the marker itself; 15
        // says that an integer object follows and holds it. For the marker 5F followed by 10 20, n
        // is 1, the length is 0x20 = 32, and pos moves past both bytes to the first character.
        auto count = [&]() -> std::uint64_t {
            if (info != 0xF)
                return info;
            need(pos, 1);
            const unsigned sizeMarker = m_data[pos];
            if ((sizeMarker >> 4) != 0x1 || (sizeMarker & 0xF) > 3)
                notAnArchive(QStringLiteral("bad length"));
            const unsigned n = 1u << (sizeMarker & 0xF);
            need(pos + 1, n);
            const std::uint64_t c = readUInt(m_data + pos + 1, n);
            pos += 1 + n;
            // Caps the count at the file size, so that doubling it or multiplying it by the
            // reference size cannot overflow.
            if (c > m_length)
                notAnArchive(QStringLiteral("bad length"));
            return c;
        };
        switch (o.type) {
        case 0x0:   // null, false, true
            if (info != 0 && info != 8 && info != 9)
                notAnArchive(QStringLiteral("unknown object"));
            break;
        case 0x1:   // integers above 64 bits do not fit any value of ours
            if (info > 3)
                notAnArchive(QStringLiteral("an integer is out of range"));
            need(pos, 1u << info);
            break;
        case 0x2:
            if (info != 2 && info != 3)
                notAnArchive(QStringLiteral("bad real number"));
            need(pos, 1u << info);
            break;
        case 0x3:
            if (info != 3)
                notAnArchive(QStringLiteral("bad date"));
            need(pos, 8);
            break;
        case 0x4:
        case 0x5: {
            const std::uint64_t n = count();
            need(pos, n);
            o.payload = pos;
            o.payloadLength = n;
            break;
        }
        case 0x6: {
            const std::uint64_t n = count();
            need(pos, 2 * n);
            o.payload = pos;
            o.payloadLength = 2 * n;
            break;
        }
        case 0x8:
            if (info > 7)
                notAnArchive(QStringLiteral("bad reference"));
            need(pos, info + 1);
            break;
        case 0xA:
        case 0xC:
        case 0xD: {
            o.isDictionary = o.type == 0xD;
            // A dictionary's count is of pairs: the references to the keys come first, then as
            // many to the values. refs is taken after count has run, since count may advance pos.
            o.refCount = count() * (o.isDictionary ? 2 : 1);
            o.refs = pos;
            need(pos, o.refCount * m_refSize);
            break;
        }
        default:
            notAnArchive(QStringLiteral("unknown object"));
        }
        return o;
    }

    std::uint64_t ref(const Object &o, std::uint64_t i) const
    {
        const std::uint64_t r = readUInt(m_data + o.refs + i * m_refSize, m_refSize);
        if (r >= m_count)
            notAnArchive(QStringLiteral("an object reference is out of range"));
        return r;
    }

    // Depth-first, without recursion: nesting, cycles, dictionary keys and the size of the
    // tree libplist will build.
    void walk(std::uint64_t root)
    {
        // White is not met yet, grey is open on the current path, black is finished with its
        // expanded size known.
        enum : unsigned char { White, Grey, Black };
        std::vector<unsigned char> colour(m_count, White);
        // Nodes in the tree each object unfolds to, itself included, when shared parts are counted
        // once per reference.
        std::vector<std::uint64_t> expanded(m_count, 0);
        struct Frame {
            std::uint64_t index;
            Object object;
            std::uint64_t next;
            std::uint64_t size;
        };
        std::vector<Frame> stack;
        std::uint64_t edges = 0;
        auto enter = [&](std::uint64_t index) {
            if (stack.size() >= kMaximumNesting)
                notAnArchive(QStringLiteral("property list nested too deeply"));
            colour[index] = Grey;
            const Object o = parse(index);
            edges += o.refCount;
            stack.push_back({index, o, 0, 1});
        };
        enter(root);
        while (!stack.empty()) {
            Frame &f = stack.back();
            // All references are visited, so the size is final and goes to the parent. It is
            // copied before pop_back, which destroys the frame f refers to.
            if (f.next == f.object.refCount) {
                colour[f.index] = Black;
                expanded[f.index] = f.size;
                const std::uint64_t size = f.size;
                stack.pop_back();
                if (!stack.empty())
                    stack.back().size = saturatingAdd(stack.back().size, size);
                continue;
            }
            const std::uint64_t i = f.next++;
            const std::uint64_t child = ref(f.object, i);
            // Keys are the first half of a dictionary's references. They are checked at each use,
            // even when the same object was visited before as an ordinary value.
            if (f.object.isDictionary && i < f.object.refCount / 2)
                checkKey(parse(child));
            // A grey child lies on the path from the root to here, so following it would never
            // end.
            if (colour[child] == Grey)
                notAnArchive(QStringLiteral("the property list refers to itself"));
            // A finished child is not walked again, but its size counts again; this keeps the walk
            // itself linear. Nothing may use f after enter, which can move the stack's frames and
            // leave f dangling.
            if (colour[child] == Black)
                f.size = saturatingAdd(f.size, expanded[child]);
            else
                enter(child);
        }
        // Ten arrays, each but the last holding the next one twice, unfold to 1023 nodes over 18
        // references, within the bound of 2 * 19 + 1024 = 1062. An eleventh makes it 2047 against
        // 1066 and is refused.
        if (expanded[root] > 2 * (edges + 1) + 1024)
            notAnArchive(QStringLiteral("too many shared containers"));
    }

    // libplist asserts that keys hold no NUL character.
    void checkKey(const Object &key) const
    {
        if (key.type != 0x5 && key.type != 0x6)
            notAnArchive(QStringLiteral("a dictionary key is not a string"));
        const unsigned char *p = m_data + key.payload;
        const std::uint64_t step = key.type == 0x6 ? 2 : 1;
        // A two-byte character is NUL only if both of its bytes are 0; the letter A, 00 41,
        // passes.
        for (std::uint64_t i = 0; i < key.payloadLength; i += step)
            if (p[i] == 0 && (step == 1 || p[i + 1] == 0))
                notAnArchive(QStringLiteral("a dictionary key holds a NUL character"));
    }

    // Sizes can double from level to level. Sticking at the maximum keeps a wrapped sum from
    // looking small to the bound in walk.
    static std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b)
    {
        return a > UINT64_MAX - b ? UINT64_MAX : a + b;
    }

    const unsigned char *m_data;
    std::uint64_t m_length;
    unsigned m_offsetSize = 0;
    unsigned m_refSize = 0;
    std::uint64_t m_count = 0;
    std::uint64_t m_table = 0;
};

QString quoted(const QString &key)
{
    return QLatin1Char('"') + key + QLatin1Char('"');
}

// Answers a null string when the node has no text or more than INT_MAX bytes of it.
QString stringOf(plist_t node)
{
    std::uint64_t length = 0;
    const char *p = plist_get_string_ptr(node, &length);
    if (!p || length > std::uint64_t(INT_MAX))
        return {};
    return QString::fromUtf8(p, qsizetype(length));
}

bool isString(plist_t node, const char *value)
{
    return node && plist_get_node_type(node) == PLIST_STRING
           && stringOf(node) == QLatin1String(value);
}

// A property-list scalar as a value; containers and other types are nil.
ArchiveValue scalar(plist_t node)
{
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        std::uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return ArchiveValue(b != 0);
    }
    case PLIST_UINT: {
        std::uint64_t v = 0;
        plist_get_uint_val(node, &v);
        return ArchiveValue(std::int64_t(v));   // eight-byte integers are signed
    }
    case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(node, &v);
        return ArchiveValue(v);
    }
    case PLIST_STRING:
        return ArchiveValue(stringOf(node));
    case PLIST_DATA: {
        std::uint64_t length = 0;
        const char *p = plist_get_data_ptr(node, &length);
        if (length > std::uint64_t(INT_MAX))
            damaged(QStringLiteral("data too large"));
        return ArchiveValue(QByteArray(p, qsizetype(length)));
    }
    default:
        return ArchiveValue();
    }
}

// The reader's counterpart to the archiver's admissible, but stricter: NaN is refused instead of
// becoming 0, and so is an infinity unless admitted. Finite values beyond kMaximumReal are still
// pulled to the limit.
double admittedReal(double v, const QString &key, bool infinityAdmitted)
{
    if (std::isinf(v) && infinityAdmitted)
        return v;
    if (!std::isfinite(v))
        throw ArchiveError(QStringLiteral("Key %1: the number %2 is not finite").arg(quoted(key)).arg(v));
    return std::clamp(v, -KeyedUnarchiver::kMaximumReal, KeyedUnarchiver::kMaximumReal);
}


Point admittedGeometry(Point p, const QString &key)
{
    return Point(admittedReal(p.x, key, false), admittedReal(p.y, key, false));
}

Size admittedGeometry(Size s, const QString &key)
{
    return Size(admittedReal(s.width, key, false), admittedReal(s.height, key, false));
}

Rect admittedGeometry(const Rect &r, const QString &key)
{
    return Rect(admittedGeometry(r.origin, key), admittedGeometry(r.size, key));
}

// A boxed range (NS.special 4) in the platform's textual form "{location, length}", which
// the readers of ranges parse; both parts are unsigned integers.
ArchiveValue boxedRange(plist_t record)
{
    // Location 3 and length 5 give the string value "{3, 5}"; the result is an ordinary string,
    // not a kind of its own.
    std::uint64_t parts[2] = {0, 0};
    const char *keys[2] = {"NS.rangeval.location", "NS.rangeval.length"};
    for (int i = 0; i < 2; ++i) {
        plist_t node = plist_dict_get_item(record, keys[i]);
        if (!node || plist_get_node_type(node) != PLIST_UINT)
            damaged(QStringLiteral("a boxed range holds no %1").arg(QLatin1String(keys[i])));
        plist_get_uint_val(node, &parts[i]);
    }
    return ArchiveValue(QStringLiteral("{%1, %2}").arg(parts[0]).arg(parts[1]));
}

// What a property-list value is, with its article, for messages.
QString typeName(plist_t node)
{
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: return QStringLiteral("a boolean");
    case PLIST_UINT: return QStringLiteral("an integer");
    case PLIST_REAL: return QStringLiteral("a real number");
    case PLIST_STRING: return QStringLiteral("a string");
    case PLIST_DATA: return QStringLiteral("data");
    case PLIST_ARRAY: return QStringLiteral("an array");
    case PLIST_DICT: return QStringLiteral("a dictionary");
    case PLIST_UID: return QStringLiteral("an object reference");
    case PLIST_DATE: return QStringLiteral("a date");
    default: return QStringLiteral("an unknown value");
    }
}

// The items of a property-list array. libplist indexes arrays by walking them, so reading
// item by item would make large archives quadratic.
std::vector<plist_t> itemsOf(plist_t array)
{
    // The nodes stay owned by the property list; only the iterator has to be freed here.
    std::vector<plist_t> items;
    plist_array_iter it = nullptr;
    plist_array_new_iter(array, &it);
    for (;;) {
        plist_t item = nullptr;
        plist_array_next_item(array, it, &item);
        if (!item)
            break;
        items.push_back(item);
    }
    std::free(it);
    return items;
}

// The lowest address of the calling thread's stack (stacks grow down here), or null.
const char *queriedStackLimit()
{
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0)
        return nullptr;
    void *low = nullptr;
    std::size_t size = 0;
    const bool ok = pthread_attr_getstack(&attr, &low, &size) == 0;
    pthread_attr_destroy(&attr);
    return ok ? static_cast<const char *>(low) : nullptr;
}

// Asked once per thread: for the main thread the query reads the process's memory map.
const char *stackLimit()
{
    thread_local const char *const limit = queriedStackLimit();
    return limit;
}

enum class Builtin { None, Array, Set, Dictionary, Value, Null, String, Data };

Builtin builtinClass(const QString &name)
{
    static const QHash<QString, Builtin> builtins = {
        {QStringLiteral("NSArray"), Builtin::Array},
        {QStringLiteral("NSMutableArray"), Builtin::Array},
        {QStringLiteral("NSSet"), Builtin::Set},
        {QStringLiteral("NSMutableSet"), Builtin::Set},
        {QStringLiteral("NSDictionary"), Builtin::Dictionary},
        {QStringLiteral("NSMutableDictionary"), Builtin::Dictionary},
        {QStringLiteral("NSValue"), Builtin::Value},
        {QStringLiteral("NSNull"), Builtin::Null},
        {QStringLiteral("NSString"), Builtin::String},
        {QStringLiteral("NSMutableString"), Builtin::String},
        {QStringLiteral("NSData"), Builtin::Data},
        {QStringLiteral("NSMutableData"), Builtin::Data},
    };
    return builtins.value(name, Builtin::None);
}

} // namespace

// The state of one decoding. table runs parallel to objects: the same UID indexes the node to read
// and the slot that keeps its result.
struct KeyedUnarchiver::Private {
    enum class State : unsigned char { Unvisited, InProgress, Done };
    struct Slot {
        State state = State::Unvisited;
        ArchiveValue value;
    };
    struct ClassInfo {
        Builtin builtin = Builtin::None;
        QString className;   // the registered class to make
    };

    plist_t root = nullptr;
    std::vector<plist_t> objects;   // "$objects"
    std::uint64_t count = 0;
    // The dictionary the decode calls read: the top one, the record of the object being
    // initialised, or null after finishDecoding.
    plist_t current = nullptr;
    std::vector<Slot> table;
    QHash<std::uint64_t, ClassInfo> classes;
    QHash<QString, QString> aliases;
    // No value means no restriction, whereas an empty set refuses every class.
    std::optional<QSet<QString>> allowed;
    int depth = 0;
    int maximumDepth = kDefaultMaximumDepth;
    // Taken on the thread that makes the unarchiver. stackRunsLow compares its own frame with it,
    // so decoding has to happen on that same thread.
    const char *stackLow = stackLimit();

    // False when the limit is unknown; then maximumDepth alone bounds the recursion.
    bool stackRunsLow() const
    {
        const char *here = static_cast<const char *>(__builtin_frame_address(0));
        return stackLow && here > stackLow && std::size_t(here - stackLow) < kStackReserve;
    }

    // Also frees the tree when the KeyedUnarchiver constructor throws after parsing, since d is
    // complete by then.
    ~Private()
    {
        if (root)
            plist_free(root);
    }

    // Because of the escaping, a caller asking for "$class" looks up "$$class" and does not reach
    // the archive's own entry. The node answered still belongs to the tree.
    plist_t valueForKey(const QString &key) const
    {
        if (!current)
            return nullptr;
        return plist_dict_get_item(current, KeyedArchiver::escapedKey(key).toUtf8().constData());
    }

    ClassInfo classInfo(plist_t record);
    ArchiveValue decodeReference(const QString &key, bool backReference);
    ArchiveValue resolve(std::uint64_t uid, bool backReference);
    ArchiveValue decodeRecord(std::uint64_t uid, plist_t record, bool backReference);
    ArchiveValue::Array references(plist_t record, const char *key, bool backReference);
    KeyedUnarchiver *owner = nullptr;
};

// Maps a class reference to a built-in kind or to a registered class to make. Names are tried in
// order, "$classname" first and then the chain, and the first one known wins. The result is cached
// by the UID of the class record; a failure throws and is not cached.
KeyedUnarchiver::Private::ClassInfo KeyedUnarchiver::Private::classInfo(plist_t reference)
{
    if (plist_get_node_type(reference) != PLIST_UID)
        damaged(QStringLiteral("an object's class is not a reference"));
    std::uint64_t uid = 0;
    plist_get_uid_val(reference, &uid);
    auto known = classes.constFind(uid);
    if (known != classes.constEnd())
        return *known;
    if (uid >= count)
        damaged(QStringLiteral("class reference %1 is out of range").arg(uid));
    plist_t record = objects[uid];
    if (plist_get_node_type(record) != PLIST_DICT)
        damaged(QStringLiteral("a class record is not a dictionary"));
    plist_t nameNode = plist_dict_get_item(record, "$classname");
    if (!nameNode || plist_get_node_type(nameNode) != PLIST_STRING)
        damaged(QStringLiteral("a class record has no class name"));
    QStringList candidates{stringOf(nameNode)};
    // Like the platform, a class the reader does not know may stand in for its superclass.
    if (plist_t chain = plist_dict_get_item(record, "$classes");
        chain && plist_get_node_type(chain) == PLIST_ARRAY) {
        for (plist_t item : itemsOf(chain)) {
            if (plist_get_node_type(item) == PLIST_STRING)
                candidates.append(stringOf(item));
        }
    }
    ClassInfo info;
    for (const QString &name : candidates) {
        if (name == QLatin1String("NSObject"))
            continue;
        // Filters by the name in the archive, before aliases are applied, and built-ins need
        // listing as well. A refused name is only skipped, so an allowed superclass further along
        // the chain may still be used.
        if (allowed && !allowed->contains(name))
            continue;
        if (const Builtin b = builtinClass(name); b != Builtin::None) {
            info.builtin = b;
            break;
        }
        // An alias replaces the coded name before the registry is asked. Built-in names were
        // matched above, so an alias for one of them has no effect.
        const QString resolved = ArchiveClassRegistry::resolve(aliases.value(name, name));
        if (!resolved.isEmpty()) {
            info.className = resolved;
            break;
        }
    }
    if (info.builtin == Builtin::None && info.className.isEmpty())
        damaged(QStringLiteral("the class %1 is unknown").arg(candidates.first()));
    classes.insert(uid, info);
    return info;
}

// Decodes the objects a collection refers to. A missing array counts as empty, while an entry that
// is not a reference is an error. Order is kept and nil entries stay in, so keys and values can be
// paired by position.
ArchiveValue::Array KeyedUnarchiver::Private::references(plist_t record, const char *key,
                                                         bool backReference)
{
    ArchiveValue::Array items;
    plist_t array = plist_dict_get_item(record, key);
    if (!array)
        return items;
    if (plist_get_node_type(array) != PLIST_ARRAY)
        damaged(QStringLiteral("%1 is not an array").arg(QLatin1String(key)));
    const std::vector<plist_t> nodes = itemsOf(array);
    items.reserve(nodes.size());
    for (plist_t item : nodes) {
        if (plist_get_node_type(item) != PLIST_UID)
            damaged(QStringLiteral("a collection holds %1 instead of a reference")
                        .arg(typeName(item)));
        std::uint64_t uid = 0;
        plist_get_uid_val(item, &uid);
        items.push_back(resolve(uid, backReference));
    }
    return items;
}

// Leads from a UID to its value. A finished slot answers at once, which is how shared objects come
// out shared. Property-list scalars are converted right here; dictionaries go through
// decodeRecord, with the slot marked InProgress meanwhile so that cycles are noticed.
ArchiveValue KeyedUnarchiver::Private::resolve(std::uint64_t uid, bool backReference)
{
    if (uid >= count)
        damaged(QStringLiteral("reference %1 is out of range (%2 objects)").arg(uid).arg(count));
    // The constructor has checked that object 0 is "$null".
    if (uid == 0)
        return ArchiveValue();
    Slot &slot = table[uid];
    if (slot.state == State::Done)
        return slot.value;
    // Only decodeRecord fills the value of an open slot, and only for a model object. An open slot
    // without an object therefore belongs to a collection that is reached again from its own
    // contents.
    if (slot.state == State::InProgress) {
        // Only a back reference may reach an object still being decoded (the platform's
        // answer); anywhere else it would make an object own itself.
        if (slot.value.kind() != ArchiveValue::Kind::Object)
            damaged(QStringLiteral("a collection contains itself"));
        if (!backReference)
            damaged(QStringLiteral("an object of class %1 contains itself")
                        .arg(slot.value.toObject()->archiveClassName()));
        return slot.value;
    }

    plist_t node = objects[uid];
    if (plist_get_node_type(node) != PLIST_DICT) {
        ArchiveValue value = scalar(node);
        if (value.isNil())
            damaged(QStringLiteral("%1 is not an object").arg(typeName(node)));
        // Number objects follow the rule of inline reals.
        if (value.kind() == ArchiveValue::Kind::Real)
            value = ArchiveValue(admittedReal(value.toDouble(), QStringLiteral("NSNumber"), false));
        slot.value = value;
        slot.state = State::Done;
        return value;
    }

    // Scalars have returned above, so only records count. With a maximum of 2, a root object
    // (depth 0) and one inside it (depth 1) are decoded and a third level is refused.
    if (depth >= maximumDepth || stackRunsLow())
        damaged(QStringLiteral("objects are nested too deeply (%1 levels)").arg(depth));
    // Undoes its work on every way out, exceptions included. The depth drops in either case; the
    // slot is reset only while done is unset, so a later attempt decodes the object afresh.
    struct Enter {
        Private &p;
        std::uint64_t uid;
        bool done = false;
        Enter(Private &p_, std::uint64_t u) : p(p_), uid(u)
        {
            ++p.depth;
            p.table[uid].state = State::InProgress;
        }
        ~Enter()
        {
            --p.depth;
            if (!done)   // a failed decode leaves nothing half made behind
                p.table[uid] = Slot();
        }
    } enter(*this, uid);

    ArchiveValue value = decodeRecord(uid, node, backReference);
    enter.done = true;
    // Overwrites the value recorded for cycles, since awakeAfterUsingCoder may have answered a
    // replacement. Back references resolved in the meantime keep the object made first.
    table[uid].value = value;
    table[uid].state = State::Done;
    return value;
}

// Builds a record's value according to its class. Built-in classes are read from their fixed keys
// right here; for any other class an object is made first and then reads its own keys through the
// owner.
ArchiveValue KeyedUnarchiver::Private::decodeRecord(std::uint64_t uid, plist_t record,
                                                    bool backReference)
{
    plist_t classNode = plist_dict_get_item(record, "$class");
    if (!classNode)
        damaged(QStringLiteral("a dictionary is not an object"));
    const ClassInfo info = classInfo(classNode);

    switch (info.builtin) {
    case Builtin::Array:
        return ArchiveValue::array(references(record, "NS.objects", backReference));
    case Builtin::Set:
        return ArchiveValue::set(references(record, "NS.objects", backReference));
    case Builtin::Dictionary: {
        ArchiveValue::Array keys = references(record, "NS.keys", backReference);
        ArchiveValue::Array values = references(record, "NS.objects", backReference);
        if (keys.size() != values.size())
            damaged(QStringLiteral("a dictionary has %1 keys for %2 values")
                        .arg(keys.size())
                        .arg(values.size()));
        ArchiveValue::Dictionary pairs;
        pairs.reserve(keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i)
            pairs.emplace_back(std::move(keys[i]), std::move(values[i]));
        return ArchiveValue::dictionary(std::move(pairs));
    }
    case Builtin::Null:
        return ArchiveValue::null();
    case Builtin::String: {
        plist_t s = plist_dict_get_item(record, "NS.string");
        if (!s || plist_get_node_type(s) != PLIST_STRING)
            damaged(QStringLiteral("a string object holds no string"));
        return ArchiveValue(stringOf(s));
    }
    case Builtin::Data: {
        plist_t data = plist_dict_get_item(record, "NS.data");
        if (!data || plist_get_node_type(data) != PLIST_DATA)
            damaged(QStringLiteral("a data object holds no data"));
        return scalar(data);
    }
    case Builtin::Value: {
        // A missing or non-integer NS.special leaves kind at 0. Kinds outside 1 to 4 get the
        // rectangle key below for the lookup, and the test after it turns them away.
        plist_t special = plist_dict_get_item(record, "NS.special");
        std::uint64_t kind = 0;
        if (special && plist_get_node_type(special) == PLIST_UINT)
            plist_get_uint_val(special, &kind);
        if (kind == 4)
            return boxedRange(record);
        const char *key = kind == 1 ? "NS.pointval" : kind == 2 ? "NS.sizeval" : "NS.rectval";
        plist_t text = plist_dict_get_item(record, key);
        if (kind < 1 || kind > 3 || !text || plist_get_node_type(text) != PLIST_STRING)
            damaged(QStringLiteral("a boxed value is not a point, size or rectangle"));
        const QString s = stringOf(text);
        const QString valueKey = QLatin1String(key);
        if (kind == 1)
            if (auto p = pointFromString(s))
                return ArchiveValue(admittedGeometry(*p, valueKey));
        if (kind == 2)
            if (auto size = sizeFromString(s))
                return ArchiveValue(admittedGeometry(*size, valueKey));
        if (kind == 3)
            if (auto r = rectFromString(s))
                return ArchiveValue(admittedGeometry(*r, valueKey));
        damaged(QStringLiteral("the boxed value %1 is malformed").arg(quoted(s)));
    }
    case Builtin::None:
        break;
    }

    std::shared_ptr<Archivable> object = ArchiveClassRegistry::make(info.className);
    if (!object)
        damaged(QStringLiteral("the class %1 cannot be made").arg(info.className));
    // Recorded before its keys are read, so references back to it resolve.
    table[uid].value = ArchiveValue(object);
    // Nested objects switch current as well, so it is put back both on return and when decoding
    // throws. awakeAfterUsingCoder still runs with this record current.
    plist_t saved = current;
    current = record;
    struct Restore {
        plist_t &current;
        plist_t saved;
        ~Restore() { current = saved; }
    } restore{current, saved};
    object->initWithCoder(*owner);
    if (auto replacement = object->awakeAfterUsingCoder(*owner))
        return ArchiveValue(replacement);
    return ArchiveValue(object);
}

// Throws unless the data has the frame of a keyed archive. The structure check has to run before
// plist_from_bin, whose parser depends on the limits it sets, and it also ensures that the size
// fits the 32-bit argument.
KeyedUnarchiver::KeyedUnarchiver(const QByteArray &data) : d(std::make_unique<Private>())
{
    d->owner = this;
    BinaryPlistCheck(data).run();
    plist_from_bin(data.constData(), std::uint32_t(data.size()), &d->root);
    if (!d->root)
        notAnArchive(QStringLiteral("the property list cannot be read"));
    if (plist_get_node_type(d->root) != PLIST_DICT)
        notAnArchive(QStringLiteral("no top dictionary"));
    if (!isString(plist_dict_get_item(d->root, "$archiver"), "NSKeyedArchiver"))
        notAnArchive(QStringLiteral("no \"$archiver\""));
    plist_t version = plist_dict_get_item(d->root, "$version");
    if (!version || plist_get_node_type(version) != PLIST_UINT)
        notAnArchive(QStringLiteral("no \"$version\""));
    plist_t objects = plist_dict_get_item(d->root, "$objects");
    if (objects && plist_get_node_type(objects) == PLIST_ARRAY)
        d->objects = itemsOf(objects);
    // Makes sure that the list is not empty and that resolve may take UID 0 for nil.
    if (d->objects.empty() || !isString(d->objects[0], "$null"))
        notAnArchive(QStringLiteral("no \"$objects\""));
    d->current = plist_dict_get_item(d->root, "$top");
    if (!d->current || plist_get_node_type(d->current) != PLIST_DICT)
        notAnArchive(QStringLiteral("no \"$top\""));
    d->count = d->objects.size();
    // The table gets its final size here. resolve holds a reference to a slot, which growing the
    // vector would invalidate.
    d->table.resize(d->count);
}

KeyedUnarchiver::~KeyedUnarchiver() = default;

// Reads the value under "root", the key archivedDataWithRootObject writes. A missing root gives
// nil, not an error.
ArchiveValue KeyedUnarchiver::unarchiveObjectWithData(const QByteArray &data)
{
    KeyedUnarchiver unarchiver(data);
    ArchiveValue root = unarchiver.decodeObject(QStringLiteral("root"));
    unarchiver.finishDecoding();
    return root;
}

// Turns an ArchiveError into an empty optional, with the message in error if one is given; other
// exceptions pass through. An optional holding nil means that the archive was read and its root
// was nil or missing.
std::optional<ArchiveValue> KeyedUnarchiver::unarchiveTopLevelObjectWithData(const QByteArray &data,
                                                                             QString *error)
{
    try {
        return unarchiveObjectWithData(data);
    } catch (const ArchiveError &e) {
        if (error)
            *error = e.message();
        return std::nullopt;
    }
}

// Puts the key in front of a message that does not know it. It must not return: callers such as
// decodeString have no return statement after it.
void KeyedUnarchiver::rethrowForKey(const QString &key, const ArchiveError &error)
{
    throw ArchiveError(QStringLiteral("Key %1: %2").arg(quoted(key), error.message()));
}

// Drops the cached classes, as they were chosen under the old aliases. Objects already decoded
// keep the class they were made with.
void KeyedUnarchiver::setClass(const QString &className, const QString &codedName)
{
    d->aliases.insert(codedName, className);
    d->classes.clear();
}

void KeyedUnarchiver::setMaximumDepth(int depth)
{
    d->maximumDepth = depth;
}

void KeyedUnarchiver::setAllowedClasses(const QStringList &classNames)
{
    d->allowed = QSet<QString>(classNames.begin(), classNames.end());
}

std::uint64_t KeyedUnarchiver::objectCount() const
{
    return d->count;
}

int KeyedUnarchiver::maximumDepth() const
{
    return d->maximumDepth;
}

// True for a stored nil as well, because the key then holds a reference to UID 0.
bool KeyedUnarchiver::containsValueForKey(const QString &key) const
{
    return d->valueForKey(key) != nullptr;
}

QStringList KeyedUnarchiver::allKeys() const
{
    QStringList keys;
    if (!d->current)
        return keys;
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(d->current, &it);
    for (;;) {
        char *key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(d->current, it, &key, &value);
        if (!key)
            break;
        QString k = QString::fromUtf8(key);
        std::free(key);
        // Leaves out the archive's own entry and undoes escapedKey: a stored "$$size" is answered
        // as "$size", which finds the same entry when passed to a decode call.
        if (k == QLatin1String("$class"))
            continue;
        if (k.startsWith(QLatin1String("$$")))
            k.remove(0, 1);
        keys.append(k);
    }
    std::free(it);
    return keys;
}

namespace {

// An inline number for decodeBool/Integer/Double: missing is nil, other types an error.
ArchiveValue inlineNumber(plist_t node, const QString &key, const char *expected)
{
    if (!node)
        return ArchiveValue();
    const plist_type t = plist_get_node_type(node);
    if (t != PLIST_BOOLEAN && t != PLIST_UINT && t != PLIST_REAL)
        throw ArchiveError(QStringLiteral("Key %1: expected %2 but found %3")
                               .arg(quoted(key), QLatin1String(expected), typeName(node)));
    return scalar(node);
}

} // namespace

bool KeyedUnarchiver::decodeBool(const QString &key)
{
    ArchiveValue v = inlineNumber(d->valueForKey(key), key, "a boolean");
    return v.isNil() ? false : v.toBool();
}

std::int64_t KeyedUnarchiver::decodeInteger(const QString &key)
{
    ArchiveValue v = inlineNumber(d->valueForKey(key), key, "an integer");
    if (v.isNil())
        return 0;
    // The conversion does not know the key, so its error is caught and thrown again with the key
    // named.
    try {
        return v.toInteger();
    } catch (const ArchiveError &e) {
        rethrowForKey(key, e);
    }
}

// The range is tested on 64 bits before narrowing, so 3000000000 is an error instead of turning
// into some other int.
int KeyedUnarchiver::decodeInt(const QString &key)
{
    const std::int64_t v = decodeInteger(key);
    if (v < INT_MIN || v > INT_MAX)
        throw ArchiveError(
            QStringLiteral("Key %1: the integer %2 is out of range").arg(quoted(key)).arg(v));
    return int(v);
}


double KeyedUnarchiver::decodeDouble(const QString &key)
{
    ArchiveValue v = inlineNumber(d->valueForKey(key), key, "a real number");
    return v.isNil() ? 0.0 : admittedReal(v.toDouble(), key, false);
}

double KeyedUnarchiver::decodeDoubleOrInfinity(const QString &key)
{
    ArchiveValue v = inlineNumber(d->valueForKey(key), key, "a real number");
    return v.isNil() ? 0.0 : admittedReal(v.toDouble(), key, true);
}

// Reads the number by decodeDouble's rules, then refuses what lies beyond the range of a float,
// since converting such a value is undefined.
float KeyedUnarchiver::decodeFloat(const QString &key)
{
    const double v = decodeDouble(key);
    if (std::isfinite(v) && std::fabs(v) > double(FLT_MAX))
        throw ArchiveError(
            QStringLiteral("Key %1: the number %2 is out of range").arg(quoted(key)).arg(v));
    return float(v);
}

namespace {

// Shared by the three geometry readers: parse turns the text into an optional T, and the matching
// admittedGeometry overload then checks each number. A missing key gives T(); a value of another
// type and text that does not parse are errors that name the key.
template <class T, class Parse>
T decodeGeometry(plist_t node, const QString &key, const char *what, Parse parse)
{
    if (!node)
        return T();
    if (plist_get_node_type(node) != PLIST_STRING)
        throw ArchiveError(QStringLiteral("Key %1: expected %2 but found %3")
                               .arg(quoted(key), QLatin1String(what), typeName(node)));
    const QString text = stringOf(node);
    if (auto value = parse(text))
        return admittedGeometry(*value, key);
    throw ArchiveError(QStringLiteral("Key %1: %2 is not %3")
                           .arg(quoted(key), quoted(text), QLatin1String(what)));
}

} // namespace

Point KeyedUnarchiver::decodePoint(const QString &key)
{
    return decodeGeometry<Point>(d->valueForKey(key), key, "a point", pointFromString);
}

Size KeyedUnarchiver::decodeSize(const QString &key)
{
    return decodeGeometry<Size>(d->valueForKey(key), key, "a size", sizeFromString);
}

Rect KeyedUnarchiver::decodeRect(const QString &key)
{
    return decodeGeometry<Rect>(d->valueForKey(key), key, "a rectangle", rectFromString);
}

// Serves callers that do not know how a key was written. inlined tells whether the value sat
// directly under the key; for a reference or a missing key it is false and decodeObject takes
// over, which gives nil for the missing one.
ArchiveValue KeyedUnarchiver::decodeStoredValue(const QString &key, bool *inlined)
{
    plist_t node = d->valueForKey(key);
    *inlined = node && plist_get_node_type(node) != PLIST_UID;
    if (!*inlined)
        return decodeObject(key);
    const plist_type type = plist_get_node_type(node);
    // Goes through decodeDouble for its finite test and its limit, which scalar does not apply.
    if (type == PLIST_REAL)
        return ArchiveValue(decodeDouble(key));
    if (type != PLIST_BOOLEAN && type != PLIST_UINT && type != PLIST_STRING && type != PLIST_DATA)
        throw ArchiveError(QStringLiteral("Key %1: %2 is no value of a key").arg(quoted(key), typeName(node)));
    return scalar(node);
}

ArchiveValue KeyedUnarchiver::decodeObject(const QString &key)
{
    return d->decodeReference(key, false);
}

// Differs from decodeObject for objects still being decoded: a child asking for its parent gets
// the parent, whose keys may not all be read yet, where decodeObject throws.
ArchiveValue KeyedUnarchiver::decodeBackReference(const QString &key)
{
    return d->decodeReference(key, true);
}

// A missing key is nil, but an inline value is refused: what encodeInteger stored directly under a
// key cannot be read as an object.
ArchiveValue KeyedUnarchiver::Private::decodeReference(const QString &key, bool backReference)
{
    plist_t node = valueForKey(key);
    if (!node)
        return ArchiveValue();
    if (plist_get_node_type(node) != PLIST_UID)
        throw ArchiveError(QStringLiteral("Key %1: expected an object but found %2")
                               .arg(quoted(key), typeName(node)));
    std::uint64_t uid = 0;
    plist_get_uid_val(node, &uid);
    return resolve(uid, backReference);
}

QString KeyedUnarchiver::decodeString(const QString &key)
{
    // Stays outside the try, so errors from decoding the object itself pass unchanged; only a
    // failed conversion gets the key added here.
    ArchiveValue v = decodeObject(key);
    try {
        return v.toString();
    } catch (const ArchiveError &e) {
        rethrowForKey(key, e);
    }
}

QByteArray KeyedUnarchiver::decodeData(const QString &key)
{
    ArchiveValue v = decodeObject(key);
    try {
        return v.toData();
    } catch (const ArchiveError &e) {
        rethrowForKey(key, e);
    }
}

QStringList KeyedUnarchiver::decodeStringArray(const QString &key)
{
    ArchiveValue v = decodeObject(key);
    try {
        // A stored nil and a missing key both give an empty list.
        return v.isNil() ? QStringList() : v.toStringList();
    } catch (const ArchiveError &e) {
        rethrowForKey(key, e);
    }
}

// Without a current dictionary, later decode calls find no keys and answer as they do for missing
// ones.
void KeyedUnarchiver::finishDecoding()
{
    d->current = nullptr;
}

} // namespace qm
