/*
 * Compares the text INKPrettyPrint makes of assembled bytecode programs with listings written out
 * in full. list() runs the printer between two clearings of the logger and hands back text and
 * messages together, so a table row can check both. Sound programs must give the exact listing and
 * log nothing, while faulty ones must keep the lines printed before the fault and log a reason.
 * The last test goes through INKBytecode::description(), which takes its names from the code
 * object instead of an argument.
 */
#include <gtest/gtest.h>

#include "BytecodeTestSupport.h"
#include "bytecode/INKPrettyPrint.h"

namespace {

struct Listed {
    QString text;
    QStringList log;
};

// The logger is shared by the whole process, so messages are cleared before the run to keep
// earlier ones out of the result, and again after it to leave none for the next test. Echo is on
// afterwards, whatever it was before.
Listed list(const Program &p, const QStringList &names = {})
{
    qm::Logger::setEchoEnabled(false);
    qm::Logger::clear();
    // Braced initialisers are evaluated left to right, so the printer has finished before the
    // messages are read. With the two fields swapped the log would come back empty.
    Listed out{INKPrettyPrint(p.code, names), qm::Logger::messages()};
    qm::Logger::clear();
    qm::Logger::setEchoEnabled(true);
    return out;
}

const QStringList kNames{"width", "height"};

} // namespace

TEST(INKPrettyPrint, StatementsAndExpressions)
{
    struct Case {
        const char *name;
        Program program;
        QStringList names;
        const char *listing;
    };
    // Operands are listed from a stack: in the jump row width is pushed first and becomes the left
    // side. SymbolDraw takes key and NO from the top, then the pairs, so b comes before a.
    // MakeGradient prints colours before locations, each list reversed. Path instructions leave
    // the path on the stack, which is why that row can still store it in var0 and end with nothing
    // left over. Only an index with a name gets the "var width" form; 7 and 9 lie beyond the two
    // names and print as var7 and var9.
    const Case cases[] = {
        {"set", Program().raw(QByteArray::fromHex("1702 169600 19 0600000000")).halt(), kNames,
         "var width = (2.000000 + 1.500000)\nHalt()\n"},
        {"jump if no", Program().id(0).id(1).op(INKInstructionLess).jump(INKInstructionJumpIfNo, 12).halt(), kNames,
         "if !((width < height)) jump(12)\nHalt()\n"},
        {"without names", Program().id(1).set(0).halt(), {}, "var0 = var1\nHalt()\n"},
        {"index beyond the names", Program().id(7).set(9).halt(), kNames, "var9 = var7\nHalt()\n"},
        {"scope discards its texts", Program().op(INKInstructionBegin).s("some text").op(INKInstructionEnd).halt(), {},
         "Begin()\nEnd()\nHalt()\n"},
        {"indentation",
         Program().op(INKInstructionBegin).op(INKInstructionContextSave).op(INKInstructionBegin)
             .op(INKInstructionContextRestore).op(INKInstructionEnd).op(INKInstructionEnd).halt(),
         {}, "Begin()\n    ContextSave()\n    Begin()\n        ContextRestore()\n    End()\nEnd()\nHalt()\n"},
        {"point", Program().point(1, 2).set(0).halt(), {}, "var0 = makePoint(1.000000, 2.000000)\nHalt()\n"},
        {"symbol pairs, the last first",
         Program().s("a").n(1).s("b").op(INKInstructionYes).op(INKInstructionNo).s("key")
             .count(INKInstructionSymbolDraw, 2).halt(),
         {}, "SymbolDraw(key, NO, b: YES, a: 1.000000)\nHalt()\n"},
        {"path drawing keeps the path",
         Program().op(INKInstructionMakePath).n(1).n(2).op(INKInstructionPathMoveTo).color(1, 0, 0, 1)
             .op(INKInstructionPathDrawFill).op(INKInstructionContextClip).set(0).halt(),
         {},
         "PathMoveTo(1.000000, 2.000000)\nPathDrawFill(MakeColor(1.000000, 0.000000, 0.000000, 1.000000), "
         "MakePath())\nContextClip(MakePath())\nvar0 = MakePath()\nHalt()\n"},
        {"text and three-operand instructions",
         Program().s("Hi").rect(0, 0, 5, 5).s("Helvetica").n(12).op(INKInstructionMakeFont)
             .e(INKInstructionEnumHorizontalTextAlignment, 2).color(0, 0, 0, 1).op(INKInstructionColorAccessAlpha)
             .op(INKInstructionStringDraw).n(0).n(2).n(3).op(INKInstructionContextSetLineDash).halt(),
         {},
         "StringDraw(Hi, MakeRect(0.000000, 0.000000, 5.000000, 5.000000), MakeFont(Helvetica, 12.000000), "
         "textAlignment(2), ColorAccessAlpha(MakeColor(0.000000, 0.000000, 0.000000, 1.000000)))\n"
         "ContextSetLineDash(0.000000, 2.000000, 3.000000)\nHalt()\n"},
        {"gradient lists",
         Program().s("r").s("b").n(0).n(1).count(INKInstructionMakeGradient, 2).set(0).halt(), {},
         "var0 = MakeGradient(b, r, 1.000000, 0.000000)\nHalt()\n"},
        {"operators and texts with percent signs",
         Program().s("%2").s("b").op(INKInstructionConcat).n(7).n(2).op(INKInstructionMod)
             .op(INKInstructionMakeStringFromNum).op(INKInstructionEqualStrings).set(0)
             .raw(QByteArray::fromHex("0A 08000000 68000000 69000000")).halt(),
         {}, "var0 = [[%2 stringByAppendingString: b] isEqualToString: stringFromNumber((7.000000 % 2.000000))]\n"
             "// hi\nHalt()\n"},
        {"after Halt", Program().halt().op(INKInstructionContextSave), {}, "Halt()\nContextSave()\n"},
    };
    for (const Case &c : cases) {
        const Listed l = list(c.program, c.names);
        EXPECT_EQ(l.text, c.listing) << c.name;
        // A right listing is not enough: a sound program that logs a complaint fails too.
        EXPECT_TRUE(l.log.isEmpty()) << c.name << ": " << l.log.join(" | ").toStdString();
    }
}

