/*
 * Saves expression trees in keyed archives and reads them back, checking shape, values, positions
 * and the link from nodes to their owner. The trees come from the parser, from nodes put together
 * by hand to break the tree rules, and from archives that Python's plistlib rewrote or wrote. An
 * ill-formed tree ends in an ArchiveError, which is recognised by the start of its message. The
 * classes are registered before the first test, as reading depends on it.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "common/ExternalTool.h"
#include "FakeContext.h"
#include "platform/ArchiveClassRegistry.h"
#include "platform/ArchiveError.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

namespace {

// Owns a tree, as a value provider does; the tree's nodes point back to it.
class FakeOwner : public qm::Archivable {
public:
    PLNode::Ptr tree;
    QString archiveClassName() const override { return QStringLiteral("FakeOwner"); }
    void encodeWithCoder(qm::KeyedArchiver &coder) override { coder.encodeObject(qm::ArchiveValue(tree), "expressionNode"); }
    // The nodes are decoded while this call is still running, so their links back must resolve to
    // an owner that is not finished yet.
    void initWithCoder(qm::KeyedUnarchiver &coder) override { tree = coder.decodeObjectOfClass<PLNode>("expressionNode"); }
};

class PLNodeArchive : public testing::Test {
protected:
    // Runs once before the first test of the suite. An archive stores class names, and the
    // registry maps them to C++ classes when reading.
    static void SetUpTestSuite()
    {
        PLNode::registerArchiveClasses();
        qm::ArchiveClassRegistry::registerClass<FakeOwner>("FakeOwner", "NSObject");
        qm::ArchiveClassRegistry::registerClass<FakeSource>("FakeSource", "NSObject");
    }

    static PLNode::Ptr roundTrip(const PLNode::Ptr &node)
    {
        const QByteArray data = qm::KeyedArchiver::archivedDataWithRootObject(qm::ArchiveValue(node));
        return qm::KeyedUnarchiver::unarchiveObjectWithData(data).toObjectOfClass<PLNode>();
    }

    // Turns the outcome into text: the error's message, or the fixed words "read back" when
    // nothing was thrown. One string comparison then covers success and failure.
    static QString failure(const PLNode::Ptr &node)
    {
        try {
            roundTrip(node);
        } catch (const qm::ArchiveError &e) {
            return e.message();
        }
        return QStringLiteral("read back");
    }

    // Builds a node without the parser, so tests can form combinations that no expression text
    // produces.
    static PLNode::Ptr n(int tag, std::vector<PLNode::Ptr> subnodes = {}, PLValue value = PLValue())
    {
        return PLNode::nodeWithTag(tag, std::move(value), std::move(subnodes));
    }
};

// Visits only the children that both trees have, so a difference in shape goes unreported here.
// The owner test compares shape first with isEquivalentTo, which in turn ignores positions.
void expectSamePositions(const PLNode &a, const PLNode &b)
{
    EXPECT_EQ(a.position(), b.position());
    for (size_t i = 0; i < a.subnodes().size() && i < b.subnodes().size(); ++i)
        expectSamePositions(*a.subnodes()[i], *b.subnodes()[i]);
}

} // namespace

TEST_F(PLNodeArchive, TreesReadBackWithPositionsAndOwner)
{
    const char16_t *texts[] = {
        u"1", u"'it\u00e9' + s", u"c ? max(1, 2.5) : -PI % 3", u"!(a && b) || f(x, 'y')",
        u"r.origin.x + r.size.width + p.y + z.height + s.length", u"a == b != (c < d) <= e > f >= g",
        u"makeRect(1, 2, 3, 4) - 1 / 0 * 7",
    };
    for (const char16_t *text : texts) {
        SCOPED_TRACE(QString::fromUtf16(text).toStdString());
        auto owner = std::make_shared<FakeOwner>();
        owner->tree = parseExpression(QString::fromUtf16(text));
        ASSERT_TRUE(owner->tree);
        // Sets the back links that the archive must carry; after reading they have to point to the
        // new owner, not to this one.
        owner->tree->applyToEach([&](PLNode &node) { node.setSource(owner.get()); });
        const QByteArray data = qm::KeyedArchiver::archivedDataWithRootObject(qm::ArchiveValue(owner));
        auto back = qm::KeyedUnarchiver::unarchiveObjectWithData(data).toObjectOfClass<FakeOwner>();
        ASSERT_TRUE(back && back->tree);
        EXPECT_TRUE(back->tree->isEquivalentTo(*owner->tree));
        expectSamePositions(*back->tree, *owner->tree);
        back->tree->applyToEach([&](PLNode &node) { EXPECT_EQ(node.source(), back.get()); });
    }
    // A tree without owner reads back without one.
    auto tree = parseExpression("1 + 2");
    tree->applyToEach([](PLNode &node) { node.setSource(nullptr); });
    auto back = roundTrip(tree);
    back->applyToEach([](PLNode &node) { EXPECT_EQ(node.source(), nullptr); });
}

TEST_F(PLNodeArchive, ArchivesReadInPythonPlistlib)
{
    auto tree = parseExpression("f(x, 'y') + 2.5");
    QTemporaryDir dir;
    const QString path = dir.filePath("tree.archive");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(qm::KeyedArchiver::archivedDataWithRootObject(qm::ArchiveValue(tree)));
    // Closing flushes the buffered bytes, without which Python could read an incomplete file.
    file.close();
    // Follows each UID into the object table and prints a node as tag:value@position(children).
    // The + stands at offset 10 with length 1, hence 30:$null@{10, 1}. The first child of the call
    // is its name f, followed by the arguments.
    const char *script = R"(
import plistlib, sys
a = plistlib.load(open(sys.argv[1], 'rb'))
objs = a['$objects']
def node(uid):
    o = objs[uid.data]
    assert objs[o['$class'].data]['$classname'] == 'PLNode'
    value = objs[o['value'].data]
    subs = objs[o['subnodes'].data]['NS.objects']
    inner = ' '.join(node(s) for s in subs)
    return '%d:%s@%s(%s)' % (o['nodeTag'], value, objs[o['position'].data], inner)
print(node(a['$top']['root']))
)";
    QString errors;
    const QByteArray out = qmtest::runTool("python3", {"-c", script, path}, {}, &errors);
    EXPECT_EQ(errors.toStdString(), "");
    EXPECT_EQ(out.trimmed().toStdString(),
              "30:$null@{10, 1}(2:$null@{0, 9}(4:f@{0, 1}() 0:x@{2, 1}() 11:y@{5, 3}()) 10:2.5@{12, 3}())");
}

// The format boxes a node's position as a range value; such files read with their positions.
TEST_F(PLNodeArchive, ReadsPositionsBoxedAsRanges)
{
    auto tree = parseExpression("f(x, 'y') + 2.5");
    QTemporaryDir dir;
    const QString path = dir.filePath("tree.archive");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(qm::KeyedArchiver::archivedDataWithRootObject(qm::ArchiveValue(tree)));
    file.close();
    // Replaces each position string, such as {10, 1}, with a new NSValue object holding location
    // 10 and length 1, and points the node to it. The loop runs over a copy of the table because
    // its body appends to the table.
    const char *script = R"(
import plistlib, re, sys
a = plistlib.load(open(sys.argv[1], 'rb'))
objs = a['$objects']
objs.append({'$classname': 'NSValue', '$classes': ['NSValue', 'NSObject']})
value_class = plistlib.UID(len(objs) - 1)
for o in list(objs):
    if isinstance(o, dict) and 'position' in o:
        l, n = map(int, re.match(r'\{(\d+), (\d+)\}', objs[o['position'].data]).groups())
        objs.append({'NS.special': 4, 'NS.rangeval.location': l, 'NS.rangeval.length': n, '$class': value_class})
        o['position'] = plistlib.UID(len(objs) - 1)
plistlib.dump(a, open(sys.argv[1], 'wb'), fmt=plistlib.FMT_BINARY)
)";
    QString errors;
    qmtest::runTool("python3", {"-c", script, path}, {}, &errors);
    ASSERT_EQ(errors.toStdString(), "");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray boxed = file.readAll();
    // Shows that the rewrite took place; otherwise the string form would be read and the test
    // would pass without touching boxed ranges.
    ASSERT_TRUE(boxed.contains("NS.rangeval.location"));
    PLNode::Ptr read;
    try {
        read = qm::KeyedUnarchiver::unarchiveObjectWithData(boxed).toObjectOfClass<PLNode>();
    } catch (const qm::ArchiveError &e) {
        FAIL() << e.message().toStdString();
    }
    ASSERT_TRUE(read);
    expectSamePositions(*tree, *read);
    EXPECT_EQ(read->subnodes()[1]->position(), (PLRange{12, 3}));
}

TEST_F(PLNodeArchive, MalformedTreesAreDamagedArchives)
{
    // Makes a new node per call, so that one node under two parents occurs only in the shared
    // subtree case.
    auto number = [&] { return n(PLNodeNumber, {}, PLValue::number(1)); };
    auto shared = number();
    auto deep = number();
    // Puts kMaxDepth negations on top of the number, giving kMaxDepth + 1 levels, one more than is
    // accepted. The loop for the deepest valid tree starts at 1 and so ends with exactly kMaxDepth
    // levels.
    for (int i = 0; i < PLNode::kMaxDepth; ++i)
        deep = n(PLNodeNegate, {deep});
    // The rules broken here are a known tag, the right number of subnodes, names only inside
    // calls, a value of the right kind, a known constant, one parent per node and limited depth.
    struct {
        const char *name;
        PLNode::Ptr tree;
    } cases[] = {
        {"unknown tag", n(1)},
        {"binary with one operand", n(PLNodeAdd, {number()})},
        {"leaf with a subnode", n(PLNodeNumber, {number()}, PLValue::number(1))},
        {"call without name", n(PLNodeCall, {number()})},
        {"empty call", n(PLNodeCall)},
        {"name outside a call", n(PLNodeNegate, {n(PLNodeFunctionName, {}, PLValue::string("f"))})},
        {"number without number", n(PLNodeNumber, {}, PLValue::string("1"))},
        {"variable without name", n(PLNodeVariable)},
        {"unknown constant", n(PLNodeConstant, {}, PLValue::string("IS_RETINA"))},
        {"shared subtree", n(PLNodeAdd, {shared, shared})},
        {"too deep", deep},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(failure(c.tree).startsWith("Damaged expression")) << failure(c.tree).toStdString();
    }
    // The deepest tree the parser builds still reads back.
    auto deepest = number();
    for (int i = 1; i < PLNode::kMaxDepth; ++i)
        deepest = n(PLNodeNegate, {deepest});
    EXPECT_EQ(failure(deepest).toStdString(), "read back");
}

TEST_F(PLNodeArchive, ReadsArchivesWrittenByPythonPlistlib)
{
    // The fuzz seeds were written with plistlib in the platform's archive layout.
    const struct {
        const char *file;
        // Nodes read as tag:value@location+length(children). The positions in sum.plist fit the
        // text 1.5 + x: the number at 0 with length 3, the operator at 4 and x at 6.
        const char *tree;
    } cases[] = {
        {"sum.plist", "30@4+1(10:1.5@0+3 0:x@6+1)"},
        {"call.plist", "2@0+10(4:max@0+3 10:1@4+1 5:PI@7+2)"},
        {"conditional.plist", "3@11+1(50@4+2(11:a@0+3 11:b@7+3) 72@14+2(0:p@13+1) 35@19+1(10:2@20+1))"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        QFile file(QStringLiteral(QM_SOURCE_DIR "/fuzz/corpus/expression_archive/") + c.file);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        auto tree = qm::KeyedUnarchiver::unarchiveObjectWithData(file.readAll()).toObjectOfClass<PLNode>();
        ASSERT_TRUE(tree);
        EXPECT_EQ(treeForm(*tree, true).toStdString(), c.tree);
    }
}
