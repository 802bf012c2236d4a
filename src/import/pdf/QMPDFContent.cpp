/*
 * Runs a content stream, that of a page or of something nested in it, and turns its operators into
 * a tree of layers. scan() opens the first group, then the parser pushes operands and dispatches
 * operators, which pop them and change the graphics state, path or layers through the methods
 * here. Group stack and graphics state move together: a new clip or mask can open a group, and
 * restoring a state closes those opened since. A nested content starts from its parent's
 * resources, state and groups, and spends from the operator budget kept in the outermost content.
 */
#include "import/pdf/QMPDFContent.h"

#include <algorithm>
#include <cmath>

#include "import/pdf/QMPDFBezierLayer.h"
#include "import/pdf/QMPDFBridge.h"
#include "import/pdf/QMPDFColor.h"
#include "import/pdf/QMPDFColorSpace.h"
#include "import/pdf/QMPDFDescribe.h"
#include "import/pdf/QMPDFDocument.h"
#include "import/pdf/QMPDFGroupLayer.h"
#include "import/pdf/QMPDFImageLayer.h"
#include "import/pdf/QMPDFMark.h"
#include "import/pdf/QMPDFOperator.h"
#include "import/pdf/QMPDFPage.h"
#include "import/pdf/QMPDFPaint.h"
#include "import/pdf/QMPDFParser.h"
#include "import/pdf/QMPDFStream.h"
#include "import/pdf/QMPDFTextBuilder.h"

namespace {

// Leftover operands logged per operator; the rest are counted.
constexpr int kLoggedLeftovers = 8;

// Containers are logged by size and not by content, which keeps each message short.
QString describeLeftover(const QMPDFObject &object)
{
    switch (object.type()) {
    case QMPDFObject::Type::Integer:
    case QMPDFObject::Type::Real: return QStringLiteral("Number ") + QMPDFDescribeNumber(object.toDouble());
    case QMPDFObject::Type::String: return QStringLiteral("Name ") + object.toString();
    case QMPDFObject::Type::Data: return QStringLiteral("Data %1 bytes").arg(object.toData().size());
    case QMPDFObject::Type::Array: return QStringLiteral("Array %1 elements").arg(object.count());
    case QMPDFObject::Type::Dictionary: return QStringLiteral("Dictionary %1 entries").arg(object.count());
    case QMPDFObject::Type::Stream: return QStringLiteral("Stream");
    case QMPDFObject::Type::Null: return QStringLiteral("Null");
    default: return QStringLiteral("Object");
    }
}

// Control points count too: one infinite or NaN coordinate rejects the whole path. The test is
// made after the transform, which can itself overflow.
bool pathIsFinite(const qm::BezierPath &path)
{
    for (const qm::PathElement &e : path.elements()) {
        for (int i = 0; i < e.pointCount(); ++i) {
            if (!std::isfinite(e.points[i].x) || !std::isfinite(e.points[i].y))
                return false;
        }
    }
    return true;
}

// An array of exactly n finite numbers.
std::optional<std::vector<double>> finiteNumbers(const QMPDFObject &array, size_t n)
{
    if (!array.isArray() || array.count() != n)
        return std::nullopt;
    std::vector<double> numbers;
    for (const QMPDFObject &element : array.toArray()) {
        if (!element.isNumber() || !std::isfinite(element.toDouble()))
            return std::nullopt;
        numbers.push_back(element.toDouble());
    }
    return numbers;
}

// Array items that are not streams are skipped. Other types give an empty list, which scan() still
// hands to the parser.
std::vector<QMPDFObjectRef> contentStreamsOf(const QMPDFObjectRef &contents)
{
    std::vector<QMPDFObjectRef> streams;
    if (contents.type() == QMPDFObjectRef::Type::Stream) {
        streams.push_back(contents);
    } else if (contents.type() == QMPDFObjectRef::Type::Array) {
        for (int i = 0, n = contents.arrayCount(); i < n; ++i) {
            QMPDFObjectRef item = contents.arrayItem(i);
            if (item.type() == QMPDFObjectRef::Type::Stream)
                streams.push_back(item);
        }
    }
    return streams;
}

} // namespace

