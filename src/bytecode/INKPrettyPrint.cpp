/*
 * Turns bytecode into a pseudo-code listing in one forward pass, running it on texts instead of
 * values. The loop in run() reads an instruction byte and its inline operand and hands both to
 * list(), which takes operand texts from m_stack and either pushes a combined text or writes a
 * line. Expressions thus grow on the stack until a statement takes them: pushing a and b, then
 * Add, then Set for an unnamed identifier 3 gives "var3 = (a + b)". Jumps are written down, not
 * followed, so lines come in the order of the bytes.
 */
#include "bytecode/INKPrettyPrint.h"

#include <algorithm>
#include <vector>

#include "bytecode/INKInstruction.h"
#include "bytecode/QMBinaryData.h"
#include "bytecode/QMBinaryDataReader.h"
#include "platform/Logger.h"
#include "platform/NumberFormatter.h"

namespace {

// Asked only for instructions that have neither a case of their own in list() nor a valueFormat():
// true writes a line, false pushes a text. The ranges depend on the numeric order of the
// instruction codes, so a code inserted between two bounds becomes a statement without any edit
// here.
bool isStatement(std::uint8_t code)
{
    switch (code) {
    case INKInstructionHalt:
    case INKInstructionVersion:
    case INKInstructionStringDraw:
    case INKInstructionGradientDrawTwoPoint:
    case INKInstructionGradientDrawRadial:
    case INKInstructionGradientDrawAngle:
    case INKInstructionImageDrawTiled:
    case INKInstructionImageDrawSingle:
    case INKInstructionPathMoveTo:
    case INKInstructionPathAddLineTo:
    case INKInstructionPathAddCurveTo:
    case INKInstructionPathClose:
        return true;
    default:
        return (code >= INKInstructionContextBeginTransparencyLayer && code <= INKInstructionContextSetAlpha)
            || (code >= INKInstructionContextScale && code <= INKInstructionContextClipRect)
            || (code >= INKInstructionParameterNumber && code <= INKInstructionParameterImage);
    }
}

// The format of a value written from one or two operands; null for the generic form.
const char *valueFormat(std::uint8_t code)
{
    // A format needs as many placeholders as the instruction has operands, because list() fills %1
    // alone after popping one text and %1 with %2 otherwise. %1 is the text pushed first: a, b,
    // Sub reads "(a - b)". The infix forms bring their own brackets, so nesting stays unambiguous,
    // as in "((a - b) * c)".
    switch (code) {
    case INKInstructionEqualNums: return "(%1 == %2)";
    case INKInstructionAdd: return "(%1 + %2)";
    case INKInstructionSub: return "(%1 - %2)";
    case INKInstructionMul: return "(%1 * %2)";
    case INKInstructionDiv: return "(%1 / %2)";
    case INKInstructionMod: return "(%1 % %2)";
    case INKInstructionIdenticalObjects: return "(%1 == %2)";
    case INKInstructionEqualBools: return "(%1 == %2)";
    case INKInstructionAnd: return "(%1 && %2)";
    case INKInstructionOr: return "(%1 || %2)";
    case INKInstructionLess: return "(%1 < %2)";
    case INKInstructionLessOrEq: return "(%1 <= %2)";
    case INKInstructionMore: return "(%1 > %2)";
    case INKInstructionMoreOrEq: return "(%1 >= %2)";
    case INKInstructionUnaryMinus: return "-%1";
    case INKInstructionNot: return "not(%1)";
    case INKInstructionMin: return "min(%1, %2)";
    case INKInstructionMax: return "max(%1, %2)";
    case INKInstructionAtan2: return "atan2(%1, %2)";
    case INKInstructionFloor: return "floor(%1)";
    case INKInstructionCeil: return "ceil(%1)";
    case INKInstructionRound: return "round(%1)";
    case INKInstructionFrac: return "frac(%1)";
    case INKInstructionSin: return "sin(%1)";
    case INKInstructionCos: return "cos(%1)";
    case INKInstructionTan: return "tan(%1)";
    case INKInstructionSqrt: return "sqrt(%1)";
    case INKInstructionAsin: return "asin(%1)";
    case INKInstructionAcos: return "acos(%1)";
    case INKInstructionAbs: return "abs(%1)";
    case INKInstructionMakeStringFromNum: return "stringFromNumber(%1)";
    case INKInstructionEqualStrings: return "[%1 isEqualToString: %2]";
    case INKInstructionConcat: return "[%1 stringByAppendingString: %2]";
    case INKInstructionMakePoint: return "makePoint(%1, %2)";
    case INKInstructionEqualPoints: return "PointEqualToPoint(%1, %2)";
    case INKInstructionPointAccessX: return "(%1).x";
    case INKInstructionPointAccessY: return "(%1).y";
    case INKInstructionMakeSize: return "makeSize(%1, %2)";
    case INKInstructionEqualSizes: return "SizeEqualToSize(%1, %2)";
    case INKInstructionSizeAccessWidth: return "(%1).width";
    case INKInstructionSizeAccessHeight: return "(%1).height";
    default: return nullptr;
    }
}

// LineCap is the default because list() passes just the five enumeration codes. A further
// enumeration added there needs a case here, or it would be listed as a line cap.
const char *enumerationFormat(std::uint8_t code)
{
    switch (code) {
    case INKInstructionEnumBlendMode: return "blendMode(%1)";
    case INKInstructionEnumHorizontalTextAlignment: return "textAlignment(%1)";
    case INKInstructionEnumCorners: return "corners(%1)";
    case INKInstructionEnumLineJoin: return "lineJoin(%1)";
    default: return "lineCap(%1)";
    }
}

// The state of one listing: the reader's position, the output, the stack of expression texts and
// the open scopes. An object is good for one run, since run() uses up the reader.
class Listing {
public:
    Listing(const QByteArray &bytes, const QStringList &names) : m_reader(bytes), m_names(names) {}

