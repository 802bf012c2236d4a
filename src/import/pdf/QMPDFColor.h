#pragma once

#include <array>
#include <optional>
#include <vector>

#include <QString>

#include "import/pdf/QMPDFColorSpace.h"
#include "platform/Color.h"

// A colour in a PDF colour space: its components and alpha, or a pattern colour.
class QMPDFColor {
public:
    QMPDFColor(QMPDFColorSpace::Ptr space, std::vector<double> components, double alpha, bool isPattern = false);

    const QMPDFColorSpace::Ptr &colorSpace() const { return m_space; }
    const std::vector<double> &components() const { return m_components; }
    double alpha() const { return m_alpha; }
    bool isPattern() const { return m_isPattern; }
    QMPDFColor withAlpha(double alpha) const;

    // The colour for drawing; nothing for patterns, indexes outside the table and
    // components that are not finite.
    std::optional<qm::Color> color() const;
    // "image" for a pattern, "?" without a colour, else the colour's natural name.
    QString naturalName() const;

    friend bool operator==(const QMPDFColor &a, const QMPDFColor &b);

private:
    QMPDFColorSpace::Ptr m_space;
    std::vector<double> m_components;
    double m_alpha;
    bool m_isPattern;
};

// Device CMYK as common PDF readers show it: the 16 inks-on/off corners of a press's
// colour, interpolated multilinearly, instead of the naive 1 − min(1, c + k) that makes
// rich blacks and dark tints far too dark. Components are clamped to 0…1.
std::array<double, 3> QMPDFRGBFromCMYK(double cyan, double magenta, double yellow, double black);

// The plain English name of a colour: each RGB component in five levels.
QString QMNaturalColorName(const qm::Color &color);
