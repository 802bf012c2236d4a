// The machine: the run loop, operands, scopes, variables, control flow and parameters.
#include "bytecode/INKMachine.h"

#include <array>

#include "bytecode/INKBytecode.h"
#include "bytecode/INKGuards.h"
#include "bytecode/INKInterpreterContext.h"
#include "platform/DrawingContext.h"
#include "platform/Logger.h"

namespace {

// Executes bytecode one instruction at a time on a stack of typed items. run() reads a code byte,
// then that code's inline operand, and hands both to the family method found in a table indexed by
// code. Families take their operands from the shared stack and push results; variables live in a
// table by index and are cleared scope by scope. A fault only sets m_stopped, so a family has to
// return straight after one, and the loop ends at its next test. run() brackets all of this with a
// graphics state of its own, which it unwinds on the way out.
constexpr std::size_t kInitialStackCapacity = 10;
constexpr std::size_t kInitialVariableSlots = 50;

// Counts the runs now active on this thread. Each nested symbol gets a new machine, so the count
// cannot be a member.
thread_local int t_runDepth = 0;

// Ties the count to run()'s scope, so that each way out of run() lowers it again.
struct RunDepth {
    RunDepth() { ++t_runDepth; }
    ~RunDepth() { --t_runDepth; }
};

QString instructionName(std::uint8_t code)
{
    return QString::fromLatin1(INKInstructionName(code).name);
}

} // namespace

// Builds a fresh machine for the run. A nested symbol run through here therefore has its own
// stack, variables, scopes and text budget, and gets values from the outer run only through
// parameterValues.
bool INKInterpret(const INKBytecode &bytecode, qm::DrawingContext &context, qm::ColorSpace colorSpace,
                  const INKParameterValues &parameterValues, bool flipped, INKInterpreterContext *interpreterContext,
                  double displayScale, bool isIOS7, INKRunReport *report)
{
    INKMachine machine(bytecode.data(), context, colorSpace, parameterValues, flipped, interpreterContext,
                       displayScale, isIOS7);
    return machine.run(report);
}

// The context and the parameter values are kept as references, so both must outlive the machine. A
// machine serves one run: m_stopped is not cleared again and the first scope is pushed by run().
INKMachine::INKMachine(const QByteArray &bytes, qm::DrawingContext &context, qm::ColorSpace colorSpace,
                       const INKParameterValues &parameterValues, bool flipped,
                       INKInterpreterContext *interpreterContext, double displayScale, bool isIOS7)
    : m_reader(bytes), m_context(context), m_colorSpace(colorSpace), m_parameterValues(parameterValues),
      m_flipped(flipped), m_interpreterContext(interpreterContext), m_displayScale(displayScale), m_isIOS7(isIOS7)
{
}

// Built once, on first use, and shared by all machines. The array starts out null, and codes
// within a range that INKIsInstruction rejects stay null, which run() reports as unknown
// instructions. Later ranges overwrite earlier ones: 64 and 65 lie in the strings range 60 to 66
// but end up with text, so the order of those two calls matters.
const INKMachine::Family *INKMachine::dispatchTable()
{
    static const std::array<Family, 256> table = [] {
        std::array<Family, 256> t{};
        const auto set = [&t](int first, int last, Family family) {
            for (int code = first; code <= last; ++code)
                if (INKIsInstruction(std::uint8_t(code)))
                    t[size_t(code)] = family;
        };
        set(1, 12, &INKMachine::control);
        set(13, 13, &INKMachine::symbolDraw);
        set(20, 44, &INKMachine::numbers);
        set(50, 59, &INKMachine::booleans);
        set(60, 66, &INKMachine::strings);
        set(64, 65, &INKMachine::text);
        set(70, 74, &INKMachine::enumerations);
        set(80, 93, &INKMachine::pointsAndSizes);
        set(100, 118, &INKMachine::rects);
        set(120, 130, &INKMachine::colors);
        set(135, 139, &INKMachine::gradients);
        set(140, 145, &INKMachine::shadows);
        set(150, 154, &INKMachine::images);
        set(160, 160, &INKMachine::text);
        set(170, 185, &INKMachine::paths);
        set(189, 193, &INKMachine::transforms);
        set(194, 216, &INKMachine::contextState);
        set(220, 229, &INKMachine::parameters);
        return t;
    }();
    return table.data();
}

