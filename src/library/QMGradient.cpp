/*
 * Builds, edits, draws and archives library gradients. Colour steps are held in list order and
 * sorted by location whenever they are read as a gradient, whereas linearity steps are indexed by
 * gap in that sorted order, so there must be one fewer of them than colour steps. Changes to
 * either list go through setMainColors and setLinearitySteps, which register undo, attach the
 * steps and call update(). That recomputes the cached drawing gradient, drops the thumbnail and
 * posts a notification.
 */
#include "library/QMGradient.h"

#include <algorithm>
#include <cmath>

#include "foundation/GradientAdditions.h"
#include "foundation/ImageAdditions.h"
#include "library/QMColor.h"
#include "library/QMGradientColor.h"
#include "library/QMLibrary.h"
#include "platform/DrawingContext.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Logger.h"
#include "platform/NotificationCenter.h"

namespace {

// The pattern behind previews, which lets transparent stops be seen as such. It is built at the
// first call and reused.
const qm::Image &checkerboard()
{
    static const qm::Image image = qm::checkerboardImageWithSize(4);
    return image;
}

// The colour of a gradient at a location: stops in order, clamped at both ends.
qm::Color colorAtLocation(const qm::Gradient &g, double t)
{
    if (g.colors.empty())
        return qm::Color::rgb(0, 0, 0, 0);
    const size_t n = g.colors.size();
    // Without one location per colour the stops are spread evenly: three colours fall at 0, 0.5
    // and 1. A single colour sits at 0, which avoids a division by n - 1 = 0.
    auto loc = [&](size_t i) { return g.locations.size() == n ? g.locations[i] : (n > 1 ? double(i) / (n - 1) : 0.0); };
    if (t <= loc(0))
        return g.colors.front();
    for (size_t i = 1; i < n; ++i) {
        if (t <= loc(i)) {
            // The earlier stops were ruled out, so t lies past a. With stops at 0.2 and 0.6, t =
            // 0.3 gives f = 0.25.
            const double a = loc(i - 1), b = loc(i);
            const double f = b - a > 0 ? (t - a) / (b - a) : 1.0;
            return qm::interpolatedColorForColor1(g.colors[i - 1], g.colors[i], f);
        }
    }
    return g.colors.back();
}

} // namespace

const qm::KVClass &QMGradient::staticKVClass()
{
    static const qm::KVClass cls("QMGradient", &QMLibraryItem::staticKVClass(), {});
    return cls;
}

const qm::KVClass &QMGradient::kvClass() const
{
    return staticKVClass();
}

QMGradient::QMGradient() = default;

QMGradientPtr QMGradient::gradientWithName(const QString &name, const std::vector<QMLibraryItemPtr> &colors,
                                           const std::vector<double> &locations, QMLibrary *library)
{
    if (colors.size() != locations.size()) {
        qm::Logger::assertFailed(QStringLiteral("Different number of colors and their positions was specified."));
        return nullptr;
    }
    if (colors.size() < 2) {
        qm::Logger::assertFailed(QStringLiteral("A gradient needs at least two colors."));
        return nullptr;
    }
    auto gradient = std::make_shared<QMGradient>();
    gradient->setName(name);
    StepList steps;
    LinearityList linearity;
    for (size_t i = 0; i < colors.size(); ++i) {
        auto step = QMGradientStep::gradientColorWithColor(colors[i], locations[i]);
        step->setGradient(gradient.get());
        steps.push_back(step);
        if (i + 1 < colors.size())
            linearity.push_back(QMGradientLinearityStep::defaultLinearityStepInGradient(gradient.get()));
    }
    // There are no linearity steps yet, so update() returns early in this call; the next setter
    // computes the drawing gradient from two complete lists.
    gradient->setMainColors(steps);
    gradient->setLinearitySteps(linearity);
    // Attached after both lists are filled, so the library isn't handed a half-built gradient.
    gradient->setLibrary(library);
    return gradient;
}

// Must be paired with endLibraryChanges. The pairs nest: addColor and removeColor open one around
// two setters that each open their own. A gradient without a library can be edited too.
void QMGradient::beginLibraryChanges()
{
    if (library())
        library()->beginChanges();
}

void QMGradient::endLibraryChanges()
{
    if (library())
        library()->endChanges();
}

