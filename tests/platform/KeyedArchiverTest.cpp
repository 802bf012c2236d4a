/*
 * Checks that object graphs written by KeyedArchiver come back through KeyedUnarchiver with equal
 * values and the same sharing, and that damaged data ends in an error instead of a crash. Classes
 * are registered once before the first test, because decoding turns archived class names into
 * objects through the registry. Most damage is made by taking a good archive, editing its property
 * list with libplist and decoding the result; nestedArrays() writes raw bytes for structures a
 * parser should not even be given. Python's plistlib acts as an independent reader and writer of
 * the same format.
 */
#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include "../../fuzz/KeyedArchiveFuzzClasses.h"
#include "platform/ArchiveClassRegistry.h"
#include "platform/ArchiveError.h"
#include "platform/BinaryPlistWriter.h"
#include "platform/GeometryStrings.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

using qm::ArchiveError;
using qm::ArchiveValue;
using qm::KeyedArchiver;
using qm::KeyedUnarchiver;
using qmfuzz::FuzzNode;

namespace {

// Replaces itself by one shared instance when decoded.
class Singleton : public qm::Archivable {
public:
    static std::shared_ptr<Singleton> shared()
    {
        // One instance for the whole run. The registered factory makes fresh objects, so a decoded
        // object equal to this one proves that the replacement took place.
        static auto instance = std::make_shared<Singleton>();
        return instance;
    }
    // Must match the name registered in SetUpTestSuite, or decoding could not find the factory.
    QString archiveClassName() const override { return QStringLiteral("TestSingleton"); }
    void encodeWithCoder(KeyedArchiver &) override {}
    void initWithCoder(KeyedUnarchiver &) override {}
    std::shared_ptr<qm::Archivable> awakeAfterUsingCoder(KeyedUnarchiver &) override
    {
        // What is returned here takes the place of the freshly decoded object wherever the archive
        // refers to it.
        return shared();
    }
};

// Named as an old document would name it.
class LegacyLeaf : public FuzzNode {
public:
    // Only the archived name differs from a FuzzNode. This class itself is not registered, so what
    // comes back is of whichever class the name leads to.
    explicit LegacyLeaf(QString archivedName) : m_name(std::move(archivedName)) {}
    QString archiveClassName() const override { return m_name; }

private:
    QString m_name;
};

class KeyedArchiverTest : public testing::Test {
protected:
    // Runs once, before the first test of the suite.
    static void SetUpTestSuite()
    {
        qmfuzz::registerFuzzClasses();
        qm::ArchiveClassRegistry::registerClass(QStringLiteral("TestSingleton"),
                                                QStringLiteral("NSObject"),
                                                [] { return std::make_shared<Singleton>(); });
    }

    static std::shared_ptr<FuzzNode> node(const QString &name)
    {
        auto n = std::make_shared<FuzzNode>();
        n->name = name;
        return n;
    }

    static ArchiveValue roundTrip(const ArchiveValue &value)
    {
        return KeyedUnarchiver::unarchiveObjectWithData(
            KeyedArchiver::archivedDataWithRootObject(value));
    }

    // An archive changed at the property-list level.
    template <class Edit>
    static QByteArray edited(const QByteArray &archive, Edit edit)
    {
        // Stays null if the bytes cannot be parsed, which the expectation below reports.
        plist_t root = nullptr;
        plist_from_bin(archive.constData(), uint32_t(archive.size()), &root);
        EXPECT_NE(root, nullptr);
        // The edit works on the tree in place. Nodes it sets or appends pass into the tree's
        // ownership, so they are freed with the root and must not be freed by the edit.
        edit(root);
        char *bytes = nullptr;
        uint32_t length = 0;
        plist_to_bin(root, &bytes, &length);
        // Copies the bytes, so libplist's buffer and the tree can both be released before
        // returning.
        QByteArray result(bytes, length);
        plist_to_bin_free(bytes);
        plist_free(root);
        return result;
    }

    // The index is the same number a UID carries: 0 is "$null" and 1 is the first object encoded,
    // the root in these tests. The node still belongs to the tree.
    static plist_t object(plist_t root, uint32_t index)
    {
        return plist_array_get_item(plist_dict_get_item(root, "$objects"), index);
    }

    static plist_t classRecord(plist_t root, const char *className)
    {
        plist_t objects = plist_dict_get_item(root, "$objects");
        for (uint32_t i = 0; i < plist_array_get_size(objects); ++i) {
            plist_t o = plist_array_get_item(objects, i);
            // "$objects" also holds plain strings and numbers, which have no keys to look up.
            if (plist_get_node_type(o) != PLIST_DICT)
                continue;
            // Encoded objects are dictionaries too, but only class records carry "$classname".
            plist_t name = plist_dict_get_item(o, "$classname");
            if (name && plist_string_val_compare(name, className) == 0)
                return o;
        }
        // Does not stop the test, so the caller goes on with a null record.
        ADD_FAILURE() << "no class record " << className;
        return nullptr;
    }

    // For data that must fail: a successful decode is itself a test failure, and the message is
    // returned for a closer look.
    static QString errorOf(const QByteArray &data)
    {
        QString error;
        EXPECT_FALSE(KeyedUnarchiver::unarchiveTopLevelObjectWithData(data, &error).has_value());
        return error;
    }
};

TEST_F(KeyedArchiverTest, ScalarKeysRoundTripExactly)
{
    // The last character lies outside the Basic Multilingual Plane and takes two UTF-16 units, so
    // a split or lost surrogate would show.
    auto n = node(QStringLiteral("Grüße ✓ 𝄞"));
    n->count = std::numeric_limits<std::int64_t>::min();
    n->small = -7;
    // This sum is not the double nearest to 0.3, so rounding to a few digits on the way would be
    // noticed.
    n->weight = 0.1 + 0.2;
    n->zoom = 0.1f;
    n->flag = true;
    n->offset = {0.1, -3e-7};
    // The largest value that passes unclamped, beside the smallest positive double.
    n->size = {KeyedUnarchiver::kMaximumReal, 5e-324};
    n->frame = qm::Rect(-0.0, 2.5, 1.0 / 3, 123456789.125);
    // The length is given because the second byte is zero and would otherwise end the data after
    // "a".
    n->blob = QByteArray("a\0b\xff", 4);
    n->tags = {QStringLiteral("x"), QString()};

    auto back = roundTrip(n).toObjectOfClass<FuzzNode>();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, n->name);
    EXPECT_EQ(back->count, n->count);
    EXPECT_EQ(back->small, -7);
    EXPECT_EQ(back->weight, 0.1 + 0.2);
    EXPECT_EQ(back->zoom, 0.1f);
    EXPECT_TRUE(back->flag);
    EXPECT_EQ(back->offset, n->offset);
    EXPECT_EQ(back->size, n->size);
    EXPECT_EQ(back->frame, n->frame);
    // Checked apart because -0.0 == 0.0, so comparing the rectangles would not notice a lost sign.
    EXPECT_TRUE(std::signbit(back->frame.origin.x));
    EXPECT_EQ(back->blob, n->blob);
    // A null QString equals an empty one, so this holds whichever of the two comes back.
    EXPECT_EQ(back->tags, (QStringList{QStringLiteral("x"), QString()}));
}

