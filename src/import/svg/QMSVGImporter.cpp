/*
 * Turns the parsed records of an SVG file into graphics on a canvas. setup parses the data and
 * must run before import, which takes the records front to back and removes each once handled.
 * Colour and gradient records fill lookup tables that later shape records read by id, so a
 * definition has to come before its use. New graphics wait in pending lists, one for the canvas
 * and one per open group, and are handed over when a group ends, when a clip is set or when the
 * walk stops. A shape is created, then named, styled and queued, in that order.
 */
#include "import/svg/QMSVGImporter.h"

#include <algorithm>
#include <cmath>

#include <QScopeGuard>

#include "document/QMCanvas.h"
#include "foundation/QMProgress.h"
#include "graphics/QMGroup.h"
#include "graphics/QMOval.h"
#include "graphics/QMPathGraphic.h"
#include "graphics/QMRectangle.h"
#include "import/QMUniformTypes.h"
#include "import/shapes/ImportNumerics.h"
#include "import/svg/SVGImporter.h"
#include "library/QMFont.h"
#include "library/QMGradient.h"
#include "library/QMNullItem.h"
#include "platform/Image.h"
#include "platform/Logger.h"

namespace {

QMPathGraphic *asPathGraphic(QMGraphic &graphic)
{
    return dynamic_cast<QMPathGraphic *>(&graphic);
}

// Only a missing value takes the fallback; a stored 0 is kept, so a group opacity of 0 stays fully
// transparent instead of becoming 1.
double valueOr(const std::optional<double> &value, double fallback)
{
    return value ? *value : fallback;
}

} // namespace

QString QMSVGImporter::mainUTI()
{
    return QMUniformTypes::svg();
}

void QMSVGImporter::registerImporterClass()
{
    QMImporter::registerImporterClass({
        className(),
        {},
        3,
        mainUTI(),
        {},
        [](const QByteArray &data, const QString &type, QMDocument &document) -> QMImporter::Ptr {
            return std::make_shared<QMSVGImporter>(data, type, document);
        },
    });
}

QMSVGImporter::QMSVGImporter(const QByteArray &data, const QString &type, QMDocument &document)
    : QMImporter(data, type, document)
{
}

// Defaulted here rather than in the header, where SVGImporter is only declared: destroying the
// unique_ptr needs the complete type.
QMSVGImporter::~QMSVGImporter() = default;

void QMSVGImporter::setup()
{
    m_SVG = std::make_unique<SVGImporter>();
    m_objects = m_SVG->parseXMLData(data(), qm::Size());
    // The records say all the import needs from the file.
    releaseData();
    // A refusal text, when the parser gives one, replaces the general parse error. The failure is
    // registered here, so import can later return without doing anything when there are no
    // records.
    if (!m_objects)
        registerImportFailure(m_SVG->refusal().isEmpty()
                                  ? QStringLiteral("Could not parse SVG file: %1").arg(m_SVG->parseError())
                                  : m_SVG->refusal());
}

QString QMSVGImporter::title() const
{
    if (m_SVG && !m_SVG->svgTitle().isEmpty())
        return m_SVG->svgTitle();
    return QMImporter::title();
}

qm::Size QMSVGImporter::size() const
{
    return m_SVG ? m_SVG->svgSize() : qm::Size();
}

