/*
 * Carries out the operators that save, restore and change the graphics state, and loads the
 * parameter dictionaries named by gs. Single-value operators pop their operand and store it in the
 * current state; gs reads the same settings by key and shares the helpers for width, enumerations
 * and dashes, so both routes treat bad values alike. Numbers that are not finite do not reach the
 * state. Operands are popped before they are checked, so a rejected value does not stay behind for
 * the next operator.
 */
#include <algorithm>
#include <cmath>

#include "import/pdf/QMPDFBridge.h"
#include "import/pdf/QMPDFContent.h"
#include "import/pdf/QMPDFFont.h"
#include "import/pdf/QMPDFGraphicsState.h"
#include "import/pdf/QMPDFOperator.h"
#include "import/pdf/QMPDFPage.h"
#include "import/pdf/QMPDFPaint.h"
#include "import/pdf/QMPDFXObject.h"

namespace {

// A cap, join or other small enumeration from a number: truncated when in 0 … max, else the default.
int stateEnumerationValue(double value, int max)
{
    // Written as a negated range test so that NaN, which fails every comparison, also gives 0. The
    // test must precede the cast, as converting an out-of-range double to int is undefined. With
    // max 2, 2.9 gives 2, while 3 and -0.5 give 0.
    if (!(value >= 0 && value < max + 1))
        return 0;
    return int(value);
}

void saveGraphicsState(QMPDFContent &content)
{
    content.pushGraphicsState();
}

void restoreGraphicsState(QMPDFContent &content)
{
    content.popGraphicsState();
}

void concatTransform(QMPDFContent &content)
{
    qm::AffineTransform matrix = content.popTransform();
    // The product is checked as well as the operand, because two finite matrices can overflow
    // together: a scale of 1e200 applied twice is infinite. On failure the old transform stays in
    // force.
    qm::AffineTransform combined = content.graphicsState()->transform().prepended(matrix);
    // A non-finite matrix would spoil every later path.
    if (!matrix.isFinite() || !combined.isFinite()) {
        QMPDFLogImportError(QStringLiteral("Transform with numbers out of range ignored."));
        content.reportParseFailure();
        return;
    }
    content.graphicsState()->setTransform(combined);
}

// Readers stroke a negative width at its magnitude.
void setLineWidthOf(QMPDFGraphicsState &state, double width)
{
    // A width of -3 is stored as 3; NaN or infinity leaves the previous width.
    if (std::isfinite(width))
        state.setLineWidth(std::abs(width));
}

void setStateLineWidth(QMPDFContent &content)
{
    setLineWidthOf(*content.graphicsState(), content.popNumber());
}

void setStateLineCap(QMPDFContent &content)
{
    content.graphicsState()->setLineCap(qm::LineCap(stateEnumerationValue(content.popNumber(), 2)));
}

void setStateLineJoin(QMPDFContent &content)
{
    content.graphicsState()->setLineJoin(qm::LineJoin(stateEnumerationValue(content.popNumber(), 2)));
}

void setStateMiterLimit(QMPDFContent &content)
{
    double limit = content.popNumber();
    if (std::isfinite(limit))
        content.graphicsState()->setMiterLimit(limit);
}

// A dash array of finite numbers; none for anything else.
std::vector<double> dashPatternFrom(const QMPDFObject &object)
{
    std::vector<double> pattern;
    for (const QMPDFObject &element : object.toArray()) {
        // One bad element drops the whole array. Skipping just that element would swap the dashes
        // and gaps after it.
        if (!element.isNumber() || !std::isfinite(element.toDouble()))
            return {};
        pattern.push_back(element.toDouble());
    }
    return pattern;
}

void setStateDashPattern(QMPDFContent &content)
{
    // In [3 2] 0 d the phase is written last, so it is popped first.
    double phase = content.popNumber();
    QMPDFObject pattern = content.popObject();
    content.graphicsState()->setDashPhase(std::isfinite(phase) ? phase : 0);
    content.graphicsState()->setDashPattern(dashPatternFrom(pattern));
}

// The intent is taken off the stack and not stored.
void setColorIntent(QMPDFContent &content)
{
    content.popObject();
}

void setStateFlatness(QMPDFContent &content)
{
    double flatness = content.popNumber();
    if (std::isfinite(flatness))
        content.graphicsState()->setFlatness(flatness);
}

// Applies the entries of one ExtGState dictionary. A key that is absent or has an unusable type
// leaves the current setting as it was, so several dictionaries can build on each other.
void loadExternalGraphicsState(QMPDFContent &content, const QMPDFObject &state)
{
    QMPDFGraphicsState &gs = *content.graphicsState();
    // Looks up one key and calls apply only for a finite number, so the lambdas below need no
    // checks of their own.
    auto number = [&](const char *key, auto apply) {
        const QMPDFObject &value = state.value(QString::fromLatin1(key));
        if (value.isNumber() && std::isfinite(value.toDouble()))
            apply(value.toDouble());
    };
    number("LW", [&](double v) { setLineWidthOf(gs, v); });
    number("LC", [&](double v) { gs.setLineCap(qm::LineCap(stateEnumerationValue(v, 2))); });
    number("LJ", [&](double v) { gs.setLineJoin(qm::LineJoin(stateEnumerationValue(v, 2))); });
    number("ML", [&](double v) { gs.setMiterLimit(v); });
    const QMPDFObject &dash = state.value(QStringLiteral("D"));
    if (dash.isArray()) {
        // A short array takes no dash rather than failing.
        gs.setDashPattern(dashPatternFrom(dash.at(0)));
        double phase = dash.at(1).toDouble(0);
        gs.setDashPhase(std::isfinite(phase) ? phase : 0);
    }
    number("FL", [&](double v) { gs.setFlatness(v); });
    number("SM", [&](double v) { gs.setSmoothness(v); });
    const QMPDFObject &blend = state.value(QStringLiteral("BM"));
    if (blend.isString()) {
        gs.setBlendMode(QMPDFGraphicsState::blendModeForName(blend.toString()));
    } else if (blend.isArray()) {
        // An array lists modes in order of preference, and the first one known is taken. The
        // number 0 stands for Normal but also comes back for names passed over here, hence the
        // extra comparison: Normal ends the search, another name giving 0 does not. With no match
        // the mode is 0.
        int mode = 0;
        for (const QMPDFObject &name : blend.toArray()) {
            int m = QMPDFGraphicsState::blendModeForName(name.toString());
            if (m != 0 || name.toString() == QLatin1String("Normal")) {
                mode = m;
                break;
            }
        }
        gs.setBlendMode(mode);
    }
    // CA is for stroking and ca for filling; the keys differ by case alone. An opacity of 1.5 is
    // stored as 1.
    number("CA", [&](double v) { gs.stroke()->setOpacity(std::clamp(v, 0.0, 1.0)); });
    number("ca", [&](double v) { gs.fill()->setOpacity(std::clamp(v, 0.0, 1.0)); });
    const QMPDFObject &font = state.value(QStringLiteral("Font"));
    if (font.isArray() && font.count() > 0) {
        const QMPDFObject &dictionary = font.at(0);
        // The first element is the font and the last its size. If the first is not a dictionary, a
        // default-constructed object is passed in its place.
        QMPDFFont::useFontDictionary(content, dictionary.isDictionary() ? dictionary : QMPDFObject(),
                                     font.at(font.count() - 1).toDouble(0));
    }
    const QMPDFObject &mask = state.value(QStringLiteral("SMask"));
    if (mask.isString() && mask.toString() == QLatin1String("None")) {
        // The name None passes a null mask, where a dictionary goes through applyMaskXObject.
        content.beginGroupWithMask(nullptr);
    } else if (mask.isDictionary()) {
        // Soft masks: Alpha masks by their group's layers; others are reported and left out.
        const QMPDFObject &transfer = mask.value(QStringLiteral("TR"));
        bool identity = transfer.isString() && transfer.toString() == QLatin1String("Identity");
        bool alpha = mask.value(QStringLiteral("S")).toString() == QLatin1String("Alpha");
        // An Alpha mask whose TR is not the name Identity is reported too, yet still applied below
        // from its group alone, without the transfer function. The page can be null, and then
        // nothing is reported.
        if ((!alpha || !identity) && content.page())
            content.page()->reportLimitedSupport(QStringLiteral("Soft Masks"));
        if (alpha)
            QMPDFXObject::applyMaskXObject(content, mask.value(QStringLiteral("G")).toStream());
    }
}

// A name that leads to no dictionary changes nothing and is not reported.
void setExternalGraphicsState(QMPDFContent &content)
{
    QString name = content.popName();
    QMPDFObject state = content.resource(QStringLiteral("ExtGState"), name);
    if (state.isDictionary())
        loadExternalGraphicsState(content, state);
}

} // namespace

std::vector<QMPDFOperator> QMPDFOperator::buildGraphicsStateOperators()
{
    return {{"Save Graphics State", "q", "saveState", saveGraphicsState},
            {"Restore Graphics State", "Q", "restoreState", restoreGraphicsState},
            {"Concat CTM", "cm", "concatCTM", concatTransform},
            {"Set Line Width", "w", "setLineWidth", setStateLineWidth},
            {"Set Line Cap", "J", "setLineCap", setStateLineCap},
            {"Set Line Join", "j", "setLineJoin", setStateLineJoin},
            {"Set Miter Limit", "M", "setMiterLimit", setStateMiterLimit},
            {"Set Dash Pattern", "d", "setDashPattern", setStateDashPattern},
            {"Set Coloring Intent", "ri", "setColorIntent", setColorIntent},
            {"Set Flatness", "i", "setFlatness", setStateFlatness},
            {"Set Graphics State", "gs", "setGraphicState", setExternalGraphicsState}};
}
