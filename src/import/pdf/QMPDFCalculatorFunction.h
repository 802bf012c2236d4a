#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>

// A PostScript calculator function (FunctionType 4): the program parsed once, then run for one
// input at a time. Programs that do not parse, and runs that underflow, overflow or take too
// many steps, give nothing.
class QMPDFCalculatorFunction {
public:
    static std::optional<QMPDFCalculatorFunction> parse(const QByteArray &program);
    std::optional<std::vector<double>> evaluate(const std::vector<double> &inputs) const;

    struct Item;

private:
    std::shared_ptr<const std::vector<Item>> m_program;
};