bool QMSVGImporter::import()
{
    m_nsColorsByID.clear();
    m_gradientsByID.clear();
    m_groupStack.clear();
    m_fittedImages.clear();
    // The first list belongs to the canvas. During the walk there is one list more than there are
    // open groups, so the last list belongs to the innermost group, or to the canvas when none is
    // open.
    m_pendingGraphics.assign(1, {});
    if (!m_objects)
        return true;
    SVGRecordList &records = *m_objects;
    // The total is taken before the walk, because the list shrinks as records are handled.
    const std::shared_ptr<QMProgress> progress = splitProgressTo(QStringLiteral("Objects"), double(records.size()));
    while (!records.empty()) {
        SVGRecord &record = records.front();
        // Each record goes once its graphic is made, so its memory makes room for the graphics
        // that follow.
        const auto release = qScopeGuard([&records] { records.pop_front(); });
        switch (record.recordClass) {
        case SVGRecordClass::Color: createNSColorsFromDictionary(record); break;
        case SVGRecordClass::Gradient: {
            for (auto &[id, gradient] : createGradientsFromDictionary(record))
                m_gradientsByID[id] = gradient;
            break;
        }
        case SVGRecordClass::Clip: {
            const std::shared_ptr<QMGraphic> clip = createClipFromDictionary(record);
            // The clip has just been queued like any other graphic. Flushing first hands it to the
            // group, after everything queued so far, before the group is told to clip with it.
            if (clip && currentGroup()) {
                flushCurrentGroup();
                currentGroup()->setClip(clip);
            }
            break;
        }
        case SVGRecordClass::Oval: createOvalFromDictionary(record); break;
        case SVGRecordClass::Rectangle: createRectangleFromDictionary(record); break;
        case SVGRecordClass::Bezier: createPathGraphicFromDictionary(record); break;
        case SVGRecordClass::Group: handleGroupDictionary(record); break;
        default: reportUnsupportedDictionary(record); break;
        }
        // Cancelling keeps what has been made: the open groups are filled and closed and the
        // canvas receives its graphics. The result is still true, and the guard drops the current
        // record on the way out.
        if (isCancelled()) {
            flushAllGroups();
            if (progress)
                progress->finish();
            return true;
        }
        if (progress)
            progress->advanceWorkBy(1);
    }
    m_objects.reset();
    // Unpaired start records leave nothing open behind them.
    flushAllGroups();
    if (progress)
        progress->finish();
    return true;
}

void QMSVGImporter::reportUnsupportedDictionary(const SVGRecord &)
{
    registerIssue(QMImportIssue(QMImportIssue::Warning, QMImportIssue::unsupportedFeature(), title(), QString(),
                                QStringLiteral("Some SVG features are not supported.")));
}

void QMSVGImporter::createNSColorsFromDictionary(const SVGRecord &record)
{
    if (!record.colorTable)
        return;
    const auto &entries = record.colorTable->entries();
    m_nsColorsByID.reserve(m_nsColorsByID.size() + qsizetype(entries.size()));
    // A later entry of a name stands for it.
    for (const auto &[color, name] : entries)
        m_nsColorsByID.insert(name, color);
}

std::map<QString, QMLibraryItemPtr> QMSVGImporter::createGradientsFromDictionary(const SVGRecord &record)
{
    std::map<QString, QMLibraryItemPtr> gradients;
    if (!record.gradientTable)
        return gradients;
    for (const auto &[id, stops] : record.gradientTable->entries()) {
        qm::Gradient gradient;
        // The loop ends with the shorter of the two lists. A stop whose colour is unknown is
        // dropped together with its location, so colours and locations stay paired: with three
        // stops and the second unknown, entries 0 and 2 remain.
        for (qsizetype i = 0; i < stops.colors.size() && size_t(i) < stops.stops.size(); ++i) {
            const std::optional<qm::Color> color = colorNamed(stops.colors[i]);
            if (!color)
                continue;
            gradient.colors.push_back(*color);
            gradient.locations.push_back(stops.stops[size_t(i)]);
        }
        QMLibraryItemPtr item = libraryGradientForNSGradient(gradient);
        // Only a gradient this import made takes the id as its name, once: renaming one the
        // library had would change identifiers in code the user already has.
        if (std::dynamic_pointer_cast<QMGradient>(item) && didCreateLibraryItem(item)
            && m_namedGradients.insert(item->key()).second) {
            const QString name = availableName(id, false, QStringLiteral("Gradient"));
            undoable([&] { item->setName(name); });
        }
        gradients[id] = item;
    }
    return gradients;
}