void QMGradient::setMainColors(const StepList &steps)
{
    beginLibraryChanges();
    // A copy of the list, not of the steps: undo brings back which steps there were and their
    // order, but not a location or colour changed on a step itself. Undoing runs this setter
    // again, which registers the opposite change in turn.
    const StepList old = m_mainColors;
    registerUndo<QMGradient>(QStringLiteral("Change Gradient"), [old](QMGradient &g) { g.setMainColors(old); });
    // These two calls must enclose the assignment, because usedLibraryItems() reads m_mainColors:
    // it gives the old colours at the first call and the new ones at the second.
    if (library())
        library()->libraryItemWillChangeUsedItems(*this);
    m_mainColors = steps;
    if (library())
        library()->libraryItemDidChangeUsedItems(*this);
    // Steps made by initWithCoder are created without a gradient and get it here.
    for (const auto &step : m_mainColors)
        step->setGradient(this);
    update();
    validateUsage();
    endLibraryChanges();
}

// Entry 0 belongs to the gap between the two leftmost colours, whatever their place in
// mainColors(). Linearity steps refer to no library items, so the library needs no used-items
// calls here.
void QMGradient::setLinearitySteps(const LinearityList &steps)
{
    beginLibraryChanges();
    const LinearityList old = m_linearitySteps;
    registerUndo<QMGradient>(QStringLiteral("Change Gradient"), [old](QMGradient &g) { g.setLinearitySteps(old); });
    m_linearitySteps = steps;
    for (const auto &step : m_linearitySteps)
        step->setGradient(this);
    update();
    endLibraryChanges();
}

QMGradient::StepList QMGradient::sortedColorSteps(const StepList &steps)
{
    StepList sorted = steps;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto &a, const auto &b) { return a->location() < b->location(); });
    return sorted;
}

std::vector<QMLibraryItemPtr> QMGradient::colors() const
{
    std::vector<QMLibraryItemPtr> out;
    for (const auto &step : sortedMainColors())
        out.push_back(step->color());
    return out;
}

std::vector<double> QMGradient::locations() const
{
    std::vector<double> out;
    for (const auto &step : sortedMainColors())
        out.push_back(step->location());
    return out;
}

// The index counts in location order, not in mainColors() order. An index out of range gives 0,
// the same answer as for a step at 0.
double QMGradient::gradientLocationForColorWithIndex(int index) const
{
    const StepList sorted = sortedMainColors();
    if (index < 0 || size_t(index) >= sorted.size())
        return 0;
    return sorted[size_t(index)]->location();
}

double QMGradient::gradientLocationForLinearityStepWithIndex(int index) const
{
    const StepList sorted = sortedMainColors();
    if (index < 0 || size_t(index) + 1 >= sorted.size() || size_t(index) >= m_linearitySteps.size())
        return 0;
    const double a = sorted[size_t(index)]->location(), b = sorted[size_t(index) + 1]->location();
    // The linearity step is relative to its gap: between steps at 0.2 and 0.6, a value of 0.25
    // gives 0.2 + 0.25 * 0.4 = 0.3.
    return a + m_linearitySteps[size_t(index)]->location() * (b - a);
}

qm::Color QMGradient::colorOfItem(const QMLibraryItemPtr &item)
{
    // A null item ends up with the red as well, since dynamic_cast of a null pointer yields null.
    if (const auto *color = dynamic_cast<const QMColor *>(item.get()))
        return color->nsColor();
    return qm::Color::rgb(1, 0, 0, 1);
}

std::optional<QMGradient::StepList> QMGradient::allGradientColors() const
{
    const StepList sorted = sortedMainColors();
    // The loop reads one linearity step per gap and the end reads sorted.back(), so both
    // conditions must hold first. A single step without linearity steps passes and comes back
    // alone.
    if (sorted.empty() || sorted.size() != m_linearitySteps.size() + 1)
        return std::nullopt;
    StepList out;
    for (size_t i = 0; i + 1 < sorted.size(); ++i) {
        out.push_back(sorted[i]);
        const qm::Color mix =
            qm::interpolatedColorForColor1(colorOfItem(sorted[i]->color()), colorOfItem(sorted[i + 1]->color()), 0.5);
        const double a = sorted[i]->location(), b = sorted[i + 1]->location();
        // Three colour steps give five stops. The midpoints are new objects, but the colour stops
        // are the gradient's own, so a change to one of those reaches the gradient.
        out.push_back(QMGradientStep::gradientColorWithColor(QMColor::colorWithName(QString(""), mix, nullptr),
                                                             a + m_linearitySteps[i]->location() * (b - a)));
    }
    out.push_back(sorted.back());
    return out;
}

bool QMGradient::isDerivedFromColor(const QMLibraryItemPtr &color) const
{
    return usedLibraryItems().contains(color);
}

