#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "import/pdf/QMPDFObject.h"

// A PDF function (sampled, exponential, stitching or calculator, or an array of such functions
// of one output each), read once and evaluated at any input: Domain, Encode, Decode and Range
// apply as PDF says. Sampled and calculator functions take several inputs, exponential and
// stitching ones the first. What cannot be read gives no function.
class QMPDFFunction {
public:
    static std::optional<QMPDFFunction> functionFromObject(const QMPDFObject &object);
    // The outputs at x; nothing when a calculator program fails.
    std::optional<std::vector<double>> evaluate(double x) const;
    std::optional<std::vector<double>> evaluate(const std::vector<double> &inputs) const;

    struct Node;

private:
    std::shared_ptr<const Node> m_node;
};
