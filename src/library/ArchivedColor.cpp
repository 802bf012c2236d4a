/*
 * Stores a colour in a keyed archive and reads it back, in the layout of an archived NSColor. An
 * integer code names the colour space and decides which key holds the components: NSRGB for the
 * RGB codes, NSWhite for the white ones. Writing goes through componentText and reading through
 * components, which clamps what it reads to 0 to 1. colorAsRead applies the same limits and the
 * same choice of space to a colour in memory without an archive, so its rules must change together
 * with those of encoding and decoding.
 */
#include "library/ArchivedColor.h"

#include <algorithm>
#include <cmath>

#include <QByteArray>
#include <QList>

#include "platform/ArchiveClassRegistry.h"
#include "platform/ArchiveError.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/NumberFormatter.h"

namespace {

// These numbers are stored in archives and must keep their values. Named is only read;
// encodeWithCoder writes one of the other four.
enum ColorSpaceCode { CalibratedRGB = 1, DeviceRGB = 2, CalibratedWhite = 3, DeviceWhite = 4, Named = 6 };

// "r g b a" as the platform writes it: ASCII numbers separated by spaces, NUL-terminated.
QByteArray componentText(std::initializer_list<double> components)
{
    QByteArray text;
    for (double c : components) {
        if (!text.isEmpty())
            text += ' ';
        text += QByteArray::fromStdString(qm::NumberFormatter::shortest(c));
    }
    // Appended as a char, the NUL counts in the array's size and so becomes part of the encoded
    // bytes.
    text += '\0';
    return text;
}

QList<double> components(const QByteArray &data)
{
    QList<double> out;
    QByteArray text = data;
    // The terminator is cut off so that it does not stick to the last number. Data without one is
    // read to its end.
    const qsizetype nul = text.indexOf('\0');
    if (nul >= 0)
        text.truncate(nul);
    for (const QByteArray &word : text.simplified().split(' ')) {
        // Empty data still splits into one empty word; skipping it gives an empty list instead of
        // an error.
        if (word.isEmpty())
            continue;
        bool ok = false;
        const double v = word.toDouble(&ok);  // QByteArray::toDouble is locale-free
        if (!ok || !std::isfinite(v))
            throw qm::ArchiveError(QStringLiteral("A colour component is not a number"));
        out << std::clamp(v, 0.0, 1.0);
        // Ends the loop on overlong data; initWithCoder uses no component past the fourth.
        if (out.size() > 4)
            break;
    }
    return out;
}

} // namespace

std::optional<qm::Color> ArchivedColor::colorAsRead(const qm::Color &c)
{
    // Reading throws on a component that is not finite, so such a colour has no counterpart as
    // read.
    for (double v : {c.red, c.green, c.blue, c.alpha})
        if (!std::isfinite(v))
            return std::nullopt;
    auto unit = [](double v) { return std::clamp(v, 0.0, 1.0); };
    if (c.isGrayscaleSpace())
        return qm::Color::white(unit(c.red), unit(c.alpha),
                                c.space == qm::ColorSpace::DeviceWhite ? qm::ColorSpace::DeviceWhite
                                                                      : qm::ColorSpace::CalibratedWhite);
    // A space that is neither grayscale nor DeviceRGB becomes CalibratedRGB, as in
    // encodeWithCoder.
    return qm::Color::rgb(unit(c.red), unit(c.green), unit(c.blue), unit(c.alpha),
                          c.space == qm::ColorSpace::DeviceRGB ? qm::ColorSpace::DeviceRGB
                                                               : qm::ColorSpace::CalibratedRGB);
}

void ArchivedColor::registerArchiveClass()
{
    qm::ArchiveClassRegistry::registerClass<ArchivedColor>(QStringLiteral("NSColor"), QStringLiteral("NSObject"));
}

void ArchivedColor::encodeWithCoder(qm::KeyedArchiver &coder)
{
    const qm::Color &c = m_color;
    if (c.isGrayscaleSpace()) {
        coder.encodeInt(c.space == qm::ColorSpace::DeviceWhite ? DeviceWhite : CalibratedWhite,
                        QStringLiteral("NSColorSpace"));
        // The white level of a grayscale colour is held in red; green and blue are not written.
        coder.encodeObject(componentText({c.red, c.alpha}), QStringLiteral("NSWhite"));
    } else {
        coder.encodeInt(c.space == qm::ColorSpace::DeviceRGB ? DeviceRGB : CalibratedRGB,
                        QStringLiteral("NSColorSpace"));
        coder.encodeObject(componentText({c.red, c.green, c.blue, c.alpha}), QStringLiteral("NSRGB"));
    }
}

void ArchivedColor::initWithCoder(qm::KeyedUnarchiver &coder)
{
    const int space = coder.decodeInt(QStringLiteral("NSColorSpace"));
    switch (space) {
    case CalibratedRGB:
    case DeviceRGB: {
        const QList<double> c = components(coder.decodeData(QStringLiteral("NSRGB")));
        // QList::value gives 0 for a missing index, so short data still makes a colour: "0.5 0.2"
        // reads as red 0.5, green 0.2, blue 0. A missing alpha means opaque, hence its own default
        // of 1.
        m_color = qm::Color::rgb(c.value(0), c.value(1), c.value(2), c.size() > 3 ? c[3] : 1.0,
                                 space == DeviceRGB ? qm::ColorSpace::DeviceRGB : qm::ColorSpace::CalibratedRGB);
        return;
    }
    case CalibratedWhite:
    case DeviceWhite: {
        const QList<double> c = components(coder.decodeData(QStringLiteral("NSWhite")));
        m_color = qm::Color::white(c.value(0), c.size() > 1 ? c[1] : 1.0,
                                   space == DeviceWhite ? qm::ColorSpace::DeviceWhite
                                                        : qm::ColorSpace::CalibratedWhite);
        return;
    }
    case Named:
        // A named colour carries a second colour object under NSColor, and only that object's
        // value is kept, not the name. Without it the code falls out of the switch to the error
        // below, as an unlisted code does.
        if (auto value = coder.decodeObjectOfClass<ArchivedColor>(QStringLiteral("NSColor"))) {
            m_color = value->color();
            return;
        }
        break;
    default:
        break;
    }
    throw qm::ArchiveError(QStringLiteral("A colour of colour space %1 has no value that can be read").arg(space));
}