TEST_F(KeyedArchiverTest, ObjectValuesRoundTrip)
{
    const auto inner = ArchiveValue::array({1, 2.5, true, "s", ArchiveValue::null()});
    // 9007199254740993 is 2^53 + 1, which a double cannot hold; an integer that passed through a
    // real would come back as a neighbour.
    const ArchiveValue cases[] = {
        ArchiveValue(std::int64_t(9007199254740993)),
        ArchiveValue(-0.5),
        ArchiveValue(false),
        ArchiveValue(QString()),
        ArchiveValue(QByteArray()),
        ArchiveValue::null(),
        ArchiveValue(qm::Point(1.5, -2)),
        ArchiveValue(qm::Size(0.1, 1e-9)),
        ArchiveValue(qm::Rect(1, 2, 3, 4)),
        ArchiveValue::array({}),
        ArchiveValue::set({"a", "b"}),
        ArchiveValue::dictionary({{"k", inner}, {7, "seven"}, {"nested", ArchiveValue::dictionary({})}}),
    };
    for (const auto &value : cases)
        EXPECT_EQ(roundTrip(value), value) << ArchiveValue::kindName(value.kind()).toStdString();
    // Nil means no object and is a different thing from the null object in the list above.
    EXPECT_TRUE(roundTrip(ArchiveValue()).isNil());
    // An empty set has no members to show what it was, so its kind has to come from the archive.
    EXPECT_EQ(roundTrip(ArchiveValue::set({})).kind(), ArchiveValue::Kind::Set);
}

TEST_F(KeyedArchiverTest, MissingKeysGiveDefaults)
{
    KeyedArchiver archiver;
    // "root" is the one key written; everything else asked for below is absent.
    archiver.encodeObject(node(QStringLiteral("n")), QStringLiteral("root"));
    KeyedUnarchiver u(archiver.encodedData());
    const QString missing = QStringLiteral("missing");
    EXPECT_FALSE(u.containsValueForKey(missing));
    EXPECT_TRUE(u.containsValueForKey(QStringLiteral("root")));
    EXPECT_FALSE(u.decodeBool(missing));
    EXPECT_EQ(u.decodeInteger(missing), 0);
    EXPECT_EQ(u.decodeDouble(missing), 0.0);
    EXPECT_EQ(u.decodeFloat(missing), 0.0f);
    EXPECT_EQ(u.decodeRect(missing), qm::Rect());
    EXPECT_TRUE(u.decodeObject(missing).isNil());
    // Null and not merely empty, so a reader can tell a missing string from one stored as empty.
    EXPECT_TRUE(u.decodeString(missing).isNull());
    EXPECT_TRUE(u.decodeStringArray(missing).isEmpty());
    EXPECT_EQ(u.decodeObjectOfClass<FuzzNode>(missing), nullptr);
    EXPECT_TRUE(u.decodeArrayOfObjectsOfClass<FuzzNode>(missing).empty());
}

TEST_F(KeyedArchiverTest, TopLevelKeysBesideRootAndDollarKeys)
{
    KeyedArchiver archiver;
    archiver.encodeInt(23000, QStringLiteral("documentVersion"));
    // The format uses "$class" and "$top" for itself. As caller's keys they must come back
    // unchanged and not be taken for the archive's own entries.
    archiver.encodeObject(QStringLiteral("Name"), QStringLiteral("$class"));
    archiver.encodeBool(true, QStringLiteral("$top"));
    KeyedUnarchiver u(archiver.encodedData());
    EXPECT_EQ(u.decodeInt(QStringLiteral("documentVersion")), 23000);
    EXPECT_EQ(u.decodeString(QStringLiteral("$class")), QStringLiteral("Name"));
    EXPECT_TRUE(u.decodeBool(QStringLiteral("$top")));
    // Keys are listed in the order in which they were encoded.
    EXPECT_EQ(u.allKeys(), (QStringList{QStringLiteral("documentVersion"), QStringLiteral("$class"),
                                        QStringLiteral("$top")}));
}

TEST_F(KeyedArchiverTest, SharedAndCyclicObjectsComeBackShared)
{
    auto root = node(QStringLiteral("root"));
    auto child = node(QStringLiteral("child"));
    auto common = node(QStringLiteral("common"));
    child->parent = root;           // back reference to an object being decoded
    child->shared = common;
    root->shared = common;
    // The same child is reached three ways: twice from this list and once from the named entry
    // below. The common node is reached from both nodes and from inside a plain collection.
    root->children = {child, child};
    root->named = {{QStringLiteral("c"), child}};
    root->extra = ArchiveValue::array({common});

    auto back = roundTrip(root).toObjectOfClass<FuzzNode>();
    ASSERT_TRUE(back);
    ASSERT_EQ(back->children.size(), 2u);
    auto c = back->children[0];
    // These compare pointers, so an equal copy would not pass.
    EXPECT_EQ(c, back->children[1]);
    EXPECT_EQ(c, back->named.at(0).second);
    // The parent is held weakly and can be locked here because back keeps the root alive.
    EXPECT_EQ(c->parent.lock(), back);
    EXPECT_EQ(c->shared, back->shared);
    EXPECT_EQ(back->extra.toArray().at(0).toObject(), back->shared);
    EXPECT_EQ(back->shared->name, QStringLiteral("common"));
}

TEST_F(KeyedArchiverTest, TemporaryObjectsAreNotConfusedWithLaterOnes)
{
    // Each temporary dies after encoding; its address may come back for the next one.
    KeyedArchiver archiver;
    for (int i = 0; i < 20; ++i)
        archiver.encodeObject(ArchiveValue::array({node(QString::number(i))}), QString::number(i));
    KeyedUnarchiver u(archiver.encodedData());
    for (int i = 0; i < 20; ++i) {
        auto items = u.decodeArrayOfObjectsOfClass<FuzzNode>(QString::number(i));
        ASSERT_EQ(items.size(), 1u);
        // If objects were told apart by address alone, a reused address would give an earlier
        // number's name here.
        EXPECT_EQ(items[0]->name, QString::number(i));
    }
}