// Feeds the parser's tokens to the content: operands onto its stack, operators to dispatch.
class QMPDFContent::Tokens : public QMPDFContentCallbacks {
public:
    explicit Tokens(QMPDFContent &content) : m_content(content) {}
    void contentNumber(double value) override { push(QMPDFObject::real(value)); }
    void contentName(const QByteArray &name) override { push(QMPDFObject::string(QString::fromUtf8(name))); }
    void contentObject(const QMPDFObjectRef &object) override { push(QMPDFBridge().bridge(object)); }
    void contentInlineImage(const QMPDFObjectRef &stream) override { push(QMPDFBridge().bridge(stream)); }
    bool contentOperator(const QByteArray &symbol) override
    {
        // The operator runs first, so the answer below also covers what it spent, for instance in
        // a nested content.
        m_content.handleOperator(symbol);
        return !m_content.operatorBudgetExhausted();
    }

private:
    void push(QMPDFObject object)
    {
        // Past the limit the earlier operands stay and new ones are dropped. The flag keeps the
        // message from being repeated for each of them.
        if (m_content.m_operands.size() >= kMaxOperands) {
            if (!m_content.m_operandsOverflowed)
                QMPDFLogImportError(QStringLiteral("More than %1 operands before an operator.").arg(kMaxOperands));
            m_content.m_operandsOverflowed = true;
            m_content.reportParseFailure();
            return;
        }
        m_content.m_operands.push_back(std::move(object));
    }

    QMPDFContent &m_content;
};

QMPDFContent::QMPDFContent(QMPDFPage *page) : m_page(page), m_textBuilder(std::make_unique<QMPDFTextBuilder>(*this))
{
    m_rootGroupLayer = QMPDFGroupLayer::layer();
    m_nestedGroups.push_back(m_rootGroupLayer);
    m_graphicsState = QMPDFGraphicsState::graphicStateWithGroup(m_rootGroupLayer);
    if (page) {
        m_resources = page->resources();
        m_rect = page->rectForBox(QMPDFPage::CropBox);
        // The page's own coordinates put the crop box's corner at the origin, turned as shown.
        m_graphicsState->setTransform(page->pageTransform());
    }
    // Both pointers mean the same state object until begin() replaces the original with a copy.
    m_originalGraphicsState = m_graphicsState;
}

// The parent is kept as a raw pointer and read later for budgets, marks and resources, so it must
// outlive this content. With resetGraphicsState the content starts from the state its parent began
// with instead of the parent's current one.
QMPDFContent::QMPDFContent(std::shared_ptr<QMPDFStream> stream, QMPDFContent &parent, bool resetGraphicsState)
    : m_page(parent.m_page), m_stream(std::move(stream)), m_contentDepth(parent.m_contentDepth + 1),
      m_textBuilder(std::make_unique<QMPDFTextBuilder>(*this)), m_parent(&parent)
{
    m_resources = mergedResources(m_stream ? m_stream->resources() : QMPDFObject(), parent.m_resources);
    m_rootGroupLayer = QMPDFGroupLayer::layer();
    // The parent's open groups lie below this content's own root, and m_rootIndex marks the border
    // that popGraphicsState respects. With three groups open in the parent, the root gets index 3.
    m_nestedGroups = parent.m_nestedGroups;
    m_nestedGroups.push_back(m_rootGroupLayer);
    m_rootIndex = m_nestedGroups.size() - 1;
    m_graphicsState = QMPDFGraphicsState::graphicStateWithParent(resetGraphicsState ? parent.m_originalGraphicsState
                                                                                    : parent.m_graphicsState);
    m_graphicsState->setGroupLayer(m_rootGroupLayer);
    const QMPDFDictionary empty;
    const QMPDFDictionary &dictionary = m_stream ? m_stream->dictionary() : empty;
    auto entry = [&](const char *key) {
        auto it = dictionary.find(QString::fromLatin1(key));
        return it == dictionary.end() ? QMPDFObject() : it->second;
    };
    std::optional<qm::AffineTransform> matrix = transformFromArray(entry("Matrix"));
    // Prepending makes the content's own matrix act first and the inherited transform after it. A
    // malformed matrix, or a product that is not finite, leaves the inherited transform in place.
    qm::AffineTransform combined = m_graphicsState->transform().prepended(matrix.value_or(qm::AffineTransform()));
    if (!matrix || !combined.isFinite())
        reportParseFailure();
    else
        m_graphicsState->setTransform(combined);
    QMPDFObject box = entry("BBox");
    std::optional<qm::Rect> rect = rectFromArray(box);
    // A missing BBox gives the zero rectangle silently; a malformed one gives it too, but is
    // reported.
    if (!rect && !box.isNone())
        reportParseFailure();
    m_rect = rect.value_or(qm::Rect::zero());
    m_originalGraphicsState = m_graphicsState;
}