    QString run()
    {
        bool sawHalt = false;
        while (!m_reader.atEnd()) {
            // Taken before the instruction byte is read, so the log gives the offset of the
            // instruction and not of its operand.
            const qsizetype at = m_reader.cursor();
            const std::uint8_t code = *m_reader.readByte();
            if (!INKIsInstruction(code)) {
                qm::Logger::log(QStringLiteral("unknown instruction: %1").arg(code));
                return m_out;
            }
            INKInlineOperand operand;
            if (!INKReadInlineOperand(m_reader, code, &operand)) {
                qm::Logger::log(QStringLiteral("Error - %1 at %2 is cut short or its text is no valid UTF-32")
                                    .arg(QString::fromLatin1(INKInstructionName(code).name))
                                    .arg(at));
                return m_out;
            }
            if (!list(code, operand))
                return m_out;
            // Halt does not end the loop; instructions behind it are listed too, and its absence
            // is only logged at the end.
            sawHalt = sawHalt || code == INKInstructionHalt;
        }
        // Leftover texts are reported but do not spoil the listing. A path kept by a fill or
        // stroke counts as leftover unless an End or a later instruction removes it.
        if (!m_stack.isEmpty()) {
            qm::Logger::log(QStringLiteral("Error - non-empty stack"));
            qm::Logger::log(QStringLiteral("(%1)").arg(m_stack.join(QStringLiteral(", "))));
        }
        if (!sawHalt)
            qm::Logger::log(QStringLiteral("Error - the bytecode has no Halt"));
        return m_out;
    }

private:
    void line(const QString &statement)
    {
        m_out += INKPrettyPrintIndent(m_level) + statement + QLatin1Char('\n');
    }

    // Pops that many texts, in push order; false (the listing ends) when there are fewer.
    bool pop(qsizetype count, QStringList *texts, std::uint8_t code)
    {
        // Checked before anything is taken, so a failed pop leaves both the stack and *texts as
        // they were.
        if (count > m_stack.size()) {
            qm::Logger::log(QStringLiteral("Error - %1 takes %2 operands, the stack holds %3")
                                .arg(QString::fromLatin1(INKInstructionName(code).name))
                                .arg(count)
                                .arg(m_stack.size()));
            return false;
        }
        *texts = m_stack.mid(m_stack.size() - count);
        // mid() has already copied the texts, so shortening the stack does not touch them.
        m_stack.resize(m_stack.size() - count);
        return true;
    }