TEST_F(KeyedArchiverTest, RenamedClassesDecodeAsTheirReplacements)
{
    KeyedArchiver archiver;
    archiver.encodeObject(std::make_shared<LegacyLeaf>(QStringLiteral("FuzzOldLeaf")),
                          QStringLiteral("registryAlias"));
    archiver.encodeObject(std::make_shared<LegacyLeaf>(QStringLiteral("FuzzRenamed")),
                          QStringLiteral("instanceAlias"));
    const QByteArray data = archiver.encodedData();

    KeyedUnarchiver u(data);
    // The replacement comes first and the archived name second. The mapping belongs to this
    // unarchiver alone, as the plain one below shows; "FuzzOldLeaf" needs none because the
    // registry already knows it.
    u.setClass(QStringLiteral("FuzzLeaf"), QStringLiteral("FuzzRenamed"));
    auto a = u.decodeObjectOfClass<FuzzNode>(QStringLiteral("registryAlias"));
    auto b = u.decodeObjectOfClass<FuzzNode>(QStringLiteral("instanceAlias"));
    EXPECT_EQ(a->archiveClassName(), QStringLiteral("FuzzLeaf"));
    EXPECT_EQ(b->archiveClassName(), QStringLiteral("FuzzLeaf"));

    // Without the mapping the name is unknown, and its "$classes" chain names no
    // registered class either.
    KeyedUnarchiver plain(data);
    EXPECT_THROW(plain.decodeObject(QStringLiteral("instanceAlias")), ArchiveError);
}

TEST_F(KeyedArchiverTest, UnknownSubclassFallsBackToRegisteredSuperclass)
{
    QByteArray data = KeyedArchiver::archivedDataWithRootObject(std::make_shared<qmfuzz::FuzzLeaf>());
    // Renames the class and puts the new name at the head of its chain, which then reads
    // FuzzFutureLeaf, FuzzLeaf, FuzzNode, FuzzBase, NSObject, as if written by a program with one
    // more subclass.
    data = edited(data, [](plist_t root) {
        plist_t record = classRecord(root, "FuzzLeaf");
        plist_dict_set_item(record, "$classname", plist_new_string("FuzzFutureLeaf"));
        plist_t chain = plist_dict_get_item(record, "$classes");
        plist_array_insert_item(chain, plist_new_string("FuzzFutureLeaf"), 0);
    });
    auto back = KeyedUnarchiver::unarchiveObjectWithData(data).toObjectOfClass<FuzzNode>();
    ASSERT_TRUE(back);
    // The nearest registered ancestor is taken, not a more distant one such as FuzzNode.
    EXPECT_EQ(back->archiveClassName(), QStringLiteral("FuzzLeaf"));
}

TEST_F(KeyedArchiverTest, ReplacementAfterDecodingIsWhatReaderSees)
{
    // Two separate instances are encoded, so the equality below cannot come from sharing within
    // the archive.
    auto root = ArchiveValue::array({std::make_shared<Singleton>(), std::make_shared<Singleton>()});
    auto back = roundTrip(root).toArray();
    EXPECT_EQ(back.at(0).toObject(), Singleton::shared());
    EXPECT_EQ(back.at(1).toObject(), Singleton::shared());
}

TEST_F(KeyedArchiverTest, WrongTypesAreErrorsNamingTheKey)
{
    auto n = node(QStringLiteral("n"));
    n->count = std::int64_t(1) << 40;
    n->weight = 1e300;
    KeyedArchiver archiver;
    archiver.encodeObject(n, QStringLiteral("root"));
    archiver.encodeObject(QStringLiteral("text"), QStringLiteral("string"));
    archiver.encodeInt(5, QStringLiteral("number"));
    // The zeros only create the keys; the edit below overwrites both values.
    archiver.encodeDouble(0, QStringLiteral("nan"));
    archiver.encodeDouble(0, QStringLiteral("huge"));
    archiver.encodeObject(QStringLiteral("{1, 2"), QStringLiteral("badPoint"));
    // The archiver writes neither a NaN nor a real past its limit: they are put in directly.
    KeyedUnarchiver u(edited(archiver.encodedData(), [](plist_t root) {
        plist_t top = plist_dict_get_item(root, "$top");
        plist_dict_set_item(top, "nan", plist_new_real(std::nan("")));
        // The lowest 64-bit integer is about -9.22e18, so this real has no integer counterpart.
        plist_dict_set_item(top, "huge", plist_new_real(-1e19));
    }));

    struct Case {
        const char *name;
        std::function<void()> read;
    };
    // Each entry makes one read that must fail. They share one unarchiver, so a failed read must
    // also leave it usable for the next.
    const Case cases[] = {
        {"int from string", [&] { u.decodeInt(QStringLiteral("string")); }},
        {"bool from object", [&] { u.decodeBool(QStringLiteral("root")); }},
        {"string from integer", [&] { u.decodeString(QStringLiteral("number")); }},
        {"object of other class", [&] { u.decodeObjectOfClass<Singleton>(QStringLiteral("root")); }},
        {"class from string", [&] { u.decodeObjectOfClass<FuzzNode>(QStringLiteral("string")); }},
        {"array from string", [&] { u.decodeArrayOfObjectsOfClass<FuzzNode>(QStringLiteral("string")); }},
        {"point from integer", [&] { u.decodePoint(QStringLiteral("number")); }},
        {"malformed point", [&] { u.decodePoint(QStringLiteral("badPoint")); }},
        {"integer from NaN", [&] { u.decodeInteger(QStringLiteral("nan")); }},
        {"integer past 64 bits", [&] { u.decodeInteger(QStringLiteral("huge")); }},
    };
    for (const auto &c : cases) {
        // Caught by hand, so that the message can be checked as well as the exception type.
        try {
            c.read();
            ADD_FAILURE() << c.name << ": no error";
        } catch (const ArchiveError &e) {
            EXPECT_FALSE(e.message().isEmpty()) << c.name;
        }
    }

    // Ranges checked inside an object as well.
    KeyedArchiver narrow;
    narrow.encodeInteger(std::int64_t(1) << 40, QStringLiteral("small"));
    narrow.encodeDouble(1e300, QStringLiteral("zoom"));
    KeyedUnarchiver v(narrow.encodedData());
    // 2^40 does not fit a 32-bit int, so the narrow read throws, while the 64-bit read on the next
    // line returns it whole.
    EXPECT_THROW(v.decodeInt(QStringLiteral("small")), ArchiveError);
    EXPECT_EQ(v.decodeInteger(QStringLiteral("small")), std::int64_t(1) << 40);
    // (A real past the limit was written as the limit, which a float holds.)
    EXPECT_EQ(v.decodeFloat(QStringLiteral("zoom")), float(KeyedUnarchiver::kMaximumReal));
    EXPECT_EQ(v.decodeDouble(QStringLiteral("zoom")), KeyedUnarchiver::kMaximumReal);
}