std::shared_ptr<QMGraphic> QMSVGImporter::createPathGraphicFromDictionary(const SVGRecord &record)
{
    // The graphic and its wrapper report once, when complete.
    const QMGraphic::BuildScope build;
    if (!record.bezierPath)
        return nullptr;
    qm::BezierPath path = *record.bezierPath;
    // Upside down within the box the graphic is placed by (its control points): the outline
    // in upward coordinates at its place.
    const qm::Rect bounds = path.controlPointBounds();
    // Without a box there is nothing to mirror or place; createClipFromDictionary relies on this
    // null to fall back to an empty rectangle.
    if (bounds.isNull())
        return nullptr;
    const double midY = bounds.midY();
    // Maps y to 2 * midY - y: in a box from 10 to 30, midY is 20, so 10 becomes 30 and 30 becomes
    // 10, and the box itself stays where it was.
    path.transform(qm::AffineTransform::translation(0, midY).scaled(1, -1).translated(0, -midY));
    path.setWindingRule(record.fillRule == QLatin1String("evenodd") ? qm::WindingRule::EvenOdd
                                                                     : qm::WindingRule::NonZero);
    path.setLineWidth(record.strokeWidth ? double(*record.strokeWidth) : 0);
    path.setMiterLimit(valueOr(record.strokeMiterlimit, 0));
    path.setLineCap(qm::LineCap(lineCapStyleFromDictionary(record)));
    path.setLineJoin(qm::LineJoin(lineJoinStyleFromDictionary(record)));
    const std::shared_ptr<QMGraphic> graphic = createGraphicFromPath(path);
    if (!graphic)
        return nullptr;
    setupPathGraphic(*graphic, record);
    addToCurrentGroup(graphic, record);
    return graphic;
}

std::shared_ptr<QMGraphic> QMSVGImporter::createClipFromDictionary(const SVGRecord &record)
{
    const QMGraphic::BuildScope build;
    if (!record.bezierPath)
        return nullptr;
    // On success the outline has already been set up and queued by that call, so it must not be
    // queued again here; only the fallback below does its own queueing.
    if (std::shared_ptr<QMGraphic> clip = createPathGraphicFromDictionary(record))
        return clip;
    const qm::Rect bounds = record.bezierPath->controlPointBounds();
    const std::shared_ptr<QMGraphic> empty =
        createRectangleWithBounds(qm::Rect(bounds.isNull() ? qm::Point() : bounds.origin, qm::Size()), 0);
    if (!empty)
        return nullptr;
    setupPathGraphic(*empty, record);
    addToCurrentGroup(empty, record);
    return empty;
}

std::shared_ptr<QMGraphic> QMSVGImporter::createOvalFromDictionary(const SVGRecord &record)
{
    const QMGraphic::BuildScope build;
    const std::shared_ptr<QMGraphic> graphic = createOvalInRect(boundsFromDictionary(record));
    if (!graphic)
        return nullptr;
    setupPathGraphic(*graphic, record);
    addToCurrentGroup(graphic, record);
    return graphic;
}

std::shared_ptr<QMGraphic> QMSVGImporter::createRectangleFromDictionary(const SVGRecord &record)
{
    const QMGraphic::BuildScope build;
    const std::shared_ptr<QMRectangle> graphic
        = createRectangleWithBounds(boundsFromDictionary(record), valueOr(record.cornerRadius, 0));
    if (!graphic)
        return nullptr;
    // An image keeps its element's turn, which its bounds cannot tell.
    if (record.fillImage && record.transform && (record.transform->b != 0 || record.transform->c != 0)) {
        const qm::AffineTransform &t = *record.transform;
        const std::optional<qm::AffineTransform> inverse = t.inverted();
        const qm::Size scale = QMTransformScale(t);
        if (inverse && std::isfinite(scale.width) && std::isfinite(scale.height)) {
            // The record holds the box after the transform, so the inverse recovers the element's
            // own box, whose centre is then carried forward again. With a transform taking (x, y)
            // to (-y, x), an origin of (0, 0) and a size of -20 by 40 go back to 40 by 20, and the
            // centre (20, 10) lands at (-10, 20).
            const qm::Point origin = inverse->apply(qm::Point(valueOr(record.x, 0), valueOr(record.y, 0)));
            const qm::Size own = inverse->applyToSize(qm::Size(valueOr(record.width, 0), valueOr(record.height, 0)));
            const qm::Point center = t.apply(qm::Point(origin.x + own.width / 2, origin.y + own.height / 2));
            const qm::Size size(std::fabs(own.width * scale.width), std::fabs(own.height * scale.height));
            // Upwards the turn goes the other way.
            positionRecognisedGraphic(*graphic, center, size, -QMTransformRotation(t));
        }
    }
    setupPathGraphic(*graphic, record);
    addToCurrentGroup(graphic, record);
    return graphic;
}