QMPDFContent::~QMPDFContent() = default;

// Merges one level deep: within a category, own entries replace inherited ones of the same name.
// With fonts F1 and F2 in the parent and F2 and F3 in the stream, F1 comes from the parent, F2 and
// F3 from the stream. An own category that is not a dictionary is ignored, so the inherited one
// stays.
QMPDFObject QMPDFContent::mergedResources(const QMPDFObject &own, const QMPDFObject &parent)
{
    QMPDFDictionary merged = parent.toDictionary();
    for (const auto &[key, value] : own.toDictionary()) {
        if (!value.isDictionary())
            continue;
        const QMPDFObject &inherited = parent.value(key);
        if (!inherited.isDictionary()) {
            merged[key] = value;
            continue;
        }
        QMPDFDictionary entries = inherited.toDictionary();
        for (const auto &[name, object] : value.toDictionary())
            entries[name] = object;
        merged[key] = QMPDFObject::dictionary(std::move(entries));
    }
    return QMPDFObject::dictionary(std::move(merged));
}

// A missing array means the identity, while an empty result means a malformed one, so the caller
// can report just the latter.
std::optional<qm::AffineTransform> QMPDFContent::transformFromArray(const QMPDFObject &array)
{
    if (array.isNone())
        return qm::AffineTransform();
    std::optional<std::vector<double>> m = finiteNumbers(array, 6);
    if (!m)
        return std::nullopt;
    return qm::AffineTransform((*m)[0], (*m)[1], (*m)[2], (*m)[3], (*m)[4], (*m)[5]);
}

std::optional<qm::Rect> QMPDFContent::rectFromArray(const QMPDFObject &array)
{
    std::optional<std::vector<double>> v = finiteNumbers(array, 4);
    if (!v)
        return std::nullopt;
    // The array holds two corners: [10 20 110 70] becomes the origin 10, 20 and the size 100 × 50.
    return qm::Rect((*v)[0], (*v)[1], (*v)[2] - (*v)[0], (*v)[3] - (*v)[1]);
}

void QMPDFContent::begin()
{
    if (m_begun)
        return;
    m_begun = true;
    auto clip = QMPDFBezierLayer::layer();
    qm::BezierPath path = qm::BezierPath::rect(m_rect);
    // Clips are kept in the coordinates of the layers, like the paths from
    // finalizeCurrentPathAndDiscard, so the constructor must have set the transform by now.
    path.transform(m_graphicsState->transform());
    clip->setPath(std::move(path));
    beginGroupWithClip(clip);
    // Copied after the clip is set, so the original state includes it, and later operators do not
    // change the copy. m_startState is the floor for popGraphicsState and the level from which
    // pushGraphicsState counts.
    m_originalGraphicsState = m_graphicsState->copy();
    m_startState = m_graphicsState;
}

void QMPDFContent::scan()
{
    if (m_scanned)
        return;
    m_scanned = true;
    // Sets m_startState, which saving and restoring need, before the first operator runs.
    begin();
    if (m_contentDepth > kMaxContentDepth) {
        QMPDFLogImportError(QStringLiteral("Contents nested too deeply."));
        reportParseFailure();
        return;
    }
    std::vector<QMPDFObjectRef> streams;
    // The own stream goes first: a nested content shares its parent's m_page but must not read the
    // page's streams.
    if (m_stream)
        streams.push_back(m_stream->underlying());
    else if (m_page)
        streams = contentStreamsOf(m_page->underlying().dictionaryValue("Contents"));
    Tokens tokens(*this);
    const QMPDFParser::ContentResult result = QMPDFParser::parseContent(streams, tokens);
    // Without a page, content that is too large falls to the last branch and counts as a parse
    // failure. The shift by 20 turns bytes into megabytes.
    if (result == QMPDFParser::ContentResult::TooLarge && page())
        page()->reportLimitPassed(QStringLiteral("The content of page %1 is larger than %2 MB.")
                                               .arg(page()->number())
                                               .arg(QMPDFParser::kMaxContentDataSize >> 20));
    else if (result != QMPDFParser::ContentResult::Parsed)
        reportParseFailure();
    // Operands after the last operator belong to nothing; they go before the remaining operations
    // run.
    m_operands.clear();
    m_additionalOperands.clear();
    executePendingOperations();
}

