#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include <QByteArray>

// An embedded ICC profile of a gray, RGB or CMYK space, turned once into a conversion to sRGB
// (relative colorimetric with black point compensation, as PDF readers draw it).
class QMPDFICCProfile {
public:
    // Nothing when the data is not a profile of a space with that many components.
    static std::shared_ptr<const QMPDFICCProfile> profileWithData(const QByteArray &data, int components);
    ~QMPDFICCProfile();
    QMPDFICCProfile(const QMPDFICCProfile &) = delete;
    QMPDFICCProfile &operator=(const QMPDFICCProfile &) = delete;

    int numberOfComponents() const { return m_components; }
    // Components in 0…1 (clamped) to sRGB in 0…1.
    std::array<double, 3> rgb(const double *components) const;
    // count pixels of 16-bit components (0…65535, interleaved) to 16-bit RGB.
    void convert(const uint16_t *in, uint16_t *out, size_t count) const;

private:
    QMPDFICCProfile(void *transform, int components) : m_transform(transform), m_components(components) {}
    void *m_transform;
    int m_components;
};