void QMSVGImporter::handleGroupDictionary(const SVGRecord &record)
{
    if (record.type == QLatin1String("start")) {
        const std::shared_ptr<QMGroup> group = createGroupWithName(QString());
        if (!group)
            return;
        nameGraphic(*group, record);
        group->setAlpha(valueOr(record.opacity, 1));
        // Queued in the enclosing list before its own list is pushed; the other way round the
        // group would become its own member.
        addToCurrentGroup(group, record);
        // Opens a dimension change that the matching end record, or flushAllGroups, closes once
        // the members are in.
        group->willChangeDimensions();
        m_groupStack.push_back(group);
        m_pendingGraphics.emplace_back();
    } else if (record.type == QLatin1String("end")) {
        if (m_groupStack.empty())
            return;
        // The members have to be added while this group is still on top of the stack, since that
        // is where the flush sends them, and before the dimension change closes.
        flushCurrentGroup();
        m_groupStack.back()->didChangeDimensions();
        m_groupStack.pop_back();
        m_pendingGraphics.pop_back();
    }
}

unsigned QMSVGImporter::lineCapStyleFromDictionary(const SVGRecord &record)
{
    if (record.strokeLinecap == QLatin1String("round"))
        return 1;
    if (record.strokeLinecap == QLatin1String("square"))
        return 2;
    return 0;
}

unsigned QMSVGImporter::lineJoinStyleFromDictionary(const SVGRecord &record)
{
    if (record.strokeLinejoin == QLatin1String("round"))
        return 1;
    if (record.strokeLinejoin == QLatin1String("bevel"))
        return 2;
    return 0;
}

qm::Rect QMSVGImporter::boundsFromDictionary(const SVGRecord &record)
{
    return {valueOr(record.x, 0), valueOr(record.y, 0), valueOr(record.width, 0), valueOr(record.height, 0)};
}

// The order matters. Text sets size and position in the record's downward coordinates, so it comes
// before the flip; the fill comes after both, because it reads the graphic's box and checks
// whether the graphic has text.
void QMSVGImporter::setupPathGraphic(QMGraphic &graphic, const SVGRecord &record)
{
    nameGraphic(graphic, record);
    applyTextOn(graphic, record);
    flipGraphicIfNeeded(graphic);
    applyStrokeOn(graphic, record);
    applyFillOn(graphic, record);
}

void QMSVGImporter::nameGraphic(QMGraphic &graphic, const SVGRecord &record)
{
    if (record.id && !record.id->isEmpty())
        graphic.setName(availableName(*record.id, true, graphic.defaultName()));
}

void QMSVGImporter::applyTextOn(QMGraphic &graphic, const SVGRecord &record)
{
    QMPathGraphic *text = asPathGraphic(graphic);
    QMRectangularGraphic *rectangular = graphic.asRectangularGraphic();
    if (!text || !rectangular || !record.text || record.text->isEmpty())
        return;
    text->setText(*record.text);
    graphic.setName(availableName(QStringLiteral("Label"), true, QString()));

    const QMFont::FontPtr font = QMFont::fontByName(record.font.value_or(QString()), record.fontWeight.value_or(QString()),
                                                    record.fontStyle.value_or(QString()));
    const double fontSize = valueOr(record.fontSize, qm::Font::kDefaultSize);
    text->setFont(font);
    text->setFontSize(fontSize);

    // The font's own native font is preferred, and one looked up by name is second choice. With
    // neither, the box keeps the record's width and height and its top is not moved to allow for
    // the baseline.
    std::optional<qm::Font> nsFont;
    if (font && font->nsFont())
        nsFont = font->nsFont()->withSize(fontSize);
    else if (font)
        nsFont = qm::Font::withName(font->fontName(), fontSize);
    if (nsFont) {
        const qm::Size measured = sizeOfText(*record.text, *nsFont);
        rectangular->setWidth(measured.width);
        rectangular->setHeight(measured.height);
        // The record's y is the baseline; the rectangle's top lies above it.
        rectangular->setAnchorY(rectangular->anchorY() - firstBaselineOfText(*record.text, *nsFont));
    }

    // Alignment and shift are separate, since the record's x marks the start, middle or end of the
    // text while the rectangle needs its left edge. With x at 100 and a width of 40, middle gives
    // 80 and end gives 60.
    int alignment = 0;
    double shift = 0;
    if (record.alignment == QLatin1String("middle")) {
        alignment = 2;
        shift = 0.5;
    } else if (record.alignment == QLatin1String("end")) {
        alignment = 1;
        shift = 1;
    }
    // A blank at either end counts in the run's width as SVG readers count it, but engines
    // that centre or right-align text drop it or let it hang: such a run keeps its place by
    // its left edge, where every target draws it alike.
    const QString &run = *record.text;
    // The shift is kept, so only the alignment changes and the box stays where the anchor puts it.
    if (!run.isEmpty() && (run.front().isSpace() || run.back().isSpace()))
        alignment = 0;
    text->setHorizontalAlignment(alignment);
    rectangular->setX(rectangular->x() - rectangular->width() * shift);
}