TEST_F(KeyedArchiverTest, NumbersConvertLikeThePlatform)
{
    KeyedArchiver archiver;
    archiver.encodeDouble(-2.75, QStringLiteral("real"));
    archiver.encodeBool(true, QStringLiteral("bool"));
    archiver.encodeInteger(3, QStringLiteral("int"));
    KeyedUnarchiver u(archiver.encodedData());
    // Truncates toward zero; rounding down would give -3.
    EXPECT_EQ(u.decodeInt(QStringLiteral("real")), -2);
    EXPECT_EQ(u.decodeDouble(QStringLiteral("bool")), 1.0);
    EXPECT_EQ(u.decodeDouble(QStringLiteral("int")), 3.0);
    // A stored 3 reads as true, so a nonzero integer need not be exactly 1.
    EXPECT_TRUE(u.decodeBool(QStringLiteral("int")));
}

// One rule for every real read: a NaN or an infinity is damage (infinite bounds of intervals
// apart), a finite value beyond kMaximumReal reads as that limit. The writer never writes
// what the reader refuses.
TEST_F(KeyedArchiverTest, RealsAreFiniteAndWithinTheLimit)
{
    KeyedArchiver archiver;
    // Both values are placeholders that withTop replaces before decoding.
    archiver.encodeDouble(1, QStringLiteral("real"));
    archiver.encodePoint({1, 2}, QStringLiteral("point"));
    const QByteArray plain = archiver.encodedData();
    // Starts from the same unedited archive on each call, so one case cannot affect another. The
    // value node passes to the tree, which means a node serves for a single call.
    auto withTop = [&](const char *key, plist_t value) {
        return edited(plain, [&](plist_t root) { plist_dict_set_item(plist_dict_get_item(root, "$top"), key, value); });
    };
    const double max = KeyedUnarchiver::kMaximumReal;
    const double inf = std::numeric_limits<double>::infinity();
    for (double v : {std::nan(""), inf, -inf}) {
        KeyedUnarchiver u(withTop("real", plist_new_real(v)));
        EXPECT_THROW(u.decodeDouble(QStringLiteral("real")), ArchiveError) << v;
        EXPECT_THROW(u.decodeFloat(QStringLiteral("real")), ArchiveError) << v;
        // The variant for interval bounds lets both infinities through but still refuses a NaN.
        if (std::isinf(v))
            EXPECT_EQ(u.decodeDoubleOrInfinity(QStringLiteral("real")), v);
        else
            EXPECT_THROW(u.decodeDoubleOrInfinity(QStringLiteral("real")), ArchiveError) << v;
    }
    for (double v : {1e308, -1.5 * max}) {
        KeyedUnarchiver u(withTop("real", plist_new_real(v)));
        // Finite values past the limit keep their sign: 1e308 reads as max and -1.5 * max as -max.
        EXPECT_EQ(u.decodeDouble(QStringLiteral("real")), std::copysign(max, v));
        EXPECT_EQ(u.decodeDoubleOrInfinity(QStringLiteral("real")), std::copysign(max, v));
    }
    // Coordinates are stored as text, so the rule has to hold for spelled-out values as well.
    for (const char *text : {"{nan, 2}", "{1, inf}", "{-infinity, 0}"}) {
        KeyedUnarchiver u(withTop("point", plist_new_string(text)));
        EXPECT_THROW(u.decodePoint(QStringLiteral("point")), ArchiveError) << text;
    }
    // Number objects alike.
    ArchiveValue::Array reals;
    for (double v : {std::nan(""), inf, 1e308})
        reals.emplace_back(v);
    const QByteArray objects = KeyedArchiver::archivedDataWithRootObject(ArchiveValue::array(reals));
    // The third element is the 1e308, which comes back as the limit.
    EXPECT_EQ(roundTrip(ArchiveValue::array(reals)).toArray()[2].toDouble(), max);
    for (double v : {std::nan(""), inf}) {
        // The archiver does not write such values itself, so the first real found in "$objects" is
        // swapped for the bad one. One bad number is enough to make the whole decode fail.
        const QByteArray data = edited(objects, [v](plist_t root) {
            plist_t all = plist_dict_get_item(root, "$objects");
            for (uint32_t i = 0; i < plist_array_get_size(all); ++i)
                if (plist_get_node_type(plist_array_get_item(all, i)) == PLIST_REAL) {
                    plist_array_set_item(all, plist_new_real(v), i);
                    break;
                }
        });
        EXPECT_FALSE(errorOf(data).isEmpty()) << v;
    }
    KeyedUnarchiver huge(withTop("point", plist_new_string("{1e300, -2e15}")));
    // Each coordinate is limited separately, here to opposite ends of the range.
    EXPECT_EQ(huge.decodePoint(QStringLiteral("point")), qm::Point(max, -max));

    // The writing side of the rule: a NaN is stored as 0 and an excessive value as the limit with
    // its sign. In points and rectangles this is done per component, so {NaN, 1e300} becomes {0,
    // max}.
    KeyedArchiver writer;
    writer.encodeDouble(std::nan(""), QStringLiteral("nan"));
    writer.encodeDouble(1e308, QStringLiteral("huge"));
    writer.encodeDouble(-inf, QStringLiteral("infinite"));
    writer.encodeFloat(inf, QStringLiteral("float"));
    writer.encodePoint({std::nan(""), 1e300}, QStringLiteral("point"));
    writer.encodeObject(ArchiveValue(qm::Rect(inf, 0, 1, std::nan(""))), QStringLiteral("boxed"));
    // Keeps the infinity, unlike encodeDouble above, which turned -inf into -max; a NaN still
    // becomes 0 in either.
    writer.encodeDoubleOrInfinity(inf, QStringLiteral("bound"));
    writer.encodeDoubleOrInfinity(std::nan(""), QStringLiteral("nanBound"));
    KeyedUnarchiver read(writer.encodedData());
    EXPECT_EQ(read.decodeDouble(QStringLiteral("nan")), 0);
    EXPECT_EQ(read.decodeDouble(QStringLiteral("huge")), max);
    EXPECT_EQ(read.decodeDouble(QStringLiteral("infinite")), -max);
    EXPECT_EQ(read.decodeFloat(QStringLiteral("float")), float(max));
    EXPECT_EQ(read.decodePoint(QStringLiteral("point")), qm::Point(0, max));
    EXPECT_EQ(read.decodeObject(QStringLiteral("boxed")).toRect(), qm::Rect(max, 0, 1, 0));
    EXPECT_EQ(read.decodeDoubleOrInfinity(QStringLiteral("bound")), inf);
    EXPECT_EQ(read.decodeDoubleOrInfinity(QStringLiteral("nanBound")), 0);
}

