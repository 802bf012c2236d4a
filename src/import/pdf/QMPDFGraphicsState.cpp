/*
 * Creates the entries of a graphics-state stack and resolves their text state and clip. Root,
 * child and copy all go through one loader, which decides what is shared, duplicated or reset. A
 * child points to its parent, so a clip missing in one state is looked up along that chain. The
 * static functions translate between names and numbers.
 */
#include "import/pdf/QMPDFGraphicsState.h"

#include <cmath>
#include <map>

#include "import/pdf/QMPDFGroupLayer.h"
#include "import/pdf/QMPDFPaint.h"
#include "import/pdf/QMPDFTextState.h"

QMPDFGraphicsState::Ptr QMPDFGraphicsState::graphicStateWithGroup(std::shared_ptr<QMPDFGroupLayer> group)
{
    auto state = std::make_shared<QMPDFGraphicsState>();
    state->loadValuesFromGraphicsState(nullptr, nullptr, false);
    // Set after loading, because loading without a source clears the group.
    state->m_groupLayer = std::move(group);
    return state;
}

QMPDFGraphicsState::Ptr QMPDFGraphicsState::graphicStateWithParent(const Ptr &parent)
{
    auto state = std::make_shared<QMPDFGraphicsState>();
    // A null parent gives a state with defaults and no group.
    state->loadValuesFromGraphicsState(parent.get(), parent, true);
    return state;
}

QMPDFGraphicsState::Ptr QMPDFGraphicsState::copy() const
{
    auto state = std::make_shared<QMPDFGraphicsState>();
    state->loadValuesFromGraphicsState(this, nullptr, false);
    return state;
}

void QMPDFGraphicsState::loadValuesFromGraphicsState(const QMPDFGraphicsState *source, const Ptr &sourcePtr,
                                                     bool inherit)
{
    // No source gives defaults, inherit makes a child one level deeper, and otherwise the new
    // state is a copy with the source's own parent and depth. For a child, sourcePtr must own
    // source, since it becomes the parent.
    bool child = source && inherit;
    m_parent = child ? sourcePtr : (source ? source->m_parent : nullptr);
    m_depth = source ? source->m_depth + (child ? 1 : 0) : 0;
    m_groupLayer = source ? source->m_groupLayer : nullptr;
    if (source && !child) {
        // A child skips these and keeps the member defaults, so its blend mode is 0 again. A copy
        // shares the clip and mask objects with its source.
        m_clip = source->m_clip;
        m_mask = source->m_mask;
        m_blendMode = source->m_blendMode;
    }
    m_transform = source ? source->m_transform : qm::AffineTransform();
    // Paints, like the text state below, are duplicated because they are changed through their
    // pointers; sharing them would let a child alter its parent.
    m_stroke = source ? source->m_stroke->copy() : QMPDFPaint::paint();
    m_fill = source ? source->m_fill->copy() : QMPDFPaint::paint();
    if (source) {
        m_lineWidth = source->m_lineWidth;
        m_lineCap = source->m_lineCap;
        m_lineJoin = source->m_lineJoin;
        m_miterLimit = source->m_miterLimit;
        m_dashPattern = source->m_dashPattern;
        m_dashPhase = source->m_dashPhase;
        m_flatness = source->m_flatness;
        m_smoothness = source->m_smoothness;
    }
    // Text
    m_text = source ? source->m_text->copy() : QMPDFTextState::textState();
}