void QMSVGImporter::applyStrokeOn(QMGraphic &graphic, const SVGRecord &record)
{
    QMPathGraphic *path = asPathGraphic(graphic);
    if (!path)
        return;
    const std::optional<qm::Color> color = colorNamed(record.stroke);
    path->setStrokeColor(color ? libraryColorForNSColor(color, IntentStroke) : QMNullItem::nullItem());
    if (record.strokeWidth)
        path->setStrokeWidth(double(*record.strokeWidth));
}

void QMSVGImporter::applyFillOn(QMGraphic &graphic, const SVGRecord &record)
{
    QMPathGraphic *path = asPathGraphic(graphic);
    if (!path)
        return;
    const auto gradientItem = [&]() -> QMLibraryItemPtr {
        const auto found = record.fill ? m_gradientsByID.find(*record.fill) : m_gradientsByID.end();
        return found != m_gradientsByID.end() && found->second ? found->second : QMNullItem::nullItem();
    };
    // A gradient takes precedence over an image, and an image over a plain colour, as each branch
    // returns.
    if (record.gradient == QLatin1String("linear")) {
        path->setFillGradientType(2);
        path->setFill(gradientItem());
        const qm::AffineTransform transform = gradientTransformForGraphic(graphic);
        path->setFillGradientStartCenter(transform.apply(record.start.value_or(qm::Point())));
        path->setFillGradientEndCenter(transform.apply(record.end.value_or(qm::Point())));
        return;
    }
    if (record.gradient == QLatin1String("radial")) {
        path->setFillGradientType(1);
        path->setFill(gradientItem());
        const qm::AffineTransform transform = gradientTransformForGraphic(graphic);
        // The focus is the start circle with radius 0 and the centre is the end circle with the
        // record's radius, so the colours run outwards from the focus.
        path->setFillGradientStartCenter(transform.apply(record.focus.value_or(qm::Point())));
        path->setFillGradientEndCenter(transform.apply(record.center.value_or(qm::Point())));
        path->setFillGradientStartRadius(0);
        path->setFillGradientEndRadius(valueOr(record.radius, 0));
        return;
    }
    if (record.fillImage) {
        // The library draws an image at its own size: give it the element's box.
        qm::Point offset;
        const QMRectangularGraphic *box = graphic.asRectangularGraphic();
        const qm::Size size = box ? qm::Size(box->width(), box->height()) : boundsFromDictionary(record).size;
        // Records of one image in boxes of one size (use elements) share one library image.
        const auto key = std::make_tuple(record.fillImage.get(), size.width, size.height);
        auto fitted = m_fittedImages.find(key);
        if (fitted == m_fittedImages.end()) {
            const qm::Image pixels = imageFittedToBox(*record.fillImage, size, &offset);
            fitted = m_fittedImages.emplace(key, std::make_pair(libraryImageForNSImage(pixels), offset)).first;
        }
        offset = fitted->second.second;
        path->setFill(fitted->second.first);
        path->setFillPatternType(0);
        path->setFillPatternOffset(offset);
        return;
    }
    const std::optional<qm::Color> color = colorNamed(record.fill);
    // Text takes the colour on its glyphs and its box gets no fill here. A missing colour is
    // passed on as it is for text, whereas a shape gets the null item.
    if (!path->text().isEmpty())
        path->setFontColor(libraryColorForNSColor(color, IntentText));
    else
        path->setFill(color ? libraryColorForNSColor(color, IntentFill) : QMNullItem::nullItem());
}