void QMGradient::setLocationForColor(double location, const std::shared_ptr<QMGradientStep> &step)
{
    if (!step || std::find(m_mainColors.begin(), m_mainColors.end(), step) == m_mainColors.end())
        return;
    // std::clamp would hand NaN through, and a NaN location would break the ordering that sorting
    // depends on.
    step->setLocation(std::isnan(location) ? 0.0 : std::clamp(location, 0.0, 1.0));
}

bool QMGradient::addColor(const std::shared_ptr<QMGradientStep> &step)
{
    // A step already in the list is refused, as the search for its sorted position below needs it
    // to occur once.
    if (!step || m_mainColors.size() >= size_t(kMaximumColorSteps)
        || std::find(m_mainColors.begin(), m_mainColors.end(), step) != m_mainColors.end())
        return false;
    beginLibraryChanges();
    step->setGradient(this);
    StepList steps = m_mainColors;
    steps.push_back(step);
    // Until setLinearitySteps runs, the counts don't match and linearNSGradient answers none, so
    // whoever hears of the change at this point must cope with an empty nsGradient().
    setMainColors(steps);
    const StepList sorted = sortedMainColors();
    // The new step splits a gap, and k is the index of the part to its right. Adding 0.4 to steps
    // at 0, 0.5 and 1 gives k = 1: the gap 0 to 0.4 keeps the old midpoint, 0.4 to 0.5 gets the
    // default, and the entry for 0.5 to 1 moves up to index 2. A new rightmost step has no gap to
    // its right, so the default is appended.
    const size_t k = size_t(std::find(sorted.begin(), sorted.end(), step) - sorted.begin());
    LinearityList linearity = m_linearitySteps;
    auto midpoint = QMGradientLinearityStep::defaultLinearityStepInGradient(this);
    if (k + 1 < sorted.size() && k <= linearity.size())
        linearity.insert(linearity.begin() + std::ptrdiff_t(k), midpoint);
    else
        linearity.push_back(midpoint);
    setLinearitySteps(linearity);
    endLibraryChanges();
    return true;
}

bool QMGradient::removeColor(const std::shared_ptr<QMGradientStep> &step)
{
    // Two steps are the least a gradient may have, so the last two can't be removed.
    if (m_mainColors.size() <= 2 || !step
        || std::find(m_mainColors.begin(), m_mainColors.end(), step) == m_mainColors.end())
        return false;
    beginLibraryChanges();
    // The position has to be taken while the step is still in the list.
    const StepList sorted = sortedMainColors();
    const size_t k = size_t(std::find(sorted.begin(), sorted.end(), step) - sorted.begin());
    LinearityList linearity = m_linearitySteps;
    // Drops the gap to the right of the step, or the last gap for the rightmost step. Removing 0.5
    // from 0, 0.5 and 1 erases entry 1, and the joined gap keeps the midpoint that 0 to 0.5 had.
    if (!linearity.empty())
        linearity.erase(k < linearity.size() ? linearity.begin() + std::ptrdiff_t(k) : linearity.end() - 1);
    StepList remaining = m_mainColors;
    remaining.erase(std::find(remaining.begin(), remaining.end(), step));
    setLinearitySteps(linearity);
    setMainColors(remaining);
    endLibraryChanges();
    return true;
}

std::optional<qm::Gradient> QMGradient::linearNSGradient() const
{
    const StepList sorted = sortedMainColors();
    // A match also means at least one colour step, which the sorted.back() calls below rely on.
    if (sorted.size() != m_linearitySteps.size() + 1)
        return std::nullopt;
    qm::Gradient g;
    for (size_t i = 0; i + 1 < sorted.size(); ++i) {
        const qm::Color c1 = colorOfItem(sorted[i]->color()), c2 = colorOfItem(sorted[i + 1]->color());
        g.colors.push_back(c1);
        g.locations.push_back(sorted[i]->location());
        const double m = m_linearitySteps[i]->location();
        // A midpoint this close to 0.5 needs no stop, as linear blending already reaches the half
        // mix there. A value of 0.25 between steps at 0 and 0.4 adds the mix at 0.1.
        if (std::fabs(m - 0.5) >= 0.001) {
            const double a = sorted[i]->location(), b = sorted[i + 1]->location();
            g.colors.push_back(qm::interpolatedColorForColor1(c1, c2, 0.5));
            g.locations.push_back(a + m * (b - a));
        }
    }
    g.colors.push_back(colorOfItem(sorted.back()->color()));
    g.locations.push_back(sorted.back()->location());
    // Done after mixing, so the half mixes come from the colours as the steps hold them, and the
    // finished stops share one colour space.
    for (qm::Color &c : g.colors)
        c = c.convertedTo(qm::ColorSpace::GenericRGB);
    return g;
}