void QMPDFContent::handleOperator(const QByteArray &symbol)
{
    // Nested contents: the page's operator budget.
    if (!spendOperators(1))
        return;
    const QMPDFOperator *op = QMPDFOperator::operatorForSymbol(symbol);
    if (op)
        op->invokeInContext(*this);
    // The operator has popped what it needs, so what remains is surplus. With 11 values left,
    // eight are logged one by one and the last message counts 3.
    int left = 0;
    while (op && operandCount() > 0) {
        QMPDFObject object = popObject();
        if (left++ < kLoggedLeftovers)
            QMPDFLogImportError(QStringLiteral("Value left on stack: ") + describeLeftover(object));
    }
    if (left > kLoggedLeftovers)
        QMPDFLogImportError(QStringLiteral("%1 more values left on stack").arg(left - kLoggedLeftovers));
    // Operands of operators nobody knows go with them.
    m_operands.clear();
    m_additionalOperands.clear();
    // Operations queued by the operator run once its operands are gone, so none of them can pop
    // these by mistake.
    executePendingOperations();
}

// Operands from pushObject come before the parser's, so an operator invoked by another finds its
// own first. When they are used up the parser's stack is next, and with both empty a default
// object is returned instead of an error.
QMPDFObject QMPDFContent::popObject()
{
    std::vector<QMPDFObject> &stack = m_additionalOperands.empty() ? m_operands : m_additionalOperands;
    if (stack.empty())
        return {};
    QMPDFObject object = std::move(stack.back());
    stack.pop_back();
    return object;
}

void QMPDFContent::pushObject(QMPDFObject object)
{
    m_additionalOperands.push_back(std::move(object));
}

double QMPDFContent::popNumber()
{
    return popObject().toDouble(0);
}

QString QMPDFContent::popName()
{
    // An operand of another type is used up as well, so the ones below it keep their places.
    QMPDFObject object = popObject();
    return object.isString() ? object.toString() : QString();
}

QByteArray QMPDFContent::popString()
{
    QMPDFObject object = popObject();
    return object.isData() ? object.toData() : QByteArray();
}

qm::AffineTransform QMPDFContent::popTransform()
{
    // Operands come off last first, and the initialisers of one declaration run from left to
    // right, so f has to lead. For 1 0 0 1 50 20 the 20 goes to f and the 50 to e.
    double f = popNumber(), e = popNumber(), d = popNumber(), c = popNumber(), b = popNumber(), a = popNumber();
    return {a, b, c, d, e, f};
}

qm::Point QMPDFContent::popPoint()
{
    double y = popNumber();
    double x = popNumber();
    return {x, y};
}

qm::Size QMPDFContent::popSize()
{
    double height = popNumber();
    double width = popNumber();
    return {width, height};
}

qm::Rect QMPDFContent::popRect()
{
    // The operands are written x, y, width, height, so the size lies on top and must be popped
    // first.
    qm::Size size = popSize();
    qm::Point origin = popPoint();
    return {origin, size};
}

// Takes at most n objects. One that is not a number is used up but left out, so the result can be
// shorter than n.
std::vector<double> QMPDFContent::popNumbers(size_t n)
{
    std::vector<double> numbers;
    for (size_t i = 0; i < n && operandCount() > 0; ++i) {
        QMPDFObject object = popObject();
        if (object.isNumber())
            numbers.push_back(object.toDouble());
    }
    // For operands 0.1 0.2 0.3 the loop collected 0.3, 0.2, 0.1.
    std::reverse(numbers.begin(), numbers.end());
    return numbers;
}