// Returns true only when Halt was reached. A run refused for its nesting depth returns before it
// touches the context or the report.
bool INKMachine::run(INKRunReport *report)
{
    // Tested before the count goes up, so 32 runs may be active at once and the 33rd is refused.
    // The outer run carries on without that symbol.
    if (t_runDepth >= kINKMaxNestedRuns) {
        qm::Logger::log(QStringLiteral("ERROR symbols nested more than %1 deep are not drawn").arg(kINKMaxNestedRuns));
        return false;
    }
    RunDepth depth;
    m_stack.reserve(kInitialStackCapacity);
    m_stackCapacity = kInitialStackCapacity;
    m_variables.resize(kInitialVariableSlots);
    // The outermost scope. Its mark of -1 stands for an empty stack, and End refuses to close it,
    // so m_scopes.back() is valid throughout the run.
    m_scopes.push_back(Scope{-1, {}});

    // The run works inside a state of its own, so that whatever it leaves set, saved or open
    // goes when it ends, and its restores never reach the caller's states.
    m_baseStateDepth = m_context.gStateDepth();
    m_baseLayerDepth = m_context.transparencyLayerDepth();
    m_context.saveGState();
    // Taken after the save, so it is the floor for ContextRestore: going below it would drop the
    // run's own state.
    m_runStateDepth = m_context.gStateDepth();

    bool halted = false;
    const Family *table = dispatchTable();
    while (!m_stopped) {
        const qsizetype at = m_reader.cursor();
        const std::optional<std::uint8_t> code = m_reader.readByte();
        if (!code) {
            fail(QStringLiteral("ERROR bytecode ends without Halt"));
            break;
        }
        m_code = *code;
        // Halt is handled here, ahead of the table lookup, because it has to leave the loop and
        // set the result.
        if (m_code == INKInstructionHalt) {
            halt();
            halted = true;
            break;
        }
        const Family family = table[m_code];
        // Not a fault: only the code byte is passed over, and the next byte is read as an
        // instruction. Such a run can still end with true.
        if (!family) {
            qm::Logger::log(QStringLiteral("ERROR unknown instruction: %1").arg(m_code));
            continue;
        }
        INKInlineOperand operand;
        // The inline operand is read before the family is called, so the cursor already stands on
        // the next instruction. jumpBy() counts its distance from there.
        if (!INKReadInlineOperand(m_reader, m_code, &operand)) {
            fail(QStringLiteral("ERROR %1 at %2: %3")
                     .arg(instructionName(m_code))
                     .arg(at)
                     .arg(m_reader.failure() == QMBinaryDataReader::Failure::InvalidText
                              ? QStringLiteral("its text is no valid UTF-32")
                              : QStringLiteral("its operand runs past the end of the bytecode")));
            break;
        }
        const std::size_t before = m_stack.size();
        (this->*family)(m_code, operand);
        // Doubles the reserve one item before it is full, and only after an instruction that made
        // the stack grow. From 10, the ninth item makes it 20 and the nineteenth makes it 40. The
        // report gives this tracked figure and not the vector's own capacity.
        if (m_stack.size() > before && m_stack.size() + 1 >= m_stackCapacity) {
            m_stackCapacity *= 2;
            m_stack.reserve(m_stackCapacity);
        }
    }

    if (report) {
        report->halted = halted;
        report->stackCapacity = m_stackCapacity;
        report->variableSlots = m_variables.size();
    }
    // Closes the layers the run left open, after a fault as well as after Halt. The test inside
    // stops the loop if the depth does not go down, so it cannot spin forever.
    while (m_context.transparencyLayerDepth() > m_baseLayerDepth) {
        const int layers = m_context.transparencyLayerDepth();
        m_context.endTransparencyLayer();
        if (m_context.transparencyLayerDepth() == layers)
            break;
    }
    // Unwinds to the caller's depth, which also undoes the save made at the start. Families may
    // thus return on a fault with a state still saved, as symbolDraw() does.
    while (m_context.gStateDepth() > m_baseStateDepth) {
        const int states = m_context.gStateDepth();
        m_context.restoreGState();
        if (m_context.gStateDepth() == states)
            break;
    }
    return halted;
}

// Does not unwind the call: the caller must return by itself, and the run loop sees the flag
// afterwards. What has been drawn so far stays.
void INKMachine::fail(const QString &message)
{
    qm::Logger::log(message);
    m_stopped = true;
}

