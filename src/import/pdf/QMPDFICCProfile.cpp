/*
 * Turns embedded ICC data into a Little CMS transform to sRGB and runs colours through it. The
 * factory checks the data and the profile's colour space, builds the transform and closes both
 * profiles, so the finished object owns just the transform, which its destructor deletes. Single
 * colours and whole pixel rows share one 16-bit conversion.
 */
#include "import/pdf/QMPDFICCProfile.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <lcms2.h>

namespace {

// Profiles far past this are not colour profiles a PDF would embed.
constexpr qsizetype kMaxProfileBytes = qsizetype(16) << 20;

cmsUInt32Number inputFormat(int components)
{
    switch (components) {
    case 1: return TYPE_GRAY_16;
    case 3: return TYPE_RGB_16;
    case 4: return TYPE_CMYK_16;
    default: return 0;
    }
}

cmsColorSpaceSignature expectedSpace(int components)
{
    switch (components) {
    case 1: return cmsSigGrayData;
    case 3: return cmsSigRgbData;
    default: return cmsSigCmykData;
    }
}

} // namespace

std::shared_ptr<const QMPDFICCProfile> QMPDFICCProfile::profileWithData(const QByteArray &data, int components)
{
    cmsUInt32Number format = inputFormat(components);
    if (format == 0 || data.isEmpty() || data.size() > kMaxProfileBytes)
        return nullptr;
    cmsHPROFILE input = cmsOpenProfileFromMem(data.constData(), cmsUInt32Number(data.size()));
    if (!input)
        return nullptr;
    cmsHTRANSFORM transform = nullptr;
    // The pixel format follows the component count, so a profile of another space would be fed the
    // wrong layout. A CMYK profile given with 3 components leaves the transform null and ends in a
    // null result.
    if (cmsGetColorSpace(input) == expectedSpace(components)) {
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        // No cache: one transform serves every thread of the import.
        transform = cmsCreateTransform(input, format, srgb, TYPE_RGB_16, INTENT_RELATIVE_COLORIMETRIC,
                                       cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_NOCACHE);
        cmsCloseProfile(srgb);
    }
    cmsCloseProfile(input);
    if (!transform)
        return nullptr;
    return std::shared_ptr<const QMPDFICCProfile>(new QMPDFICCProfile(transform, components));
}

QMPDFICCProfile::~QMPDFICCProfile()
{
    cmsDeleteTransform(static_cast<cmsHTRANSFORM>(m_transform));
}

std::array<double, 3> QMPDFICCProfile::rgb(const double *components) const
{
    uint16_t in[4] = {0, 0, 0, 0}, out[3] = {0, 0, 0};
    for (int i = 0; i < m_components; ++i) {
        // NaN would pass through the clamp and has no meaningful rounding, so non-finite input
        // becomes 0. A component of 0.5 is sent as 32768.
        double v = std::isfinite(components[i]) ? std::clamp(components[i], 0.0, 1.0) : 0.0;
        in[i] = uint16_t(std::lround(v * 65535));
    }
    convert(in, out, 1);
    return {out[0] / 65535.0, out[1] / 65535.0, out[2] / 65535.0};
}

void QMPDFICCProfile::convert(const uint16_t *in, uint16_t *out, size_t count) const
{
    cmsDoTransform(static_cast<cmsHTRANSFORM>(m_transform), in, out, cmsUInt32Number(count));
}
