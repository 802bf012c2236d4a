/*
 * Parses a layered RGB Photoshop document, held in a byte array, into layers with decoded channel
 * planes and additional information, and into pattern images. The constructor runs the whole parse
 * over one QMData cursor: header, image resources, layer records, channel data, then document-wide
 * blocks. Each section's length is read first and the cursor is then set to its declared end, so a
 * section may be read in part. The two byte budgets are spent across the whole document, and
 * m_reading names the part being read for failure messages. Damage gives an invalid document,
 * while data that ends early usually throws out of the constructor.
 */
#include "import/psd/QMPhotoshopDocument.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

#include "foundation/BezierPathBoolean.h"
#include "import/QMData.h"
#include "import/psd/QMPhotoshopDescriptor.h"
#include "import/psd/QMPhotoshopItem.h"
#include "platform/Logger.h"

namespace {

// A failed check inside a block that catches its own failures ("lrFX", "SoLd").
class QMPhotoshopParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Logged just before the specific reason wherever a failed check is recovered from, in "SoLd" and
// in readLegacyEffects.
const QString kParseExceptionName = QStringLiteral("Parse exception Unsupported data");

// Call this only under a handler for QMPhotoshopParseError or one of its bases: readFromData
// catches damage and range errors, so a failed check outside such a block would leave the
// constructor.
void check(bool condition, const char *reason)
{
    // The exception keeps its own copy of the text, so callers may pass a temporary such as
    // qPrintable's result.
    if (!condition)
        throw QMPhotoshopParseError(reason);
}

void log(const QString &line)
{
    qm::Logger::log(line);
}

// Marks every descriptor inside the value as holding linear-light colours.
void markLinearLight(const QMPhotoshopValue &value)
{
    // The four kinds of container are tried in turn and their contents visited recursively; a
    // plain value such as a number matches none of them and ends the descent.
    if (const auto descriptor = value.descriptor()) {
        descriptor->setLinearLight(true);
        for (const auto &[key, item] : descriptor->items())
            if (item)
                markLinearLight(QMPhotoshopValue(item));
    } else if (const auto *item = value.get<std::shared_ptr<QMPhotoshopItem>>()) {
        // The value can hold an item pointer that is null, hence this second test after the type
        // has matched.
        if (*item)
            for (const auto &[key, content] : (*item)->content())
                markLinearLight(content);
    } else if (const auto dictionary = value.dictionary()) {
        for (const auto &[key, content] : *dictionary)
            markLinearLight(content);
    } else if (const auto list = value.list()) {
        for (const auto &content : *list)
            markLinearLight(content);
    }
}

QString fourCharacters(QMData &data)
{
    // Takes four bytes from the cursor, which is how block keys and blend mode keys are stored.
    return qmPhotoshopString(data.readStringOfLength(4));
}

// Refuses rectangles whose planes could not be allocated: inverted, or more pixels than any
// image the system decodes.
void checkRectangle(std::int64_t top, std::int64_t left, std::int64_t bottom, std::int64_t right, const char *what)
{
    // This has to come before the area test, because a negative difference cast to unsigned would
    // turn into a huge number. Equal edges pass: an empty rectangle is valid.
    if (right < left || bottom < top)
        throw QMPhotoshopDamagedError(std::string(what) + " rectangle is inverted");
    // The parameters are 64-bit so that differences of 32-bit coordinates cannot overflow: from
    // -2147483648 to 2147483647 is 4294967295, and the product of two such sides still fits in 64
    // unsigned bits.
    if (std::uint64_t(right - left) * std::uint64_t(bottom - top) > std::uint64_t(qm::Image::kMaxPixelCount))
        throw QMPhotoshopDamagedError(std::string(what) + " rectangle is too large");
}

void checkRectangle(const QMPhotoshopRect &r, const char *what)
{
    // Widens the four coordinates to 64 bits before any arithmetic is done on them.
    checkRectangle(r.top, r.left, r.bottom, r.right, what);
}

// Writers store some empty layer and mask rectangles inverted; they hold no pixels either way.
QMPhotoshopRect emptiedIfInverted(QMPhotoshopRect r)
{
    // A top of 10 with a bottom of 4 becomes a bottom of 10, a height of 0. Callers apply this
    // before checkRectangle, which would otherwise reject the whole document.
    r.bottom = std::max(r.bottom, r.top);
    r.right = std::max(r.right, r.left);
    return r;
}

// Decoded planes a document may claim in all. PackBits turns two bytes into at most 128, so
// channels that really hold their rows stay below 64 times the file; rows that claim more
// than the file can hold would make it allocate without bound.
std::uint64_t planeBudgetFor(const QByteArray &data)
{
    // The added 1048576 bytes give tiny files some room: a file of 1000 bytes may claim 64000 +
    // 1048576 = 1112576 bytes.
    return std::uint64_t(data.size()) * 64 + (1u << 20);
}

} // namespace

QMPhotoshopDocument::QMPhotoshopDocument(const QByteArray &data)
{
    // A false result leaves an invalid object, but a QMDataRangeError passes through here, so
    // constructing a document from data that is cut short can throw.
    m_isValid = readFromData(data);
}

qm::Size QMPhotoshopDocument::size() const
{
    return qm::Size(double(m_properties.value(QStringLiteral("width"))),
                    double(m_properties.value(QStringLiteral("height"))));
}

bool QMPhotoshopDocument::readFromData(const QByteArray &bytes)
{
    QMData data(bytes);
    // Both budgets must be set before parsing starts, since claimPlane and claimInflatedPlane only
    // take away from them.
    m_planeBudget = planeBudgetFor(bytes);
    // Deflate turns a byte into at most 1032: ZIP channels have a budget of their own.
    m_inflatedBudget = std::uint64_t(bytes.size()) * 1032 + (1u << 20);
    try {
        // Sections that fail softly return false from here, having logged their reason themselves.
        return readDocument(data);
    } catch (const QMPhotoshopDamagedError &error) {
        // The two parts join into a sentence such as "layer rectangle is too large in the record
        // of layer 3", so m_reading has to be kept current as noun phrases.
        return fail(QStringLiteral("%1 in %2").arg(QString::fromUtf8(error.what()), m_reading));
    } catch (const QMDataRangeError &error) {
        // What was being read names the failure better than where the data ended.
        log(QString::fromUtf8(error.what()));
        // This leaves readFromData, as the handlers beside this one do not catch what a handler
        // throws. The original text survives only in the log.
        throw QMDataRangeError(m_reading.toStdString());
    }
}

bool QMPhotoshopDocument::fail(const QString &reason)
{
    // Returns false so that callers can write "return fail(...)". Each reason is logged, but
    // m_failureReason keeps the first one, the one nearest the cause.
    log(reason);
    if (m_failureReason.isEmpty())
        m_failureReason = reason;
    return false;
}