TEST_F(KeyedArchiverTest, DamagedArchivesAreErrors)
{
    auto root = node(QStringLiteral("root"));
    root->children = {node(QStringLiteral("child"))};
    const QByteArray good = KeyedArchiver::archivedDataWithRootObject(root);
    // Shows that the unedited archive is sound, so the failures below come from the edits.
    ASSERT_NO_THROW(KeyedUnarchiver::unarchiveObjectWithData(good));

    // Points an entry at another object; 9999 lies far past the end of this small "$objects"
    // array.
    auto setUid = [](plist_t dict, const char *key, uint64_t uid) {
        plist_dict_set_item(dict, key, plist_new_uid(uid));
    };
    struct Case {
        const char *name;
        QByteArray data;
        const char *message;   // part of the error
    };
    // One defect per entry, from data that is no property list at all to single broken references.
    // The message fragment ties the failure to the intended check, since an error for some other
    // reason would not contain it.
    const Case cases[] = {
        {"empty", QByteArray(), "not a keyed archive"},
        {"not a plist", QByteArray("hello, this is not a property list at all"), "not a keyed archive"},
        {"xml text", QByteArray("<?xml version=\"1.0\"?><plist><dict/></plist>"), "not a keyed archive"},
        {"plist without archive keys",
         edited(good, [](plist_t r) { plist_dict_remove_item(r, "$archiver"); }), "$archiver"},
        {"objects without $null",
         edited(good, [](plist_t r) { plist_array_set_item(plist_dict_get_item(r, "$objects"), plist_new_string("x"), 0); }),
         "$objects"},
        {"uid out of range",
         edited(good, [&](plist_t r) { setUid(plist_dict_get_item(r, "$top"), "root", 9999); }), "out of range"},
        {"class uid out of range",
         edited(good, [&](plist_t r) { setUid(object(r, 1), "$class", 9999); }), "out of range"},
        {"unknown class",
         edited(good, [](plist_t r) {
             // The superclass chain is emptied too; otherwise decoding would fall back to a
             // registered ancestor and succeed.
             plist_t rec = classRecord(r, "FuzzNode");
             plist_dict_set_item(rec, "$classname", plist_new_string("Evil"));
             plist_dict_set_item(rec, "$classes", plist_new_array());
         }),
         "unknown"},
        {"class record without name",
         edited(good, [](plist_t r) { plist_dict_remove_item(classRecord(r, "FuzzNode"), "$classname");
         }),
         "class name"},
        {"object without class",
         edited(good, [](plist_t r) { plist_dict_remove_item(object(r, 1), "$class"); }), "not an object"},
        {"key holding an inline value where an object belongs",
         edited(good, [](plist_t r) { plist_dict_set_item(plist_dict_get_item(r, "$top"), "root", plist_new_uint(1)); }),
         "expected an object"},
    };
    for (const auto &c : cases) {
        const QString error = errorOf(c.data);
        EXPECT_TRUE(error.contains(QLatin1String(c.message), Qt::CaseInsensitive))
            << c.name << ": " << error.toStdString();
    }
}

TEST_F(KeyedArchiverTest, CollectionsThatContainThemselvesAreErrors)
{
    const QByteArray good = KeyedArchiver::archivedDataWithRootObject(ArchiveValue::array({"x"}));
    // $objects: $null, the array, "x", its class record.
    const QByteArray looped = edited(good, [](plist_t r) {
        // UID 1 is the array itself, so its second element leads back to the array while it is
        // still being read.
        plist_t items = plist_dict_get_item(object(r, 1), "NS.objects");
        plist_array_append_item(items, plist_new_uid(1));
    });
    EXPECT_TRUE(errorOf(looped).contains(QLatin1String("contains itself")));

    // Adds a second key, referring to "$null", without a second value, so the two lists no longer
    // pair up.
    const QByteArray unbalanced = edited(
        KeyedArchiver::archivedDataWithRootObject(ArchiveValue::dictionary({{"k", "v"}})),
        [](plist_t r) { plist_array_append_item(plist_dict_get_item(object(r, 1), "NS.keys"), plist_new_uid(0)); });
    EXPECT_TRUE(errorOf(unbalanced).contains(QLatin1String("keys for")));
}

TEST_F(KeyedArchiverTest, OwnershipCyclesAreErrorsButBackReferencesAreNot)
{
    // A node whose "shared" (owned) object is the node itself.
    auto root = node(QStringLiteral("root"));
    // The parent is a weak back reference, so a node may name itself here without owning itself.
    root->parent = root;
    QByteArray data = KeyedArchiver::archivedDataWithRootObject(root);
    auto back = KeyedUnarchiver::unarchiveObjectWithData(data).toObjectOfClass<FuzzNode>();
    EXPECT_EQ(back->parent.lock(), back);

    // Makes the same self-reference through the owning key. Accepted, it would give an object
    // whose shared pointer keeps itself alive, so the unarchiver has to refuse it.
    data = edited(data, [](plist_t r) { plist_dict_set_item(object(r, 1), "shared", plist_new_uid(1)); });
    EXPECT_TRUE(errorOf(data).contains(QLatin1String("contains itself")));
}

TEST_F(KeyedArchiverTest, NestingPastTheCapIsAnError)
{
    // Builds the given number of nodes, each owning the next through "shared"; chain(1) is a
    // single node with nothing below it.
    auto chain = [](int depth) {
        auto top = std::make_shared<FuzzNode>();
        auto n = top;
        for (int i = 1; i < depth; ++i) {
            auto next = std::make_shared<FuzzNode>();
            n->shared = next;
            n = next;
        }
        return KeyedArchiver::archivedDataWithRootObject(top);
    };
    // Sixty nodes and the empty collections of the last one.
    const QByteArray deep = chain(60);
    {
        KeyedUnarchiver u(deep);
        // Each node takes one level and the last node's collections one more, so sixty nodes need
        // 61: a cap of 60 fails and 61 passes.
        u.setMaximumDepth(60);
        EXPECT_THROW(u.decodeObject(QStringLiteral("root")), ArchiveError);
    }
    {
        KeyedUnarchiver u(deep);
        u.setMaximumDepth(61);
        EXPECT_NO_THROW(u.decodeObject(QStringLiteral("root")));
    }
    // The default cap holds against an archive deeper than any document.
    EXPECT_NO_THROW(KeyedUnarchiver::unarchiveObjectWithData(chain(200)));
    // One node more than the default cap allows for.
    const QByteArray deeper = chain(KeyedUnarchiver::kDefaultMaximumDepth + 1);
    EXPECT_TRUE(errorOf(deeper).contains(QLatin1String("nested")));

    // Without a depth cap, a thread with a small stack still stops short of overflowing.
    QString error;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            KeyedUnarchiver u(deeper);
            // The highest possible cap leaves the remaining stack as the limit that can stop the
            // recursion.
            u.setMaximumDepth(std::numeric_limits<int>::max());
            u.decodeObject(QStringLiteral("root"));
        } catch (const ArchiveError &e) {
            // Caught inside the thread, because an exception must not leave a QThread's run
            // function. The main thread reads the string after wait() has returned.
            error = e.message();
        }
    }));
    // Has to be set before start() to have an effect. One mebibyte is small enough for the deep
    // chain to matter.
    thread->setStackSize(1024 * 1024);
    thread->start();
    ASSERT_TRUE(thread->wait(60000));
    EXPECT_TRUE(error.contains(QLatin1String("nested"))) << error.toStdString();
}