std::optional<QMPDFColor> QMPDFContent::popColorWithColorSpace(const QMPDFColorSpace::Ptr &space)
{
    if (!space)
        return std::nullopt;
    // At most n numbers arrive, never n + 1, so the colour has alpha 1; with fewer than n there is
    // no colour.
    return space->colorWithComponents(popNumbers(size_t(std::max(0, space->numberOfComponents()))));
}

std::optional<QMPDFColor> QMPDFContent::popColorToPaint(QMPDFPaint &paint)
{
    if (!paint.colorSpace())
        return std::nullopt;
    std::optional<QMPDFColor> color = popColorWithColorSpace(paint.colorSpace());
    // The paint is told even when the operands gave no colour. Without a colour space, above, the
    // operands stay on the stack until handleOperator clears them.
    paint.setSolidColor(color);
    return color;
}

// Runs operators as parts of another one. They bypass handleOperator, so they cost no budget, and
// their leftover operands and pending operations wait until the outer operator ends.
void QMPDFContent::invokeOperators(std::initializer_list<const char *> symbols)
{
    for (const char *symbol : symbols) {
        if (const QMPDFOperator *op = QMPDFOperator::operatorForSymbol(QByteArray(symbol)))
            op->invokeInContext(*this);
    }
}

void QMPDFContent::pushOperandsInvokeOperator(std::vector<QMPDFObject> operands, const char *symbol)
{
    // Pushed in written order, so the last operand is the first to be popped.
    for (QMPDFObject &object : operands)
        pushObject(std::move(object));
    invokeOperators({symbol});
}

void QMPDFContent::addOperation(std::function<void(QMPDFContent &)> operation)
{
    m_pendingOperations.push_back(std::move(operation));
}

void QMPDFContent::executePendingOperations()
{
    while (!m_pendingOperations.empty()) {
        std::vector<std::function<void(QMPDFContent &)>> operations;
        // The queue is emptied before its operations run, so one of them may add more without
        // disturbing the loop; those run in the next round.
        operations.swap(m_pendingOperations);
        for (auto &operation : operations)
            operation(*this);
    }
}

void QMPDFContent::addLayer(std::shared_ptr<QMPDFLayer> layer)
{
    // Set even when the layer is not placed, so operators that ask for the last layer still find
    // it in hidden content.
    m_lastLayer = layer;
    if (m_buildingShadowPlaceholder || isInHiddenContent())
        return;
    placeLayer(std::move(layer));
}

void QMPDFContent::addLayers(const std::vector<std::shared_ptr<QMPDFLayer>> &layers)
{
    for (const auto &layer : layers)
        addLayer(layer);
}

void QMPDFContent::placeLayer(std::shared_ptr<QMPDFLayer> layer)
{
    if (m_page && !m_page->spendGraphic()) {
        // The import fails: the rest of the page is not read.
        QMPDFContent *root = this;
        while (root->m_parent)
            root = root->m_parent;
        // A full count makes every later spendOperators call fail, in this content and in those
        // around it.
        root->m_operatorCount = kMaxOperatorsPerPage;
        return;
    }
    // Mode 0 needs no wrapper, and the layer goes straight into the top group.
    if (int mode = m_graphicsState->blendMode()) {
        // Every layer drawn under a blend mode gets a wrapper of its own.
        auto wrapper = QMPDFGroupLayer::layer();
        wrapper->setBlendMode(mode);
        wrapper->mutableSublayers().push_back(std::move(layer));
        layer = std::move(wrapper);
    }
    topGroupLayer()->mutableSublayers().push_back(std::move(layer));
}

void QMPDFContent::beginGroupWithClip(std::shared_ptr<QMPDFLayer> clip)
{
    if (auto bezier = std::dynamic_pointer_cast<QMPDFBezierLayer>(clip)) {
        qm::BezierPath path = bezier->path();
        // The area inside the path clips, so a line width left from painting is dropped.
        path.setLineWidth(0);
        bezier->setPath(std::move(path));
    }
    const auto &top = topGroupLayer();
    // A group holds one clip. If the top group has one, the new clip goes on a group nested inside
    // it, so that both apply.
    bool force = top->clip() != nullptr;
    // The same condition makes updateTopGroupWhileNesting open a group. An empty group without a
    // clip is reused, so it may still take one at the limit.
    if ((force || !top->sublayers().empty()) && m_nestedGroups.size() >= kMaxNestedGroups) {
        groupsExceeded();
        return;
    }
    updateTopGroupWhileNesting(force);
    topGroupLayer()->setClip(clip);
    m_graphicsState->setClip(std::move(clip));
}

