/*
 * Reads PDF function objects into a tree of nodes and evaluates that tree for given inputs.
 * Reading checks counts, sizes and order once and gives either a complete tree or nothing, and
 * evaluation relies on those checks when it indexes its arrays. Arrays and stitching functions
 * hold further nodes and call them recursively; the other types compute their outputs directly.
 * Nodes are not changed after reading, so copies of a function can share them.
 */
#include "import/pdf/QMPDFFunction.h"

#include <algorithm>
#include <cmath>

#include "import/pdf/QMPDFCalculatorFunction.h"
#include "import/pdf/QMPDFStream.h"

namespace {

// Stitching functions nest; files do not nest them deeply.
constexpr int kMaxFunctionDepth = 8;
// Samples of one function held as doubles.
constexpr qint64 kMaxFunctionSamples = qint64(1) << 20;
// Inputs of a sampled function: each evaluation blends 2^inputs positions.
constexpr size_t kMaxSampledInputs = 8;

// All or nothing: a single entry that is not a finite number empties the whole list. Callers
// therefore see a bad array just as they see a missing one.
std::vector<double> functionNumbers(const QMPDFObject &array)
{
    std::vector<double> numbers;
    for (const QMPDFObject &n : array.toArray()) {
        double v = n.toDouble(std::nan(""));
        if (!std::isfinite(v))
            return {};
        numbers.push_back(v);
    }
    return numbers;
}

// Maps x from x0 … x1 to y0 … y1 without clamping: 5 in 0 … 10 onto 1 … 3 gives 2. An interval of
// no width gives y0 instead of dividing by zero.
double interpolated(double x, double x0, double x1, double y0, double y1)
{
    return x1 == x0 ? y0 : y0 + (x - x0) * (y1 - y0) / (x1 - x0);
}

} // namespace

// One function of the tree. The type decides which of the fields below are filled.
struct QMPDFFunction::Node {
    qint64 type = -1;
    std::vector<double> domain; // pairs, one per input
    std::vector<double> range; // pairs; empty when the function has none
    // Exponential.
    std::vector<double> c0, c1;
    double exponent = 1;
    // Stitching, and the one-output functions of an array (type −2).
    std::vector<std::shared_ptr<const Node>> functions;
    // Encode serves two types: a pair per function when stitching, a pair per input when sampled.
    std::vector<double> bounds, encode;
    // Sampled: decoded outputs, position by position.
    std::vector<double> samples;
    // Number of sample positions along each input.
    std::vector<qint64> sizes;
    int outputs = 0;
    // Calculator.
    std::optional<QMPDFCalculatorFunction> calculator;

    static std::shared_ptr<const Node> read(const QMPDFObject &object, int depth);
    std::optional<std::vector<double>> evaluate(std::vector<double> inputs) const;
    std::vector<double> sampled(const std::vector<double> &inputs) const;
};