// A binary property list of nested one-element arrays, written by hand, with 4-byte
// offsets and references; with fanOut 2 each array refers to the next one twice.
QByteArray nestedArrays(int depth, int fanOut)
{
    // The eight-byte header is followed by the arrays, the offset table and a 32-byte trailer, in
    // that order.
    QByteArray data("bplist00");
    std::vector<uint32_t> offsets;
    auto be32 = [&](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8)
            data.append(char((v >> s) & 0xFF));
    };
    // Array i refers to array i + 1, so the references can be written before the arrays they point
    // to. The last array is empty and ends the chain.
    for (int i = 0; i < depth; ++i) {
        offsets.push_back(uint32_t(data.size()));
        if (i == depth - 1) {
            data.append(char(0xA0));
        } else {
            // The low four bits of the marker hold the element count, which works for counts below
            // 15.
            data.append(char(0xA0 | fanOut));
            for (int f = 0; f < fanOut; ++f)
                be32(uint32_t(i + 1));
        }
    }
    const uint32_t table = uint32_t(data.size());
    for (uint32_t o : offsets)
        be32(o);
    // The trailer: six bytes left at zero, the sizes of an offset and of a reference, then three
    // 64-bit numbers for the object count, the index of the top object and the position of the
    // offset table.
    data.append(QByteArray(6, '\0'));
    data.append(char(4));
    data.append(char(4));
    auto be64 = [&](uint64_t v) {
        be32(uint32_t(v >> 32));
        be32(uint32_t(v));
    };
    be64(uint64_t(depth));
    be64(0);
    be64(table);
    return data;
}

TEST_F(KeyedArchiverTest, HostilePropertyListStructureIsRefusedBeforeParsing)
{
    EXPECT_TRUE(errorOf(nestedArrays(200000, 1)).contains(QLatin1String("nested too deeply")));
    // Thirty levels with two references each take only 422 bytes, but following every path would
    // reach the last array 2^29 times, over 500 million.
    EXPECT_TRUE(errorOf(nestedArrays(30, 2)).contains(QLatin1String("shared containers")));
    // A plain nested list that parses is still no keyed archive.
    EXPECT_TRUE(errorOf(nestedArrays(5, 1)).contains(QLatin1String("top dictionary")));

    QByteArray self = nestedArrays(2, 1);
    // The header fills bytes 0 to 7, the first marker is byte 8 and its reference bytes 9 to 12.
    // Clearing the low byte turns reference 1 into 0, the array's own index.
    self[12] = 0;   // the first array refers to itself
    EXPECT_TRUE(errorOf(self).contains(QLatin1String("refers to itself")));
}

// Inputs the fuzz target found, each once fatal inside libplist.
TEST_F(KeyedArchiverTest, FormerlyFatalInputsAreErrors)
{
    const QDir dir(QStringLiteral(QM_TEST_DATA "/keyed_archive"));
    const QStringList files = dir.entryList(QDir::Files);
    // An empty or missing folder would otherwise let the loop pass without testing anything.
    ASSERT_FALSE(files.isEmpty());
    for (const QString &name : files) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(errorOf(file.readAll()).isEmpty()) << name.toStdString();
    }
}

TEST_F(KeyedArchiverTest, EveryTruncationIsAnError)
{
    auto root = node(QStringLiteral("root"));
    root->children = {node(QStringLiteral("a")), node(QStringLiteral("b"))};
    const QByteArray good = KeyedArchiver::archivedDataWithRootObject(root);
    // Goes from the empty prefix to one byte short of the whole. A binary property list keeps its
    // trailer at the end, so even the loss of the last byte must be noticed.
    for (qsizetype n = 0; n < good.size(); ++n) {
        QString error;
        EXPECT_FALSE(KeyedUnarchiver::unarchiveTopLevelObjectWithData(good.left(n), &error))
            << "prefix " << n;
    }
}

TEST_F(KeyedArchiverTest, EveryFlippedByteDecodesOrFailsCleanly)
{
    auto root = node(QStringLiteral("root"));
    root->children = {node(QStringLiteral("a"))};
    root->frame = {1, 2, 3, 4};
    const QByteArray good = KeyedArchiver::archivedDataWithRootObject(root);
    for (qsizetype i = 0; i < good.size(); ++i) {
        // The first mask changes only the lowest bit, giving a near neighbour such as an adjacent
        // length or index; the second inverts the whole byte. Neither is zero, so the data really
        // differs each time.
        for (unsigned char x : {0x01, 0xFF}) {
            QByteArray bad = good;
            bad[i] = char(bad[i] ^ x);
            QString error;
            // Some flips still decode, for instance one that merely changes a letter in a name, so
            // the test does not ask for failure.
            const auto decoded = KeyedUnarchiver::unarchiveTopLevelObjectWithData(bad, &error);
            // A result and no error, or an error and no result.
            EXPECT_NE(bool(decoded), !error.isEmpty()) << "byte " << i << " ^ " << int(x) << ": " << error.toStdString();
        }
    }
}

TEST_F(KeyedArchiverTest, GeometryStringsAreThePlatformsForms)
{
    // Numbers take their shortest form, so 0.1 is not written out to seventeen digits.
    EXPECT_EQ(qm::stringFromPoint({0.1, -2}), QStringLiteral("{0.1, -2}"));
    EXPECT_EQ(qm::stringFromSize({1e21, 0.5}), QStringLiteral("{1e+21, 0.5}"));
    EXPECT_EQ(qm::stringFromRect({1, 2, 3.25, 4}), QStringLiteral("{{1, 2}, {3.25, 4}}"));

    EXPECT_EQ(qm::pointFromString(QStringLiteral("{1,2}")), qm::Point(1, 2));
    // Spaces around braces and commas are accepted, while the list below shows that a missing
    // comma, trailing text or an extra number is not.
    EXPECT_EQ(qm::rectFromString(QStringLiteral(" { {1, 2} , {3, 4} } ")), qm::Rect(1, 2, 3, 4));
    // "{1,5, 2}" is what a decimal comma would produce; it reads as three numbers and is refused.
    for (const char *bad : {"", "{1, 2", "{1 2}", "{1, 2}x", "{1,5, 2}", "{{1, 2}, {3, 4}}", "1, 2"})
        EXPECT_FALSE(qm::pointFromString(QString::fromLatin1(bad))) << bad;
    EXPECT_FALSE(qm::rectFromString(QStringLiteral("{1, 2}")));
}