void QMPDFContent::beginGroupWithMask(std::shared_ptr<QMPDFGroupLayer> mask)
{
    const auto &top = topGroupLayer();
    // The mask the top group already has needs no new group while that group is empty; a different
    // one does even then.
    bool force = mask != top->mask();
    if ((force || !top->sublayers().empty()) && m_nestedGroups.size() >= kMaxNestedGroups) {
        groupsExceeded();
        return;
    }
    updateTopGroupWhileNesting(force);
    topGroupLayer()->setMask(mask);
    m_graphicsState->setMask(std::move(mask));
}

// The message is logged once per content. The clip or mask is dropped, and drawing goes on in the
// current group.
void QMPDFContent::groupsExceeded()
{
    if (!m_groupsExceeded)
        QMPDFLogImportError(QStringLiteral("More than %1 nested groups: deeper clips and masks are left out.")
                                .arg(kMaxNestedGroups));
    m_groupsExceeded = true;
    reportParseFailure();
}

void QMPDFContent::updateTopGroupWhileNesting(bool force)
{
    const auto &top = topGroupLayer();
    // An empty group can take the clip or mask itself. Once it has sublayers a new group is
    // needed, or the clip would also cut what was drawn before it.
    if (!force && top->sublayers().empty()) {
        m_graphicsState->setGroupLayer(top);
        return;
    }
    auto group = QMPDFGroupLayer::layer();
    // Placed before it is pushed, while the old group is still on top; the other way round it
    // would become its own sublayer. In hidden content it is pushed but not placed, so the group
    // stack still matches the states.
    addLayer(group);
    m_nestedGroups.push_back(group);
    m_graphicsState->setGroupLayer(std::move(group));
}

void QMPDFContent::pushGraphicsState()
{
    if (m_graphicsState->depth() - m_startState->depth() >= kMaxStateDepth) {
        // Saves beyond the limit are counted but not made, so that their restores can be ignored.
        // After two such saves the next two restores only count down, and the third restores a
        // real state.
        ++m_excessSaves;
        if (m_excessSaves == 1)
            QMPDFLogImportError(QStringLiteral("Graphics states saved more than %1 deep.").arg(kMaxStateDepth));
        reportParseFailure();
        return;
    }
    m_graphicsState = QMPDFGraphicsState::graphicStateWithParent(m_graphicsState);
}

void QMPDFContent::popGraphicsState()
{
    if (m_excessSaves > 0) {
        --m_excessSaves;
        return;
    }
    // The states below m_startState belong to the parent content, and an unmatched restore must
    // not reach them.
    if (m_graphicsState == m_startState || !m_graphicsState->parent()) {
        QMPDFLogImportError(QStringLiteral("Graphics state restored without a saved one."));
        reportParseFailure();
        return;
    }
    // The state is restored before its group is looked for, so it stays restored even if the
    // search fails and the group stack is left as it was.
    m_graphicsState = m_graphicsState->parent();
    const auto &group = m_graphicsState->groupLayer();
    auto it = std::find(m_nestedGroups.rbegin(), m_nestedGroups.rend(), group);
    // With four groups and the match at index 1, rend() - it is 2 and the result 1. Without a
    // match the subtraction wraps to a huge value, but the test for rend() below catches that
    // before the index is used.
    size_t index = m_nestedGroups.rend() - it - 1;
    if (!group || it == m_nestedGroups.rend() || index < m_rootIndex) {
        QMPDFLogImportError(QStringLiteral("The restored state's group is not open."));
        reportParseFailure();
        return;
    }
    // Closes the groups opened since the save and leaves the restored state's group on top.
    m_nestedGroups.resize(index + 1);
}

qm::BezierPath &QMPDFContent::currentPath()
{
    if (!m_currentPath)
        m_currentPath.emplace();
    return *m_currentPath;
}

