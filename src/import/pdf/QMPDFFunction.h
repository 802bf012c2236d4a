#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "import/pdf/QMPDFObject.h"

// A PDF function of one input (sampled, exponential, stitching or calculator, or an array of
// such functions of one output each), read once and evaluated at any input: Domain, Encode,
// Decode and Range apply as PDF says. What cannot be read gives no function.
class QMPDFFunction {
public:
    static std::optional<QMPDFFunction> functionFromObject(const QMPDFObject &object);
    // The outputs at x; nothing when a calculator program fails.
    std::optional<std::vector<double>> evaluate(double x) const;

    struct Node;

private:
    std::shared_ptr<const Node> m_node;
};