TEST_F(KeyedArchiverTest, PythonPlistlibReadsTheLayout)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 missing";
    auto root = node(QStringLiteral("root"));
    // A leaf that is owned by the root in two places and refers back to it, so the script can
    // check the UIDs for both sharing and back references.
    auto child = std::make_shared<qmfuzz::FuzzLeaf>();
    child->parent = root;
    root->children = {child};
    root->shared = child;
    root->offset = {0.1, 2};
    root->zoom = 1.5f;
    root->extra = ArchiveValue::dictionary({{"k", ArchiveValue(qm::Size(3, 4))}});

    KeyedArchiver archiver;
    archiver.encodeObject(root, QStringLiteral("root"));
    archiver.encodeInt(23000, QStringLiteral("documentVersion"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("archive.plist"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(archiver.encodedData());
    // Closing flushes the data, which must be on disk before the other process opens the file.
    file.close();

    // Checks the stored layout itself and not just that it can be read back: which values sit
    // inline, which are separate objects, and how class records and UIDs look. A failed assert
    // ends the script with a nonzero exit code and puts the offending value on stderr.
    const char *script = R"(
import plistlib, sys
a = plistlib.load(open(sys.argv[1], 'rb'))
assert a['$archiver'] == 'NSKeyedArchiver' and a['$version'] == 100000, a
objs, top = a['$objects'], a['$top']
assert objs[0] == '$null'
assert top['documentVersion'] == 23000
root = objs[top['root'].data]
def cls(o): return objs[o['$class'].data]
assert cls(root) == {'$classname': 'FuzzNode', '$classes': ['FuzzNode', 'FuzzBase', 'NSObject']}, cls(root)
assert root['offset'] == '{0.1, 2}' and root['zoom'] == 1.5 and root['flag'] is False
assert objs[root['name'].data] == 'root'
children = objs[root['children'].data]
assert cls(children)['$classname'] == 'NSArray'
child_uid = children['NS.objects'][0]
assert child_uid == root['shared'], 'a shared object has one record'
child = objs[child_uid.data]
assert cls(child)['$classes'] == ['FuzzLeaf', 'FuzzNode', 'FuzzBase', 'NSObject']
assert child['parent'] == top['root'], 'a back reference is the same UID'
assert child['shared'].data == 0, 'nil is $null'
extra = objs[root['extra'].data]
assert [objs[u.data] for u in extra['NS.keys']] == ['k']
value = objs[extra['NS.objects'][0].data]
assert cls(value)['$classname'] == 'NSValue' and value['NS.special'] == 2 and value['NS.sizeval'] == '{3, 4}'
print('ok')
)";
    QProcess process;
    // With "-c" the script text takes the place of a file name, so the path arrives as
    // sys.argv[1].
    process.start(python, {QStringLiteral("-c"), QString::fromLatin1(script), path});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // The script prints this after its last assert, so it proves that the script ran to the end.
    EXPECT_EQ(process.readAllStandardOutput().trimmed(), QByteArray("ok"));
}

TEST_F(KeyedArchiverTest, LargeArchivesUseWideReferences)
{
    // Past 65536 objects references and offsets take four bytes.
    ArchiveValue::Array items;
    // Each string is different, so none can be merged with another and the object count really
    // passes 65536.
    for (int i = 0; i < 70000; ++i)
        items.emplace_back(QStringLiteral("item %1").arg(i));
    // Long text outside ASCII and data of more than 65535 bytes need wider length fields than the
    // short items before them.
    items.emplace_back(QString(300, QChar(0x263A)));
    items.emplace_back(QByteArray(70000, 'x'));
    items.emplace_back(std::int64_t(-1));
    items.emplace_back(std::int64_t(1) << 40);
    const ArchiveValue array = ArchiveValue::array(std::move(items));
    EXPECT_EQ(roundTrip(array), array);
}

TEST_F(KeyedArchiverTest, PythonPlistlibReadsEveryValueEncoding)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 missing";
    qm::BinaryPlistWriter w;
    // Uses the writer directly, without an archiver. The values sit on the edges of the encodings:
    // 255 fits one byte and 256 needs two, 70000 needs four and 2^40 eight. The fifteen-character
    // string is the first whose length no longer fits in the marker byte.
    std::vector<qm::BinaryPlistWriter::Ref> items = {
        w.addBool(true), w.addBool(false), w.addInteger(0), w.addInteger(255), w.addInteger(256),
        w.addInteger(70000), w.addInteger(std::int64_t(1) << 40), w.addInteger(-5),
        w.addInteger(std::numeric_limits<std::int64_t>::min()), w.addReal(0.1), w.addFloat(0.5f),
        w.addString(QString()), w.addString(QStringLiteral("fifteen chars!!")),
        w.addString(QStringLiteral("Grüße ✓ 𝄞")), w.addString(QString(300, QLatin1Char('a'))),
        w.addString(QString::fromUtf16(u"nul\0inside", 10)),
        w.addData(QByteArray("\0\1\2", 3)), w.addUid(7), w.addUid(300),
        w.addArray({}), w.addDictionary({{w.addString(QStringLiteral("k")), w.addInteger(1)}})};
    // Items are added first and referred to by their Ref; the array holding them becomes the top
    // object.
    const QByteArray data = w.write(w.addArray(items));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("values.plist"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    file.close();
    const char *script = R"(
import plistlib, sys
v = plistlib.load(open(sys.argv[1], 'rb'))
expected = [True, False, 0, 255, 256, 70000, 1 << 40, -5, -(1 << 63), 0.1, 0.5, '', 'fifteen chars!!',
            'Gr\u00fc\u00dfe \u2713 \U0001d11e', 'a' * 300, 'nul\x00inside', b'\x00\x01\x02',
            plistlib.UID(7), plistlib.UID(300), [], {'k': 1}]
assert v == expected, v
print('ok')
)";
    QProcess process;
    process.start(python, {QStringLiteral("-c"), QString::fromLatin1(script), path});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.readAllStandardOutput().trimmed(), QByteArray("ok"))
        << process.readAllStandardError().toStdString();
}