void INKMachine::failCheck(const QString &condition)
{
    qm::Logger::assertFailed(condition);
    m_stopped = true;
}

// Only looks at the count and pops nothing. pop() has no test of its own, so a call to this or an
// equivalent count check must come before it.
bool INKMachine::need(std::size_t count)
{
    if (m_stack.size() >= count)
        return true;
    fail(QStringLiteral("ERROR %1 takes %2 operands, the stack holds %3")
             .arg(instructionName(m_code))
             .arg(count)
             .arg(m_stack.size()));
    return false;
}

// A boolean's item type is its value, Yes or No, so kBoolean accepts either. Both special kinds
// are negative and are dealt with before the cast to INKStackItemType further down.
bool INKMachine::checkKind(const INKStackItem &item, const Operand &operand)
{
    const QString name = QString::fromLatin1(operand.name);
    if (operand.kind == kAnyKind)
        return true;
    if (operand.kind == kBoolean) {
        if (item.isBoolean())
            return true;
        failCheck(QStringLiteral("%1.itemType == INKStackItemTypeNo || %1.itemType == INKStackItemTypeYes").arg(name));
        return false;
    }
    if (item.itemType() == operand.kind)
        return true;
    failCheck(QStringLiteral("%1.itemType == %2")
                  .arg(name, QString::fromLatin1(INKStackItemTypeName(INKStackItemType(operand.kind)))));
    return false;
}

// out needs room for as many items as are listed. Everything is popped before the first check, so
// after a wrong kind the operands are gone from the stack. For a list {a, b} the top item lands in
// out[1] and the one below it in out[0].
bool INKMachine::take(std::initializer_list<Operand> operands, INKStackItem *out)
{
    const std::size_t n = operands.size();
    if (!need(n))
        return false;
    for (std::size_t i = n; i-- > 0;)
        out[i] = pop();
    for (std::size_t i = n; i-- > 0;)
        if (!checkKind(out[i], operands.begin()[i]))
            return false;
    return true;
}

// Unlike take(), checks each item as it is popped. On false, out may be partly filled and must not
// be used.
bool INKMachine::takeNumbers(std::initializer_list<const char *> names, double *out)
{
    const std::size_t n = names.size();
    if (!need(n))
        return false;
    for (std::size_t i = n; i-- > 0;) {
        const INKStackItem item = pop();
        if (!checkKind(item, {names.begin()[i], INKStackItemTypeNum}))
            return false;
        out[i] = item.number();
    }
    return true;
}

// Hands out the path object that the stack item refers to, not a copy, so an instruction can
// extend it without pushing it back. Other operands must have been popped first, as the path is
// looked for on top.
std::shared_ptr<qm::BezierPath> INKMachine::stayingPath()
{
    if (!need(1))
        return nullptr;
    std::shared_ptr<qm::BezierPath> path = m_stack.back().pathRef();
    if (!path)
        failCheck(QStringLiteral("path.itemType == INKStackItemTypePath"));
    return path;
}

INKStackItem INKMachine::pop()
{
    INKStackItem item = std::move(m_stack.back());
    m_stack.pop_back();
    return item;
}

void INKMachine::push(INKStackItem item)
{
    m_stack.push_back(std::move(item));
}

// The pointer holds only until the table next grows, so it is to be used at once.
INKStackItem *INKMachine::writableSlot(std::uint32_t index)
{
    if (index >= kINKMaxVariableSlots) {
        fail(QStringLiteral("ERROR %1: identifier index %2 is beyond the limit of %3")
                 .arg(instructionName(m_code))
                 .arg(index)
                 .arg(kINKMaxVariableSlots));
        return nullptr;
    }
    // Growth to twice the index always covers the index, because the table starts with 50 slots
    // and so index is at least 50 here. Index 50 gives 100 slots; index 40000 would give 80000 and
    // is held to 65536.
    if (index >= m_variables.size())
        m_variables.resize(std::min<std::size_t>(2 * std::size_t(index), kINKMaxVariableSlots));
    return &m_variables[index];
}

bool INKMachine::jumpBy(std::int32_t delta)
{
    // The compiler only jumps forward, and never beyond the end.
    const qsizetype target = m_reader.cursor() + qsizetype(delta);
    // Refusing negative distances also bounds the run: every pass of the loop moves the cursor on
    // by at least one byte. A target equal to the length is let through, and the loop then reports
    // the missing Halt.
    if (delta < 0 || target > m_reader.length()) {
        fail(QStringLiteral("ERROR %1 by %2 leaves the bytecode").arg(instructionName(m_code)).arg(delta));
        return false;
    }
    m_reader.setCursor(target);
    return true;
}