void QMGradient::update()
{
    // Happens while a gradient is being built or decoded and has its colours but no linearity
    // steps. The previous drawing gradient is kept and nothing is posted.
    if (m_linearitySteps.empty())
        return;
    // Stored before the notification goes out, so observers read the new gradient.
    setNsGradient(linearNSGradient());
    qm::NotificationCenter::defaultCenter().post(QStringLiteral("QMGradientDidChange"), this);
}

void QMGradient::setNsGradient(const std::optional<qm::Gradient> &gradient)
{
    willChangeValueForKey(QStringLiteral("thumbnail"));
    willChangeValue();
    m_nsGradient = gradient;
    // A null image marks the cache as empty, and thumbnail() draws afresh at its next call.
    setCachedThumbnail(qm::Image());
    // Has to follow the assignment above, so that derived items can read the new gradient.
    updateDerivedItems();
    didChangeValue();
    didChangeValueForKey(QStringLiteral("thumbnail"));
}

QMLibraryItemSet QMGradient::usedLibraryItems() const
{
    QMLibraryItemSet items = QMLibraryItem::usedLibraryItems();
    for (const auto &step : m_mainColors)
        if (step->color())
            items.insert(step->color());
    return items;
}

void QMGradient::replaceLibraryItem(const QMLibraryItemPtr &item, const QMLibraryItemPtr &replacement)
{
    if (!item)
        return;
    // With neither a replacement nor a library the colour becomes null, which colorOfItem shows as
    // red.
    const QMLibraryItemPtr substitute = replacement ? replacement : (library() ? library()->alertColor() : nullptr);
    for (const auto &step : m_mainColors)
        if (step->color() == item)
            step->setColor(substitute);
    update();
}

QMLibraryItemPtr QMGradient::importedToLibrary(QMLibrary *target, bool forceAdd)
{
    QMLibraryItemPtr result = QMLibraryItem::importedToLibrary(target, forceAdd);
    // Works on what the base class returned, not on this gradient, and exchanges each colour for
    // the one that importing it into the target gives. The caller's forceAdd goes to the base
    // class alone; colours are imported with false.
    if (auto *gradient = dynamic_cast<QMGradient *>(result.get()))
        for (const auto &step : gradient->m_mainColors)
            if (step->color())
                step->setColor(step->color()->importedToLibrary(target, false));
    return result;
}

bool QMGradient::isEquivalentTo(const QMLibraryItem &other) const
{
    if (!QMLibraryItem::isEquivalentTo(other))
        return false;
    const auto *o = dynamic_cast<const QMGradient *>(&other);
    // Equal counts are needed before the loops below, which index both gradients with one counter.
    if (!o || m_linearitySteps.size() != o->m_linearitySteps.size() || m_mainColors.size() != o->m_mainColors.size())
        return false;
    for (size_t i = 0; i < m_linearitySteps.size(); ++i)
        if (std::fabs(m_linearitySteps[i]->location() - o->m_linearitySteps[i]->location()) >= 0.001)
            return false;
    // Compared in location order, so two gradients whose steps were added in a different order can
    // still be equivalent.
    const StepList a = sortedMainColors(), b = o->sortedMainColors();
    for (size_t i = 0; i < a.size(); ++i)
        if (!a[i]->isEquivalentTo(*b[i]))
            return false;
    return true;
}

void QMGradient::drawPreviewInRect(qm::DrawingContext &context, const qm::Rect &rect)
{
    context.saveGState();
    context.setFillPatternImage(checkerboard());
    context.fillRect(rect);
    if (m_nsGradient) {
        // The gradient is drawn beyond both ends, so without the clip it would spill over the
        // rectangle. The saved state keeps clip and pattern from reaching the caller's later
        // drawing.
        context.clipToRect(rect);
        context.drawLinearGradient(*m_nsGradient, {rect.minX(), rect.midY()}, {rect.maxX(), rect.midY()},
                                   qm::GradientDrawsBeyondBothEnds);
    }
    context.restoreGState();
}

qm::Image QMGradient::thumbnail()
{
    if (!cachedThumbnail().isNull())
        return cachedThumbnail();
    const qm::Size size = thumbnailSize();
    qm::Image image = qm::bitmapImageWithSize(size, 1, [this, size](qm::DrawingContext &context) {
        const qm::Rect bounds{{0, 0}, size};
        drawPreviewInRect(context, bounds.insetBy(1, 1));
        context.setLineWidth(1);
        context.setStrokeColor(thumbnailFrameColor());
        // A line of width 1 centred 1.5 from the edge covers 1 to 2, which is the outermost unit
        // of the preview.
        context.strokeRect(bounds.insetBy(1.5, 1.5));
    });
    setCachedThumbnail(image);
    return image;
}