double QMPDFContent::currentScale() const
{
    // The determinant is the factor for areas, so its root is one mean factor for lengths: scaling
    // by 2 and 8 gives 4. Mirroring makes it negative, hence the absolute value.
    return std::sqrt(std::abs(m_graphicsState->transform().determinant()));
}

void QMPDFContent::applyLineAttributes(qm::BezierPath &path, double s) const
{
    const QMPDFGraphicsState &state = *m_graphicsState;
    path.setLineWidth(state.lineWidth() * s);
    path.setLineCap(state.lineCap());
    path.setLineJoin(state.lineJoin());
    // The limit is a ratio of lengths: the scale does not change it.
    path.setMiterLimit(state.miterLimit());
    const std::vector<double> &pattern = state.dashPattern();
    if (pattern.empty()) {
        path.setLineDash({}, 0);
        return;
    }
    // Dashes are lengths of the content's space, like the width: they scale with the path.
    double on = pattern[0], off = pattern.size() > 1 ? pattern[1] : pattern[0];
    double phase = std::isfinite(state.dashPhase()) ? state.dashPhase() : 0;
    // A negative or infinite length, or a sum of zero, gives a solid line. At scale 0.5 the
    // pattern [4 2] becomes 2 on and 1 off; at scale 1 the single entry [3] becomes 3 on and 3
    // off.
    bool usable = std::isfinite(on * s) && std::isfinite(off * s) && std::isfinite(phase * s) && on >= 0 &&
                  off >= 0 && (on + off) * s > 0;
    if (usable)
        path.setLineDash({on * s, off * s}, phase * s);
    else
        path.setLineDash({}, 0);
}

std::optional<qm::BezierPath> QMPDFContent::finalizeCurrentPathAndDiscard(bool discard)
{
    if (!m_currentPath)
        return std::nullopt;
    // Works on a copy, so the stored path stays in the content's own coordinates and, when not
    // discarded, can be painted again without being transformed twice.
    qm::BezierPath path = *m_currentPath;
    path.transform(m_graphicsState->transform());
    applyLineAttributes(path, currentScale());
    // Comes before the checks below, so that an empty or infinite path does not linger into the
    // next one.
    if (discard)
        m_currentPath.reset();
    if (path.isEmpty())
        return std::nullopt;
    if (!pathIsFinite(path)) {
        QMPDFLogImportError(QStringLiteral("A path leaves the range of numbers."));
        reportParseFailure();
        return std::nullopt;
    }
    return path;
}

std::shared_ptr<QMPDFImageLayer> QMPDFContent::layerWithImage(const qm::Image &image)
{
    auto layer = QMPDFImageLayer::layer();
    layer->setImage(image);
    layer->setShadow(m_shadow);
    layer->setOpacity(m_graphicsState->fill()->opacity());
    qm::Size size = image.size();
    qm::AffineTransform t = m_graphicsState->transform();
    // PDF draws an image into the unit square, so its own size is scaled away first: 200 × 100 by
    // 1/200 and 1/100. An empty image skips this, which avoids a division by zero.
    if (size.width > 0 && size.height > 0)
        t = t.prepended(qm::AffineTransform::scaling(1 / size.width, 1 / size.height));
    layer->setTransformation(t);
    return layer;
}

// Works on object references, which the document's test takes, and not on the merged m_resources.
// The innermost content that has the name decides, even if an outer one defines it differently.
// Without a document nothing counts as hidden.
bool QMPDFContent::isOptionalContentHidden(const QString &propertiesName) const
{
    QMPDFDocument *document = m_page ? m_page->document() : nullptr;
    if (!document)
        return false;
    const QByteArray key = propertiesName.toUtf8();
    // The nearest resources that name it, as the merged resources would.
    for (const QMPDFContent *c = this; c; c = c->m_parent) {
        // A content without a stream is the page's own, whose resources may be inherited from the
        // page tree.
        const QMPDFObjectRef resources = c->m_stream ? c->m_stream->resourcesRef()
                                                     : QMPDFParser::inheritedAttribute(m_page->underlying(), "Resources");
        const QMPDFObjectRef entry = resources.dictionaryValue("Properties").dictionaryValue(key.constData());
        if (entry.isValid())
            return document->isOptionalContentHidden(entry);
    }
    return false;
}