// Items left over are logged by position and type number but are no fault; run() still returns
// true.
void INKMachine::halt()
{
    if (!m_stack.empty()) {
        qm::Logger::log(QStringLiteral("Error - non-empty stack"));
        qm::Logger::log(QStringLiteral("number of items: %1").arg(m_stack.size()));
        qm::Logger::log(QStringLiteral("items:"));
        for (std::size_t i = 0; i < m_stack.size(); ++i)
            qm::Logger::log(QStringLiteral("%1: %2").arg(i).arg(int(m_stack[i].itemType())));
    }
    m_stack.clear();
}

// Drops what the scope pushed and empties the variables it filled. With three items at Begin the
// mark is 2, so five items at End are cut back to three. If the scope consumed items from below
// its mark, nothing is popped.
void INKMachine::closeScope()
{
    Scope &scope = m_scopes.back();
    while (qsizetype(m_stack.size()) - 1 > scope.mark)
        m_stack.pop_back();
    for (std::uint32_t slot : scope.filledSlots)
        m_variables[slot] = INKStackItem();
    m_scopes.pop_back();
}

void INKMachine::control(std::uint8_t code, const INKInlineOperand &operand)
{
    INKStackItem ops[3];
    switch (code) {
    case INKInstructionBegin:
        m_scopes.push_back(Scope{qsizetype(m_stack.size()) - 1, {}});
        break;
    case INKInstructionEnd:
        // At least two scopes must be open, or End would close the outermost one.
        if (m_scopes.size() < 2) {
            fail(QStringLiteral("ERROR End without Begin"));
            return;
        }
        closeScope();
        break;
    case INKInstructionIdentifier:
        push(INKStackItem::identifier(operand.index));
        break;
    case INKInstructionId:
        // An index beyond the table reads as an empty item. Reading does not grow the table; only
        // writes do.
        push(operand.index < m_variables.size() ? m_variables[operand.index] : INKStackItem());
        break;
    case INKInstructionSet: {
        if (!need(1))
            return;
        INKStackItem *slot = writableSlot(operand.index);
        if (!slot)
            return;
        // A slot is noted only when it was empty, so it belongs to the scope that first filled it.
        // Setting a variable of an outer scope keeps its new value after End.
        if (slot->itemType() == INKStackItemTypeEmpty)
            m_scopes.back().filledSlots.push_back(operand.index);
        *slot = pop();
        break;
    }
    case INKInstructionJump:
        jumpBy(operand.delta);
        break;
    case INKInstructionJumpIfNo:
        // The boolean is popped whether or not the jump is made.
        if (take({{"item", kBoolean}}, ops) && ops[0].itemType() == INKStackItemTypeNo)
            jumpBy(operand.delta);
        break;
    // item1 is the top of the stack. Kinds outside the list, such as numbers, are a fault, and so
    // are two different kinds.
    case INKInstructionIdenticalObjects: {
        if (!need(2))
            return;
        const INKStackItem item1 = pop();
        const INKStackItem item2 = pop();
        switch (item1.itemType()) {
        case INKStackItemTypeString:
        case INKStackItemTypeColor:
        case INKStackItemTypeGradient:
        case INKStackItemTypeImage:
        case INKStackItemTypeShadow:
        case INKStackItemTypePath:
            break;
        default:
            failCheck(QStringLiteral(
                "item1.itemType == INKStackItemTypeString || item1.itemType == INKStackItemTypeColor || "
                "item1.itemType == INKStackItemTypeGradient || item1.itemType == INKStackItemTypeImage || "
                "item1.itemType == INKStackItemTypeShadow || item1.itemType == INKStackItemTypePath"));
            return;
        }
        if (item1.itemType() != item2.itemType()) {
            failCheck(QStringLiteral("item1.itemType == item2.itemType"));
            return;
        }
        // Image density and a shadow's blur and offset are held in the item beside the reference,
        // so they are compared as well: one image object at densities 1 and 2 is not identical.
        bool identical = item1.reference() == item2.reference();
        if (item1.itemType() == INKStackItemTypeImage)
            identical = identical && item1.pixelDensity() == item2.pixelDensity();
        if (item1.itemType() == INKStackItemTypeShadow)
            identical = identical && item1.shadowBlurRadius() == item2.shadowBlurRadius()
                     && item1.shadowOffset() == item2.shadowOffset();
        push(INKStackItem::boolean(identical));
        break;
    }
    case INKInstructionComment:
    case INKInstructionWarning:
        break;
    // The three operands are taken and dropped, which keeps the stack balanced.
    case INKInstructionVersion:
        take({{"identifierItem", INKStackItemTypeNum},
              {"prettyNameItem", INKStackItemTypeString},
              {"defaultItem", INKStackItemTypeString}},
             ops);
        break;
    default:
        break;
    }
}