bool QMPhotoshopDocument::readDocument(QMData &data)
{
    m_reading = QStringLiteral("the header");
    // A matching signature is also stepped over, here and below, so the next read starts right
    // after it.
    if (!data.isSignature(QStringLiteral("8BPS")))
        return fail(QStringLiteral("the file does not start with a Photoshop signature"));
    // Version 2 is the large document format, whose longer lengths readLength() takes.
    const std::uint16_t version = data.readUnsignedShort();
    if (version != 1 && version != 2)
        return fail(QStringLiteral("the header's version %1 is unknown").arg(version));
    // Must be set before the first readLength or readBlockLength, which choose between 4 and 8
    // bytes by it.
    m_isLarge = version == 2;
    m_properties.insertOrAssign(QStringLiteral("version"), version);
    // Six reserved bytes, taken as three 16-bit words.
    for (int i = 0; i < 3; ++i) {
        if (data.readUnsignedShort() != 0)
            return fail(QStringLiteral("the header's reserved bytes are not zero"));
    }
    m_properties.insertOrAssign(QStringLiteral("number_channels"), data.readUnsignedShort());
    m_properties.insertOrAssign(QStringLiteral("height"), data.readUnsignedInt());
    m_properties.insertOrAssign(QStringLiteral("width"), data.readUnsignedInt());
    m_properties.insertOrAssign(QStringLiteral("depth"), data.readUnsignedShort());
    const std::uint16_t mode = data.readUnsignedShort();
    m_properties.insertOrAssign(QStringLiteral("color_mode"), mode);
    // Other colour modes, like the unsupported depths below, are logged and refused without
    // setting m_failureReason.
    m_isRGB = mode == 3;
    if (!m_isRGB) {
        log(QStringLiteral("image is not in RGB mode, but in mode: %1").arg(mode));
        return false;
    }
    // Checked before anything is sized or scaled by the document's dimensions. The throw gains "in
    // the header" from readFromData.
    for (const char *side : {"width", "height"}) {
        const std::uint64_t value = m_properties.value(QString::fromLatin1(side));
        if (value < 1 || value > std::uint64_t(m_isLarge ? kMaxLargeSide : kMaxSide))
            throw QMPhotoshopDamagedError("document size out of range");
    }
    if (!isSupportedDepth()) {
        log(QStringLiteral("unsupported depth: %1").arg(depth()));
        return false;
    }

    // RGB documents hold nothing there but 32-bit ones, whose toning block ("hdrt") only
    // matters to the program that wrote it.
    data.skip(data.readUnsignedInt());

    m_reading = QStringLiteral("the image resources");
    const std::uint32_t resourcesLength = data.readUnsignedInt();
    // The end is counted from behind the length field, as are the ends of the other sections here.
    const std::uint64_t resourcesEnd = data.position() + resourcesLength;
    while (data.position() < resourcesEnd) {
        if (!data.isSignature(QStringLiteral("8BIM"))) {
            return fail(QStringLiteral("an image resource has no signature"));
        }
        const std::uint16_t identifier = data.readUnsignedShort();
        if (identifier == 2999)
            log(QStringLiteral("Name of clipping path"));
        data.readPascalString();
        const std::uint32_t size = data.readUnsignedInt();
        // Bytes of the resource already consumed, so that the skip below covers just the rest.
        std::uint64_t read = 0;
        // Resource 1037 holds the angle that readLayerInfo hands to each layer, so the resources
        // have to be read before the layers. The size test keeps the subtraction below from
        // wrapping.
        if (identifier == 1037 && size >= 4) {
            m_globalAngle = data.readSignedInt();
            read = 4;
        }
        // Resource data is padded to an even length: a size of 5 skips 5 + 1 - 0 = 6 bytes, and an
        // angle of size 4 skips 4 + 0 - 4 = 0.
        data.skip(std::uint64_t(size) + (size & 1) - read);
    }
    // Puts the cursor at the declared end even if the last resource ran past it.
    data.setPosition(resourcesEnd);

    const std::uint64_t sectionLength = readLength(data);
    const std::uint64_t sectionStart = data.position();
    // A document without a layer section is valid; it simply has no layers or patterns.
    if (sectionLength == 0)
        return true;
    const std::uint64_t layerInfoLength = readLength(data);
    const std::uint64_t layerInfoStart = data.position();
    // A layer info of length 0 has no count at all.
    if (layerInfoLength > 0 && !readLayerInfo(data))
        return false;
    // Whatever readLayerInfo consumed, the next part starts at the declared end of the layer info.
    data.setPosition(layerInfoStart + layerInfoLength);

    // Some writers end the section with the layer info; the length read then comes from the
    // merged image, and the walk below does not start.
    m_reading = QStringLiteral("the document's additional information");
    // This length takes four bytes in large documents too, so it is not read with readLength.
    const std::uint32_t globalMaskLength = data.readUnsignedInt();
    data.setPosition(data.position() + globalMaskLength);

    const std::uint64_t sectionEnd = sectionStart + sectionLength;
    while (data.position() < sectionEnd) {
        // The "8B64" signature counts in large documents only. Anything else ends the walk quietly
        // and keeps the layers read so far, rather than failing the document.
        if (!data.isSignature(QStringLiteral("8BIM")) && !(m_isLarge && data.isSignature(QStringLiteral("8B64")))) {
            data.setPosition(sectionEnd);
            break;
        }
        const QString key = fourCharacters(data);
        const std::uint64_t length = readBlockLength(data, key);
        const std::uint64_t end = data.position() + length;
        // Blocks with other keys are passed over by the jump to their end at the bottom of the
        // loop.
        if (key == QLatin1String("Patt")) {
            m_reading = QStringLiteral("the patterns");
            // The test for empty m_layers keeps a second layer block from appending its layers to
            // those already read.
            readPatterns(data, end);
        } else if ((key == QLatin1String("Lr16") || key == QLatin1String("Lr32")) && m_layers.empty() && length > 0) {
            // Deep documents keep their layers here, the layer info above being empty.
            if (!readLayerInfo(data))
                return false;
        }
        // Neither branch needs to stop exactly at the block's end, as the cursor is set there in
        // any case.
        data.setPosition(end);
    }
    return true;
}

