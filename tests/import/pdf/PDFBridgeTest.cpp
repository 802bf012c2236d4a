/*
 * Builds small PDFs in memory, loads them through QMPDFDocument and checks the QMPDFObject trees
 * that come back, first for plain values and shared objects, then for graphs that loop or nest
 * thousands deep. Both tests put the written bytes through passesQpdfCheck before loading, so a
 * later failure points at the conversion and not at a malformed input. The second test also reads
 * the import log, which outlives a single load, so it clears the log before each stretch whose
 * messages it checks.
 */
#include <QRegularExpression>

#include "import/pdf/PDFTestSupport.h"
#include "import/pdf/QMPDFBridge.h"
#include "import/pdf/QMPDFDocument.h"
#include "import/pdf/QMPDFStream.h"

namespace {

std::string pdfRef(int number)
{
    return std::to_string(number) + " 0 R";
}

} // namespace

TEST(PDFBridge, ConvertsEveryKindOfObject)
{
    PDFTestWriter w;
    int shared = w.add("<< /Type /ExtGState /CA 0.5 >>");
    // A and B name the same indirect object, which the identity check at the end of the test
    // relies on; writing the dictionary inline twice would defeat it.
    w.addPage("<< /MediaBox [0 0 100 100] /Resources << /ExtGState << /A " + pdfRef(shared) + " /B " + pdfRef(shared) +
              " >> /Values << /Data (Data) /NotADate (D:20140101120000Z) /Text (D: drive) /Int 7 /Real -2.5 "
              "/True true /Name /Caf#C3#A9 /Array [1 null 2.5 /N] "
              "/Dict << /Type /Thing /Parent 1 0 R /Annots [1 2] >> >> >> >>");
    QByteArray pdf = w.write();
    ASSERT_TRUE(pdftest::passesQpdfCheck(pdf));
    auto document = QMPDFDocument::documentWithData(pdf);
    ASSERT_TRUE(document);
    ASSERT_EQ(document->pages().size(), 1u);
    const QMPDFObject &values = document->pages()[0]->resources().value("Values");

    EXPECT_EQ(values.value("Data").toData(), QByteArray("Data"));
    // Outside the information dictionary a date-like string stays bytes.
    EXPECT_TRUE(values.value("NotADate").isData());
    EXPECT_EQ(values.value("NotADate").toData(), QByteArray("D:20140101120000Z"));
    EXPECT_EQ(values.value("Text").toData(), QByteArray("D: drive"));
    EXPECT_EQ(values.value("Int").type(), QMPDFObject::Type::Integer);
    EXPECT_EQ(values.value("Int").toInteger(), 7);
    EXPECT_EQ(values.value("Real").toDouble(), -2.5);
    // Booleans have no kind of their own here: true is read back as the integer 1.
    EXPECT_EQ(values.value("True").toInteger(), 1);
    // The escapes #C3#A9 stand for the two UTF-8 bytes of é, so they must be undone before the
    // name is decoded, and decoded together.
    EXPECT_EQ(values.value("Name").toString(), QStringLiteral("Café"));
    const QMPDFObject &array = values.value("Array");
    ASSERT_EQ(array.count(), 4u);
    EXPECT_TRUE(array.at(1).isNull()); // null elements stay
    EXPECT_EQ(array.at(3).toString(), "N");
    const QMPDFObject &dict = values.value("Dict");
    EXPECT_EQ(dict.count(), 1u); // Parent and Annots are left out
    EXPECT_EQ(dict.value("Type").toString(), "Thing");
    // An object reached twice is converted once.
    const QMPDFObject &states = document->pages()[0]->resources().value("ExtGState");
    // Compares addresses, not contents: two equal copies of the dictionary would fail.
    EXPECT_EQ(&states.value("A").toDictionary(), &states.value("B").toDictionary());
    EXPECT_EQ(states.value("A").value("CA").toDouble(), 0.5);
}

TEST(PDFBridge, CyclesAndDeepNestingEndAsNone)
{
    qm::Logger::clear();
    PDFTestWriter w;
    // A form whose resources hold itself.
    int form = w.reserve();
    w.setStream(form, "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /XObject << /Self " +
                          pdfRef(form) + " >> >> >>",
                "0 0 m 10 10 l S");
    // 10,000 arrays, each holding the next.
    const int chainLength = 10000;
    // All numbers come first since each array refers to the one after it. The last array holds a
    // string, so an uncut chain would still end.
    std::vector<int> chain;
    for (int i = 0; i < chainLength; ++i)
        chain.push_back(w.reserve());
    for (int i = 0; i < chainLength; ++i)
        w.set(chain[size_t(i)], i + 1 < chainLength ? "[" + pdfRef(chain[size_t(i) + 1]) + "]" : "[(end)]");
    int page = w.addPage("<< /MediaBox [0 0 100 100] /Resources << /XObject << /Fm " + pdfRef(form) +
                         " >> /Chain " + pdfRef(chain[0]) + " >> >>");
    // Beads pointing back at their page, reached from the page itself.
    int bead = w.add("<< /Type /Bead /P " + pdfRef(page) + " >>");
    // The bead needs the page's number and the page needs the bead's, so this key can only be
    // added once both exist.
    w.setKey(page, "/B", "[" + pdfRef(bead) + "]");
    QByteArray pdf = w.write();
    ASSERT_TRUE(pdftest::passesQpdfCheck(pdf));

    auto document = QMPDFDocument::documentWithData(pdf);
    ASSERT_TRUE(document);
    const QMPDFObject &resources = document->pages()[0]->resources();
    std::shared_ptr<QMPDFStream> stream = resources.value("XObject").value("Fm").toStream();
    ASSERT_TRUE(stream);
    // The reference back to the form is dropped together with its key, which leaves XObject
    // present but empty; looking up Self then gives None.
    EXPECT_TRUE(stream->dictionary().at("Resources").value("XObject").count() == 0);
    EXPECT_EQ(stream->resources().value("XObject").value("Self").type(), QMPDFObject::Type::None);
    EXPECT_TRUE(stream->resourcesRef().isValid());
    int depth = 0;
    // Steps down until a link is no longer an array. Uncut, the count would reach 10,000; it has
    // to stop at kMaxDepth or earlier, yet beyond 10 so that ordinary nesting survives.
    for (QMPDFObject link = resources.value("Chain"); link.isArray(); link = link.at(0))
        ++depth;
    EXPECT_GT(depth, 10);
    EXPECT_LE(depth, QMPDFBridge::kMaxDepth);
    QStringList errors = pdftest::importErrors();
    // Object numbers change as the file is written: any object will do.
    const QRegularExpression cycle(QStringLiteral("^Object \\d+ 0 refers to itself\\.$"));
    EXPECT_TRUE(errors.indexOf(cycle) >= 0) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("Object nesting is too deep.")));

    // The page with its beads: the page is met again through the bead and left out.
    qm::Logger::clear();
    // A fresh bridge starts at the page dictionary itself, so the page is already being converted
    // when the bead's P leads back to it.
    QMPDFObject pageDictionary = QMPDFBridge().bridge(document->pages()[0]->underlying());
    const QMPDFObject &bridgedBead = pageDictionary.value("B").at(0);
    EXPECT_EQ(bridgedBead.value("Type").toString(), "Bead");
    EXPECT_TRUE(bridgedBead.value("P").isNone());
    EXPECT_TRUE(pdftest::importErrors().indexOf(cycle) >= 0);
}
