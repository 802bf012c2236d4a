#pragma once

// The interpreter's machine, shared by the files that implement its instruction families.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include <QByteArray>

#include "bytecode/INKInstruction.h"
#include "bytecode/INKInterpreter.h"
#include "bytecode/INKStackItem.h"
#include "bytecode/QMBinaryDataReader.h"
#include "platform/BezierPath.h"

class INKMachine {
public:
    INKMachine(const QByteArray &bytes, qm::DrawingContext &context, qm::ColorSpace colorSpace,
               const INKParameterValues &parameterValues, bool flipped, INKInterpreterContext *interpreterContext,
               double displayScale, bool isIOS7);
    bool run(INKRunReport *report);

private:
    using Family = void (INKMachine::*)(std::uint8_t code, const INKInlineOperand &operand);
    static const Family *dispatchTable();

    // An operand an instruction takes: its name in check texts and its kind (or a boolean,
    // or any kind).
    struct Operand {
        const char *name;
        int kind;
    };
    static constexpr int kBoolean = -1;
    static constexpr int kAnyKind = -2;

    // Ends the run with a log line.
    void fail(const QString &message);
    // Logs "ASSERT FAILED: <condition>" and ends the run.
    void failCheck(const QString &condition);
    bool need(std::size_t count);
    // Pops the operands, listed bottom first, into out (bottom first) and checks their kinds
    // from the top down; false (the run ends) when one is missing or of the wrong kind.
    bool take(std::initializer_list<Operand> operands, INKStackItem *out);
    // The same for operands that are all numbers.
    bool takeNumbers(std::initializer_list<const char *> names, double *out);
    bool checkKind(const INKStackItem &item, const Operand &operand);
    // The path an instruction works on and leaves on the stack, under `depth` other operands.
    std::shared_ptr<qm::BezierPath> stayingPath();
    INKStackItem pop();
    void push(INKStackItem item);
    // The slot for an index that Set or a parameter writes, growing the table; null (the run
    // ends) beyond the limit.
    INKStackItem *writableSlot(std::uint32_t index);
    bool jumpBy(std::int32_t delta);
    void halt();
    void closeScope();

    // Instruction families.
    void control(std::uint8_t code, const INKInlineOperand &operand);
    void numbers(std::uint8_t code, const INKInlineOperand &operand);
    void booleans(std::uint8_t code, const INKInlineOperand &operand);
    void strings(std::uint8_t code, const INKInlineOperand &operand);
    void enumerations(std::uint8_t code, const INKInlineOperand &operand);
    void pointsAndSizes(std::uint8_t code, const INKInlineOperand &operand);
    void rects(std::uint8_t code, const INKInlineOperand &operand);
    void transforms(std::uint8_t code, const INKInlineOperand &operand);
    void parameters(std::uint8_t code, const INKInlineOperand &operand);
    void colors(std::uint8_t code, const INKInlineOperand &operand);
    void gradients(std::uint8_t code, const INKInlineOperand &operand);
    void shadows(std::uint8_t code, const INKInlineOperand &operand);
    void images(std::uint8_t code, const INKInlineOperand &operand);
    void text(std::uint8_t code, const INKInlineOperand &operand);
    void paths(std::uint8_t code, const INKInlineOperand &operand);
    void contextState(std::uint8_t code, const INKInlineOperand &operand);
    void symbolDraw(std::uint8_t code, const INKInlineOperand &operand);

    // Whether the text still fits the run's layout budget (which it then uses up).
    bool takeTextBudget(const QString &text);
    void drawString(const INKStackItem *operands);
    qm::Rect stringBoundingRect(const INKStackItem *operands) const;
    void drawImage(std::uint8_t code, const INKStackItem &image, const double *xywh);
    INKStackItem namedImage(const QString &name);

    struct Scope {
        qsizetype mark;
        std::vector<std::uint32_t> filledSlots;
    };

    QMBinaryDataReader m_reader;
    qm::DrawingContext &m_context;
    qm::ColorSpace m_colorSpace;
    const INKParameterValues &m_parameterValues;
    bool m_flipped;
    INKInterpreterContext *m_interpreterContext;
    double m_displayScale;
    bool m_isIOS7;

    std::uint8_t m_code = 0;
    bool m_stopped = false;
    std::vector<INKStackItem> m_stack;
    std::size_t m_stackCapacity = 10;
    std::vector<INKStackItem> m_variables;
    std::vector<Scope> m_scopes;
    std::shared_ptr<const qm::BezierPath> m_lastClipPath;
    qsizetype m_textBudget = kINKMaxLaidOutText;
    int m_baseStateDepth = 0;  // the caller's depth
    int m_runStateDepth = 0;   // after the run's own save
    int m_baseLayerDepth = 0;
};