bool QMPhotoshopDocument::readLayerInfo(QMData &data)
{
    // The count can be negative, and its size alone gives the number of layers: -3 means three
    // records. Widening to int first lets even -32768 be negated.
    const std::int16_t count = data.readSignedShort();
    const unsigned layerCount = unsigned(std::abs(int(count)));
    m_properties.insertOrAssign(QStringLiteral("layer count"), layerCount);
    const qm::Size documentSize = size();
    for (unsigned i = 0; i < layerCount; ++i) {
        auto layer = QMPhotoshopLayer::layerWithDocumentSize(documentSize);
        // Set before the record is read, so it is in place while the layer's effects are parsed.
        layer->setGlobalAngle(m_globalAngle);
        m_reading = QStringLiteral("the record of layer %1").arg(i + 1);
        const bool read = readLayerRecord(data, *layer);
        // The layer is kept even when its record failed, so after a false return m_layers may end
        // with a layer that is only partly filled.
        m_layers.push_back(layer);
        if (!read)
            return false;
    }
    // The planes of all layers follow after the last record, in the order of the records and of
    // the channels in them. This must therefore stay a second pass, and neither order may change
    // in between.
    for (const auto &layer : m_layers)
        for (const auto &channel : layer->channels()) {
            // Uses the layer's final name, since a "luni" block may have replaced the record's
            // own.
            m_reading = QStringLiteral("the %1 of layer \"%2\"").arg(channel->channelIDName(), layer->name());
            readChannelData(data, *layer, *channel);
        }
    // 32-bit documents keep the colours of their fills and effects in linear light, as their pixels.
    if (depth() == 32)
        for (const auto &layer : m_layers)
            for (const auto &[key, value] : layer->additionalInformation())
                markLinearLight(value);
    return true;
}

int QMPhotoshopDocument::depth() const
{
    // Bits per sample as given by the header; meaningful once readDocument has stored the
    // property.
    return int(m_properties.value(QStringLiteral("depth")));
}

bool QMPhotoshopDocument::isSupportedDepth() const
{
    return depth() == 8 || depth() == 16 || depth() == 32;
}

std::uint64_t QMPhotoshopDocument::readLength(QMData &data) const
{
    if (!m_isLarge)
        return data.readUnsignedInt();
    // The high half is read in a statement of its own because the order of two reads within one
    // expression is not fixed. Halves of 1 and 2 give 4294967296 + 2 = 4294967298.
    const std::uint64_t high = data.readUnsignedInt();
    return high << 32 | data.readUnsignedInt();
}

std::uint64_t QMPhotoshopDocument::readBlockLength(QMData &data, const QString &key) const
{
    // Blocks of these keys have lengths of 8 bytes in large documents.
    static const QStringList longKeys = {"LMsk", "Lr16", "Lr32", "Layr", "Mt16", "Mt32", "Mtrn", "Alph",
                                         "FMsk", "lnk2", "lnk3", "lnkE", "FEid", "FXid", "FELS", "PxSD",
                                         "pths", "extd", "extn", "cinf", "artd"};
    // The key has to be read before its length, since it decides the width of the length.
    // Documents of version 1 use four bytes for each key.
    return m_isLarge && longKeys.contains(key) ? readLength(data) : data.readUnsignedInt();
}

QMPhotoshopRect QMPhotoshopDocument::readDimensionsFrom(QMData &data)
{
    // Sixteen bytes in the file's order: top and left before bottom and right. Inverted rectangles
    // are returned as they stand, for the caller to empty or refuse.
    QMPhotoshopRect r;
    r.top = data.readSignedInt();
    r.left = data.readSignedInt();
    r.bottom = data.readSignedInt();
    r.right = data.readSignedInt();
    return r;
}

QMPhotoshopBlendRange QMPhotoshopDocument::readBlendDataFrom(QMData &data)
{
    // Four bytes, so a source and destination pair takes the eight that readLayerRecord counts for
    // each channel.
    QMPhotoshopBlendRange range;
    range.black1 = data.readUnsignedChar();
    range.black2 = data.readUnsignedChar();
    range.white1 = data.readUnsignedChar();
    range.white2 = data.readUnsignedChar();
    return range;
}

qm::BezierPath QMPhotoshopDocument::readPathFrom(QMData &data, std::uint64_t length)
{
    bool initialFill = false;
    // The document size goes in here and again below, so the paths and the rectangle standing for
    // the whole document share one coordinate space. The call also reports the initial fill
    // through its last argument.
    const std::vector<QMData::Subpath> subpaths = data.readSubpathsWithSize(size(), length, &initialFill);
    return combinedSubpaths(subpaths, initialFill, size());
}

qm::BezierPath QMPhotoshopDocument::combinedSubpaths(const std::vector<QMData::Subpath> &subpaths, bool initialFill,
                                                     qm::Size size)
{
    // Subpaths that only add to an empty area stay as they are.
    const bool onlyAdded = !initialFill && std::all_of(subpaths.begin(), subpaths.end(), [](const QMData::Subpath &s) {
        // The operations are 1 for add, 0 for exclude overlap, 2 or -1 for subtract and 3 for
        // intersect. With no subpaths this test holds as well, and the result is an empty path.
        return s.operation == 1;
    });
    if (onlyAdded) {
        qm::BezierPath path;
        for (const QMData::Subpath &subpath : subpaths)
            path.append(subpath.path);
        return path;
    }
    // The area so far; none when it is empty.
    const qm::BezierPath whole = qm::BezierPath::rect(qm::Rect(0, 0, size.width, size.height));
    // The initial fill stands for the whole document only while no subpath follows: a first
    // subpath that takes away starts from the whole document anyway.
    std::optional<qm::BezierPath> area;
    if (initialFill && subpaths.empty())
        area = whole;
    // An area of none stays none: subtracting from nothing or intersecting with it gives nothing.
    // The operation itself can also come back without an area.
    const auto apply = [](const std::optional<qm::BezierPath> &a, int operation, const qm::BezierPath &b) {
        return a ? qm::bezierPathByApplyingOperation(*a, operation, b) : std::nullopt;
    };
    bool first = true;
    // In a document of 100 by 100, a first subpath with operation 2 sets the area to the full
    // square and then cuts its own shape out of it. With operation 3 the full square is cut down
    // to the part inside the shape.
    for (const QMData::Subpath &subpath : subpaths) {
        const qm::BezierPath &plane = subpath.path;
        const int operation = subpath.operation;
        // Taking away from, or meeting, nothing at first means the whole document.
        if (first && (operation == 2 || operation == -1 || operation == 3))
            area = area ? apply(whole, qm::QMBooleanOperationDifference, *area) : whole;
        // Cleared after the first subpath, so an area that becomes empty later stays empty instead
        // of turning into the whole document again.
        first = false;
        if (operation == 1) {
            // Adding to an empty area yields the shape itself, which apply could not give.
            area = area ? apply(area, qm::QMBooleanOperationUnion, plane) : plane;
        } else if (operation == 0) {
            if (!area) {
                area = plane;
            } else {
                // Exclusion is built as the union minus the overlap. The overlap must be taken
                // before the union replaces the area: spans 0 to 10 and 5 to 15 unite to 0 to 15,
                // and removing 5 to 10 leaves 0 to 5 and 10 to 15. Without an overlap the union is
                // already the answer.
                const std::optional<qm::BezierPath> both = apply(area, qm::QMBooleanOperationIntersection, plane);
                area = apply(area, qm::QMBooleanOperationUnion, plane);
                if (both)
                    area = apply(area, qm::QMBooleanOperationDifference, *both);
            }
        } else if (operation == 2 || operation == -1) {
            area = apply(area, qm::QMBooleanOperationDifference, plane);
        } else if (operation == 3) {
            area = apply(area, qm::QMBooleanOperationIntersection, plane);
        }
    }
    // Callers get an empty path rather than no value when nothing is left.
    return area.value_or(qm::BezierPath());
}