std::shared_ptr<const QMPDFFunction::Node> QMPDFFunction::Node::read(const QMPDFObject &object, int depth)
{
    // Counts arrays and stitching functions alike, and also ends the recursion for a function that
    // contains itself.
    if (depth > kMaxFunctionDepth)
        return nullptr;
    auto node = std::make_shared<Node>();
    if (object.isArray()) {
        node->type = -2;
        for (const QMPDFObject &element : object.toArray()) {
            std::shared_ptr<const Node> f = read(element, depth + 1);
            if (!f)
                return nullptr;
            node->functions.push_back(std::move(f));
        }
        // An empty array is refused, as it would have no output.
        return node->functions.empty() ? nullptr : node;
    }
    std::shared_ptr<QMPDFStream> stream = object.toStream();
    // Sampled and calculator functions are streams and the others plain dictionaries; from here on
    // both are read through one dictionary.
    const QMPDFObject dictionary = stream ? QMPDFObject::dictionary(stream->dictionary()) : object;
    if (!dictionary.isDictionary())
        return nullptr;
    node->domain = functionNumbers(dictionary.value(QStringLiteral("Domain")));
    // Drops an odd last number, so that five entries leave two pairs.
    node->domain.resize(node->domain.size() / 2 * 2);
    if (node->domain.empty())
        return nullptr;
    for (size_t i = 0; i < node->domain.size(); i += 2) {
        // std::clamp in evaluate requires the lower limit not to exceed the upper one.
        if (node->domain[i] > node->domain[i + 1])
            return nullptr;
    }
    node->range = functionNumbers(dictionary.value(QStringLiteral("Range")));
    node->type = dictionary.value(QStringLiteral("FunctionType")).toInteger(-1);
    switch (node->type) {
    case 2: {
        const QMPDFObject &c0 = dictionary.value(QStringLiteral("C0")), &c1 = dictionary.value(QStringLiteral("C1"));
        node->c0 = c0.isNone() ? std::vector<double>{0} : functionNumbers(c0);
        node->c1 = c1.isNone() ? std::vector<double>{1} : functionNumbers(c1);
        node->exponent = dictionary.value(QStringLiteral("N")).toDouble(std::nan(""));
        // Evaluation walks both lists with one index, so they must be equally long.
        if (node->c0.empty() || node->c0.size() != node->c1.size() || !std::isfinite(node->exponent))
            return nullptr;
        return node;
    }
    case 3: {
        const QMPDFObject &functions = dictionary.value(QStringLiteral("Functions"));
        node->bounds = functionNumbers(dictionary.value(QStringLiteral("Bounds")));
        node->encode = functionNumbers(dictionary.value(QStringLiteral("Encode")));
        size_t k = functions.count();
        // k functions need k − 1 bounds between them and k encode pairs: three functions take two
        // bounds and six encode numbers. The bounds must ascend for the search in evaluate to find
        // the right interval.
        if (!functions.isArray() || k == 0 || node->bounds.size() != k - 1 || node->encode.size() != 2 * k ||
            !std::is_sorted(node->bounds.begin(), node->bounds.end()))
            return nullptr;
        for (const QMPDFObject &f : functions.toArray()) {
            std::shared_ptr<const Node> sub = read(f, depth + 1);
            if (!sub)
                return nullptr;
            node->functions.push_back(std::move(sub));
        }
        return node;
    }
    case 0: {
        if (!stream)
            return nullptr;
        const QMPDFObject &sizeArray = dictionary.value(QStringLiteral("Size"));
        qint64 bits = dictionary.value(QStringLiteral("BitsPerSample")).toInteger(0);
        const size_t inputs = node->domain.size() / 2;
        // The number of outputs comes from Range alone, so a sampled function without one is
        // refused below.
        node->outputs = int(node->range.size() / 2);
        if (sizeArray.count() != inputs || inputs > kMaxSampledInputs || node->outputs < 1 ||
            !(bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 12 || bits == 16 || bits == 24 || bits == 32))
            return nullptr;
        qint64 count = node->outputs;
        for (size_t i = 0; i < inputs; ++i) {
            qint64 size = sizeArray.at(i).toInteger(0);
            // Checked before each multiplication, which keeps the product far from overflowing.
            // Three outputs over 16 by 16 positions make 768 samples.
            if (size < 1 || size > kMaxFunctionSamples || count * size > kMaxFunctionSamples)
                return nullptr;
            node->sizes.push_back(size);
            count *= size;
        }
        node->encode = functionNumbers(dictionary.value(QStringLiteral("Encode")));
        // A missing or short Encode is replaced as a whole by the full sample range of each input:
        // size 4 gives the pair 0, 3.
        if (node->encode.size() < 2 * inputs) {
            node->encode.clear();
            for (qint64 size : node->sizes)
                node->encode.insert(node->encode.end(), {0, double(size - 1)});
        }
        std::vector<double> decode = functionNumbers(dictionary.value(QStringLiteral("Decode")));
        if (decode.size() < node->range.size())
            decode = node->range;
        // Whole bytes, rounded up: five samples of 12 bits are 60 bits and need 8 bytes.
        stream->setDataLimit((count * bits + 7) / 8);
        if (!stream->hasData() || stream->isJPEG())
            return nullptr;
        const QByteArray &data = stream->data();
        // With too few bytes the function is refused, so the bit loop below cannot read past the
        // end.
        if (qint64(data.size()) * 8 < count * bits)
            return nullptr;
        const auto *bytes = reinterpret_cast<const uint8_t *>(data.constData());
        double largest = std::ldexp(1.0, int(bits)) - 1;
        node->samples.reserve(size_t(count));
        for (qint64 i = 0; i < count; ++i) {
            uint64_t v = 0;
            // Samples are packed with the highest bit first and may straddle bytes: the second
            // 12-bit sample is the low half of byte 1 followed by byte 2.
            for (qint64 bit = i * bits; bit < (i + 1) * bits; ++bit)
                v = v << 1 | ((bytes[bit / 8] >> (7 - bit % 8)) & 1);
            // The outputs of one position lie side by side; with three outputs, sample 4 is output
            // 1 of position 1.
            size_t o = size_t(i % node->outputs);
            node->samples.push_back(interpolated(double(v), 0, largest, decode[2 * o], decode[2 * o + 1]));
        }
        return node;
    }
    case 4: {
        if (!stream)
            return nullptr;
        stream->setDataLimit(1 << 16);
        node->calculator = stream->hasData() ? QMPDFCalculatorFunction::parse(stream->data()) : std::nullopt;
        return node->calculator ? node : nullptr;
    }
    default:
        return nullptr;
    }
}