bool QMPDFContent::isXObjectHidden(const QMPDFStream &xobject) const
{
    QMPDFDocument *document = m_page ? m_page->document() : nullptr;
    return document && document->isOptionalContentHidden(xobject.underlying().streamDictionary().dictionaryValue("OC"));
}

bool QMPDFContent::isInHiddenContent() const
{
    // Marks of the enclosing contents count too: a form drawn inside a hidden mark is hidden as a
    // whole.
    for (const QMPDFContent *c = this; c; c = c->m_parent)
        for (const auto &mark : c->m_marks)
            if (mark->hidesContent())
                return true;
    return false;
}

QMPDFObject QMPDFContent::resource(const QString &category, const QString &name) const
{
    return m_resources.value(category).value(name);
}

QMPDFColorSpace::Ptr QMPDFContent::colorSpaceForName(const QString &name) const
{
    // Device names come first, so a resource with the same name is not consulted.
    if (QMPDFColorSpace::Ptr space = QMPDFColorSpace::deviceColorSpaceForName(name))
        return space;
    return QMPDFColorSpace::colorSpaceFromObject(resource(QStringLiteral("ColorSpace"), name), m_page);
}

// Nested contents: a stream scanned inside itself, directly or through others, never ends.
bool QMPDFContent::canScanNestedStream(const QMPDFStream &stream)
{
    // Charged before the other tests, so a refused stream costs as well.
    if (!spendOperators(kNestedContentCost))
        return false;
    // A content at the greatest depth would give its child one more, which scan() rejects; this
    // stops it before the child is made.
    if (m_contentDepth >= kMaxContentDepth) {
        QMPDFLogImportError(QStringLiteral("Contents nested more than %1 deep.").arg(kMaxContentDepth));
        reportParseFailure();
        return false;
    }
    // Streams without an id cannot be compared; the depth limit and the budget still end their
    // nesting.
    std::optional<QMPDFObjectRef::Id> id = stream.underlying().id();
    for (const QMPDFContent *c = this; c && id; c = c->m_parent) {
        std::optional<QMPDFObjectRef::Id> own = c->m_stream ? c->m_stream->underlying().id() : std::nullopt;
        // The ids are compared by order alone: neither being less than the other means the same
        // stream.
        if (own && !(*own < *id) && !(*id < *own)) {
            QMPDFLogImportError(QStringLiteral("A form, mask or pattern draws itself."));
            reportParseFailure();
            return false;
        }
    }
    return true;
}

// The count lives in the outermost content, so nested ones cannot start afresh. Reaching the
// maximum already fails: the operator that brings the count to it is not run.
bool QMPDFContent::spendOperators(qint64 count)
{
    QMPDFContent *root = this;
    while (root->m_parent)
        root = root->m_parent;
    if (root->m_operatorCount >= kMaxOperatorsPerPage)
        return false;
    root->m_operatorCount += count;
    if (root->m_operatorCount < kMaxOperatorsPerPage)
        return true;
    // Just the call that reaches the limit gets here. Later ones return at the first test, so the
    // message comes once, and not at all when placeLayer or spendText filled the count.
    QMPDFLogImportError(QStringLiteral("More than %1 operators on a page.").arg(kMaxOperatorsPerPage));
    if (m_page)
        m_page->reportLimitPassed(QStringLiteral("Page %1 has more than %2 operators.")
                                      .arg(m_page->number())
                                      .arg(kMaxOperatorsPerPage));
    return false;
}

bool QMPDFContent::spendText(qint64 bytes)
{
    if (!m_page || m_page->spendTextBytes(bytes))
        return true;
    QMPDFContent *root = this;
    while (root->m_parent)
        root = root->m_parent;
    // As in placeLayer, a full count ends the reading of the whole page.
    root->m_operatorCount = kMaxOperatorsPerPage;
    return false;
}

bool QMPDFContent::operatorBudgetExhausted() const
{
    const QMPDFContent *root = this;
    while (root->m_parent)
        root = root->m_parent;
    return root->m_operatorCount >= kMaxOperatorsPerPage;
}

void QMPDFContent::reportParseFailure()
{
    // The flag is this content's own, so a nested content can still report a failure after its
    // parent has.
    if (m_reportedFailure)
        return;
    m_reportedFailure = true;
    if (m_page)
        m_page->reportParseFailure();
}