void QMPhotoshopDocument::readMaskData(QMData &data, QMPhotoshopLayer &layer, std::uint32_t length)
{
    // Expects a length of at least 18: sixteen bytes of rectangle, one of default colour and one
    // of flags. The caller sets the cursor to the mask's end afterwards, so returning early is
    // fine.
    const std::uint64_t end = data.position() + length;
    layer.setHasMaskData(true);
    layer.setMaskDimensions(emptiedIfInverted(readDimensionsFrom(data)));
    checkRectangle(layer.maskDimensions(), "layer mask");
    layer.setMaskDefaultColor(data.readUnsignedChar());
    const std::uint8_t flags = data.readUnsignedChar();
    layer.setMaskFlags(flags);
    // Twenty bytes end in padding, or in the parameters when the flags announce them.
    if (length == 20 && (flags & 0x10) == 0) {
        layer.setMaskPadding(data.readUnsignedShort());
        return;
    }
    // Files carry the real mask's fields before the density and feather parameters that the
    // flags announce.
    if (length >= 36) {
        layer.setMaskRealFlags(data.readUnsignedChar());
        layer.setMaskRealUserBackground(data.readUnsignedChar());
        layer.setMaskDimensions2(emptiedIfInverted(readDimensionsFrom(data)));
        checkRectangle(layer.maskDimensions2(), "real layer mask");
    }
    // The parameters in their order: user mask density and feather, vector mask density and
    // feather. A mask without a density of its own takes the vector mask's.
    if ((flags & 0x10) && data.position() < end) {
        // Each bit announces a field, and a field that is not announced takes no room, so the
        // feather must be skipped for the vector density to be found. With 5, two density bytes
        // follow and the first wins; with 4, the single byte that follows is the vector mask's.
        // The tests against the end keep a short block from reading into what comes next.
        const std::uint8_t parameters = data.readUnsignedChar();
        std::optional<std::uint8_t> userDensity, vectorDensity;
        if ((parameters & 1) && data.position() < end)
            userDensity = data.readUnsignedChar();
        if ((parameters & 2) && data.position() + 8 <= end)
            data.skip(8);
        if ((parameters & 4) && data.position() < end)
            vectorDensity = data.readUnsignedChar();
        if (const std::optional<std::uint8_t> density = userDensity ? userDensity : vectorDensity)
            layer.setMaskDensity(*density);
    }
}

bool QMPhotoshopDocument::readLayerRecord(QMData &data, QMPhotoshopLayer &layer)
{
    // Emptied first and checked second; the sizes of the layer's planes are later computed from
    // this rectangle without another check.
    layer.setDimensions(emptiedIfInverted(readDimensionsFrom(data)));
    checkRectangle(layer.dimensions(), "layer");
    layer.setNumberChannels(data.readUnsignedShort());
    // Only the identifier and the length of each channel stand here; readChannelData fetches the
    // contents after the last record.
    for (std::uint64_t i = 0; i < layer.numberChannels(); ++i) {
        const std::int16_t id = data.readSignedShort();
        const std::uint64_t length = readLength(data);
        layer.mutableChannels().push_back(QMPhotoshopChannel::channelWithID(id, length));
    }
    if (!data.isSignature(QStringLiteral("8BIM"))) {
        return fail(QStringLiteral("the blend mode of %1 has no signature (at byte %2)").arg(m_reading).arg(data.position()));
    }
    layer.setBlendModeKey(fourCharacters(data));
    layer.setOpacity(data.readUnsignedChar());
    layer.setClipping(data.readUnsignedChar());
    layer.setFlags(data.readUnsignedChar());
    layer.setFilter(data.readUnsignedChar());
    const std::uint32_t extraLength = data.readUnsignedInt();
    const std::uint64_t extraEnd = data.position() + extraLength;

    const std::uint32_t maskLength = data.readUnsignedInt();
    const std::uint64_t maskEnd = data.position() + maskLength;
    // Shorter mask data cannot hold the fixed fields, so it is passed over and the layer is not
    // marked as having a mask.
    if (maskLength >= 18)
        readMaskData(data, layer, maskLength);
    // Also covers mask bytes that readMaskData left unread.
    data.setPosition(maskEnd);

    const std::uint32_t rangesLength = data.readUnsignedInt();
    const std::uint64_t rangesEnd = data.position() + rangesLength;
    // The first eight bytes are the grey ranges and are kept; the eight for each channel are
    // skipped. Four channels thus take 8 + 4 * 8 = 40 bytes, and the declared end settles any
    // difference.
    if (rangesLength != 0) {
        layer.setGrayBlendingSource(readBlendDataFrom(data));
        layer.setGrayBlendingDestination(readBlendDataFrom(data));
        for (std::uint64_t i = 0; i < layer.numberChannels() && data.position() < rangesEnd; ++i)
            data.skip(8);
        data.setPosition(rangesEnd);
    }

    // The name is read before the blocks below, so m_reading can quote it and "luni" can override
    // it.
    const auto name = data.readPascalStringWithPaddingMultipleOf(4);
    layer.setName(name && !name->isEmpty() ? *name : QStringLiteral("Unnamed layer"));

    while (data.position() < extraEnd) {
        const std::uint64_t signatureAt = data.position();
        // A wrong signature is logged but does not fail the layer.
        if (!data.isAnyFromSignatures({QStringLiteral("8BIM"), QStringLiteral("8B64")}))
            log(QStringLiteral("Additional Layer Information has wrong signature at position %1").arg(signatureAt));
        const QString key = fourCharacters(data);
        m_reading = QStringLiteral("the additional information \"%1\" of layer \"%2\"").arg(key, layer.name());
        // False means the key was not understood and its length is still unread, so the length is
        // taken here, in the width that fits the key. True means the cursor is already at the end
        // of the block.
        if (!readAdditionalLayerInformationForKey(key, layer, data)) {
            const std::uint64_t length = readBlockLength(data, key);
            data.setPosition(data.position() + length);
        }
    }
    return true;
}