// Text
std::shared_ptr<QMPDFTextState> QMPDFGraphicsState::finalizeTextState() const
{
    const QMPDFTextState &t = *m_text;
    const qm::Size matrix = t.matrixScale();
    const qm::Size scale = t.scale();
    const double size = std::abs(scale.height);
    // The form !(x > 0) also turns away NaN, which x <= 0 would let through.
    if (!t.font() || !(t.fontSize() > 0) || !std::isfinite(size) || !(size > 0) || !std::isfinite(matrix.width))
        return nullptr;
    auto result = QMPDFTextState::textState();
    result->setRenderingMode(t.renderingMode());
    result->setUnicodeMap(t.unicodeMap());
    qm::Font font = t.font()->withSize(size);
    result->setFont(font, font.pointSize());
    // The text matrix's scale moves into the font size (the font may clamp it).
    const double r = font.pointSize() / t.fontSize();
    // Dividing by r keeps the size from being applied twice. With a font size of 1 and a scaled
    // height of 12, an unclamped font gets 12 points, r is 12 and the baseline shrinks to 1/12. If
    // the font clamps, r follows its actual size and the baseline makes up the difference.
    qm::AffineTransform baseline = t.baselineTransform().value_or(qm::AffineTransform());
    baseline = qm::AffineTransform::concat(baseline.scaled(1 / r), m_transform);
    if (!baseline.isFinite())
        return nullptr;
    result->setBaselineTransform(baseline);
    // Lengths of text space follow the text matrix alone; the font size does not scale them.
    result->setHeadIndent(t.headIndent() * matrix.width);
    // Horizontal lengths take the matrix's width, vertical ones its height: at a scale of 2 by 3,
    // a character spacing of 0.5 becomes 1 and a leading of 10 becomes 30.
    result->setCharacterSpacing(t.characterSpacing() * matrix.width);
    result->setWordSpacing(t.wordSpacing() * matrix.width);
    result->setHorizontalScale(t.horizontalScale());
    result->setLeading(t.leading() * matrix.height);
    result->setNextLeading(t.nextLeading() * matrix.height);
    result->setRise(t.rise() * matrix.height);
    return result;
}

std::shared_ptr<QMPDFLayer> QMPDFGraphicsState::finalizeClip() const
{
    // A loop, not recursion: a deep chain of saved states must not deepen the call stack.
    for (const QMPDFGraphicsState *state = this; state; state = state->m_parent.get()) {
        // The nearest clip is returned alone, not combined with those further up.
        if (state->m_clip)
            return state->m_clip;
    }
    return nullptr;
}

int QMPDFGraphicsState::blendModeForName(const QString &name)
{
    // The numbers are the indexes used by QMPDFGroupLayer::nameOfBlendMode, so the two tables must
    // change together. The lookup is case-sensitive.
    static const std::map<QString, int> modes = {
        {QStringLiteral("Normal"), 0},      {QStringLiteral("Compatible"), 0}, {QStringLiteral("Multiply"), 1},
        {QStringLiteral("Screen"), 2},      {QStringLiteral("Overlay"), 3},    {QStringLiteral("Darken"), 4},
        {QStringLiteral("Lighten"), 5},     {QStringLiteral("ColorDodge"), 6}, {QStringLiteral("ColorBurn"), 7},
        {QStringLiteral("SoftLight"), 8},   {QStringLiteral("HardLight"), 9},  {QStringLiteral("Difference"), 10},
        {QStringLiteral("Exclusion"), 11},  {QStringLiteral("Hue"), 12},       {QStringLiteral("Saturation"), 13},
        {QStringLiteral("Color"), 14},      {QStringLiteral("Luminosity"), 15}};
    auto it = modes.find(name);
    return it == modes.end() ? 0 : it->second;
}

QString QMPDFGraphicsState::descriptionForLineCap(int cap)
{
    // These are PDF's line cap numbers; other values give a question mark.
    switch (cap) {
    case 0: return QStringLiteral("Butt");
    case 1: return QStringLiteral("Round");
    case 2: return QStringLiteral("Square");
    default: return QStringLiteral("?");
    }
}

QString QMPDFGraphicsState::descriptionForLineJoin(int join)
{
    // PDF's line join numbers, handled like the caps.
    switch (join) {
    case 0: return QStringLiteral("Miter");
    case 1: return QStringLiteral("Round");
    case 2: return QStringLiteral("Bevel");
    default: return QStringLiteral("?");
    }
}