// An archive from an independent writer, with the mutable classes and forms the platform's
// archiver uses, reads back.
TEST_F(KeyedArchiverTest, ReadsArchivesFromPythonPlistlib)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 missing";
    // UIDs are positions in the objects list, so an entry inserted in the middle would shift those
    // after it. The list, for example, is object 10, and its members 18, 19, 20 and 0 stand for
    // -7, 2.5, True and nil.
    const char *script = R"(
import plistlib, sys
U = plistlib.UID
def cls(name, *supers): return {'$classname': name, '$classes': [name, *supers, 'NSObject']}
objects = ['$null',
    {'$class': U(2), 'NS.keys': [U(3), U(4), U(5), U(6), U(7)], 'NS.objects': [U(8), U(10), U(12), U(14), U(16)]},
    cls('NSMutableDictionary', 'NSDictionary'),
    'text', 'list', 'point', 'bytes', 'null',
    {'$class': U(9), 'NS.string': 'caf\u00e9'}, cls('NSMutableString', 'NSString'),
    {'$class': U(11), 'NS.objects': [U(18), U(19), U(20), U(0)]}, cls('NSMutableArray', 'NSArray'),
    {'$class': U(13), 'NS.special': 1, 'NS.pointval': '{0.10000000000000001, -2}'}, cls('NSValue'),
    {'$class': U(15), 'NS.data': b'\x00\xff'}, cls('NSMutableData', 'NSData'),
    {'$class': U(17)}, cls('NSNull'),
    -7, 2.5, True]
archive = {'$archiver': 'NSKeyedArchiver', '$version': 100000, '$top': {'root': U(1), 'zoom': 1.5}, '$objects': objects}
open(sys.argv[1], 'wb').write(plistlib.dumps(archive, fmt=plistlib.FMT_BINARY))
)";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("python.plist"));
    QProcess process;
    process.start(python, {QStringLiteral("-c"), QString::fromLatin1(script), path});
    ASSERT_TRUE(process.waitForFinished(60000));
    // Stops here if Python failed, since there would be no usable file to decode.
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));

    KeyedUnarchiver u(file.readAll());
    EXPECT_EQ(u.decodeFloat(QStringLiteral("zoom")), 1.5f);
    const ArchiveValue root = u.decodeObject(QStringLiteral("root"));
    // The mutable classes come back as the ordinary kinds, and the seventeen-digit coordinate
    // reads as the same double as 0.1.
    const ArchiveValue expected = ArchiveValue::dictionary({
        {"text", QStringLiteral("café")},
        {"list", ArchiveValue::array({-7, 2.5, true, ArchiveValue()})},
        {"point", qm::Point(0.1, -2)},
        {"bytes", QByteArray("\0\xff", 2)},
        {"null", ArchiveValue::null()},
    });
    // An assertion, because the loop indexes both dictionaries by the expected size. Entries are
    // compared one at a time, in order, so that a failure gives its position.
    ASSERT_EQ(root.toDictionary().size(), expected.toDictionary().size());
    for (std::size_t i = 0; i < expected.toDictionary().size(); ++i)
        EXPECT_EQ(root.toDictionary()[i], expected.toDictionary()[i]) << i;
}

// The fuzz target's seeds are archives of the fuzz classes. With QM_WRITE_FUZZ_SEEDS set to
// a folder this writes them there; otherwise it checks the committed ones still decode.
TEST_F(KeyedArchiverTest, FuzzSeedsDecode)
{
    // Builds the seeds in memory on every run; the bytes are used only when they are to be written
    // out.
    std::vector<std::pair<QString, QByteArray>> seeds;
    {
        auto n = node(QStringLiteral("scalars"));
        n->count = -42;
        n->small = 7;
        n->weight = 0.25;
        n->zoom = 2;
        n->flag = true;
        n->offset = {1, 2};
        n->size = {3, 4};
        n->frame = {5, 6, 7, 8};
        n->blob = QByteArray("\x01\x02", 2);
        n->tags = {QStringLiteral("t")};
        seeds.emplace_back(QStringLiteral("scalars"), KeyedArchiver::archivedDataWithRootObject(n));
    }
    {
        auto root = node(QStringLiteral("tree"));
        auto leaf = std::make_shared<qmfuzz::FuzzLeaf>();
        leaf->parent = root;
        root->children = {leaf, node(QStringLiteral("b"))};
        root->named = {{QStringLiteral("leaf"), leaf}};
        root->shared = leaf;
        seeds.emplace_back(QStringLiteral("tree"), KeyedArchiver::archivedDataWithRootObject(root));
    }
    {
        // Adds plain values beside the root, so this seed also covers keys read directly from the
        // top level.
        KeyedArchiver a;
        a.encodeObject(ArchiveValue::dictionary(
                           {{"p", qm::Point(1, 2)}, {"r", qm::Rect(1, 2, 3, 4)}, {"n", ArchiveValue::null()},
                            {"s", ArchiveValue::set({1, 2.5, true})}}),
                       QStringLiteral("root"));
        a.encodeInt(3, QStringLiteral("version"));
        a.encodeFloat(0.5f, QStringLiteral("zoom"));
        a.encodeRect({0, 0, 10, 10}, QStringLiteral("frame"));
        a.encodeObject(ArchiveValue::strings({QStringLiteral("a"), QStringLiteral("b")}),
                       QStringLiteral("strings"));
        seeds.emplace_back(QStringLiteral("collections"), a.encodedData());
    }
    // Stored under the old class name, which the registry maps, so decoding it needs no setClass
    // call.
    seeds.emplace_back(QStringLiteral("renamed"), KeyedArchiver::archivedDataWithRootObject(
                                                      std::make_shared<LegacyLeaf>(QStringLiteral("FuzzOldLeaf"))));

    // An unset variable gives an empty array, which selects the checking mode.
    const QByteArray target = qgetenv("QM_WRITE_FUZZ_SEEDS");
    const QDir corpus(target.isEmpty() ? QStringLiteral(QM_SOURCE_DIR "/fuzz/corpus/keyed_archive")
                                       : QString::fromLocal8Bit(target));
    for (const auto &[name, data] : seeds) {
        QFile file(corpus.filePath(name + QStringLiteral(".plist")));
        if (!target.isEmpty()) {
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(data);
            // In writing mode nothing is decoded; the folder must already exist for open() to
            // succeed.
            continue;
        }
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray stored = file.readAll();
        // The stored bytes are decoded but not compared with the fresh ones, so a change in what
        // the archiver writes does not fail this test while old files stay readable.
        EXPECT_NO_THROW(KeyedUnarchiver::unarchiveObjectWithData(stored)) << name.toStdString();
    }
}

} // namespace