bool QMPhotoshopDocument::readAdditionalLayerInformationForKey(const QString &key, QMPhotoshopLayer &layer,
                                                               QMData &data)
{
    static const QStringList understood = {
        "SoCo", "PtFl", "GdFl", "luni", "iOpa", "lnsr", "lyid", "clbl", "infx", "knko", "lspf", "lclr", "shmd",
        "fxrp", "vmsk", "vsms", "TySh", "lfx2", "lyvr", "lsct", "lsdk", "lrFX", "SoLd", "vscg", "vstk"};
    // Returning false before anything is read is part of the agreement with readLayerRecord: the
    // cursor must still stand at the length field.
    if (!understood.contains(key)) {
        log(key);
        return false;
    }
    // Four bytes are enough in large documents too, because none of the understood keys is listed
    // in readBlockLength's longKeys. A key from that list added to the understood ones would need
    // readBlockLength here.
    const std::uint32_t length = data.readUnsignedInt();
    const std::uint64_t end = data.position() + length;
    auto &information = layer.mutableAdditionalInformation();
    // A second block under the same key replaces the first.
    const auto store = [&](const QString &under, QMPhotoshopValue value) {
        information.insertOrAssign(under, std::move(value));
    };
    // Parses at the cursor's position when called, so any version fields in front have to be
    // consumed beforehand.
    const auto descriptor = [&] { return QMPhotoshopDescriptor::descriptorFromData(data); };

    if (key == QLatin1String("SoCo") || key == QLatin1String("PtFl") || key == QLatin1String("GdFl")) {
        // The four bytes in front of the descriptor are read only to move past them.
        data.readUnsignedInt();
        store(key, descriptor());
    } else if (key == QLatin1String("luni")) {
        // Files often count a closing NUL, which has no place in a layer's name; a name of no
        // characters leaves the record's name in place.
        const QString unicodeName = qmPhotoshopString(data.readUnicodeString());
        store(key, unicodeName);
        QString name = unicodeName;
        while (name.endsWith(QChar(0)))
            name.chop(1);
        if (!name.isEmpty())
            layer.setName(name);
    } else if (key == QLatin1String("iOpa")) {
        // Maps the byte to the range 0 to 1: 0 gives 0, 128 gives about 0.502 and 255 gives 1.
        store(key, double(float(data.readUnsignedChar()) / 255.0f));
    } else if (key == QLatin1String("lnsr")) {
        store(key, fourCharacters(data));
    } else if (key == QLatin1String("lyid") || key == QLatin1String("lspf") || key == QLatin1String("lclr")) {
        store(key, std::int64_t(data.readSignedInt()));
    } else if (key == QLatin1String("clbl") || key == QLatin1String("infx") || key == QLatin1String("knko")) {
        // One byte holds the switch; the rest of the block is passed over by the jump to its end.
        store(key, data.readUnsignedChar() != 0);
    } else if (key == QLatin1String("shmd")) {
        store(key, QString(QLatin1String("")));
    } else if (key == QLatin1String("fxrp")) {
        auto point = std::make_shared<QMPhotoshopList>();
        point->push_back(data.readDouble());
        point->push_back(data.readDouble());
        store(key, std::move(point));
    } else if (key == QLatin1String("vmsk") || key == QLatin1String("vsms")) {
        auto mask = std::make_shared<QMPhotoshopDictionary>();
        mask->insertOrAssign(QStringLiteral("version"), std::int64_t(data.readUnsignedInt()));
        const std::uint32_t flags = data.readUnsignedInt();
        if (flags != 0)
            log(QStringLiteral("FLAGS in vmsk ISN'T ZERO"));
        mask->insertOrAssign(QStringLiteral("flags"), std::int64_t(flags));
        // The path takes what is left after the version and flags: a block of 112 bytes leaves
        // 104. The comparison keeps the unsigned subtraction from wrapping when the block is
        // shorter than eight bytes.
        const std::uint64_t pathLength = end > data.position() ? end - data.position() : 0;
        mask->insertOrAssign(QStringLiteral("path"), readPathFrom(data, pathLength));
        // Both keys are stored under "vmsk", so readers look in one place; if a layer has both,
        // the later block wins.
        store(QStringLiteral("vmsk"), std::move(mask));
    } else if (key == QLatin1String("TySh")) {
        store(key, readTypeToolObject(data));
    } else if (key == QLatin1String("lfx2")) {
        const std::uint32_t version = data.readUnsignedInt();
        const std::uint32_t descriptorVersion = data.readUnsignedInt();
        // With other versions nothing is stored, and the block is passed over.
        if (version == 0 && descriptorVersion == 16)
            store(key, descriptor());
    } else if (key == QLatin1String("lyvr")) {
        store(key, std::int64_t(data.readUnsignedInt()));
    } else if (key == QLatin1String("lsct") || key == QLatin1String("lsdk")) {
        auto divider = std::make_shared<QMPhotoshopDictionary>();
        divider->insertOrAssign(QStringLiteral("type"), std::int64_t(data.readUnsignedInt()));
        // Twelve bytes are the type, a signature and a blend mode key of four each. The signature
        // call is there to move the cursor on to the key.
        if (length == 12) {
            data.isSignature(QStringLiteral("8BIM"));
            divider->insertOrAssign(QStringLiteral("blendModeKey"), fourCharacters(data));
        }
        store(key, std::move(divider));
    } else if (key == QLatin1String("lrFX")) {
        store(key, readLegacyEffects(data));
    } else if (key == QLatin1String("SoLd")) {
        try {
            check(data.isSignature(QStringLiteral("soLD")), "Wrong signature != soLD");
            check(data.readUnsignedInt() == 4, "Wrong version soLD");
            check(data.readUnsignedInt() == 16, "Wrong description version");
        } catch (const std::exception &error) {
            log(kParseExceptionName);
            log(QString::fromUtf8(error.what()));
            // An entry that fails its checks is stored as a string, so readers of "SoLd" must be
            // ready for something other than a descriptor.
            store(key, QString(QLatin1String("")));
            data.setPosition(end);
            // True although the contents were refused: the length has been consumed, and false
            // would make the caller read another one.
            return true;
        }
        // Outside the try block, so data that ends inside the descriptor stops the whole document
        // instead of this entry alone.
        store(key, descriptor());
    } else if (key == QLatin1String("vscg")) {
        const QString fillKey = fourCharacters(data);
        if (data.readUnsignedInt() == 16) {
            const auto content = descriptor();
            store(key, content);
            // Stored a second time under the fill's own key, the one a plain fill block uses, so a
            // lookup of the fill works for either kind of layer.
            if (fillKey == QLatin1String("SoCo") || fillKey == QLatin1String("PtFl") || fillKey == QLatin1String("GdFl"))
                store(fillKey, content);
            else
                log(fillKey);
        }
    } else if (key == QLatin1String("vstk")) {
        if (data.readUnsignedInt() == 16) {
            const auto stroke = descriptor();
            store(key, stroke);
            // A stroke without this item leaves the layer's setting untouched.
            if (const auto fillEnabled = stroke->item(QStringLiteral("fillEnabled")))
                layer.setFillEnabled(fillEnabled->booleanValue());
        }
    }
    // Sets the cursor to the declared end however much a branch read, which is why branches may
    // ignore padding, trailing fields and versions they do not know.
    data.setPosition(end);
    return true;
}