// Defines a variable from the caller's value or, without a usable one, from the default in the
// bytecode. Number, rect, point and size take a minimum and a maximum and so five operands; the
// other kinds take three.
void INKMachine::parameters(std::uint8_t code, const INKInlineOperand &)
{
    INKStackItemType kind = INKStackItemTypeNum;
    switch (code) {
    case INKInstructionParameterNumber: kind = INKStackItemTypeNum; break;
    case INKInstructionParameterBool: kind = INKStackItemTypeYes; break;
    case INKInstructionParameterString: kind = INKStackItemTypeString; break;
    case INKInstructionParameterRect: kind = INKStackItemTypeRect; break;
    case INKInstructionParameterPoint: kind = INKStackItemTypePoint; break;
    case INKInstructionParameterSize: kind = INKStackItemTypeSize; break;
    case INKInstructionParameterColor: kind = INKStackItemTypeColor; break;
    case INKInstructionParameterGradient: kind = INKStackItemTypeGradient; break;
    case INKInstructionParameterShadow: kind = INKStackItemTypeShadow; break;
    case INKInstructionParameterImage: kind = INKStackItemTypeImage; break;
    default: return;
    }
    const int checked = kind == INKStackItemTypeYes ? kBoolean : int(kind);
    const bool bounded = kind == INKStackItemTypeNum || kind == INKStackItemTypeRect || kind == INKStackItemTypePoint
                      || kind == INKStackItemTypeSize;
    INKStackItem ops[5];
    const bool ok = bounded ? take({{"identifierNameItem", INKStackItemTypeString},
                                    {"identifierItem", INKStackItemTypeIdentifier},
                                    {"minItem", checked},
                                    {"maxItem", checked},
                                    {"defaultItem", checked}},
                                   ops)
                            : take({{"identifierNameItem", INKStackItemTypeString},
                                    {"identifierItem", INKStackItemTypeIdentifier},
                                    {"defaultItem", checked}},
                                   ops);
    if (!ok)
        return;
    // For kinds without bounds ops[2] is the default and ops[3] is unset. Both names are read only
    // in the four bounded cases below.
    const INKStackItem &minimum = ops[2];
    const INKStackItem &maximum = ops[3];
    INKStackItem value = bounded ? ops[4] : ops[2];
    const QString name = *ops[0].stringRef();
    const auto found = m_parameterValues.find(name);
    // A name the caller did not give falls back to the default silently. The default is used as it
    // stands; only given values go through the clamp.
    if (found != m_parameterValues.end()) {
        if (std::optional<INKStackItem> given = INKStackItemFromObject(found->second, kind)) {
            value = *given;
            switch (kind) {
            case INKStackItemTypeNum:
                value = INKStackItem::number(INKClampNumber(value.number(), minimum.number(), maximum.number()));
                break;
            case INKStackItemTypeRect:
                value = INKStackItem::rect(INKClampRect(value.rect(), minimum.rect(), maximum.rect()));
                break;
            case INKStackItemTypePoint:
                value = INKStackItem::point(INKClampPoint(value.point(), minimum.point(), maximum.point()));
                break;
            case INKStackItemTypeSize:
                value = INKStackItem::size(INKClampSize(value.size(), minimum.size(), maximum.size()));
                break;
            default:
                break;
            }
        } else {
            qm::Logger::log(QStringLiteral("parameter \"%1\" has a value of the wrong form; its default is used").arg(name));
        }
    }
    // Written without noting the slot in a scope, so this write alone does not make End clear the
    // variable.
    if (INKStackItem *slot = writableSlot(ops[1].identifierIndex()))
        *slot = std::move(value);
}