    QString variable(std::uint32_t index) const
    {
        // The test is for a null name, not an empty one: a null entry in the list falls back to
        // "var<i>", just like an index past its end.
        if (index < std::uint32_t(m_names.size()) && !m_names[index].isNull())
            return m_names[index];
        return QStringLiteral("var%1").arg(index);
    }

    QString generic(std::uint8_t code, const QStringList &texts) const
    {
        // Both arguments go into one arg() call, so a "%1" or "%2" inside an operand text is not
        // taken for a placeholder.
        return QStringLiteral("%1(%2)").arg(QString::fromLatin1(INKInstructionName(code).name),
                                            texts.join(QStringLiteral(", ")));
    }

    bool list(std::uint8_t code, const INKInlineOperand &operand)
    {
        const QString name = QString::fromLatin1(INKInstructionName(code).name);
        QStringList texts;
        switch (code) {
        case INKInstructionBegin:
            line(QStringLiteral("Begin()"));
            ++m_level;
            // Remembers the stack depth at the start of the scope for the matching End.
            m_scopes.push_back(m_stack.size());
            return true;
        case INKInstructionEnd:
            // Drops what the scope left on the stack: with depth 2 at Begin and 5 at End, three
            // texts go. If the scope used up outer values and the depth is now 1, it stays 1, as
            // resizing to 2 would add an empty text. An End without a Begin changes no state and
            // is still listed.
            if (!m_scopes.empty()) {
                if (m_stack.size() > m_scopes.back())
                    m_stack.resize(m_scopes.back());
                m_scopes.pop_back();
                // Lowered before the line is written, so End() lines up with its Begin().
                --m_level;
            }
            line(QStringLiteral("End()"));
            return true;
        case INKInstructionSet: {
            if (!pop(1, &texts, code))
                return false;
            // The same test as in variable(), repeated because the two forms differ in more than
            // the name: a named target reads "var width = ...", an unnamed one "var3 = ...", where
            // variable() would give "var var3".
            const bool named = operand.index < std::uint32_t(m_names.size()) && !m_names[operand.index].isNull();
            line(named ? QStringLiteral("var %1 = %2").arg(m_names[operand.index], texts[0])
                       : QStringLiteral("var%1 = %2").arg(QString::number(operand.index), texts[0]));
            return true;
        }
        // The delta is printed as stored, not resolved to an offset or a line.
        case INKInstructionJump:
            line(QStringLiteral("jump(%1)").arg(operand.delta));
            return true;
        case INKInstructionJumpIfNo:
            if (!pop(1, &texts, code))
                return false;
            line(QStringLiteral("if !(%1) jump(%2)").arg(texts[0], QString::number(operand.delta)));
            return true;
        case INKInstructionComment:
            line(QStringLiteral("// %1").arg(operand.text));
            return true;
        case INKInstructionWarning:
            line(QStringLiteral("// WARNING: %1").arg(operand.text));
            return true;
        case INKInstructionSymbolDraw: {
            // Two fixed operands lie on top, with operand.index pairs below them. The index is
            // widened to qsizetype before the doubling, so that where this has 64 bits a large
            // count fails the depth check instead of wrapping to a small one.
            if (!pop(2, &texts, code) || !pop(2 * qsizetype(operand.index), &m_pairs, code))
                return false;
            // Top of the stack first. With two pairs, the stack k1 v1 k2 v2 a b lists as b, a, k2:
            // v2, k1: v1. Without pairs the loop starts at -2 and does not run.
            QStringList arguments{texts[1], texts[0]};
            // The pair pushed last comes first.
            for (qsizetype i = m_pairs.size() - 2; i >= 0; i -= 2)
                arguments << QStringLiteral("%1: %2").arg(m_pairs[i], m_pairs[i + 1]);
            line(generic(code, arguments));
            return true;
        }
        case INKInstructionPathDrawFill:
        case INKInstructionPathDrawFillEvenOdd:
        case INKInstructionPathDrawStroke:
            // Popped one at a time: the top text goes to texts, the path below it to m_pairs,
            // which serves as a spare list here. The path is pushed back so that a fill and then a
            // stroke can use the same one.
            if (!pop(1, &texts, code) || !pop(1, &m_pairs, code))
                return false;
            m_stack.append(m_pairs[0]); // the path stays
            line(generic(code, {texts[0], m_pairs[0]}));
            return true;
        case INKInstructionContextClip:
        case INKInstructionContextClipEvenOdd:
            // Clipping reads the path without taking it. On an empty stack the call to pop() is
            // bound to fail and is made for its log line and its false.
            if (m_stack.isEmpty())
                return pop(1, &texts, code);
            line(generic(code, {m_stack.last()}));
            return true;
        case INKInstructionIdentifier:
            m_stack.append(QString::number(operand.index));
            return true;
        case INKInstructionId:
            m_stack.append(variable(operand.index));
            return true;
        case INKInstructionNum:
        case INKInstructionNumFloat:
        case INKInstructionNumInt16:
        case INKInstructionNumInt8:
            // The four encodings print alike, so the listing does not show how a number was
            // stored.
            m_stack.append(qm::NumberFormatter::qformat("%f", operand.number));
            return true;
        case INKInstructionYes:
        case INKInstructionNo:
            m_stack.append(code == INKInstructionYes ? QStringLiteral("YES") : QStringLiteral("NO"));
            return true;
        case INKInstructionMakeString:
            m_stack.append(operand.text);
            return true;
        case INKInstructionEnumBlendMode:
        case INKInstructionEnumHorizontalTextAlignment:
        case INKInstructionEnumCorners:
        case INKInstructionEnumLineJoin:
        case INKInstructionEnumLineCap:
            m_stack.append(QString::fromLatin1(enumerationFormat(code)).arg(operand.byte));
            return true;
        case INKInstructionMakeGradient: {
            // The locations were pushed after the colours and so come off first. The stack c1 c2
            // l1 l2 becomes MakeGradient(c2, c1, l2, l1).
            QStringList locations, colors;
            if (!pop(operand.index, &locations, code) || !pop(operand.index, &colors, code))
                return false;
            // Each list as it comes off the stack, the last first.
            std::reverse(locations.begin(), locations.end());
            std::reverse(colors.begin(), colors.end());
            m_stack.append(QStringLiteral("MakeGradient(%1, %2)")
                               .arg(colors.join(QStringLiteral(", ")), locations.join(QStringLiteral(", "))));
            return true;
        }
        default:
            break;
        }
        // The common path: the instruction table gives the operand count, then a value format is
        // preferred, then a statement line, and what remains is pushed in the generic form.
        const int count = INKInstructionName(code).operandCount;
        if (!pop(count, &texts, code))
            return false;
        if (const char *format = valueFormat(code)) {
            // All operands at once, so that a "%2" inside the first stays as it is.
            const QString f = QString::fromLatin1(format);
            m_stack.append(texts.size() == 1 ? f.arg(texts[0]) : f.arg(texts[0], texts[1]));
        } else if (isStatement(code)) {
            line(generic(code, texts));
        } else {
            m_stack.append(generic(code, texts));
        }
        return true;
    }

    QMBinaryDataReader m_reader;
    // A reference, so the names must outlive the listing; INKPrettyPrint() finishes the run within
    // its own call.
    const QStringList &m_names;
    QString m_out;
    QStringList m_stack;
    // Scratch for a second pop within one instruction; nothing is carried over to the next.
    QStringList m_pairs;
    // Stack depth at each open Begin, innermost last. It grows and shrinks together with m_level.
    std::vector<qsizetype> m_scopes;
    int m_level = 0;
};

} // namespace

QString INKPrettyPrint(const QMBinaryData &bytecode, const QStringList &names)
{
    return Listing(bytecode.data(), names).run();
}

QString INKPrettyPrintIndent(int level)
{
    // A negative level counts as 0; level 2 gives eight spaces.
    return QString(qsizetype(std::max(level, 0)) * 4, QLatin1Char(' '));
}
