/*
 * Checks that a library survives a trip through its archive and that damaged content is either
 * mended or refused with an error. archive() and read() form the trip; craftedLibrary() and
 * storedText() build libraries whose expressions were never checked, so that reading has to deal
 * with them. Expressions that cannot be used are replaced by the default of their kind and listed
 * in variablesReadWithoutExpression(), while a malformed tree, an unknown kind or too deep a
 * function chain makes the whole read fail. Two cases run python3, which has to be installed.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "LibraryTestSupport.h"
#include "library/QMLimitInterval.h"
#include "library/QMNullItem.h"
#include "library/QMValueProviderConstant.h"
#include "library/QMValueProviderExpression.h"
#include "library/QMValueProviderFunction.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Logger.h"

namespace {

QByteArray archive(const std::shared_ptr<QMLibrary> &library)
{
    return qm::KeyedArchiver::archivedDataWithRootObject(qm::ArchiveValue(library));
}

// Gives null when the data cannot be unarchived, and the reason then goes to error if the caller
// passes one.
std::shared_ptr<QMLibrary> read(const QByteArray &data, QString *error = nullptr)
{
    auto value = qm::KeyedUnarchiver::unarchiveTopLevelObjectWithData(data, error);
    return value ? value->toObjectOfClass<QMLibrary>() : nullptr;
}

// Null if the identifier belongs to an item that is not a variable, so callers check the result or
// rely on names they added themselves.
std::shared_ptr<QMVariable> variable(const std::shared_ptr<QMLibrary> &library, const QString &identifier)
{
    return std::dynamic_pointer_cast<QMVariable>(library->itemWithIdentifier(identifier));
}

TEST(QMLibraryArchiveTest, EveryKindReadsBack)
{
    LibraryFixture f;
    for (int kind : {0, 1, 2, 3, 4, 5, 6, 7, 8, 13, 14})
        f.library->addVariableWithName(QStringLiteral("k%1").arg(kind), kind);
    // Values that differ from the defaults show that the stored value is read, not a fresh one.
    // The text holds letters outside ASCII to cover its encoding.
    variable(f.library, "k0")->setDoubleValue(-2.5);
    variable(f.library, "k4")->setStringValue("Grüße");
    variable(f.library, "k6")->setPointValue({1.5, -3});
    f.library->variables().front()->valueProvider()->setLimit(QMLimit::limitWithMinMax(-10, 10));
    auto twice = f.function("twice", "v * 2");
    // Evaluates to −2: twice(−2.5) is −5, and k14 still has its default body, which adds its two
    // arguments to 3.
    auto uses = f.expression("uses", "twice(k0) + k14(1, 2)");
    auto accent = f.color("Accent");
    auto derived = f.color("Derived");
    // One colour refers to another, which checks that references between items survive.
    derived->uses = {accent};
    derived->setUsage(4);

    auto back = read(archive(f.library));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->variables().size(), f.library->variables().size());
    // Goes through the originals and looks up each copy by identifier, so a variable that got lost
    // shows up under its name.
    for (const auto &original : f.library->variables()) {
        auto copy = variable(back, original->identifier());
        ASSERT_TRUE(copy) << original->name().toStdString();
        EXPECT_EQ(copy->kind(), original->kind());
        EXPECT_EQ(copy->type(), original->type());
        EXPECT_TRUE(QMValueProviderValuesEqual(copy->value(), original->value())) << original->name().toStdString();
        EXPECT_EQ(expressionText(*copy), expressionText(*original));
        // The copy has to point to the new library, not to the one it was written from.
        EXPECT_EQ(copy->library(), back.get());
        EXPECT_EQ(copy->usage(), original->usage());
    }
    EXPECT_EQ(variable(back, "uses")->doubleValue(), -2);
    EXPECT_EQ(variable(back, "k4")->stringValue(), "Grüße");
    EXPECT_TRUE(std::dynamic_pointer_cast<QMLimitInterval>(variable(back, "k0")->valueProvider()->limit()));
    EXPECT_EQ(std::dynamic_pointer_cast<QMValueProviderFunction>(variable(back, "twice")->valueProvider())->argumentNames(),
              QStringList({"v"}));
    ASSERT_EQ(back->colors().size(), 2u);
    auto derivedBack = std::dynamic_pointer_cast<TestColor>(back->colors()[1]);
    ASSERT_TRUE(derivedBack);
    // Must be the same object as the colour in the list; a second copy would no longer follow
    // changes made to the first.
    EXPECT_EQ(derivedBack->uses.front(), back->colors()[0]);
    EXPECT_EQ(derivedBack->usage(), 4);
    // The null item is shared by the whole process, so reading must give that instance and not a
    // new one.
    EXPECT_EQ(back->nullItem(), QMNullItem::nullItem());
    EXPECT_FALSE(back->observer());
    // The read library works as a context: changing a variable reaches its users.
    variable(back, "k0")->setDoubleValue(3);
    EXPECT_EQ(variable(back, "uses")->doubleValue(), 9);
}

// Reads the archive with Python's plistlib, a reader that shares no code with the archiver, so an
// error made alike in writing and reading cannot hide.
TEST(QMLibraryArchiveTest, PythonReadsTheArchive)
{
    LibraryFixture f;
    f.expression("e", "1 + 2");
    QTemporaryDir dir;
    const QString path = dir.filePath("library.plist");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(archive(f.library));
    // Closing flushes the data; otherwise the other process could find an incomplete file.
    file.close();
    // A failed assert ends the script with a nonzero exit code and its message on the error
    // output, which the last check prints. The operator <= tests for a subset, so further classes
    // in the archive do no harm.
    const QString script = QStringLiteral(
        "import plistlib,sys\n"
        "d = plistlib.load(open(sys.argv[1], 'rb'))\n"
        "assert d['$archiver'] == 'NSKeyedArchiver'\n"
        "names = set(o['$classname'] for o in d['$objects'] if isinstance(o, dict) and '$classname' in o)\n"
        "need = {'QMLibrary', 'QMVariable', 'QMValueProviderExpression', 'PLNode', 'QMNullItem'}\n"
        "assert need <= names, names\n"
        "texts = [o for o in d['$objects'] if o == '1 + 2']\n"
        "assert texts\n");
    QProcess python;
    // With -c the first argument after the script is sys.argv[1], so the path arrives there.
    python.start("python3", {"-c", script, path});
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
}

// A library holding variables with crafted providers, as a damaged or hostile file would.
std::shared_ptr<QMLibrary> craftedLibrary(const std::vector<std::pair<QString, QMValueProvider::Ptr>> &variables,
                                          int kind = QMVariableKindExpression)
{
    // Cases that use this helper have no LibraryFixture, so the classes are registered here.
    registerLibraryTestClasses();
    auto library = std::make_shared<QMLibrary>();
    QMVariableList list;
    for (const auto &[name, provider] : variables) {
        // Starts as a plain number variable and is then switched to the wanted kind together with
        // its provider, so the provider is put in without going through the library.
        auto v = QMVariable::variableWithName(name, QMVariableKindNumber, nullptr);
        v->setKindValueProvider(kind, provider, false);
        list.push_back(v);
    }
    library->setVariables(list);
    return library;
}

// With a tree given, the stored text and the stored tree can disagree, which lets a case show
// which of them counts.
QMValueProvider::Ptr storedText(const QString &text, PLNode::Ptr tree = nullptr)
{
    auto provider = std::make_shared<QMValueProviderExpression>();
    provider->setExpression(text); // stores the text without checking it
    if (tree)
        provider->setExpressionNode(tree);
    return provider;
}

// A cycle of uses cannot be evaluated; its variables lose their expressions and everything
// else, what uses them included, reads as it was stored.
TEST(QMLibraryArchiveTest, VariablesOfACycleLoseTheirExpressions)
{
    struct Case {
        const char *name;
        std::vector<std::pair<QString, QString>> texts;
        QStringList onCycle;
    };
    // In the last cyclic case p and q use each other, as do r and s, and q also uses r. All four
    // lie on a cycle, but t, which merely uses them, does not and keeps its text. The same goes
    // for d in the case of three.
    const Case cases[] = {
        {"itself", {{"a", "a + 1"}, {"b", "4"}}, {"a"}},
        {"three", {{"a", "b + 1"}, {"b", "c + 1"}, {"c", "a + 1"}, {"d", "a * 2"}}, {"a", "b", "c"}},
        {"two cycles and a bridge",
         {{"p", "q"}, {"q", "p + r"}, {"r", "s"}, {"s", "r * 2"}, {"t", "r + q"}},
         {"p", "q", "r", "s"}},
        {"none", {{"a", "1"}, {"b", "a + 1"}, {"c", "a + b"}}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<QString, QMValueProvider::Ptr>> variables;
        for (const auto &[name, text] : c.texts)
            variables.push_back({name, storedText(text)});
        QString error;
        auto back = read(archive(craftedLibrary(variables)), &error);
        ASSERT_TRUE(back) << error.toStdString();
        // The list is compared in order, so the lost variables have to be reported in the order
        // they have in the library.
        QStringList lost;
        for (const auto &variable : back->variablesReadWithoutExpression()) {
            EXPECT_TRUE(variable.onCycle);
            lost << variable.name;
        }
        EXPECT_EQ(lost, c.onCycle);
        for (const auto &[name, text] : c.texts) {
            auto v = variable(back, name);
            // "1 + 2" is the default text of an expression variable; all the others must read
            // exactly as stored.
            EXPECT_EQ(expressionText(*v), c.onCycle.contains(name) ? QStringLiteral("1 + 2") : text) << name.toStdString();
        }
    }
    // What used a cycle computes from the defaults: d = a * 2 with a = 1 + 2.
    auto three = read(archive(craftedLibrary({{"a", storedText("b + 1")}, {"b", storedText("a + 1")},
                                              {"d", storedText("a * 2")}})));
    ASSERT_TRUE(three);
    // a falls back to 1 + 2 = 3, so d is 3 × 2 = 6.
    EXPECT_EQ(variable(three, "d")->doubleValue(), 6);

    // A function that calls itself loses its body the same way.
    auto function = std::make_shared<QMValueProviderFunction>();
    function->setExpression(QStringLiteral("f(x)"));
    auto selfCall = read(archive(craftedLibrary({{"f", function}}, QMVariableKindFunction)));
    ASSERT_TRUE(selfCall);
    ASSERT_EQ(selfCall->variablesReadWithoutExpression().size(), 1u);
    // The default body of a function differs from the default of an expression variable.
    EXPECT_EQ(expressionText(*variable(selfCall, "f")), "arg1 + arg2");
}

TEST(QMLibraryArchiveTest, BadExpressionsFallBackToTheDefault)
{
    // The stored tree does not count, the text does.
    auto otherTree = PLNode::nodeWithTag(PLNodeNumber, PLValue::number(99), {});
    // Each of the last four fails in its own way: an unknown function, an unknown name, text that
    // does not parse, and a number added to a string. The first one is sound and must not be
    // touched by its neighbours' defaults.
    auto crafted = craftedLibrary({
        {"tree", storedText("5 * 2", otherTree)},
        {"unknown", storedText("nofunction(1)")},
        {"missing", storedText("goneColor")},
        {"broken", storedText("1 +")},
        {"typed", storedText("tree + 'x'")},
    });
    qm::Logger::clear();
    QString error;
    auto back = read(archive(crafted), &error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_EQ(variable(back, "tree")->doubleValue(), 10);
    for (const char *name : {"unknown", "missing", "broken", "typed"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(expressionText(*variable(back, name)), "1 + 2");
        EXPECT_EQ(variable(back, name)->doubleValue(), 3);
    }
    // Each mended variable is noted once in the log. The bool from contains() adds 1 for a
    // matching line.
    int notes = 0;
    for (const QString &line : qm::Logger::messages())
        notes += line.contains("it gets its default value");
    EXPECT_EQ(notes, 4);
    QStringList lost;
    for (const auto &variable : back->variablesReadWithoutExpression()) {
        // These variables lost their expressions because they were bad, not because of a cycle,
        // and the flag tells the two apart.
        EXPECT_FALSE(variable.onCycle);
        lost << variable.name;
    }
    EXPECT_EQ(lost, QStringList({"unknown", "missing", "broken", "typed"}));
}

TEST(QMLibraryArchiveTest, DamagedTreesAreReportedAsDamage)
{
    // An addition with a single subnode is malformed. Although the text beside it is good, the
    // read fails as a whole, unlike with a tree that is merely different.
    auto wrongTree = PLNode::nodeWithTag(PLNodeAdd, PLValue(), {PLNode::nodeWithTag(PLNodeNumber, PLValue::number(1), {})});
    QString error;
    EXPECT_FALSE(read(archive(craftedLibrary({{"tree", storedText("5 * 2", wrongTree)}})), &error));
    EXPECT_TRUE(error.contains("subnodes")) << error.toStdString();
}

TEST(QMLibraryArchiveTest, ProvidersThatDoNotFitTheirKind)
{
    registerLibraryTestClasses();
    auto library = std::make_shared<QMLibrary>();
    // A number variable with a string provider: the provider is there but of the wrong type, so
    // the variable gets the default number 123 and the library still reads.
    auto text = QMVariable::variableWithName("n", QMVariableKindNumber, nullptr);
    text->setKindValueProvider(QMVariableKindNumber, QMValueProviderConstant::providerWithString("x", nullptr), false);
    library->setVariables({text});
    auto back = read(archive(library));
    ASSERT_TRUE(back);
    EXPECT_EQ(variable(back, "n")->doubleValue(), 123);

    // A kind without any provider cannot be mended.
    auto odd = QMVariable::variableWithName("odd", QMVariableKindNumber, nullptr);
    // setVariables() replaces the list, so "n" is gone and the archive holds "odd" alone.
    library->setVariables({odd});
    QByteArray data = archive(library);
    // Rewrite the stored kind 0 of "odd" to 9 in the property list.
    QTemporaryDir dir;
    const QString in = dir.filePath("in.plist"), out = dir.filePath("out.plist");
    QFile file(in);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    file.close();
    QProcess python;
    // Sets the kind in each stored object that has one and writes the list back in binary form.
    // The edit happens in the finished archive, so the reader meets a kind number that no provider
    // goes with.
    python.start("python3", {"-c",
                             "import plistlib,sys\n"
                             "d = plistlib.load(open(sys.argv[1], 'rb'))\n"
                             "for o in d['$objects']:\n"
                             "    if isinstance(o, dict) and 'kind' in o: o['kind'] = 9\n"
                             "plistlib.dump(d, open(sys.argv[2], 'wb'), fmt=plistlib.FMT_BINARY)\n",
                             in, out});
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    QFile result(out);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    QString error;
    // Unlike the misfitting provider above, this fails the whole read, and the error names the
    // kind.
    EXPECT_FALSE(read(result.readAll(), &error));
    EXPECT_TRUE(error.contains("unknown kind 9")) << error.toStdString();
}

// The fuzz target's seeds; QM_WRITE_LIBRARY_SEEDS=<folder> writes them afresh, otherwise the
// corpus copies must read as today's archives do. (Not compared byte for byte: the archive holds the process's
// system colours, which depend on what ran before.)
TEST(QMLibraryArchiveTest, WritesSeedsForTheFuzzer)
{
    // Empty when the variable is not set, which selects comparing instead of writing.
    const QByteArray target = qgetenv("QM_WRITE_LIBRARY_SEEDS");
    LibraryFixture f;
    for (int kind : {0, 4, 5, 6, 7, 8, 13, 14})
        f.library->addVariableWithName(QStringLiteral("k%1").arg(kind), kind);
    f.expression("e", "k0 * 2 + k14(k0, 1)");
    f.library->setObserver(nullptr);
    // One library that reads without trouble, one with a cycle and one with an unknown function,
    // so the seeds reach the ordinary path and both ways of losing an expression.
    const std::pair<const char *, QByteArray> seeds[] = {
        {"variables.plist", archive(f.library)},
        {"cycle.plist", archive(craftedLibrary({{"a", storedText("b + 1")}, {"b", storedText("a + 1")}}))},
        {"bad.plist", archive(craftedLibrary({{"a", storedText("nofunction(1)")}}))},
    };
    for (const auto &[name, data] : seeds) {
        if (target.isEmpty()) {
            // QM_SOURCE_DIR has to be a string literal, as it is joined with the path while
            // compiling.
            QFile file(QStringLiteral(QM_SOURCE_DIR "/fuzz/corpus/library_archive/") + QLatin1String(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
            QString stored, fresh;
            const bool storedReads = read(file.readAll(), &stored) != nullptr;
            // Compares whether both archives can be read and, next, whether they give the same
            // error text. A format change that leaves the old copies unreadable shows up here.
            EXPECT_EQ(storedReads, read(data, &fresh) != nullptr) << name;
            EXPECT_EQ(stored, fresh) << name;
            continue;
        }
        // Opening for writing truncates, so an existing seed is replaced. Nothing is compared in
        // this mode.
        QFile file(QDir(QString::fromUtf8(target)).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }
}

} // namespace

namespace {

TEST(QMLibraryArchiveTest, RefusesFunctionChainsDeeperThanTheLimit)
{
    // Builds f0 = x + 1 and then f1 = f0(x) + 1 and so on, each function calling the one before.
    // There is no cycle, so depth is the only thing that can be refused.
    auto chain = [](int length) {
        std::vector<std::pair<QString, QMValueProvider::Ptr>> functions;
        for (int i = 0; i < length; ++i) {
            auto function = std::make_shared<QMValueProviderFunction>();
            function->setExpression(i == 0 ? QStringLiteral("x + 1") : QStringLiteral("f%1(x) + 1").arg(i - 1));
            functions.emplace_back(QStringLiteral("f%1").arg(i), function);
        }
        return craftedLibrary(functions, QMVariableKindFunction);
    };
    // A chain exactly as long as the limit must still read, which pins the limit as inclusive.
    auto fits = read(archive(chain(QMLibrary::kMaximumFunctionNesting)));
    ASSERT_TRUE(fits);
    auto last = variable(fits, QStringLiteral("f%1").arg(QMLibrary::kMaximumFunctionNesting - 1));
    // Each function adds 1, so the last one applied to 0 gives the length of the chain: with three
    // functions f2(0) is 3.
    EXPECT_EQ(last->valueForArguments({PLValue::number(0)}).toNumber(), QMLibrary::kMaximumFunctionNesting);
    QString error;
    // One function more fails the whole read instead of giving the function its default body.
    EXPECT_FALSE(read(archive(chain(QMLibrary::kMaximumFunctionNesting + 1)), &error));
    EXPECT_TRUE(error.contains("too deeply"));
}

} // namespace