QMPhotoshopValue QMPhotoshopDocument::readTypeToolObject(QMData &data)
{
    // Returns the dictionary with whatever was set so far when a descriptor version is not 16, so
    // the later keys may be missing. The caller moves past the unread rest.
    auto text = std::make_shared<QMPhotoshopDictionary>();
    const auto set = [&](const char *key, QMPhotoshopValue value) {
        text->insertOrAssign(QString::fromLatin1(key), std::move(value));
    };
    set("version", std::int64_t(data.readUnsignedShort()));
    // Six doubles, 48 bytes; the order of this list is the order in the file.
    for (const char *key : {"xx", "xy", "yx", "yy", "tx", "ty"})
        set(key, data.readDouble());
    set("textVersion", std::int64_t(data.readUnsignedShort()));
    if (data.readUnsignedInt() != 16)
        return text;
    set("textData", QMPhotoshopDescriptor::descriptorFromData(data));
    set("warpVersion", std::int64_t(data.readUnsignedShort()));
    if (data.readUnsignedInt() != 16)
        return text;
    set("warpData", QMPhotoshopDescriptor::descriptorFromData(data));
    // The text bounds are four 32-bit integers: eight-byte doubles would read past the block.
    for (const char *key : {"left", "top", "right", "bottom"})
        set(key, std::int64_t(data.readSignedInt()));
    return text;
}

namespace {

// One blend key after its "8BIM".
QString blendKey(QMData &data)
{
    // Throws on a mismatch, which ends the reading of all the effects in the block, as nothing
    // after it could be located.
    check(data.isSignature(QStringLiteral("8BIM")), "Wrong blending signature");
    return fourCharacters(data);
}

// Both fields are returned because the readers branch on different ones: shadows on the size,
// glows on the version.
struct EffectHeader {
    std::uint32_t size = 0, version = 0;
};

// The size and version that open a shadow or glow record, checked and kept in the effect.
EffectHeader readEffectHeader(QMData &data, QMPhotoshopDictionary &effect, const QString &name,
                               std::initializer_list<std::uint32_t> sizes)
{
    // The stored size does not count its own four bytes but does count the version. Each reader
    // passes the sizes that its fields add up to.
    const std::uint32_t size = data.readUnsignedInt();
    check(std::find(sizes.begin(), sizes.end(), size) != sizes.end(),
          qPrintable(QStringLiteral("Wrong size of %1 section").arg(name)));
    effect.insertOrAssign(QStringLiteral("size"), std::int64_t(size));
    const std::uint32_t version = data.readUnsignedInt();
    check(version == 0 || version == 2, qPrintable(QStringLiteral("Wrong version of %1 section").arg(name)));
    effect.insertOrAssign(QStringLiteral("version"), std::int64_t(version));
    return {size, version};
}

void readShadow(QMData &data, QMPhotoshopDictionary &effect, const QString &name)
{
    const auto set = [&](const char *key, QMPhotoshopValue value) {
        effect.insertOrAssign(QString::fromLatin1(key), std::move(value));
    };
    // The fields come to 4 for the version, 16 for four integers, 10 for a colour, 8 for the blend
    // key and 3 switches, 41 in all. The native colour adds 10, which makes 51.
    const bool hasNativeColor = readEffectHeader(data, effect, name, {41, 51}).size == 51;
    set("blurValue", std::int64_t(data.readSignedInt()));
    set("intensity", std::int64_t(data.readSignedInt()));
    set("angle", std::int64_t(data.readSignedInt()));
    set("distance", std::int64_t(data.readSignedInt()));
    set("color", data.readColor());
    set("blendModeKey", blendKey(data));
    set("isEnabled", data.readUnsignedChar() != 0);
    set("isAngleInAllEffects", data.readUnsignedChar() != 0);
    set("isOpacityAsAPercent", data.readUnsignedChar() != 0);
    if (hasNativeColor)
        set("nativeColor", data.readColor());
}

void readGlow(QMData &data, QMPhotoshopDictionary &effect, const QString &name, bool inner)
{
    const auto set = [&](const char *key, QMPhotoshopValue value) {
        effect.insertOrAssign(QString::fromLatin1(key), std::move(value));
    };
    // Version, two integers, colour, blend key and two switches make 4 + 8 + 10 + 8 + 2 = 32
    // bytes. The native colour brings that to 42, and the inner glow's inversion switch to 43.
    const std::uint32_t version = readEffectHeader(data, effect, name, {32, inner ? 43u : 42u}).version;
    set("blurValue", std::int64_t(data.readSignedInt()));
    set("intensity", std::int64_t(data.readSignedInt()));
    set("color", data.readColor());
    set("blendModeKey", blendKey(data));
    set("isEnabled", data.readUnsignedChar() != 0);
    set("isOpacityAsAPercent", data.readUnsignedChar() != 0);
    // The inversion byte stands before the colour, so leaving it out for an inner glow would shift
    // the colour by one byte.
    if (version == 2) {
        if (inner)
            set("isInverted", data.readUnsignedChar() != 0);
        set("nativeColor", data.readColor());
    }
}

void readBevel(QMData &data, QMPhotoshopDictionary &effect)
{
    const auto set = [&](const char *key, QMPhotoshopValue value) {
        effect.insertOrAssign(QString::fromLatin1(key), std::move(value));
    };
    const std::uint32_t size = data.readUnsignedInt();
    // The version, three integers, two blend keys, two colours and six single bytes make 4 + 12 +
    // 16 + 20 + 6 = 58; two more colours of 10 bytes make 78.
    check(size == 58 || size == 78, "Wrong size of bevl section");
    set("size", std::int64_t(size));
    const std::uint32_t version = data.readUnsignedInt();
    check(version == 0 || version == 2, "Wrong version of bevl section");
    set("version", std::int64_t(version));
    set("angle", std::int64_t(data.readSignedInt()));
    set("strength", std::int64_t(data.readSignedInt()));
    set("blurValue", std::int64_t(data.readSignedInt()));
    set("highlighBlendModeKey", blendKey(data));
    set("shadowBlendModeKey", blendKey(data));
    set("highlightColor", data.readColor());
    set("shadowColor", data.readColor());
    set("bevelStyle", std::int64_t(data.readUnsignedChar()));
    set("isHighlightOpacityAsAPercent", data.readUnsignedChar() != 0);
    set("isShadowOpacityAsAPercent", data.readUnsignedChar() != 0);
    set("isEnabled", data.readUnsignedChar() != 0);
    set("isAngleInAllEffects", data.readUnsignedChar() != 0);
    set("upOrDown", data.readUnsignedChar() != 0);
    if (version == 2) {
        set("realHighlightColor", data.readColor());
        set("realShadowColor", data.readColor());
    }
}

void readSolidFill(QMData &data, QMPhotoshopDictionary &effect)
{
    const auto set = [&](const char *key, QMPhotoshopValue value) {
        effect.insertOrAssign(QString::fromLatin1(key), std::move(value));
    };
    const std::uint32_t size = data.readUnsignedInt();
    // One size only, as both colours are part of the record: 4 + 8 + 10 + 1 + 1 + 10 = 34.
    check(size == 34, "Wrong size of sofi section");
    set("size", std::int64_t(size));
    const std::uint32_t version = data.readUnsignedInt();
    check(version == 2, "Wrong version of sofi section");
    set("version", std::int64_t(version));
    set("blendModeKey", blendKey(data));
    set("colorSpace", data.readColor());
    set("opacity", std::int64_t(data.readUnsignedChar()));
    set("isEnabled", data.readUnsignedChar() != 0);
    set("nativeColorSpace", data.readColor());
}

} // namespace