void QMSVGImporter::addToCurrentGroup(const std::shared_ptr<QMGraphic> &graphic, const SVGRecord &record)
{
    if (!graphic)
        return;
    std::shared_ptr<QMGraphic> added = graphic;
    if (const std::shared_ptr<QMGroup> wrapper = groupGraphicIfNeeded(graphic, record))
        added = wrapper;
    if (m_pendingGraphics.empty())
        m_pendingGraphics.emplace_back();
    m_pendingGraphics.back().push_back(added);
}

void QMSVGImporter::flushCurrentGroup()
{
    if (m_pendingGraphics.empty())
        return;
    GraphicList graphics;
    // Swapping leaves an empty list in place, so graphics added later collect afresh and a second
    // flush adds nothing twice.
    graphics.swap(m_pendingGraphics.back());
    if (QMGroup *group = currentGroup())
        group->addGraphics(graphics);
    else
        addGraphicsToCanvas(graphics);
}

void QMSVGImporter::flushAllGroups()
{
    // Closes from the innermost group outwards. A group waits in its parent's list, so its members
    // are in before it reaches the parent, and the last flush, with no group open, hands the
    // outermost ones to the canvas.
    while (!m_groupStack.empty()) {
        flushCurrentGroup();
        m_groupStack.back()->didChangeDimensions();
        m_groupStack.pop_back();
        if (m_pendingGraphics.size() > 1)
            m_pendingGraphics.pop_back();
    }
    flushCurrentGroup();
}

std::shared_ptr<QMGroup> QMSVGImporter::groupGraphicIfNeeded(const std::shared_ptr<QMGraphic> &graphic,
                                                             const SVGRecord &record)
{
    // Groups are left out because handleGroupDictionary has already given them the opacity; a
    // second group around them would apply it twice.
    if (!graphic || graphic->asGroup() || !record.opacity || *record.opacity >= 1)
        return nullptr;
    const std::shared_ptr<QMGroup> group = createGroupWithName(QString());
    if (!group)
        return nullptr;
    // Negative opacity counts as 0: -0.2 gives 0, while 0.4 stays 0.4.
    group->setAlpha(std::max(0.0, *record.opacity));
    group->addGraphic(graphic);
    return group;
}

// An absent name and one missing from the table look the same to the callers, which treat both as
// no colour.
std::optional<qm::Color> QMSVGImporter::colorNamed(const std::optional<QString> &name) const
{
    if (!name)
        return std::nullopt;
    const auto found = m_nsColorsByID.constFind(*name);
    if (found == m_nsColorsByID.cend())
        return std::nullopt;
    return *found;
}

qm::Image QMSVGImporter::imageFittedToBox(const qm::Image &image, qm::Size box, qm::Point *offset)
{
    *offset = qm::Point();
    const qm::Image &pixels = image;
    if (pixels.isNull() || !(box.width >= 1) || !(box.height >= 1))
        return image;
    // The smaller ratio keeps the whole image inside the box. 200 by 100 pixels in a box of 50 by
    // 50 have ratios 0.25 and 0.5, which gives 50 by 25 and an offset of (0, 13), as 12.5 rounds
    // away from zero.
    const double scale = std::min(box.width / pixels.pixelsWide(), box.height / pixels.pixelsHigh());
    const double width = std::round(pixels.pixelsWide() * scale), height = std::round(pixels.pixelsHigh() * scale);
    // A thin image can round to nothing: 1000 by 1 in a box of 100 by 100 gives a height of 0.1,
    // hence 0. The product is taken in double, so a huge target cannot overflow an integer before
    // it is compared.
    if (width < 1 || height < 1 || width * height > double(qm::Image::kMaxPixelCount))
        return image;
    if (int(width) == pixels.pixelsWide() && int(height) == pixels.pixelsHigh())
        return image;
    // Centred in the box; the offset is upwards from the bottom edge, as the graphic sees it.
    *offset = qm::Point(std::round((box.width - width) / 2), std::round((box.height - height) / 2));
    qm::ImageError error;
    qm::Image scaled = pixels.scaled(int(width), int(height), &error);
    if (scaled.isNull()) {
        qm::Logger::log(error.message);
        return image;
    }
    return scaled.withScale(1);
}