// Averages the colour fitness over the stop locations of both gradients. Stops at 0 and 1 against
// 0, 0.5 and 1 give five samples, with 0 and 1 counted twice. If neither has a location the result
// is 0, which also avoids dividing by zero.
double QMGradient::matchFitnessBetweenGradient1(const qm::Gradient &gradient1, const qm::Gradient &gradient2)
{
    std::vector<double> locations = qm::locations(gradient1);
    const std::vector<double> second = qm::locations(gradient2);
    locations.insert(locations.end(), second.begin(), second.end());
    if (locations.empty())
        return 0;
    std::sort(locations.begin(), locations.end());
    double sum = 0;
    for (double t : locations)
        sum += QMColor::matchFitnessBetweenColor1(colorAtLocation(gradient1, t), colorAtLocation(gradient2, t));
    return sum / double(locations.size());
}

void QMGradient::encodeWithCoder(qm::KeyedArchiver &coder)
{
    QMLibraryItem::encodeWithCoder(coder);
    const StepList sorted = sortedMainColors();
    if (sorted.size() != m_linearitySteps.size() + 1)
        return;
    // Colours and midpoints alternate, beginning and ending with a colour: two steps give three
    // records. initWithCoder takes the even positions as colours, so this order is part of the
    // format.
    qm::ArchiveValue::Array records;
    for (size_t i = 0; i < sorted.size(); ++i) {
        records.emplace_back(QMGradientColor::gradientColorWithColor(sorted[i]->color(), sorted[i]->location(), false));
        if (i + 1 == sorted.size())
            break;
        const qm::Color mix =
            qm::interpolatedColorForColor1(colorOfItem(sorted[i]->color()), colorOfItem(sorted[i + 1]->color()), 0.5);
        auto record = QMGradientColor::gradientColorWithColor(
            QMColor::colorWithName(QStringLiteral("QMGradientMidColor"), mix, nullptr),
            gradientLocationForLinearityStepWithIndex(int(i)), true);
        // The one value initWithCoder takes from a midpoint record; the mixed colour and absolute
        // location are not read back there.
        record->setInterRatio(m_linearitySteps[i]->location());
        records.emplace_back(record);
    }
    if (sorted.size() < 2)
        records.clear();
    coder.encodeObject(qm::ArchiveValue::array(std::move(records)), QStringLiteral("colorSteps"));
}

void QMGradient::initWithCoder(qm::KeyedUnarchiver &coder)
{
    QMLibraryItem::initWithCoder(coder);
    const auto records = coder.decodeArrayOfObjectsOfClass<QMGradientColor>(QStringLiteral("colorSteps"));
    StepList steps;
    LinearityList linearity;
    for (size_t i = 0; i < records.size(); ++i) {
        if (i % 2 == 0) {
            QMLibraryItemPtr color = records[i]->color();
            // Catches a missing colour as well as a library item of another kind.
            if (!dynamic_cast<QMColor *>(color.get())) {
                qm::Logger::log(QStringLiteral("A step of the gradient \"%1\" has no colour; it shows the alert colour")
                                    .arg(name()));
                color = QMColor::alertColorForReading();
            }
            steps.push_back(QMGradientStep::gradientColorWithColor(color, records[i]->location()));
        }
        if (records[i]->isMiddleColor())
            linearity.push_back(QMGradientLinearityStep::linearityStepWithLocation(records[i]->interRatio(), this));
    }
    // Archives from outside: a gradient needs two steps and one midpoint per gap to draw.
    if (steps.size() < 2) {
        qm::Logger::log(QStringLiteral("The gradient \"%1\" has fewer than two colour steps; it shows the alert colour")
                            .arg(name()));
        // An empty list becomes alert colours at 0 and 1; a single step is joined by a second one
        // of the same colour at 1.
        while (steps.size() < 2)
            steps.push_back(QMGradientStep::gradientColorWithColor(
                steps.empty() ? QMColor::alertColorForReading() : steps.front()->color(), double(steps.size())));
    }
    if (linearity.size() + 1 != steps.size()) {
        // Surplus midpoints are cut from the end and missing ones become 0.5: four steps with one
        // midpoint keep it and gain two.
        linearity.resize(std::min(linearity.size(), steps.size() - 1));
        while (linearity.size() + 1 < steps.size())
            linearity.push_back(QMGradientLinearityStep::defaultLinearityStepInGradient(this));
    }
    // Colours go first, as in gradientWithName, so that the second call computes the drawing
    // gradient.
    setMainColors(steps);
    setLinearitySteps(linearity);
}