QMPhotoshopValue QMPhotoshopDocument::readLegacyEffects(QMData &data)
{
    // Filled one effect at a time and returned even after a failure, so the effects read before a
    // bad one are kept.
    auto effects = std::make_shared<QMPhotoshopDictionary>();
    try {
        check(data.readUnsignedShort() == 0, "Version is not equal 0.");
        const std::uint16_t count = data.readUnsignedShort();
        // The count includes the common state checked next: six is that state and five effects,
        // seven adds "sofi".
        check(count == 6 || count == 7, "Effects count is not 6 nor 7.");
        check(data.isSignature(QStringLiteral("8BIMcmnS")), "Wrong signature");
        check(data.readUnsignedInt() == 7, "Wrong size");
        check(data.readUnsignedInt() == 0, "Wrong version");
        check(data.readUnsignedChar() == 1, "Wrong visibility flag");
        check(data.readUnsignedShort() == 0, "Should be 0");
        // The effects must come in just this order. No reader seeks to the end of its record, so
        // each has to consume exactly its size for the next signature to match.
        for (const char *key : {"dsdw", "isdw", "oglw", "iglw", "bevl", "sofi"}) {
            const QString name = QString::fromLatin1(key);
            if (name == QLatin1String("sofi") && count != 7)
                break;
            const bool solid = name == QLatin1String("sofi");
            check(data.isSignature(QStringLiteral("8BIM") + name), solid ? "Wrong signature sofi" : "Wrong signature");
            // Filled apart from the result, so an effect that fails halfway is dropped rather than
            // stored in part.
            QMPhotoshopDictionary effect;
            if (name == QLatin1String("dsdw") || name == QLatin1String("isdw"))
                readShadow(data, effect, name);
            else if (name == QLatin1String("oglw") || name == QLatin1String("iglw"))
                readGlow(data, effect, name, name == QLatin1String("iglw"));
            else if (name == QLatin1String("bevl"))
                readBevel(data, effect);
            else
                readSolidFill(data, effect);
            effects->insertOrAssign(name, std::make_shared<QMPhotoshopDictionary>(std::move(effect)));
        }
    } catch (const QMPhotoshopParseError &error) {
        log(kParseExceptionName);
        log(QString::fromUtf8(error.what()));
    } catch (const QMDataRangeError &error) {
        log(QStringLiteral("Range exception"));
        log(QString::fromUtf8(error.what()));
    }
    return effects;
}

void QMPhotoshopDocument::claimInflatedPlane(std::uint64_t bytes)
{
    // Tested before the subtraction, which would otherwise wrap and make the budget practically
    // endless.
    if (bytes > m_inflatedBudget)
        throw QMPhotoshopDamagedError("ZIP channels claim more pixels than the document holds");
    m_inflatedBudget -= bytes;
}

void QMPhotoshopDocument::claimPlane(std::uint64_t bytes)
{
    // Call this before decoding, so that nothing is allocated for a refused plane. Claims are not
    // given back: many modest planes can use up the budget just as one huge plane can.
    if (bytes > m_planeBudget)
        throw QMPhotoshopDamagedError("channels claim more pixels than the document holds");
    m_planeBudget -= bytes;
}

void QMPhotoshopDocument::readChannelData(QMData &data, QMPhotoshopLayer &layer, QMPhotoshopChannel &channel)
{
    const std::uint64_t start = data.position();
    // The declared length includes the two bytes of the compression field, so a smaller one would
    // wrap in the subtraction below.
    if (channel.length() < 2)
        throw QMDataRangeError("channel data shorter than its compression field");
    channel.setCompression(data.readUnsignedShort());
    const std::uint64_t length = channel.length() - 2;
    // Nothing but the compression field: the cursor already stands at the channel's end, and no
    // plane is loaded.
    if (length == 0)
        return;
    if (length > data.remaining())
        throw QMDataRangeError("read past the end of the data");
    // Each mask has its own rectangle: the user mask (-2) and the real user mask (-3).
    const QMPhotoshopRect &rect = channel.channelID() == -2   ? layer.maskDimensions()
                                  : channel.channelID() == -3 ? layer.maskDimensions2()
                                                              : layer.dimensions();
    // The rectangles were emptied or checked when the record was read, so neither difference is
    // negative.
    const std::uint64_t height = std::uint64_t(rect.bottom - rect.top);
    // Samples take depth / 8 bytes: a row of 100 pixels is 100, 200 or 400 bytes at depths 8, 16
    // and 32.
    const std::uint64_t rowBytes = std::uint64_t(rect.right - rect.left) * std::uint64_t(depth() / 8);
    if (channel.compression() == 0) {
        // No budget is claimed because these bytes exist in the file, as the length test above has
        // made sure.
        channel.loadFromRawData(data.readDataOfLength(length));
    } else if (channel.compression() == 1) {
        claimPlane(rowBytes * height);
        // Decodes straight from the shared cursor. The last argument is the width of each row's
        // byte count, which is larger in large documents.
        channel.loadFromRLEData(data, height, rowBytes, m_isLarge ? 4 : 2);
    } else if (channel.compression() == 2 || channel.compression() == 3) {
        claimInflatedPlane(rowBytes * height);
        channel.loadFromZIPData(data.readDataOfLength(length), height, rowBytes, depth(), channel.compression() == 3);
    } else {
        // The channel stays without samples, and the document goes on loading.
        log(QStringLiteral("unimplemented compression"));
    }
    // Has to follow the decoding, which works on rows at the document's full depth.
    channel.reduceToEightBits(depth());
    // The next channel starts at the declared end, however many bytes the decoder used.
    data.setPosition(start + channel.length());
}

