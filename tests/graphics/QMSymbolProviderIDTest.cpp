/*
 * Checks the identity of symbol providers and the walk through the providers they use. An ID
 * consists of an identifier, a name and a package, but the name is only a label and plays no part
 * in equality. The archive test reads an ID back here and again in Python. The last test builds a
 * graph with cycles to show that collecting used providers comes to an end.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryFile>

#include "graphics/QMSymbolProvider.h"
#include "graphics/QMSymbolProviderID.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

namespace {

// The key joins package and identifier with a dot, and a null package leaves the dot in front, as
// in ".button". IDs that differ in name alone are equal and must have the same hash.
TEST(QMSymbolProviderID, KeyAndEquality)
{
    const auto a = QMSymbolProviderID::symbolProviderIDWithIdentifier("button", "Button", "kit");
    const auto b = QMSymbolProviderID::symbolProviderIDWithIdentifier("button", "Renamed", "kit");
    const auto c = QMSymbolProviderID::symbolProviderIDWithIdentifier("button", "Button", QString());
    EXPECT_EQ(a->key(), "kit.button");
    EXPECT_EQ(c->key(), ".button");
    EXPECT_TRUE(a->isEqual(*b));
    EXPECT_EQ(a->hash(), b->hash());
    EXPECT_FALSE(a->isEqual(*c));
    // The free function accepts null on either side, which the member function, called on an
    // object, cannot do for its left side.
    EXPECT_TRUE(isEqualSymbolProviderID(nullptr, nullptr));
    EXPECT_FALSE(isEqualSymbolProviderID(a.get(), nullptr));
}

TEST(QMSymbolProviderID, ArchivesItsThreeFields)
{
    QMSymbolProviderID::registerArchiveClasses();
    const auto id = QMSymbolProviderID::symbolProviderIDWithIdentifier("badge", "Badge", QString());
    const QByteArray data = qm::KeyedArchiver::archivedDataWithRootObject(id);
    const auto back = qm::KeyedUnarchiver::unarchiveObjectWithData(data).toObjectOfClass<QMSymbolProviderID>();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->identifier(), "badge");
    EXPECT_EQ(back->name(), "Badge");
    // The package must come back null, not merely empty.
    EXPECT_TRUE(back->package().isNull());
    EXPECT_TRUE(back->isEqual(*id));

    // Python's plistlib sees the keys and the nil package as "$null".
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write(data);
    // The other process reads the file by name, so the data has to be written out first.
    file.flush();
    QProcess python;
    python.start("python3", {"-c", R"(import plistlib,sys
p=plistlib.load(open(sys.argv[1],'rb'))
o=p['$objects']; r=o[p['$top']['root'].data]
print(o[r['identifier'].data], o[r['name'].data], o[r['package'].data]))",
                             file.fileName()});
    ASSERT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.readAllStandardOutput().trimmed(), "badge Badge $null");
}

// The list holds plain pointers and no ownership. The ID is null, so this provider cannot be
// looked up by ID.
class FakeProvider : public QMSymbolProvider {
public:
    QMSymbolProviderID::Ptr symbolProviderID() const override { return {}; }
    std::vector<QMSymbolParameter::Ptr> symbolParameters() const override { return {}; }
    std::vector<QMSymbolProvider *> directlyUsedSymbolProviders() const override { return uses; }
    std::vector<QMSymbolProvider *> uses;
};

// From a come b and c, then b adds a (c is already listed), then c adds d, which gives b, c, a, d.
// The starting provider appears because b leads back to it, and each provider is listed once.
TEST(QMSymbolProvider, UsedProvidersTerminateOnCycles)
{
    FakeProvider a, b, c, d;
    a.uses = {&b, &c};
    b.uses = {&c, &a}; // a → b → a
    c.uses = {&d};
    d.uses = {&d};     // d places itself
    EXPECT_EQ(a.usedSymbolProviders(), (std::vector<QMSymbolProvider *>{&b, &c, &a, &d}));
    EXPECT_TRUE(d.usesSymbolProvider(&d));
    // c reaches d and nothing else, so the relation does not run backwards to a.
    EXPECT_FALSE(c.usesSymbolProvider(&a));
}

} // namespace