std::vector<double> QMPDFFunction::Node::sampled(const std::vector<double> &inputs) const
{
    // Multilinear: the positions around the input, the first input varying fastest.
    const size_t m = sizes.size();
    std::vector<qint64> low(m), high(m);
    std::vector<double> fraction(m);
    for (size_t i = 0; i < m; ++i) {
        // Clamped to the sample positions, because Encode may lead outside them.
        double e = std::clamp(interpolated(inputs[i], domain[2 * i], domain[2 * i + 1], encode[2 * i], encode[2 * i + 1]),
                              0.0, double(sizes[i] - 1));
        low[i] = qint64(std::floor(e));
        // At the last position high equals low and the fraction is 0, so nothing past the table is
        // read.
        high[i] = std::min(low[i] + 1, sizes[i] - 1);
        fraction[i] = e - double(low[i]);
    }
    std::vector<double> out(size_t(outputs), 0.0);
    // Each bit of corner chooses the lower or upper neighbour along one input, so two inputs blend
    // four positions. The weights add up to 1.
    for (size_t corner = 0; corner < (size_t(1) << m); ++corner) {
        double weight = 1;
        qint64 position = 0, stride = 1;
        for (size_t i = 0; i < m; ++i) {
            bool up = corner >> i & 1;
            weight *= up ? fraction[i] : 1 - fraction[i];
            // With sizes 4 and 3, indexes 2 and 1 give position 2 + 1 · 4 = 6; with three outputs
            // its samples start at 18.
            position += (up ? high[i] : low[i]) * stride;
            stride *= sizes[i];
        }
        if (weight == 0)
            continue;
        for (int o = 0; o < outputs; ++o)
            out[size_t(o)] += weight * samples[size_t(position * outputs + o)];
    }
    return out;
}

std::optional<std::vector<double>> QMPDFFunction::Node::evaluate(std::vector<double> inputs) const
{
    std::vector<double> out;
    if (type == -2) {
        // Every function of the array gets the same inputs and contributes only its first output;
        // one failure fails the whole array.
        for (const auto &f : functions) {
            std::optional<std::vector<double>> one = f->evaluate(inputs);
            if (!one || one->empty())
                return std::nullopt;
            out.push_back(one->front());
        }
        return out;
    }
    // Missing inputs are the domain's start; inputs past the domain are dropped.
    inputs.resize(domain.size() / 2, std::nan(""));
    // NaN has to be replaced before clamping, since clamp would let it through.
    for (size_t i = 0; i < inputs.size(); ++i)
        inputs[i] = std::clamp(std::isfinite(inputs[i]) ? inputs[i] : domain[2 * i], domain[2 * i], domain[2 * i + 1]);
    const double x = inputs.front();
    switch (type) {
    case 2: {
        double power = std::pow(x, exponent);
        // Zero to a negative power or a negative base with a fractional exponent is not finite;
        // with 0 instead, the result is C0.
        if (!std::isfinite(power))
            power = 0;
        for (size_t i = 0; i < c0.size(); ++i)
            out.push_back(c0[i] + power * (c1[i] - c0[i]));
        break;
    }
    case 3: {
        size_t k = 0;
        // An input equal to a bound belongs to the function after it. With one bound at 0.5 in a
        // domain of 0 … 1, 0.75 goes to the second function, and an encode pair of 1, 0 hands it
        // 0.5.
        while (k < bounds.size() && x >= bounds[k])
            ++k;
        double low = k == 0 ? domain[0] : bounds[k - 1], high = k == bounds.size() ? domain[1] : bounds[k];
        std::optional<std::vector<double>> sub =
            functions[k]->evaluate({interpolated(x, low, high, encode[2 * k], encode[2 * k + 1])});
        if (!sub)
            return std::nullopt;
        out = std::move(*sub);
        break;
    }
    case 0:
        out = sampled(inputs);
        break;
    case 4: {
        std::optional<std::vector<double>> result = calculator->evaluate(inputs);
        if (!result)
            return std::nullopt;
        out = std::move(*result);
        break;
    }
    default:
        return std::nullopt;
    }
    // Stops at the shorter of outputs and range pairs, so without a Range nothing is clamped.
    for (size_t i = 0; i < out.size() && 2 * i + 1 < range.size(); ++i)
        out[i] = std::clamp(out[i], range[2 * i], range[2 * i + 1]);
    return out;
}

std::optional<QMPDFFunction> QMPDFFunction::functionFromObject(const QMPDFObject &object)
{
    std::shared_ptr<const Node> node = Node::read(object, 0);
    if (!node)
        return std::nullopt;
    QMPDFFunction function;
    // Set before the function is handed out; both evaluate methods use the node without checking
    // it.
    function.m_node = std::move(node);
    return function;
}

std::optional<std::vector<double>> QMPDFFunction::evaluate(double x) const
{
    // If the function has more inputs, the others take the start of their domains.
    return m_node->evaluate({x});
}

std::optional<std::vector<double>> QMPDFFunction::evaluate(const std::vector<double> &inputs) const
{
    return m_node->evaluate(inputs);
}