void QMPhotoshopDocument::readPatterns(QMData &data, std::uint64_t end)
{
    // Stops when no more than 16 bytes are left, which is taken as the end of the list and not as
    // another pattern.
    while (data.position() + 16 < end) {
        if (!readPattern(data, end))
            break;
    }
    data.setPosition(end);
}

bool QMPhotoshopDocument::readPattern(QMData &data, std::uint64_t)
{
    const std::uint64_t from = data.position();
    std::uint64_t start = from;
    // A pattern may be preceded by a few bytes of padding, so up to seven starting points are
    // tried for one with a length, version 1 and mode 3. After two bytes of padding, offsets 0 and
    // 1 would normally fail and 2 match. If none matches, reading starts where it stood.
    for (std::uint64_t offset = 0; offset <= 6; ++offset) {
        // The probe reads three 32-bit values; stopping here keeps it from running off the data
        // near the end.
        if (from + offset + 12 > std::uint64_t(data.data().size()))
            break;
        data.setPosition(from + offset);
        const std::uint32_t length = data.readUnsignedInt();
        const std::uint32_t version = data.readUnsignedInt();
        const std::uint32_t mode = data.readUnsignedInt();
        if (length != 0 && version == 1 && mode == 3) {
            start = from + offset;
            break;
        }
    }
    // The probe has moved the cursor, so the header is read again from the chosen start.
    data.setPosition(start);
    const std::uint32_t length = data.readUnsignedInt();
    if (data.readUnsignedInt() != 1) {
        // The length counts the version just read: of 100 bytes, 96 are left to skip. Returning
        // true lets readPatterns go on with the next pattern.
        data.setPosition(data.position() + (length >= 4 ? length - 4 : 0));
        return true;
    }
    const std::uint32_t mode = data.readUnsignedInt();
    data.readSignedShort();
    data.readSignedShort();
    data.readUnicodeString();
    const QString identifier = qmPhotoshopString(data.readPascalStringWithPaddingMultipleOf(1));
    if (mode == 2)
        data.skip(768);

    data.readUnsignedInt();
    const std::uint32_t listLength = data.readUnsignedInt();
    const std::uint64_t listEnd = data.position() + listLength;
    const std::int32_t top = data.readSignedInt();
    const std::int32_t left = data.readSignedInt();
    const std::int32_t bottom = data.readSignedInt();
    const std::int32_t right = data.readSignedInt();
    checkRectangle(top, left, bottom, right, "pattern");
    // Widened before subtracting, as the difference of two 32-bit coordinates may not fit in 32
    // bits.
    const std::uint64_t width = std::uint64_t(std::int64_t(right) - left);
    const std::uint64_t height = std::uint64_t(std::int64_t(bottom) - top);
    data.readUnsignedInt();

    std::vector<QMPhotoshopChannel::Ptr> channels;
    while (data.position() < listEnd) {
        const std::uint16_t word = data.readUnsignedShort();
        // A zero word is stepped over two bytes at a time, so unused entries and trailing zeros
        // need no handling of their own.
        if (word == 0)
            continue;
        // Any other value means the entries can no longer be followed; the planes read so far are
        // still used.
        if (word != 1) {
            data.setPosition(listEnd);
            break;
        }
        const std::uint32_t arrayLength = data.readUnsignedInt();
        if (data.readUnsignedInt() != 8) {
            data.setPosition(listEnd);
            break;
        }
        data.skip(16);
        data.readUnsignedShort();
        const std::uint8_t compression = data.readUnsignedChar();
        // The length covers 4 bytes of depth, 16 of rectangle, 2 of a second depth and 1 of
        // compression, 23 in all. A smaller one would wrap in the subtraction.
        if (arrayLength < 23)
            throw QMDataRangeError("pattern array shorter than its header");
        const std::uint64_t dataLength = arrayLength - 23;
        auto channel = QMPhotoshopChannel::channelWithID(0, dataLength);
        // Only the first four planes can make an image: later ones are passed over undecoded.
        if (channels.size() >= 4 || (compression != 0 && compression != 1)) {
            data.skip(dataLength);
        } else if (compression == 0) {
            channel->loadFromRawData(data.readDataOfLength(dataLength));
        } else {
            // The plane gets a cursor of its own, so its decoder cannot run on into the next
            // plane, while the outer cursor has already moved past it.
            QMData planeData(data.readDataOfLength(dataLength));
            // One byte for each pixel, since arrays of other depths were turned away above.
            claimPlane(width * height);
            channel->loadFromRLEData(planeData, height, width);
        }
        // Skipped planes are added as well, so the number of channels counts the planes met: five
        // of them do not pass for four and give no image.
        channels.push_back(channel);
    }

    if ((channels.size() == 3 || channels.size() == 4) && width != 0 && height != 0) {
        // The finished image takes four bytes a pixel from the same budget as the planes: 100 by
        // 100 pixels claim another 40000.
        claimPlane(width * height * 4);
        qm::Image image = qm::Image::blank(int(width), int(height));
        if (image.isNull())
            throw QMPhotoshopDamagedError("pattern too large");
        const bool alpha = channels.size() == 4;
        const auto sample = [&](std::size_t plane, std::uint64_t index) -> std::uint32_t {
            const QByteArray &bytes = channels[plane]->rawData();
            // A plane may hold fewer bytes than the rectangle calls for; the missing samples read
            // as 0.
            return index < std::uint64_t(bytes.size()) ? std::uint8_t(bytes[qsizetype(index)]) : 0;
        };
        for (std::uint64_t y = 0; y < height; ++y) {
            std::uint32_t *row = image.row(int(y));
            for (std::uint64_t x = 0; x < width; ++x) {
                const std::uint64_t i = y * width + x;
                const std::uint32_t a = alpha ? sample(3, i) : 255;
                // Scales a colour by its alpha, rounded to nearest: 200 at alpha 128 gives (25600
                // + 127) / 255 = 100. At alpha 255 the colour is unchanged, and the result never
                // exceeds the alpha, so it fits its byte.
                const auto premultiplied = [&](std::uint32_t c) { return (c * a + 127) / 255; };
                // Packed with alpha in the top byte, then the first, second and third planes as
                // red, green and blue.
                row[x] = a << 24 | premultiplied(sample(0, i)) << 16 | premultiplied(sample(1, i)) << 8 |
                         premultiplied(sample(2, i));
            }
        }
        if (!alpha)
            image.setHasOpaqueSource(true);
        // Filed under the identifier from the pattern's header; a later pattern with the same
        // identifier replaces this one.
        m_patterns.insertOrAssign(identifier, image);
    }
    // The next pattern is looked for from here, and the probe at the top deals with any padding in
    // between.
    data.setPosition(listEnd);
    return true;
}