TEST(INKPrettyPrint, FaultsEndTheListingWithALog)
{
    struct Case {
        const char *name;
        Program program;
        const char *listing;
        const char *log;
    };
    // The faulty instruction adds no line, and listing stops there. A value left over is
    // different: Halt is printed and only the stack check complains. 0xEE is reported as 238, and
    // the gradient's count as unsigned 4294967295, not -1. The huge SymbolDraw already fails on
    // its two fixed operands, before the pairs count.
    const Case cases[] = {
        {"value left over", Program().n(1).halt(), "Halt()\n", "Error - non-empty stack"},
        {"unknown instruction", Program().op(INKInstructionContextSave).raw(QByteArray::fromHex("EE")).halt(),
         "ContextSave()\n", "unknown instruction: 238"},
        {"cut short", Program().op(INKInstructionContextSave).raw(QByteArray::fromHex("14 0000")),
         "ContextSave()\n", "is cut short"},
        {"missing operand", Program().op(INKInstructionContextSave).op(INKInstructionAdd).halt(), "ContextSave()\n",
         "Add takes 2 operands, the stack holds 0"},
        {"huge count", Program().count(INKInstructionSymbolDraw, 0xFFFFFFFFu).halt(), "", "SymbolDraw takes 2 operands"},
        {"huge gradient", Program().n(1).count(INKInstructionMakeGradient, 0xFFFFFFFFu).halt(), "",
         "MakeGradient takes 4294967295 operands"},
        {"no Halt", Program().op(INKInstructionContextSave), "ContextSave()\n", "has no Halt"},
    };
    for (const Case &c : cases) {
        const Listed l = list(c.program);
        EXPECT_EQ(l.text, c.listing) << c.name;
        EXPECT_TRUE(logHas(l.log, c.log)) << c.name << ": " << l.log.join(" | ").toStdString();
    }
}

TEST(INKPrettyPrint, DescriptionUsesTheIdentifiers)
{
    INKBytecode code = Program().n(3).set(1).halt().code;
    // Slot 1 is empty, so set(1) falls back to the numbered form var1 although its neighbours have
    // names. The second call replaces the whole list, and the same index then reads height.
    code.setIdentifiers({QStringLiteral("width"), QString(), QStringLiteral("height")});
    EXPECT_EQ(code.description(), "var1 = 3.000000\nHalt()\n");
    code.setIdentifiers(kNames);
    EXPECT_EQ(code.description(), "var height = 3.000000\nHalt()\n");
    // Four spaces for each level, so level 2 gives eight.
    EXPECT_EQ(INKPrettyPrintIndent(2), "        ");
}
