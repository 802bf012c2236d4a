/*
 * Draws paths, rectangles, images, gradients and caller-supplied Cairo code onto a bitmap or into
 * a PDF, SVG or EPS stream. A drawing call describes its shape and paint in an Op and hands it to
 * perform, which deals with an image mask, then draws the shadow, then composites the shape.
 * Colours, patterns, alpha, blend mode, shadow and clip records live in m_state, while line
 * settings, the matrix and the path clip live in the Cairo context, so saves and restores must
 * move both together. User space has y growing upwards; applyCTM adds the flip to Cairo's downward
 * rows. Cairo errors stick to a context for good, which is why inputs are checked before they
 * reach it. Documents must be finished before their bytes are complete.
 */
#include "platform/DrawingContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QSaveFile>

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo-svg.h>
#include <cairo.h>

#if defined(__SANITIZE_ADDRESS__)
// The feature test below sits in a nested condition because a compiler without __has_feature could
// not parse the call in the same expression.
#define QM_LEAK_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QM_LEAK_CHECKS 1
#endif
#endif
#ifdef QM_LEAK_CHECKS
#include <sanitizer/lsan_interface.h>
#endif

namespace qm {

namespace {

// Cairo 1.16's SVG surface leaks a few hundred bytes per document that saves and restores
// state around painted groups (plain Cairo reproduces it). Sanitizer builds let the leak
// checker ignore what Cairo allocates inside the calls on SVG contexts only; bitmaps and PDF
// run the same code under full leak checking.
struct ScopedCairoLeakAllowance {
    // The flag is stored so that the destructor undoes exactly what the constructor did. The
    // sanitizer counts nested disables, so a guarded method may call another guarded one.
    explicit ScopedCairoLeakAllowance(bool on) : m_on(on)
    {
#ifdef QM_LEAK_CHECKS
        if (m_on)
            __lsan_disable();
#endif
    }
    ~ScopedCairoLeakAllowance()
    {
#ifdef QM_LEAK_CHECKS
        if (m_on)
            __lsan_enable();
#endif
    }
    bool m_on;
};

// The largest width or height Cairo accepts for an image surface.
constexpr int kMaxSurfaceSide = 32767;
// Shadows and masks larger than this many pixels are not drawn rather than exhausting memory.
constexpr int64_t kMaxScratchPixels = int64_t(1) << 24;
// Shadows in documents are drawn at this many image pixels per point.
constexpr double kDocumentShadowResolution = 4;
// Clip masks cover the device with at most this many pixels.
constexpr int64_t kMaxMaskPixels = int64_t(1) << 28;
// Documents keep clip masks at this many mask pixels per point.
constexpr double kDocumentMaskResolution = 2;

double clamp01(double v)
{
    // The comparison is negated because NaN fails it too; positive infinity falls through to 1.
    if (!(v > 0))
        return 0; // also NaN
    return v > 1 ? 1 : v;
}

double finiteOr(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

bool finitePoint(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool finiteRect(const Rect &r)
{
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width)
        && std::isfinite(r.size.height);
}

cairo_matrix_t toCairo(const AffineTransform &t)
{
    // The six values are passed in Cairo's order xx, yx, xy, yy, x0, y0, so x' = a·x + c·y + tx
    // and y' = b·x + d·y + ty.
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return m;
}

// t applies first, then u.
AffineTransform multiply(const AffineTransform &t, const AffineTransform &u)
{
    // The order matters: scaling by 2 and then moving by 10 gives tx = 10, but moving by 10 and
    // then scaling by 2 gives tx = 20.
    return {t.a * u.a + t.b * u.c,          t.a * u.b + t.b * u.d,
            t.c * u.a + t.d * u.c,          t.c * u.b + t.d * u.d,
            t.tx * u.a + t.ty * u.c + u.tx, t.tx * u.b + t.ty * u.d + u.ty};
}

// Cairo gets into a permanent error state from a matrix it cannot invert; refuse any
// matrix whose inverse is not finite as well.
bool isUsableMatrix(const cairo_matrix_t &m)
{
    const double v[] = {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
    for (double x : v)
        if (!std::isfinite(x))
            return false;
    // The determinant can underflow or overflow even when the entries are finite: a scale of
    // 1e-200 on both axes yields 0 and is refused.
    const double det = m.xx * m.yy - m.yx * m.xy;
    if (det == 0 || !std::isfinite(det))
        return false;
    cairo_matrix_t inv = m;
    if (cairo_matrix_invert(&inv) != CAIRO_STATUS_SUCCESS)
        return false;
    // An inverse may still overflow after a usable determinant, so its entries are checked as
    // well.
    const double w[] = {inv.xx, inv.yx, inv.xy, inv.yy, inv.x0, inv.y0};
    for (double x : w)
        if (!std::isfinite(x))
            return false;
    return true;
}

// Pixel sampling maps device pixels onto image pixels in 16.16 fixed point; a scale beyond
// that range (an image drawn smaller than 1/30000 pixel) puts Cairo into an error state.
bool imagePatternFits(cairo_t *cr, const cairo_matrix_t &patternMatrix)
{
    if (!isUsableMatrix(patternMatrix))
        return false;
    // Cairo samples from device to pattern, so the inverse of the current matrix is put in front
    // of the pattern matrix. An image 100 pixels wide drawn 0.001 units wide at scale 1 needs a
    // factor of 100000 and is refused.
    cairo_matrix_t deviceToUser;
    cairo_get_matrix(cr, &deviceToUser);
    if (cairo_matrix_invert(&deviceToUser) != CAIRO_STATUS_SUCCESS)
        return false;
    cairo_matrix_t full;
    cairo_matrix_multiply(&full, &deviceToUser, &patternMatrix);
    const double limit = 30000;
    return isUsableMatrix(full) && std::abs(full.xx) < limit && std::abs(full.yx) < limit
        && std::abs(full.xy) < limit && std::abs(full.yy) < limit;
}

void addPath(cairo_t *cr, const BezierPath &path)
{
    // Elements with a point that is not finite are left out, since such a coordinate would break
    // the context. The next good segment then continues from the last good point.
    for (const PathElement &e : path.elements()) {
        switch (e.type) {
        case PathElementType::MoveTo:
            if (finitePoint(e.points[0]))
                cairo_move_to(cr, e.points[0].x, e.points[0].y);
            break;
        case PathElementType::LineTo:
            if (finitePoint(e.points[0]))
                cairo_line_to(cr, e.points[0].x, e.points[0].y);
            break;
        case PathElementType::CurveTo:
            if (finitePoint(e.points[0]) && finitePoint(e.points[1]) && finitePoint(e.points[2]))
                cairo_curve_to(cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x,
                               e.points[2].y);
            break;
        case PathElementType::ClosePath:
            cairo_close_path(cr);
            break;
        }
    }
}

void addRect(cairo_t *cr, const Rect &r)
{
    // A rectangle that is not finite adds nothing to the path. For a clip that follows, an empty
    // path means that nothing remains visible.
    if (finiteRect(r))
        cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
}

cairo_pattern_t *solidPattern(const Color &c, double alphaFactor = 1)
{
    // Components are limited here, because colours may hold values outside 0…1. The colour-space
    // tag plays no part.
    return cairo_pattern_create_rgba(clamp01(c.red), clamp01(c.green), clamp01(c.blue),
                                     clamp01(c.alpha) * clamp01(alphaFactor));
}

cairo_operator_t cairoOperator(BlendMode m)
{
    switch (m) {
    case BlendMode::Normal: return CAIRO_OPERATOR_OVER;
    case BlendMode::Multiply: return CAIRO_OPERATOR_MULTIPLY;
    case BlendMode::Screen: return CAIRO_OPERATOR_SCREEN;
    case BlendMode::Overlay: return CAIRO_OPERATOR_OVERLAY;
    case BlendMode::Darken: return CAIRO_OPERATOR_DARKEN;
    case BlendMode::Lighten: return CAIRO_OPERATOR_LIGHTEN;
    case BlendMode::ColorDodge: return CAIRO_OPERATOR_COLOR_DODGE;
    case BlendMode::ColorBurn: return CAIRO_OPERATOR_COLOR_BURN;
    case BlendMode::SoftLight: return CAIRO_OPERATOR_SOFT_LIGHT;
    case BlendMode::HardLight: return CAIRO_OPERATOR_HARD_LIGHT;
    case BlendMode::Difference: return CAIRO_OPERATOR_DIFFERENCE;
    case BlendMode::Exclusion: return CAIRO_OPERATOR_EXCLUSION;
    case BlendMode::Hue: return CAIRO_OPERATOR_HSL_HUE;
    case BlendMode::Saturation: return CAIRO_OPERATOR_HSL_SATURATION;
    case BlendMode::Color: return CAIRO_OPERATOR_HSL_COLOR;
    case BlendMode::Luminosity: return CAIRO_OPERATOR_HSL_LUMINOSITY;
    case BlendMode::Clear: return CAIRO_OPERATOR_CLEAR;
    case BlendMode::Copy: return CAIRO_OPERATOR_SOURCE;
    case BlendMode::SourceIn: return CAIRO_OPERATOR_IN;
    case BlendMode::SourceOut: return CAIRO_OPERATOR_OUT;
    case BlendMode::SourceAtop: return CAIRO_OPERATOR_ATOP;
    case BlendMode::DestinationOver: return CAIRO_OPERATOR_DEST_OVER;
    case BlendMode::DestinationIn: return CAIRO_OPERATOR_DEST_IN;
    case BlendMode::DestinationOut: return CAIRO_OPERATOR_DEST_OUT;
    case BlendMode::DestinationAtop: return CAIRO_OPERATOR_DEST_ATOP;
    case BlendMode::XOR: return CAIRO_OPERATOR_XOR;
    case BlendMode::PlusDarker: return CAIRO_OPERATOR_MULTIPLY; // vector fallback only
    case BlendMode::PlusLighter: return CAIRO_OPERATOR_ADD;
    }
    // Reached when the value matches no enumerator, for example after a cast from an integer.
    return CAIRO_OPERATOR_OVER;
}

// Modes that change the destination where the source is transparent. Bounding them to the
// drawn shape takes a clip or a coverage mask.
bool changesDestinationOutsideSource(BlendMode m)
{
    // Copy shows the reason: where its source is transparent it would replace the destination with
    // transparency. composite sends these modes down a separate branch.
    switch (m) {
    case BlendMode::Clear:
    case BlendMode::Copy:
    case BlendMode::SourceIn:
    case BlendMode::SourceOut:
    case BlendMode::DestinationIn:
    case BlendMode::DestinationAtop:
        return true;
    default:
        return false;
    }
}

// A surface reading the image's own pixels (Cairo's ARGB32 is their format; sources are never
// drawn into) and keeping them alive, so documents that keep a reference to the surface until
// they are finished never see freed pixels, without a copy of a large image per draw.
cairo_surface_t *surfaceFromImage(const Image &image)
{
    // Null tells the caller to draw nothing; an oversized image would only produce a surface in
    // error.
    if (image.isNull() || image.pixelsWide() > kMaxSurfaceSide || image.pixelsHigh() > kMaxSurfaceSide)
        return nullptr;
    // Cairo can read foreign pixels only with the row length it would choose itself; other images
    // take the copying branch below.
    if (image.stride() == cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, image.pixelsWide())) {
        auto *kept = new Image(image);
        cairo_surface_t *shared = cairo_image_surface_create_for_data(
            const_cast<unsigned char *>(kept->constData()), CAIRO_FORMAT_ARGB32, kept->pixelsWide(),
            kept->pixelsHigh(), int(kept->stride()));
        // Cairo identifies attached data by the address of the key, so the key has to be static.
        // The attached callback deletes the kept image when the last reference to the surface
        // goes.
        static cairo_user_data_key_t keptImageKey;
        if (cairo_surface_status(shared) == CAIRO_STATUS_SUCCESS &&
            cairo_surface_set_user_data(shared, &keptImageKey, kept,
                                        [](void *image) { delete static_cast<Image *>(image); }) ==
                CAIRO_STATUS_SUCCESS)
            return shared;
        // The callback was not attached if this point is reached, so the image is deleted here by
        // hand, after the surface that points into it.
        cairo_surface_destroy(shared);
        delete kept;
    }
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.pixelsWide(), image.pixelsHigh());
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    cairo_surface_flush(s);
    unsigned char *data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    // The copy goes row by row because the two row lengths may differ; just the four bytes of each
    // pixel in the row are taken.
    for (int y = 0; y < image.pixelsHigh(); ++y)
        std::memcpy(data + size_t(y) * size_t(stride), image.constRow(y), size_t(image.pixelsWide()) * 4);
    cairo_surface_mark_dirty(s);
    return s;
}

// Alpha of the image when it has one, else its grey level.
cairo_surface_t *maskSurfaceFromImage(const Image &image)
{
    if (image.isNull() || image.pixelsWide() > kMaxSurfaceSide || image.pixelsHigh() > kMaxSurfaceSide)
        return nullptr;
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_A8, image.pixelsWide(), image.pixelsHigh());
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    cairo_surface_flush(s);
    unsigned char *data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < image.pixelsHigh(); ++y) {
        const uint32_t *in = image.constRow(y);
        unsigned char *out = data + size_t(y) * size_t(stride);
        for (int x = 0; x < image.pixelsWide(); ++x) {
            const uint32_t p = in[x];
            // The weights 11, 16 and 5 for red, green and blue add up to 32, so white gives 255 ·
            // 32 / 32 = 255 and pure red gives 87.
            out[x] = image.hasOpaqueSource()
                         ? (unsigned char)((((p >> 16) & 0xff) * 11 + ((p >> 8) & 0xff) * 16 + (p & 0xff) * 5) / 32)
                         : (unsigned char)(p >> 24);
        }
    }
    cairo_surface_mark_dirty(s);
    return s;
}

// Maps user space onto the pixels of a w × h image drawn upright into r.
cairo_matrix_t imageMatrix(const Rect &r, int w, int h)
{
    // The caller must rule out a zero width or height, which would divide by zero. For a 20 × 40
    // image in a 10 × 20 rectangle at the origin both scales are 2: user y = 20 lands on row 0 and
    // y = 0 on row 40.
    const double sx = w / r.size.width;
    const double sy = h / r.size.height;
    cairo_matrix_t m;
    cairo_matrix_init(&m, sx, 0, 0, -sy, -sx * r.origin.x, sy * (r.origin.y + r.size.height));
    return m;
}

cairo_status_t appendToByteArray(void *closure, const unsigned char *data, unsigned int length)
{
    // Cairo calls this while it writes a document, so the byte array behind the closure must
    // outlive the surface's finishing.
    static_cast<QByteArray *>(closure)->append(reinterpret_cast<const char *>(data), qsizetype(length));
    return CAIRO_STATUS_SUCCESS;
}

// One box filter of radius r along rows of `count` values `step` apart, zero outside.
void boxPass(float *line, std::vector<float> &scratch, int count, int step, int r)
{
    // The line is overwritten in place while the window still needs its old values, so they are
    // copied out first.
    scratch.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        scratch[size_t(i)] = line[size_t(i) * size_t(step)];
    const float scale = 1.f / float(2 * r + 1);
    // The running sum is kept in double so that long lines of additions and subtractions gather
    // little rounding error.
    double acc = 0;
    // The sum starts with the first r values; the loop adds value i + r before writing. For 3, 6,
    // 9 with r = 1 it starts at 3, then holds 9, 18 and 15, and writes 3, 6 and 5.
    for (int i = 0; i < std::min(r, count); ++i)
        acc += scratch[size_t(i)];
    for (int i = 0; i < count; ++i) {
        if (i + r < count)
            acc += scratch[size_t(i + r)];
        if (i - r - 1 >= 0)
            acc -= scratch[size_t(i - r - 1)];
        line[size_t(i) * size_t(step)] = float(acc) * scale;
    }
}

// Three box filters whose widths make up the Gaussian's variance: cost independent of sigma.
void boxBlurAlpha(unsigned char *data, int stride, int w, int h, double sigma)
{
    const int n = 3;
    int wl = int(std::floor(std::sqrt(12 * sigma * sigma / n + 1)));
    // Widths must be odd so that a box has a centre and does not shift the picture.
    if (wl % 2 == 0)
        --wl;
    const int wu = wl + 2;
    // m is the number of passes that use the narrower box. Sigma 10 gives wl = 19, wu = 21 and
    // 1.5, rounded to 2: two passes of radius 9 and one of radius 10, a variance of about 97
    // against the wanted 100.
    const int m = int(std::lround((12 * sigma * sigma - n * wl * wl - 4 * n * wl - 3 * n) / (-4.0 * wl - 4)));
    std::vector<float> plane(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            plane[size_t(y) * size_t(w) + size_t(x)] = data[size_t(y) * size_t(stride) + size_t(x)];
    std::vector<float> scratch;
    for (int pass = 0; pass < n; ++pass) {
        const int r = ((pass < m ? wl : wu) - 1) / 2;
        for (int y = 0; y < h; ++y)
            boxPass(plane.data() + size_t(y) * size_t(w), scratch, w, 1, r);
        // Columns use the same routine: the start moves by one value and the step is a whole row
        // of the plane.
        for (int x = 0; x < w; ++x)
            boxPass(plane.data() + x, scratch, h, w, r);
    }
    // The planes stay in float through the three passes, so rounding to bytes happens once, here.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            data[size_t(y) * size_t(stride) + size_t(x)]
                = (unsigned char)std::clamp(int(plane[size_t(y) * size_t(w) + size_t(x)] + 0.5f), 0, 255);
}

// Gaussian blur of an 8-bit alpha plane in place: a sampled kernel for small blurs, three
// box filters (within a few percent of the Gaussian) for large ones.
void blurAlpha(unsigned char *data, int stride, int w, int h, double sigma)
{
    // Below this the kernel would be almost a single point, so the plane stays as it is.
    // drawShadow uses the same 0.1 limit when it reserves room for the blur.
    if (sigma < 0.1 || w <= 0 || h <= 0)
        return;
    if (sigma > 6) {
        boxBlurAlpha(data, stride, w, h, sigma);
        return;
    }
    // Three sigmas hold nearly the whole weight of a Gaussian; sigma 2 gives radius 6 and 13
    // weights.
    const int radius = int(std::ceil(3 * sigma));
    std::vector<float> kernel(size_t(2 * radius + 1));
    double sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        const double v = std::exp(-(i * i) / (2 * sigma * sigma));
        kernel[size_t(i + radius)] = float(v);
        sum += v;
    }
    // Cutting off the tails loses a little weight. Dividing by the sum makes the weights add up to
    // 1, so a large even area keeps its alpha.
    for (float &k : kernel)
        k = float(k / sum);

    // Rows first, over a zero-padded copy so the inner loop has a fixed length; then columns,
    // accumulated a whole row at a time to stay in cache order.
    std::vector<float> tmp(size_t(w) * size_t(h));
    std::vector<float> padded(size_t(w + 2 * radius), 0.f);
    const float *kern = kernel.data();
    const int taps = 2 * radius + 1;
    for (int y = 0; y < h; ++y) {
        const unsigned char *src = data + size_t(y) * size_t(stride);
        for (int x = 0; x < w; ++x)
            padded[size_t(x + radius)] = src[x];
        float *dst = tmp.data() + size_t(y) * size_t(w);
        std::fill(dst, dst + w, 0.f);
        // The loop over the weights is the outer one: each round adds the row shifted by k, so
        // position x receives padded sample x + k, which is source value x + k − radius.
        for (int k = 0; k < taps; ++k) {
            const float weight = kern[k];
            const float *p = padded.data() + k;
            for (int x = 0; x < w; ++x)
                dst[x] += weight * p[x];
        }
    }
    std::vector<float> acc(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        std::fill(acc.begin(), acc.end(), 0.f);
        // These limits keep y + k between 0 and h − 1. Rows outside count as zero and the weights
        // are not rescaled, so alpha fades out at the plane's edge.
        const int k0 = std::max(-radius, -y), k1 = std::min(radius, h - 1 - y);
        for (int k = k0; k <= k1; ++k) {
            const float weight = kern[k + radius];
            const float *src = tmp.data() + size_t(y + k) * size_t(w);
            for (int x = 0; x < w; ++x)
                acc[size_t(x)] += weight * src[x];
        }
        unsigned char *dst = data + size_t(y) * size_t(stride);
        for (int x = 0; x < w; ++x)
            dst[x] = (unsigned char)std::clamp(int(acc[size_t(x)] + 0.5f), 0, 255);
    }
}

void copyLineState(cairo_t *from, cairo_t *to)
{
    // Line settings belong to a Cairo context and are not shared with a second one. Width and
    // dashes are in user units, so the target also needs a matrix that matches.
    cairo_set_line_width(to, cairo_get_line_width(from));
    cairo_set_line_cap(to, cairo_get_line_cap(from));
    cairo_set_line_join(to, cairo_get_line_join(from));
    cairo_set_miter_limit(to, cairo_get_miter_limit(from));
    cairo_set_antialias(to, cairo_get_antialias(from));
    cairo_set_tolerance(to, cairo_get_tolerance(from));
    // With no dashes there is nothing to copy: the targets here are newly created contexts, which
    // start with solid lines.
    const int n = cairo_get_dash_count(from);
    if (n > 0) {
        std::vector<double> dashes(static_cast<size_t>(n));
        double offset = 0;
        cairo_get_dash(from, dashes.data(), &offset);
        cairo_set_dash(to, dashes.data(), n, offset);
    }
}

void addStops(cairo_pattern_t *p, const Gradient &g)
{
    const size_t n = g.colors.size();
    const bool given = g.locations.size() == n;
    for (size_t i = 0; i < n; ++i) {
        // Locations count only if there is one for each colour. Otherwise stops are spread evenly,
        // so three colours fall at 0, 0.5 and 1; the test for a single colour avoids a division by
        // zero.
        const double loc = given ? clamp01(g.locations[i]) : (n == 1 ? 0.0 : double(i) / double(n - 1));
        const Color &c = g.colors[i];
        cairo_pattern_add_color_stop_rgba(p, loc, clamp01(c.red), clamp01(c.green), clamp01(c.blue),
                                          clamp01(c.alpha));
    }
}

// Stops of the opaque coverage ramp: white on [from, to], transparent elsewhere.
void addCoverageStops(cairo_pattern_t *p, double from, double to)
{
    // Two stops at one offset make a hard edge, and Cairo keeps them in the order they were added,
    // so the transparent stop has to come before the white one here and after it below.
    if (from > 0) {
        cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0);
        cairo_pattern_add_color_stop_rgba(p, from, 1, 1, 1, 0);
    }
    cairo_pattern_add_color_stop_rgba(p, from, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(p, to, 1, 1, 1, 1);
    if (to < 1) {
        cairo_pattern_add_color_stop_rgba(p, to, 1, 1, 1, 0);
        cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
    }
}

} // namespace

// Graphics states share this through a shared pointer, so a saved state and the current one can
// use the same tile; the surface reference is dropped with the last of them.
struct DrawingContext::ImagePattern {
    cairo_surface_t *surface = nullptr;
    int width = 0;
    int height = 0;
    ~ImagePattern() { cairo_surface_destroy(surface); }
};

// Alpha coverage for the whole device. It is not changed once clipToMask has filled it: a further
// mask builds a new one, so saved states keep theirs.
struct DrawingContext::MaskClip {
    cairo_surface_t *surface = nullptr; // A8 in Cairo device space at `resolution` pixels per unit
    double resolution = 1;
    ~MaskClip() { cairo_surface_destroy(surface); }
};

// One drawing operation: a shape and what paints it.
struct DrawingContext::Op {
    // The order must match the enum inside renderOp, because the kind is passed there as an
    // integer.
    enum Kind { FillPath, StrokePath, FillRect, StrokeRect, PaintClip, CustomDraw } kind = FillPath;
    // Borrowed, like the custom function below; both must stay alive until perform returns.
    const BezierPath *path = nullptr;
    WindingRule rule = WindingRule::NonZero;
    Rect rect;
    cairo_pattern_t *source = nullptr; // owned
    cairo_pattern_t *extent = nullptr; // owned; where a PaintClip draws (its alpha)
    const std::function<void(cairo_t *)> *custom = nullptr;
    bool hasBounds = false; // CustomDraw: rect bounds what it draws
    // Cleared for operations that must not cast one whatever the graphics state says.
    bool castsShadow = true;
    // False for finished layers: their content may reach beyond the clip so that the shadow of the
    // outside part can still fall into it.
    bool shadowFromClippedShape = true;
    std::optional<BlendMode> modeOverride;

    Op() = default;
    // A copy would destroy the same patterns twice.
    Op(const Op &) = delete;
    ~Op()
    {
        if (source)
            cairo_pattern_destroy(source);
        if (extent)
            cairo_pattern_destroy(extent);
    }
};

// A line width of 0 draws the thinnest line the device shows, one device unit wide, as the
// platform does (Cairo would draw nothing).
static void strokeCurrentPath(cairo_t *cr)
{
    if (cairo_get_line_width(cr) > 0) {
        cairo_stroke(cr);
        return;
    }
    // The save protects the matrix and line width. Cairo does not keep the current path in the
    // saved state, so the path is still there to stroke.
    cairo_save(cr);
    cairo_identity_matrix(cr); // the path is kept in device space already
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// Draws one operation with whatever operator, clip and matrix the context has. The paint is passed
// separately from the operation, so composite can draw the same shape in a faded colour or in
// plain white.
static void renderOp(cairo_t *cr, int kind, const BezierPath *path, WindingRule rule, const Rect &rect,
                     cairo_pattern_t *src, cairo_pattern_t *extent, const std::function<void(cairo_t *)> *custom)
{
    using K = int;
    // These must stay in the order of Op::Kind, whose values arrive here as plain integers.
    enum : K { FillPath, StrokePath, FillRect, StrokeRect, PaintClip, CustomDraw };
    switch (kind) {
    case FillPath:
    case StrokePath:
        cairo_new_path(cr);
        addPath(cr, *path);
        cairo_set_fill_rule(cr, rule == WindingRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        cairo_set_source(cr, src);
        if (kind == FillPath)
            cairo_fill(cr);
        else
            strokeCurrentPath(cr);
        break;
    case FillRect:
    case StrokeRect:
        cairo_new_path(cr);
        addRect(cr, rect);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_set_source(cr, src);
        if (kind == FillRect)
            cairo_fill(cr);
        else
            strokeCurrentPath(cr);
        break;
    case PaintClip:
        cairo_set_source(cr, src);
        // With an extent, the paint shows in proportion to the extent's alpha; without one it
        // covers the whole clip.
        if (extent)
            cairo_mask(cr, extent);
        else
            cairo_paint(cr);
        break;
    case CustomDraw:
        // Whatever the caller's function does to matrix, clip or line settings is undone
        // afterwards. It chooses its own paint, so src has no effect for this kind.
        cairo_save(cr);
        cairo_new_path(cr);
        (*custom)(cr);
        cairo_restore(cr);
        break;
    }
}

// The third argument takes the place of the operation's own source; the shape and extent still
// come from the operation.
#define RENDER(cr, op, src) renderOp((cr), int((op).kind), (op).path, (op).rule, (op).rect, (src), (op).extent, (op).custom)

// ---- creation -------------------------------------------------------------------------------

DrawingContext::DrawingContext(Target target, cairo_surface_t *surface, Size points, double scale,
                               double deviceHeight)
    : m_target(target), m_surface(surface), m_size(points), m_scale(scale), m_deviceHeight(deviceHeight)
{
    // The context takes a reference of its own, so the surface has two owners here and the
    // destructor releases both.
    m_cr = cairo_create(surface);
    cairo_set_line_width(m_cr, 1); // the platform's default
    // For a bitmap 200 pixels high at scale 2, applyCTM turns this into a matrix that puts user y
    // = 0 at row 200 and y = 100 at row 0.
    m_state.ctm = AffineTransform(scale, 0, 0, scale, 0, 0);
    applyCTM(m_state.ctm);
}

DrawingContext::~DrawingContext()
{
    // A document that was not finished explicitly is completed here, including the save to its
    // file; the result is lost, so call finish() to learn about a failure.
    if (!isBitmap() && !m_finished)
        finish();
    ScopedCairoLeakAllowance allowance(m_target == Target::SVG);
    // Layers left open on surfaces of their own: back to the context each was opened in.
    for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it)
        if (it->layerParent) {
            // Going from the innermost layer outwards, the current context is dropped and the one
            // it was opened from takes its place. Layers made as Cairo groups have no context of
            // their own and are skipped.
            cairo_destroy(m_cr);
            m_cr = it->layerParent;
        }
    cairo_destroy(m_cr);
    cairo_surface_destroy(m_surface);
}

std::unique_ptr<DrawingContext> DrawingContext::makeBitmap(int pixelWidth, int pixelHeight, double scale)
{
    // The reciprocal is tested because the size in points is found by division: an extremely small
    // scale would make it infinite.
    if (pixelWidth < 1 || pixelHeight < 1 || pixelWidth > kMaxSurfaceSide || pixelHeight > kMaxSurfaceSide
        || !std::isfinite(scale) || !(scale > 0) || !std::isfinite(1 / scale))
        return nullptr;
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    // From here the object owns the surface, so the early return below releases it too.
    auto dc = std::unique_ptr<DrawingContext>(
        new DrawingContext(Target::Bitmap, s, Size(pixelWidth / scale, pixelHeight / scale), scale, pixelHeight));
    if (cairo_status(dc->m_cr) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    return dc;
}

std::unique_ptr<DrawingContext> DrawingContext::makeBitmapForSize(Size points, double scale)
{
    const double w = points.width * scale, h = points.height * scale;
    // Written so that NaN fails. The limit protects the conversion to int; makeBitmap then checks
    // the exact side length.
    if (!(w >= 1 && w <= kMaxSurfaceSide + 1.0) || !(h >= 1 && h <= kMaxSurfaceSide + 1.0))
        return nullptr;
    // Fractions of a pixel are cut off: 10.5 points at scale 1.5 are 15.75 pixels, so the bitmap
    // is 15 wide and its size is reported as 10 points.
    return makeBitmap(int(w), int(h), scale);
}

std::unique_ptr<DrawingContext> DrawingContext::makeVector(Target target, cairo_surface_t *s, Size points,
                                                           const DocumentInfo &info)
{
    // This function takes over the surface, so a failed one is released here and not by the
    // caller.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    if (target == Target::PDF) {
        if (!info.title.isEmpty())
            cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_TITLE, info.title.toUtf8().constData());
        if (!info.author.isEmpty())
            cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_AUTHOR, info.author.toUtf8().constData());
        if (!info.creator.isEmpty())
            cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_CREATOR, info.creator.toUtf8().constData());
    } else if (target == Target::SVG) {
        // Unitless sizes: one point of the drawing is one CSS pixel.
        cairo_svg_surface_set_document_unit(s, CAIRO_SVG_UNIT_USER);
    } else if (target == Target::EPS) {
        // Cairo wants this set before anything is drawn on the page.
        cairo_ps_surface_set_eps(s, 1);
        // DSC comments are single printable ASCII lines of at most 255 bytes; anything else
        // would put the whole document into an error state.
        auto comment = [s](const char *key, const QString &value) {
            QByteArray line(key);
            for (QChar c : value) {
                // The line already contains the key, so the limit covers key and value together
                // and stays below 255.
                if (line.size() >= 250)
                    break;
                // One replacement per UTF-16 unit: "Tür" becomes "T?r", and a character outside
                // the basic plane becomes two question marks.
                line.append(c.unicode() >= 0x20 && c.unicode() < 0x7f ? char(c.unicode()) : '?');
            }
            cairo_ps_surface_dsc_comment(s, line.constData());
        };
        if (!info.title.isEmpty())
            comment("%%Title: ", info.title);
        if (!info.creator.isEmpty())
            comment("%%Creator: ", info.creator);
    }
    // Documents use a scale of 1, so a device unit is a point and the flip uses the page height in
    // points.
    auto dc = std::unique_ptr<DrawingContext>(new DrawingContext(target, s, points, 1, points.height));
    if (cairo_status(dc->m_cr) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    return dc;
}

static cairo_surface_t *createDocumentSurface(DrawingContext::Target target, QByteArray *out, Size points)
{
    switch (target) {
    case DrawingContext::Target::PDF:
        return cairo_pdf_surface_create_for_stream(appendToByteArray, out, points.width, points.height);
    case DrawingContext::Target::SVG:
        return cairo_svg_surface_create_for_stream(appendToByteArray, out, points.width, points.height);
    case DrawingContext::Target::EPS:
        return cairo_ps_surface_create_for_stream(appendToByteArray, out, points.width, points.height);
    case DrawingContext::Target::Bitmap:
        break;
    }
    // Bitmaps have no stream; makeDocument refuses that target before it gets here.
    return nullptr;
}

std::unique_ptr<DrawingContext> DrawingContext::makeDocument(Target target, QByteArray *out, Size points,
                                                             const DocumentInfo &info)
{
    // The comparisons are negated so that NaN is refused along with zero, negative and oversized
    // pages.
    if (!out || target == Target::Bitmap || !(points.width > 0) || !(points.height > 0)
        || !(points.width <= 1e6) || !(points.height <= 1e6))
        return nullptr;
    auto dc = makeVector(target, createDocumentSurface(target, out, points), points, info);
    // Cairo writes to this array until the document is finished, so an array supplied by the
    // caller must live at least that long.
    if (dc)
        dc->m_out = out;
    return dc;
}

std::unique_ptr<DrawingContext> DrawingContext::makeDocument(Target target, const QString &path, Size points,
                                                             const DocumentInfo &info)
{
    if (path.isEmpty())
        return nullptr;
    // The document streams into a buffer that finish() saves to the file.
    auto buffer = std::make_unique<QByteArray>();
    auto dc = makeDocument(target, buffer.get(), points, info);
    if (!dc)
        return nullptr;
    // Moving the owner does not move the array, so the pointer kept in m_out and in Cairo's stream
    // remains valid.
    dc->m_ownOut = std::move(buffer);
    // A path that is not empty is what makes finish() write a file.
    dc->m_path = path;
    return dc;
}

void DrawingContext::showPage()
{
    ScopedCairoLeakAllowance allowance(m_target == Target::SVG);
    if (!isBitmap() && usable())
        cairo_show_page(m_cr);
}

bool DrawingContext::finish()
{
    if (m_finished)
        return true;
    // Set before the surface is closed, so usable() refuses further drawing and the destructor
    // does not finish a second time.
    m_finished = true;
    if (isBitmap()) {
        cairo_surface_flush(m_surface);
        return true;
    }
    {
        ScopedCairoLeakAllowance allowance(m_target == Target::SVG);
        // The last page and the closing parts of the document reach the byte array during this
        // call, so the array is incomplete before it.
        cairo_surface_finish(m_surface);
    }
    // Cairo keeps the first error it meets, so one check at the end covers the whole drawing. A
    // broken document is not saved.
    const bool ok = cairo_surface_status(m_surface) == CAIRO_STATUS_SUCCESS && cairo_status(m_cr) == CAIRO_STATUS_SUCCESS;
    if (!ok || m_path.isEmpty())
        return ok;
    // The data goes to a temporary file that replaces the target at commit, so a failed write
    // leaves an existing file as it was.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(*m_out) != m_out->size())
        return false;
    return file.commit();
}

bool DrawingContext::usable() const
{
    // The gate for drawing calls: false once finished, after takeImage, or when Cairo has recorded
    // an error, which it does not clear again.
    return m_cr && !m_finished && cairo_status(m_cr) == CAIRO_STATUS_SUCCESS;
}

// ---- bitmap access --------------------------------------------------------------------------

int DrawingContext::pixelWidth() const { return isBitmap() ? cairo_image_surface_get_width(m_surface) : 0; }
int DrawingContext::pixelHeight() const { return isBitmap() ? cairo_image_surface_get_height(m_surface) : 0; }
int DrawingContext::stride() const { return isBitmap() ? cairo_image_surface_get_stride(m_surface) : 0; }

const uint8_t *DrawingContext::pixels() const
{
    if (!isBitmap())
        return nullptr;
    // Cairo may hold drawing back, so it has to be flushed before the memory is read.
    cairo_surface_flush(m_surface);
    return cairo_image_surface_get_data(m_surface);
}

uint8_t *DrawingContext::mutablePixels()
{
    if (!isBitmap())
        return nullptr;
    // After writing to this memory, call pixelsChanged(), or Cairo may go on using what it
    // remembers of the old content.
    cairo_surface_flush(m_surface);
    return cairo_image_surface_get_data(m_surface);
}

void DrawingContext::pixelsChanged()
{
    if (isBitmap())
        cairo_surface_mark_dirty(m_surface);
}

uint32_t DrawingContext::pixelAt(int x, int y) const
{
    // Row 0 is the top of the picture, unlike user space. Positions outside give 0, the same value
    // as a fully transparent pixel.
    if (!isBitmap() || x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight())
        return 0;
    const uint8_t *row = pixels() + size_t(y) * size_t(stride());
    uint32_t v;
    // Copied as one 32-bit word in the machine's byte order, with alpha in the top eight bits and
    // the colour multiplied by it.
    std::memcpy(&v, row + size_t(x) * 4, 4);
    return v;
}

Image DrawingContext::makeImage() const
{
    if (!isBitmap())
        return {};
    const int w = pixelWidth(), h = pixelHeight();
    Image img = Image::blank(w, h);
    uint8_t *out = img.data();
    if (!out)
        return {};
    const uint8_t *data = pixels();
    // The rows are copied one at a time because image and surface may differ in row length.
    for (int y = 0; y < h; ++y)
        std::memcpy(out + size_t(y) * size_t(img.stride()), data + size_t(y) * size_t(stride()), size_t(w) * 4);
    return img;
}

Image DrawingContext::takeImage()
{
    if (!isBitmap())
        return {};
    const int w = pixelWidth(), h = pixelHeight();
    const uint8_t *data = pixels();
    if (!data || w <= 0 || h <= 0)
        return {};
    // The image keeps the surface alive; a write to the image copies it first.
    cairo_surface_t *surface = cairo_surface_reference(m_surface);
    // Drawing calls check usable(), so from here on they no longer change the pixels the image
    // refers to.
    m_finished = true;
    // The deleter releases the extra reference taken above, so the pixels live until both the
    // image and this context have let go of them.
    return Image::wrap(data, w, h, stride(), std::shared_ptr<const void>(surface, [](const void *s) {
        cairo_surface_destroy(static_cast<cairo_surface_t *>(const_cast<void *>(s)));
    }));
}

// ---- state ----------------------------------------------------------------------------------

void DrawingContext::saveGState()
{
    ScopedCairoLeakAllowance allowance(m_target == Target::SVG);
    if (!usable())
        return;
    // m_stack and Cairo's own stack must grow and shrink together: one holds colours, shadow and
    // clip records, the other matrix, clip and line settings.
    m_stack.push_back(m_state);
    // Marks the entry as an ordinary save, so that restoreGState may take it back.
    m_stack.back().isLayer = false;
    cairo_save(m_cr);
}

void DrawingContext::restoreGState()
{
    ScopedCairoLeakAllowance allowance(m_target == Target::SVG);
    // A layer's entry stops the restore: one restore too many inside a layer has no effect instead
    // of leaving the layer.
    if (!usable() || m_stack.empty() || m_stack.back().isLayer)
        return;
    m_state = m_stack.back();
    m_stack.pop_back();
    cairo_restore(m_cr);
}

bool DrawingContext::applyCTM(const AffineTransform &t)
{
    ScopedCairoLeakAllowance allowance(m_target == Target::SVG);
    if (!m_cr || cairo_status(m_cr) != CAIRO_STATUS_SUCCESS)
        return false;
    // The one flip from y-up device space to the surface's y-down rows.
    const cairo_matrix_t user = toCairo(t);
    cairo_matrix_t flip;
    // Maps y to m_deviceHeight − y and leaves x alone.
    cairo_matrix_init(&flip, 1, 0, 0, -1, 0, m_deviceHeight);
    cairo_matrix_t full;
    cairo_matrix_multiply(&full, &user, &flip);
    // A refused transform changes neither Cairo's matrix nor m_state.ctm, so the two stay in step
    // and the caller learns of it from the result.
    if (!isUsableMatrix(user) || !isUsableMatrix(full))
        return false;
    cairo_set_matrix(m_cr, &full);
    m_state.ctm = t;
    return true;
}

// The new transform acts before the existing one: after scaling by 2, a translation by 10 moves
// the drawing by 20 device units.
bool DrawingContext::concatCTM(const AffineTransform &t) { return applyCTM(multiply(t, m_state.ctm)); }

bool DrawingContext::translateCTM(double tx, double ty) { return concatCTM(AffineTransform(1, 0, 0, 1, tx, ty)); }

bool DrawingContext::scaleCTM(double sx, double sy) { return concatCTM(AffineTransform(sx, 0, 0, sy, 0, 0)); }

bool DrawingContext::rotateCTM(double radians)
{
    if (!std::isfinite(radians))
        return false;
    // The point (1, 0) goes to (cos, sin), so a positive angle turns counterclockwise while y
    // grows upwards.
    const double c = std::cos(radians), s = std::sin(radians);
    return concatCTM(AffineTransform(c, s, -s, c, 0, 0));
}

bool DrawingContext::setCTM(const AffineTransform &t) { return applyCTM(t); }

// NaN counts as opaque here, whereas clamp01 alone would make it 0 and hide the drawing.
void DrawingContext::setAlpha(double alpha) { m_state.alpha = std::isnan(alpha) ? 1 : clamp01(alpha); }

void DrawingContext::setBlendMode(BlendMode mode)
{
    // An enum can hold any integer after a cast, so the range is tested even for this overload.
    const int m = int(mode);
    m_state.blendMode = (m >= 0 && m < kBlendModeCount) ? mode : BlendMode::Normal;
}

void DrawingContext::setBlendMode(int mode)
{
    m_state.blendMode = (mode >= 0 && mode < kBlendModeCount) ? BlendMode(mode) : BlendMode::Normal;
}

void DrawingContext::setShadow(Size offset, double blurRadius)
{
    setShadow(Shadow{offset, blurRadius, Color{0, 0, 0, 1.0 / 3.0, ColorSpace::CalibratedRGB}, true});
}

void DrawingContext::setShadow(Size offset, double blurRadius, const Color &color)
{
    setShadow(Shadow{offset, blurRadius, color, true});
}

void DrawingContext::setShadow(const Shadow &shadow)
{
    // Offset and blur are in device units: drawShadow applies them without the current matrix, so
    // scaling or rotating the drawing does not change them. A bad offset becomes 0 and a bad or
    // negative blur gives a sharp shadow.
    Shadow s = shadow;
    s.offset.width = finiteOr(s.offset.width, 0);
    s.offset.height = finiteOr(s.offset.height, 0);
    s.blurRadius = std::isfinite(s.blurRadius) && s.blurRadius > 0 ? s.blurRadius : 0;
    m_state.shadow = s;
}

void DrawingContext::clearShadow() { m_state.shadow = Shadow::none(); }

void DrawingContext::setFillColor(const Color &c)
{
    m_state.fillColor = c;
    // makeSource prefers a pattern to a colour, so the pattern has to go for the new colour to
    // show.
    m_state.fillPattern.reset();
}

void DrawingContext::setStrokeColor(const Color &c)
{
    m_state.strokeColor = c;
    m_state.strokePattern.reset();
}

void DrawingContext::setFillPatternImage(const Image &image)
{
    cairo_surface_t *s = surfaceFromImage(image);
    // An image that cannot be used leaves the previous colour or pattern in force.
    if (!s)
        return;
    auto p = std::make_shared<ImagePattern>();
    p->surface = s;
    p->width = image.pixelsWide();
    p->height = image.pixelsHigh();
    m_state.fillPattern = p;
}

void DrawingContext::setStrokePatternImage(const Image &image)
{
    cairo_surface_t *s = surfaceFromImage(image);
    if (!s)
        return;
    auto p = std::make_shared<ImagePattern>();
    p->surface = s;
    p->width = image.pixelsWide();
    p->height = image.pixelsHigh();
    m_state.strokePattern = p;
}

void DrawingContext::setPatternPhase(Size phase)
{
    m_state.patternPhase = Size(finiteOr(phase.width, 0), finiteOr(phase.height, 0));
}

void DrawingContext::setLineWidth(double width)
{
    // A width of 0 does not hide the line: strokeCurrentPath draws it one device unit wide.
    if (usable())
        cairo_set_line_width(m_cr, std::isfinite(width) && width > 0 ? width : 0);
}

double DrawingContext::lineWidth() const { return m_cr ? cairo_get_line_width(m_cr) : 0; }

void DrawingContext::setLineCap(LineCap cap)
{
    if (!usable())
        return;
    cairo_set_line_cap(m_cr, cap == LineCap::Round    ? CAIRO_LINE_CAP_ROUND
                             : cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                      : CAIRO_LINE_CAP_BUTT);
}

void DrawingContext::setLineJoin(LineJoin join)
{
    if (!usable())
        return;
    cairo_set_line_join(m_cr, join == LineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                              : join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                        : CAIRO_LINE_JOIN_MITER);
}

void DrawingContext::setMiterLimit(double limit)
{
    if (usable() && std::isfinite(limit))
        cairo_set_miter_limit(m_cr, limit);
}

void DrawingContext::setLineDash(double phase, const std::vector<double> &lengths)
{
    if (!usable())
        return;
    // Cairo puts the context into a lasting error state for a negative dash or for dashes that are
    // all zero. Such lists, like an empty one, give a solid line instead.
    bool valid = !lengths.empty();
    bool anyPositive = false;
    for (double l : lengths) {
        if (!std::isfinite(l) || l < 0)
            valid = false;
        if (l > 0)
            anyPositive = true;
    }
    if (valid && anyPositive)
        cairo_set_dash(m_cr, lengths.data(), int(lengths.size()), finiteOr(phase, 0));
    else
        cairo_set_dash(m_cr, nullptr, 0, 0);
}

void DrawingContext::setShouldAntialias(bool on)
{
    if (usable())
        cairo_set_antialias(m_cr, on ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

bool DrawingContext::shouldAntialias() const
{
    return usable() && cairo_get_antialias(m_cr) != CAIRO_ANTIALIAS_NONE;
}

// Kept in m_state because Cairo attaches the filter to a pattern, not to the context; it is read
// when the next pattern is made.
void DrawingContext::setShouldInterpolate(bool on) { m_state.interpolate = on; }

// ---- sources --------------------------------------------------------------------------------

cairo_pattern_t *DrawingContext::makeSource(bool stroke) const
{
    // Returns a new pattern that the caller has to release; the drawing calls put it into an Op,
    // whose destructor does so.
    const std::shared_ptr<ImagePattern> &pat = stroke ? m_state.strokePattern : m_state.fillPattern;
    if (!pat)
        return solidPattern(stroke ? m_state.strokeColor : m_state.fillColor);
    cairo_pattern_t *p = cairo_pattern_create_for_surface(pat->surface);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(p, m_state.interpolate ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    // The phase is a device-space shift; express it in user space.
    double px = m_state.patternPhase.width, py = m_state.patternPhase.height;
    const AffineTransform &t = m_state.ctm;
    const double det = t.a * t.d - t.b * t.c;
    double ux = 0, uy = 0;
    // Solves the linear part of the matrix for the shift: at a scale of 2, a phase of 10 device
    // units becomes 5 user units. Translation is left out because a shift has no position.
    if (det != 0 && std::isfinite(det)) {
        ux = (t.d * px - t.c * py) / det;
        uy = (-t.b * px + t.a * py) / det;
    }
    // Upright tiles: image row 0 at the top of each cell (user y grows upwards).
    cairo_matrix_t m;
    // One image pixel covers one user unit. User y = uy maps to the image's bottom edge and y = uy
    // + height to row 0; repetition fills the rest.
    cairo_matrix_init(&m, 1, 0, 0, -1, -ux, pat->height + uy);
    cairo_pattern_set_matrix(p, &m);
    if (!imagePatternFits(m_cr, m)) {
        // Tiles far below a pixel: their average colour would be all one could see.
        cairo_pattern_destroy(p);
        // A transparent paint stands in, so that the caller still gets a valid pattern.
        return cairo_pattern_create_rgba(0, 0, 0, 0);
    }
    return p;
}

// ---- drawing operations ---------------------------------------------------------------------

void DrawingContext::fillPath(const BezierPath &path) { fillPath(path, path.windingRule()); }

void DrawingContext::fillPath(const BezierPath &path, WindingRule rule)
{
    if (!usable() || path.isEmpty())
        return;
    Op op;
    op.kind = Op::FillPath;
    op.path = &path;
    op.rule = rule;
    // The paint is fixed now from the current colour or pattern; alpha, blend mode and shadow are
    // read later, in perform.
    op.source = makeSource(false);
    perform(op);
}

void DrawingContext::strokePath(const BezierPath &path)
{
    if (!usable() || path.isEmpty())
        return;
    Op op;
    op.kind = Op::StrokePath;
    op.path = &path;
    op.source = makeSource(true);
    perform(op);
}

void DrawingContext::strokeWithPathAttributes(const BezierPath &path)
{
    if (!usable() || path.isEmpty())
        return;
    // Cairo's own save is enough, since the calls below change only line settings, which Cairo
    // keeps. The colour, shadow and blend mode of the graphics state still apply.
    cairo_save(m_cr);
    const double width = path.lineWidth();
    cairo_set_line_width(m_cr, std::isfinite(width) && width > 0 ? width : 0);
    setLineCap(path.lineCap());
    setLineJoin(path.lineJoin());
    setMiterLimit(path.miterLimit());
    setLineDash(path.dashPhase(), path.dashPattern());
    strokePath(path);
    cairo_restore(m_cr);
}

void DrawingContext::fillRect(const Rect &r)
{
    paintRect(r, false);
}

void DrawingContext::strokeRect(const Rect &r)
{
    paintRect(r, true);
}

void DrawingContext::paintRect(const Rect &r, bool stroke)
{
    // Checked before makeSource is called, so the pattern code always has a working context.
    if (!usable() || !finiteRect(r))
        return;
    Op op;
    op.kind = stroke ? Op::StrokeRect : Op::FillRect;
    op.rect = r;
    op.source = makeSource(stroke);
    perform(op);
}

void DrawingContext::clearRect(const Rect &r)
{
    if (!usable() || !finiteRect(r))
        return;
    Op op;
    op.kind = Op::FillRect;
    op.rect = r;
    op.source = cairo_pattern_create_rgba(0, 0, 0, 0);
    // With the override below, clearing ignores the state's alpha, blend mode and shadow; clips
    // and masks still limit it.
    op.castsShadow = false;
    op.modeOverride = BlendMode::Clear;
    perform(op);
}

void DrawingContext::drawCustom(const std::function<void(cairo_t *)> &draw, std::optional<Rect> userBounds)
{
    if (!usable() || !draw)
        return;
    Op op;
    op.kind = Op::CustomDraw;
    // The function may run more than once for one call, first into the shadow's scratch plane and
    // then onto the target, so it must draw the same thing each time.
    op.custom = &draw;
    if (userBounds && finiteRect(*userBounds)) {
        // Bounds keep the shadow's scratch plane small. They must enclose all that the function
        // draws, because the shadow of anything outside may be cut off.
        op.hasBounds = true;
        op.rect = *userBounds;
    }
    // Not used for painting; it only gives perform a valid source to check.
    op.source = cairo_pattern_create_rgba(0, 0, 0, 1);
    perform(op);
}

// The image as a pattern mapped onto r, or null when it cannot be drawn there.
cairo_pattern_t *DrawingContext::imagePattern(const Rect &r, const Image &image, bool tiled) const
{
    // A zero side is refused before imageMatrix divides by it.
    if (!usable() || !finiteRect(r) || r.size.width == 0 || r.size.height == 0)
        return nullptr;
    const cairo_matrix_t m = imageMatrix(r, image.pixelsWide(), image.pixelsHigh());
    if (!imagePatternFits(m_cr, m))
        return nullptr;
    cairo_surface_t *s = surfaceFromImage(image);
    if (!s)
        return nullptr;
    cairo_pattern_t *pattern = cairo_pattern_create_for_surface(s);
    // The pattern holds its own reference, so ours can go.
    cairo_surface_destroy(s);
    cairo_pattern_set_matrix(pattern, &m);
    // Repeating the border pixels outwards keeps a scaled image from fading into transparency
    // along its edges.
    cairo_pattern_set_extend(pattern, tiled ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, m_state.interpolate ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    return pattern;
}

void DrawingContext::drawImage(const Rect &r, const Image &image)
{
    cairo_pattern_t *pattern = imagePattern(r, image, false);
    if (!pattern)
        return;
    Op op;
    op.kind = Op::FillRect;
    // The rectangle limits the drawing; the padded pattern itself would go on beyond it.
    op.rect = r;
    op.source = pattern;
    perform(op);
}

void DrawingContext::drawTiledImage(const Rect &tile, const Image &image)
{
    cairo_pattern_t *pattern = imagePattern(tile, image, true);
    if (!pattern)
        return;
    Op op;
    // The rectangle sets only the size and position of one tile; the repetition covers the whole
    // clip.
    op.kind = Op::PaintClip;
    op.source = pattern;
    perform(op);
}

void DrawingContext::drawLinearGradient(const Gradient &g, Point start, Point end, unsigned options)
{
    // With equal ends there is no axis to spread the colours along.
    if (!usable() || g.colors.empty() || !finitePoint(start) || !finitePoint(end) || start == end)
        return;
    const bool before = options & GradientDrawsBeforeStartLocation;
    const bool after = options & GradientDrawsAfterEndLocation;
    Op op;
    op.kind = Op::PaintClip;
    op.source = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    addStops(op.source, g);
    // Cairo extends a gradient at both ends or at neither, so for a single side it is extended at
    // both and the extent removes the unwanted one.
    cairo_pattern_set_extend(op.source, before || after ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
    if (!(before && after)) {
        // Where the gradient draws: the ramp over a longer axis, opaque only on the drawn part.
        const Point d = end - start;
        if (before) {
            // For x from 0 to 10 this ramp runs to 20 and is opaque up to 0.5, which is x = 10.
            // Padding continues the opaque side to the left and the transparent side to the right.
            op.extent = cairo_pattern_create_linear(start.x, start.y, start.x + 2 * d.x, start.y + 2 * d.y);
            addCoverageStops(op.extent, 0, 0.5);
        } else if (after) {
            // The mirror image: for 0 to 10 the ramp starts at −10, so the middle stop falls on
            // the start at x = 0 and everything after it is opaque.
            op.extent = cairo_pattern_create_linear(start.x - d.x, start.y - d.y, end.x, end.y);
            addCoverageStops(op.extent, 0.5, 1);
        } else {
            op.extent = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
            addCoverageStops(op.extent, 0, 1);
        }
        cairo_pattern_set_extend(op.extent, before || after ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
    }
    perform(op);
}

void DrawingContext::drawRadialGradient(const Gradient &g, Point c0, double r0, Point c1, double r1,
                                        unsigned options)
{
    if (!usable() || g.colors.empty() || !finitePoint(c0) || !finitePoint(c1))
        return;
    // Negative and non-finite radii count as a point; two points leave nothing to draw.
    r0 = std::isfinite(r0) && r0 > 0 ? r0 : 0;
    r1 = std::isfinite(r1) && r1 > 0 ? r1 : 0;
    if (r0 == 0 && r1 == 0)
        return;
    const bool before = options & GradientDrawsBeforeStartLocation;
    const bool after = options & GradientDrawsAfterEndLocation;
    Op op;
    op.kind = Op::PaintClip;
    op.source = cairo_pattern_create_radial(c0.x, c0.y, r0, c1.x, c1.y, r1);
    addStops(op.source, g);
    // One-sided extension: a coverage ramp over circles extrapolated beyond the drawn end,
    // as far as their radius stays positive (no circle exists beyond that), opaque only on
    // the side that is drawn.
    cairo_pattern_set_extend(op.source, before || after ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
    // Gives the circle at parameter t, where 0 is the start circle and 1 the end circle; values
    // outside that range extend the same cone.
    auto circle = [&](double t, double *x, double *y, double *r) {
        *x = c0.x + t * (c1.x - c0.x);
        *y = c0.y + t * (c1.y - c0.y);
        *r = std::max(0.0, r0 + t * (r1 - r0));
    };
    double ax, ay, ar, bx, by, br;
    if (after && !before) {
        // k is how far the cone can be followed backwards before its radius reaches 0, at most 1.
        // Radii 10 and 30 give k = 0.5 and a first circle of radius 0; opacity starts at 0.5 / 1.5
        // = 1/3, where the radius is 10 again.
        const double k = r1 > r0 ? std::min(1.0, r0 / (r1 - r0)) : 1.0;
        circle(-k, &ax, &ay, &ar);
        op.extent = cairo_pattern_create_radial(ax, ay, ar, c1.x, c1.y, r1);
        addCoverageStops(op.extent, k / (1 + k), 1);
    } else if (before && !after) {
        // The same beyond the end circle: radii 30 and 10 give k = 0.5, so the ramp runs on to
        // radius 0 and stays opaque up to 1 / 1.5 = 2/3, where the radius is 10.
        const double k = r0 > r1 ? std::min(1.0, r1 / (r0 - r1)) : 1.0;
        circle(1 + k, &bx, &by, &br);
        op.extent = cairo_pattern_create_radial(c0.x, c0.y, r0, bx, by, br);
        addCoverageStops(op.extent, 0, 1 / (1 + k));
    } else {
        // Even extended, a two-circle gradient may leave parts of the clip undrawn.
        op.extent = cairo_pattern_create_radial(c0.x, c0.y, r0, c1.x, c1.y, r1);
        addCoverageStops(op.extent, 0, 1);
    }
    cairo_pattern_set_extend(op.extent, before || after ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
    perform(op);
}

// ---- clipping -------------------------------------------------------------------------------

void DrawingContext::clipToPath(const BezierPath &path) { clipToPath(path, path.windingRule()); }

void DrawingContext::clipToPath(const BezierPath &path, WindingRule rule)
{
    ScopedCairoLeakAllowance allowance(m_target == Target::SVG);
    if (!usable())
        return;
    cairo_new_path(m_cr);
    addPath(m_cr, path);
    cairo_set_fill_rule(m_cr, rule == WindingRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    // Cairo intersects the new shape with the clip in force and uses up the path. A clip can thus
    // only shrink until a restore.
    cairo_clip(m_cr);
    m_state.clipped = true;
    // Recorded for drawShadow, which needs the clip shapes past the bitmap's edge, where Cairo's
    // own clip ends.
    recordClip(path, rule);
}

void DrawingContext::clipToRect(const Rect &r)
{
    ScopedCairoLeakAllowance allowance(m_target == Target::SVG);
    if (!usable())
        return;
    cairo_new_path(m_cr);
    addRect(m_cr, r);
    cairo_clip(m_cr);
    m_state.clipped = true;
    // A rectangle that is not finite has already emptied Cairo's clip, and drawShadow stops at an
    // empty clip before it looks at the records.
    if (finiteRect(r))
        recordClip(BezierPath::rect(r), WindingRule::NonZero);
}

void DrawingContext::recordClip(const BezierPath &userPath, WindingRule rule)
{
    cairo_matrix_t m;
    cairo_get_matrix(m_cr, &m);
    DeviceClip clip;
    // Cairo's matrix contains the flip, so the stored path is in the surface's downward device
    // space and later matrix changes do not affect it.
    clip.path = userPath.transformed(AffineTransform(m.xx, m.yx, m.xy, m.yy, m.x0, m.y0));
    clip.rule = rule;
    // Bounds of the control points may be larger than the curve but not smaller, which is enough
    // for limiting the shadow plane.
    clip.bounds = clip.path.isEmpty() ? Rect::zero() : clip.path.controlPointBounds();
    // The list is copied before it grows because saved states point to the old one and must still
    // see it unchanged after a restore.
    auto clips = m_state.clips ? std::make_shared<std::vector<DeviceClip>>(*m_state.clips)
                               : std::make_shared<std::vector<DeviceClip>>();
    clips->push_back(std::move(clip));
    m_state.clips = std::move(clips);
}

void DrawingContext::replaceClips(std::vector<BezierPath> devicePaths)
{
    // A fresh list, for the same reason: the state saved for the layer keeps the previous records.
    auto clips = std::make_shared<std::vector<DeviceClip>>();
    for (BezierPath &path : devicePaths) {
        const Rect bounds = path.isEmpty() ? Rect::zero() : path.controlPointBounds();
        clips->push_back({std::move(path), WindingRule::NonZero, bounds});
    }
    m_state.clips = std::move(clips);
}

void DrawingContext::clipToMask(const Rect &r, const Image &mask)
{
    ScopedCairoLeakAllowance allowance(m_target == Target::SVG);
    if (!usable())
        return;
    // The mask covers the whole device; very large devices get a coarser mask.
    const double deviceW = isBitmap() ? pixelWidth() : m_size.width;
    const double deviceH = isBitmap() ? pixelHeight() : m_size.height;
    double res = isBitmap() ? 1 : kDocumentMaskResolution;
    // A page of 10000 × 10000 points allows 16384 / 10000, about 1.64 mask pixels per point
    // instead of 2.
    res = std::min(res, std::sqrt(double(kMaxMaskPixels) / (deviceW * deviceH)));
    // Long, narrow devices meet the side limit before the pixel limit.
    res = std::min(res, (kMaxSurfaceSide - 1) / std::max(deviceW, deviceH));
    const int w = std::max(1, int(std::ceil(deviceW * res)));
    const int h = std::max(1, int(std::ceil(deviceH * res)));
    cairo_surface_t *a8 = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    if (cairo_surface_status(a8) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(a8);
        return;
    }
    cairo_t *t = cairo_create(a8);
    // Without a usable rectangle or image the new surface stays fully transparent, which as a mask
    // hides everything drawn afterwards.
    cairo_surface_t *src = (finiteRect(r) && r.size.width != 0 && r.size.height != 0) ? maskSurfaceFromImage(mask) : nullptr;
    if (src) {
        cairo_matrix_t user;
        cairo_get_matrix(m_cr, &user);
        cairo_matrix_t scale;
        cairo_matrix_init_scale(&scale, res, res);
        cairo_matrix_t full;
        // First the context's matrix to device space, then the mask's resolution, so the mask lies
        // in device space and later transforms do not move it.
        cairo_matrix_multiply(&full, &user, &scale);
        cairo_set_matrix(t, &full);
        cairo_pattern_t *p = cairo_pattern_create_for_surface(src);
        cairo_surface_destroy(src);
        cairo_matrix_t m = imageMatrix(r, mask.pixelsWide(), mask.pixelsHigh());
        cairo_pattern_set_matrix(p, &m);
        cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(p, m_state.interpolate ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
        // These checks come before the pattern is used, because a bad one would leave t in error
        // and the older mask below could not be applied.
        if (cairo_pattern_status(p) == CAIRO_STATUS_SUCCESS && isUsableMatrix(full) && imagePatternFits(t, m)) {
            addRect(t, r);
            cairo_set_source(t, p);
            cairo_fill(t);
        }
        cairo_pattern_destroy(p);
    }
    // Masks multiply: where the new one lets half through and the old one half, a quarter remains.
    // Both cover the same device at the same resolution, so their pixels coincide.
    if (m_state.mask) {
        cairo_identity_matrix(t);
        cairo_set_source_surface(t, m_state.mask->surface, 0, 0);
        cairo_set_operator(t, CAIRO_OPERATOR_DEST_IN);
        cairo_paint(t);
    }
    cairo_destroy(t);
    auto clip = std::make_shared<MaskClip>();
    clip->surface = a8;
    clip->resolution = res;
    m_state.mask = clip;
    m_state.clipped = true;
}

Rect DrawingContext::clipBoundingBox() const
{
    if (!m_cr || cairo_status(m_cr) != CAIRO_STATUS_SUCCESS)
        return {};
    double x0, y0, x1, y1;
    // The result is in user space, so under a rotation it is the box around the clip. An image
    // mask is not part of Cairo's clip and does not shrink it.
    cairo_clip_extents(m_cr, &x0, &y0, &x1, &y1);
    return Rect(std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0));
}

bool DrawingContext::deviceClipExtents(double *x0, double *y0, double *x1, double *y1) const
{
    cairo_matrix_t m;
    cairo_get_matrix(m_cr, &m);
    // The extents are wanted in device units, so the matrix is set aside for the query and put
    // back. The result is false for an empty clip.
    cairo_identity_matrix(m_cr);
    cairo_clip_extents(m_cr, x0, y0, x1, y1);
    cairo_set_matrix(m_cr, &m);
    return *x1 > *x0 && *y1 > *y0;
}

// ---- transparency layers --------------------------------------------------------------------

void DrawingContext::beginTransparencyLayer() { beginLayer(nullptr); }

void DrawingContext::beginTransparencyLayer(const Rect &bounds)
{
    if (!finiteRect(bounds))
        return;
    beginLayer(&bounds);
}

double DrawingContext::layerMargin() const
{
    if (!m_state.shadow.castsShadow())
        return 0;
    // A blur reaches three sigmas, and sigma is half the blur radius, hence 1.5. Offset (3, −3)
    // with blur 10 gives 3 + 3 + 15 + 2 = 23 device units.
    return std::abs(m_state.shadow.offset.width) + std::abs(m_state.shadow.offset.height)
         + std::ceil(1.5 * m_state.shadow.blurRadius) + 2;
}

void DrawingContext::beginLayer(const Rect *bounds)
{
    ScopedCairoLeakAllowance allowance(m_target == Target::SVG);
    if (!usable())
        return;
    // The layer may reach beyond the clip, as far as its shadow can fall back into it.
    const double margin = layerMargin();
    // When this succeeds it has pushed the state and switched contexts; otherwise the layer
    // becomes a group of the current context.
    if (bounds && beginDetachedLayer(*bounds, margin))
        return;
    GState saved = m_state;
    // This entry marks where the layer starts, so that restores stop there and
    // endTransparencyLayer can find it.
    saved.isLayer = true;
    if (bounds)
        saved.layerBounds = *bounds;
    m_stack.push_back(saved);
    cairo_save(m_cr);
    if (bounds) {
        double x0, y0, x1, y1;
        // Read before the clip is reset, since the wider clip is built from the old one.
        deviceClipExtents(&x0, &y0, &x1, &y1);
        // Content outside the clip but within the margin has to be kept for its shadow. The real
        // clip returns with cairo_restore when the layer ends.
        cairo_reset_clip(m_cr);
        cairo_matrix_t m;
        cairo_get_matrix(m_cr, &m);
        cairo_identity_matrix(m_cr);
        cairo_rectangle(m_cr, x0 - margin, y0 - margin, x1 - x0 + 2 * margin, y1 - y0 + 2 * margin);
        cairo_clip(m_cr);
        cairo_set_matrix(m_cr, &m);
        cairo_new_path(m_cr);
        addRect(m_cr, *bounds);
        cairo_clip(m_cr);
        // The records must describe the clip just set; otherwise shadows inside the layer would be
        // cut by the old, narrower one.
        replaceClips({BezierPath::rect(Rect(x0 - margin, y0 - margin, x1 - x0 + 2 * margin, y1 - y0 + 2 * margin)),
                      BezierPath::rect(*bounds).transformed(AffineTransform(m.xx, m.yx, m.xy, m.yy, m.x0, m.y0))});
    }
    cairo_push_group(m_cr);
    ++m_layerDepth;
    // Drawing inside the layer starts with neutral settings. The saved alpha, blend mode, shadow
    // and mask are applied once, to the finished layer as a whole.
    m_state.alpha = 1;
    m_state.blendMode = BlendMode::Normal;
    m_state.shadow = Shadow::none();
    m_state.mask.reset();
    if (bounds)
        m_state.clipped = true;
}

// A group of the bitmap's own context cannot reach past the bitmap's edge, but what lies
// there must still cast its shadow into it (a tile of a larger picture): a bounded layer
// draws on a surface of its own that shares the bitmap's device space.
bool DrawingContext::beginDetachedLayer(const Rect &bounds, double margin)
{
    if (!isBitmap())
        return false;
    double x0, y0, x1, y1;
    if (!deviceClipExtents(&x0, &y0, &x1, &y1))
        return false;
    cairo_matrix_t m;
    cairo_get_matrix(m_cr, &m);
    double bx0 = INFINITY, by0 = INFINITY, bx1 = -INFINITY, by1 = -INFINITY;
    for (const Point corner : {Point(bounds.minX(), bounds.minY()), Point(bounds.maxX(), bounds.minY()),
                               Point(bounds.minX(), bounds.maxY()), Point(bounds.maxX(), bounds.maxY())}) {
        double x = corner.x, y = corner.y;
        // All four corners are transformed, because under a rotation two opposite ones do not give
        // the enclosing box.
        cairo_matrix_transform_point(&m, &x, &y);
        bx0 = std::min(bx0, x);
        by0 = std::min(by0, y);
        bx1 = std::max(bx1, x);
        by1 = std::max(by1, y);
    }
    // The surface covers the part of the bounds that lies within the clip grown by the margin,
    // rounded outwards to whole pixels.
    const double lx0 = std::floor(std::max(x0 - margin, bx0)), ly0 = std::floor(std::max(y0 - margin, by0));
    const double lx1 = std::ceil(std::min(x1 + margin, bx1)), ly1 = std::ceil(std::min(y1 + margin, by1));
    // Bounds that miss the grown clip, and corners that overflowed, go back to the group in
    // beginLayer.
    if (!(lx1 > lx0 && ly1 > ly0) || !std::isfinite(lx0) || !std::isfinite(ly0) || !std::isfinite(lx1)
        || !std::isfinite(ly1))
        return false;
    const double w = lx1 - lx0, h = ly1 - ly0;
    // Larger layers use the group as well, to save memory.
    if (w > kMaxSurfaceSide || h > kMaxSurfaceSide || w * h > double(kMaxScratchPixels))
        return false;
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(w), int(h));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    // Device coordinates keep the bitmap's meaning: with lx0 = −20, device x = −20 is the first
    // pixel column of this surface.
    cairo_surface_set_device_offset(surface, -lx0, -ly0);
    cairo_t *cr = cairo_create(surface);
    // The context keeps the surface alive from here on.
    cairo_surface_destroy(surface);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr);
        return false;
    }
    cairo_set_matrix(cr, &m);
    // The new context starts with Cairo's defaults, so matrix, line settings and clip have to be
    // carried over.
    copyLineState(m_cr, cr);
    cairo_new_path(cr);
    addRect(cr, bounds);
    cairo_clip(cr);

    GState saved = m_state;
    saved.isLayer = true;
    saved.layerBounds = bounds;
    // Its presence tells endTransparencyLayer and the destructor that m_cr belongs to the layer
    // and which context to go back to.
    saved.layerParent = m_cr;
    m_stack.push_back(saved);
    m_cr = cr;
    ++m_layerDepth;
    m_state.alpha = 1;
    m_state.blendMode = BlendMode::Normal;
    m_state.shadow = Shadow::none();
    m_state.mask.reset();
    m_state.clipped = true;
    replaceClips({BezierPath::rect(bounds).transformed(AffineTransform(m.xx, m.yx, m.xy, m.yy, m.x0, m.y0))});
    return true;
}

void DrawingContext::endTransparencyLayer()
{
    ScopedCairoLeakAllowance allowance(m_target == Target::SVG);
    if (!usable() || m_layerDepth == 0)
        return;
    // Saves left open inside the layer end with it.
    while (!m_stack.empty() && !m_stack.back().isLayer) {
        // Each of these entries has a matching save in the layer's context, so both stacks are
        // unwound together.
        m_state = m_stack.back();
        m_stack.pop_back();
        cairo_restore(m_cr);
    }
    if (m_stack.empty())
        return;
    GState layer = m_stack.back();
    m_stack.pop_back();
    cairo_pattern_t *group = nullptr;
    if (layer.layerParent) {
        // Placed in device space like a popped group.
        cairo_matrix_t m;
        cairo_get_matrix(m_cr, &m);
        group = cairo_pattern_create_for_surface(cairo_get_target(m_cr));
        cairo_pattern_set_matrix(group, &m);
        // The pattern still refers to the layer's surface, so the pixels outlive their context.
        cairo_destroy(m_cr);
        m_cr = layer.layerParent;
    } else {
        group = cairo_pop_group(m_cr);
    }
    --m_layerDepth;
    // Back to the settings from before the layer, so perform below applies that alpha, blend mode,
    // shadow and mask to it.
    m_state = layer;
    m_state.isLayer = false;
    m_state.layerBounds.reset();
    m_state.layerParent = nullptr;
    // A group layer was preceded by a cairo_save; a detached one left the parent context
    // untouched, and a restore would take away a save of the caller's.
    if (!layer.layerParent)
        cairo_restore(m_cr);

    Op op;
    op.source = group;
    // The shadow is taken from the whole layer, including what lies outside the clip.
    op.shadowFromClippedShape = false;
    if (layer.layerBounds) {
        op.kind = Op::FillRect;
        op.rect = *layer.layerBounds;
    } else {
        op.kind = Op::PaintClip;
    }
    perform(op);
}

// ---- compositing ----------------------------------------------------------------------------

void DrawingContext::perform(Op &op)
{
    ScopedCairoLeakAllowance allowance(m_target == Target::SVG);
    if (!usable())
        return;
    // A pattern in error (such as one whose matrix cannot be inverted) would pass its error on
    // to the context for good.
    if ((op.source && cairo_pattern_status(op.source) != CAIRO_STATUS_SUCCESS)
        || (op.extent && cairo_pattern_status(op.extent) != CAIRO_STATUS_SUCCESS))
        return;
    if (!m_state.mask) {
        performUnmasked(op);
        return;
    }
    // Draw into a copy of the destination, then bring back only what the mask lets through.
    const bool raster = isBitmap();
    // Fetched before the push, after which the group itself would be the target.
    cairo_surface_t *parent = cairo_get_group_target(m_cr);
    cairo_push_group(m_cr);
    // Blend modes have to see the real background, which a new group does not contain.
    if (raster)
        copyDestinationIntoGroup(parent);
    auto mask = m_state.mask;
    // Without this the inner operations would apply the mask again. The local pointer keeps it
    // alive meanwhile.
    m_state.mask.reset();
    performUnmasked(op);
    m_state.mask = mask;
    cairo_pattern_t *drawn = cairo_pop_group(m_cr);
    cairo_save(m_cr);
    // The source is set while the user matrix is in force, because Cairo places a pattern by the
    // matrix at that moment; the identity below is for the mask.
    cairo_set_source(m_cr, drawn);
    cairo_identity_matrix(m_cr);
    // In Cairo a masked SOURCE mixes old and new: a mask value of 0.25 gives a quarter of the new
    // pixel and three quarters of the old. A document's group holds just the new drawing, so it is
    // laid over the page.
    cairo_set_operator(m_cr, raster ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
    cairo_pattern_t *mp = cairo_pattern_create_for_surface(mask->surface);
    cairo_matrix_t mm;
    // The mask is stored in device space, so device coordinates times the resolution give its
    // pixels.
    cairo_matrix_init_scale(&mm, mask->resolution, mask->resolution);
    cairo_pattern_set_matrix(mp, &mm);
    cairo_mask(m_cr, mp);
    cairo_pattern_destroy(mp);
    cairo_restore(m_cr);
    cairo_pattern_destroy(drawn);
}

void DrawingContext::performUnmasked(Op &op)
{
    // The shadow goes down first so that the shape covers it. Operations with a mode of their own,
    // such as clearing, cast none.
    if (op.castsShadow && !op.modeOverride && m_state.shadow.castsShadow())
        drawShadow(op);
    composite(op);
}

void DrawingContext::copyDestinationIntoGroup(cairo_surface_t *parent)
{
    // Both surfaces share device space; Cairo applies the parent's device offset.
    cairo_save(m_cr);
    cairo_identity_matrix(m_cr);
    // SOURCE carries transparency over as well, so the group becomes an exact copy and not a
    // blend.
    cairo_set_operator(m_cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(m_cr, parent, 0, 0);
    cairo_paint(m_cr);
    cairo_restore(m_cr);
}

void DrawingContext::lerpComposite(cairo_pattern_t *source, cairo_pattern_t *coverage, int op)
{
    if (isBitmap()) {
        // result = coverage × (source op destination) + (1 − coverage) × destination
        cairo_surface_t *parent = cairo_get_group_target(m_cr);
        cairo_push_group(m_cr);
        copyDestinationIntoGroup(parent);
        cairo_set_operator(m_cr, cairo_operator_t(op));
        cairo_set_source(m_cr, source);
        cairo_paint(m_cr);
        cairo_pattern_t *result = cairo_pop_group(m_cr);
        // The group already contains the destination blended with the source, so mixing by
        // coverage leaves pixels outside the shape as they were.
        cairo_set_operator(m_cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source(m_cr, result);
        cairo_mask(m_cr, coverage);
        cairo_pattern_destroy(result);
    } else {
        // Documents cannot read back their pixels: the mode then also reaches outside the
        // shape within the clip.
        cairo_set_operator(m_cr, cairo_operator_t(op));
        cairo_set_source(m_cr, source);
        cairo_mask(m_cr, coverage);
    }
    // Other code draws without setting an operator, so the default has to be put back.
    cairo_set_operator(m_cr, CAIRO_OPERATOR_OVER);
}

void DrawingContext::composite(Op &op)
{
    // An override also switches off the state's alpha, so clearing is complete even when drawing
    // is set to half transparent.
    BlendMode mode = op.modeOverride.value_or(m_state.blendMode);
    const double alpha = op.modeOverride ? 1.0 : m_state.alpha;
    if (mode == BlendMode::PlusDarker) {
        if (isBitmap()) {
            compositePlusDarker(op, alpha);
            return;
        }
        mode = BlendMode::Multiply;
    }
    const cairo_operator_t cop = cairoOperator(mode);

    if (!changesDestinationOutsideSource(mode)) {
        if (alpha >= 1) {
            cairo_set_operator(m_cr, cop);
            RENDER(m_cr, op, op.source);
        } else if (op.kind != Op::CustomDraw && cairo_pattern_get_type(op.source) == CAIRO_PATTERN_TYPE_SOLID) {
            // For a plain colour the alpha can go into the paint: 0.5 on a colour of alpha 0.5
            // gives 0.25, with no group needed. Custom drawing is excluded because it ignores this
            // paint.
            double r, g, b, a;
            cairo_pattern_get_rgba(op.source, &r, &g, &b, &a);
            cairo_pattern_t *s = cairo_pattern_create_rgba(r, g, b, a * alpha);
            cairo_set_operator(m_cr, cop);
            RENDER(m_cr, op, s);
            cairo_pattern_destroy(s);
        } else if ((op.kind == Op::PaintClip && !op.extent) || op.kind == Op::FillRect) {
            // Layers and images: no need for an intermediate group.
            cairo_save(m_cr);
            // Painting with alpha covers the whole clip, so a rectangle must first become part of
            // the clip.
            if (op.kind == Op::FillRect) {
                cairo_new_path(m_cr);
                addRect(m_cr, op.rect);
                cairo_clip(m_cr);
            }
            cairo_set_operator(m_cr, cop);
            cairo_set_source(m_cr, op.source);
            cairo_paint_with_alpha(m_cr, alpha);
            cairo_restore(m_cr);
        } else {
            // Drawn at full strength in a group and faded as a whole, so overlapping parts of
            // custom drawing do not show through one another.
            cairo_push_group(m_cr);
            cairo_set_operator(m_cr, CAIRO_OPERATOR_OVER);
            RENDER(m_cr, op, op.source);
            cairo_pop_group_to_source(m_cr);
            cairo_set_operator(m_cr, cop);
            cairo_paint_with_alpha(m_cr, alpha);
        }
        cairo_set_operator(m_cr, CAIRO_OPERATOR_OVER);
        return;
    }

    // Porter–Duff modes that reach outside the source: bound them to the shape.
    cairo_save(m_cr);
    cairo_pattern_t *src = nullptr;
    // The caller's drawing is recorded first, so that it can serve as a paint like the others.
    if (op.kind == Op::CustomDraw) {
        cairo_push_group(m_cr);
        RENDER(m_cr, op, op.source);
        src = cairo_pop_group(m_cr);
    } else {
        // The extra reference lets the code below release src the same way in both cases.
        src = cairo_pattern_reference(op.source);
    }
    if (alpha < 1) {
        // These operators act on the source's alpha, so the fading has to be part of the source
        // itself.
        cairo_push_group(m_cr);
        cairo_set_source(m_cr, src);
        cairo_paint_with_alpha(m_cr, alpha);
        cairo_pattern_destroy(src);
        src = cairo_pop_group(m_cr);
    }
    bool clipped = false;
    // Where the shape can be a clip, the operator may cover the entire clip and still touch
    // nothing outside the shape.
    switch (op.kind) {
    case Op::FillPath:
        cairo_new_path(m_cr);
        addPath(m_cr, *op.path);
        cairo_set_fill_rule(m_cr, op.rule == WindingRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        cairo_clip(m_cr);
        clipped = true;
        break;
    case Op::FillRect:
        cairo_new_path(m_cr);
        addRect(m_cr, op.rect);
        cairo_clip(m_cr);
        clipped = true;
        break;
    case Op::PaintClip:
        // Without an extent the operation is meant to fill the current clip, which is already the
        // right boundary.
        clipped = !op.extent;
        break;
    default:
        break;
    }
    if (clipped) {
        cairo_set_operator(m_cr, cop);
        cairo_set_source(m_cr, src);
        cairo_paint(m_cr);
    } else {
        // Strokes, custom drawing and extents cannot be expressed as a clip here, so the shape is
        // drawn as an alpha mask and mixed in by coverage.
        cairo_push_group_with_content(m_cr, CAIRO_CONTENT_ALPHA);
        cairo_pattern_t *white = cairo_pattern_create_rgba(1, 1, 1, 1);
        RENDER(m_cr, op, white);
        cairo_pattern_destroy(white);
        cairo_pattern_t *coverage = cairo_pop_group(m_cr);
        lerpComposite(src, coverage, cop);
        cairo_pattern_destroy(coverage);
    }
    cairo_pattern_destroy(src);
    cairo_restore(m_cr);
}

// R = max(0, 1 − ((1 − D) + (1 − S))) on opaque pixels. With premultiplied colour c and alpha a
// this is c = max(0, a − (as − cs) − (ad − cd)), a = min(1, as + ad): a transparent source
// leaves the destination as it was, so the mode needs no bounding.
void DrawingContext::compositePlusDarker(Op &op, double alpha)
{
    // Taken before the group is pushed, since this is the surface the result is written to.
    cairo_surface_t *dst = cairo_get_group_target(m_cr);
    cairo_push_group(m_cr);
    cairo_set_operator(m_cr, CAIRO_OPERATOR_OVER);
    RENDER(m_cr, op, op.source);
    cairo_pattern_t *drawn = cairo_pop_group(m_cr);
    cairo_surface_t *src = nullptr;
    // The arithmetic below works on memory, so both surfaces must be image surfaces.
    if (cairo_pattern_get_surface(drawn, &src) != CAIRO_STATUS_SUCCESS || !src
        || cairo_surface_get_type(src) != CAIRO_SURFACE_TYPE_IMAGE
        || cairo_surface_get_type(dst) != CAIRO_SURFACE_TYPE_IMAGE) {
        cairo_pattern_destroy(drawn);
        return;
    }
    // Both surfaces have to hold their finished pixels before they are read directly.
    cairo_surface_flush(src);
    cairo_surface_flush(dst);
    double sox, soy, dox, doy;
    cairo_surface_get_device_offset(src, &sox, &soy);
    cairo_surface_get_device_offset(dst, &dox, &doy);
    const int sw = cairo_image_surface_get_width(src), sh = cairo_image_surface_get_height(src);
    const int dw = cairo_image_surface_get_width(dst), dh = cairo_image_surface_get_height(dst);
    const int sstride = cairo_image_surface_get_stride(src), dstride = cairo_image_surface_get_stride(dst);
    const unsigned char *sdata = cairo_image_surface_get_data(src);
    unsigned char *ddata = cairo_image_surface_get_data(dst);
    // The group's surface may be smaller than the target and begin elsewhere. With a source offset
    // of −10 and a target offset of 0 the shift is 10, so source column 0 belongs to target column
    // 10.
    const int shiftX = int(std::lround(dox - sox)), shiftY = int(std::lround(doy - soy));
    const float a = float(alpha);
    for (int y = 0; y < sh; ++y) {
        const int ty = y + shiftY;
        if (ty < 0 || ty >= dh)
            continue;
        const uint32_t *srow = reinterpret_cast<const uint32_t *>(sdata + size_t(y) * size_t(sstride));
        uint32_t *drow = reinterpret_cast<uint32_t *>(ddata + size_t(ty) * size_t(dstride));
        for (int x = 0; x < sw; ++x) {
            const int tx = x + shiftX;
            if (tx < 0 || tx >= dw)
                continue;
            const uint32_t s = srow[x];
            // Skips the pixels the operation did not draw; the group was drawn under the current
            // clip, so those outside it are empty too.
            if ((s >> 24) == 0)
                continue;
            const uint32_t d = drow[tx];
            // Alpha scales the source's coverage here and its colour below by the same factor,
            // which keeps the colour correctly premultiplied.
            const float as = float(s >> 24) / 255.f * a, ad = float(d >> 24) / 255.f;
            const float ao = std::min(1.f, as + ad);
            uint32_t out = uint32_t(std::lround(ao * 255.f)) << 24;
            // Goes through blue, green and red in the low three bytes. Opaque values 0.6 and 0.7
            // give 1 − 0.4 − 0.3 = 0.3. The upper limit keeps a colour from exceeding its alpha,
            // as the pixel format requires.
            for (int shift = 0; shift <= 16; shift += 8) {
                const float cs = float((s >> shift) & 0xff) / 255.f * a;
                const float cd = float((d >> shift) & 0xff) / 255.f;
                const float co = std::clamp(ao - (as - cs) - (ad - cd), 0.f, ao);
                out |= uint32_t(std::lround(co * 255.f)) << shift;
            }
            drow[tx] = out;
        }
    }
    // The pixels changed behind Cairo's back, so it must drop what it remembers of them.
    cairo_surface_mark_dirty(dst);
    cairo_pattern_destroy(drawn);
}

// ---- shadows --------------------------------------------------------------------------------

static void strokeExtents(cairo_t *cr, double *x0, double *y0, double *x1, double *y1)
{
    // Cairo reports an empty extent for a width of 0, though strokeCurrentPath does draw such a
    // line, so the path's own extent is used.
    if (cairo_get_line_width(cr) > 0)
        cairo_stroke_extents(cr, x0, y0, x1, y1);
    else
        cairo_path_extents(cr, x0, y0, x1, y1);
}

bool DrawingContext::opDeviceBounds(Op &op, double *x0, double *y0, double *x1, double *y1)
{
    double ux0, uy0, ux1, uy1;
    switch (op.kind) {
    case Op::FillPath:
    case Op::StrokePath:
        cairo_new_path(m_cr);
        addPath(m_cr, *op.path);
        if (op.kind == Op::FillPath)
            cairo_fill_extents(m_cr, &ux0, &uy0, &ux1, &uy1);
        else
            strokeExtents(m_cr, &ux0, &uy0, &ux1, &uy1);
        cairo_new_path(m_cr);
        break;
    case Op::CustomDraw:
        // With no known bounds the caller falls back to the area that the clip allows.
        if (!op.hasBounds)
            return false;
        [[fallthrough]];
    case Op::FillRect:
    case Op::StrokeRect:
        cairo_new_path(m_cr);
        addRect(m_cr, op.rect);
        // Custom bounds come through here too and count as a filled rectangle.
        if (op.kind != Op::StrokeRect)
            cairo_fill_extents(m_cr, &ux0, &uy0, &ux1, &uy1);
        else
            strokeExtents(m_cr, &ux0, &uy0, &ux1, &uy1);
        cairo_new_path(m_cr);
        break;
    default:
        return false;
    }
    // Cairo gives the extents in user space; their four corners are converted one by one so that
    // the box still encloses a rotated shape.
    double xs[4] = {ux0, ux1, ux0, ux1}, ys[4] = {uy0, uy0, uy1, uy1};
    *x0 = *y0 = INFINITY;
    *x1 = *y1 = -INFINITY;
    for (int i = 0; i < 4; ++i) {
        cairo_user_to_device(m_cr, &xs[i], &ys[i]);
        *x0 = std::min(*x0, xs[i]);
        *x1 = std::max(*x1, xs[i]);
        *y0 = std::min(*y0, ys[i]);
        *y1 = std::max(*y1, ys[i]);
    }
    // Room for hairlines, which have no extent of their own.
    *x0 -= 1;
    *y0 -= 1;
    *x1 += 1;
    *y1 += 1;
    return true;
}

void DrawingContext::drawShadow(Op &op)
{
    const Shadow &sh = m_state.shadow;
    // Half the blur radius: blur 10 gives sigma 5 and a reach of 15 device units on each side.
    const double sigma = sh.blurRadius / 2;
    // In floating point: a blur of any size spreads the shadow past every plane we could hold
    // (and then nothing is drawn) instead of overflowing an integer.
    const double reach = sigma >= 0.1 ? std::ceil(3 * sigma) : 0;
    // Device space of the surface runs downwards: a shadow offset upwards lowers y.
    const double dx = sh.offset.width, dy = -sh.offset.height;

    double cx0, cy0, cx1, cy1;
    // With an empty clip nothing could become visible.
    if (!deviceClipExtents(&cx0, &cy0, &cx1, &cy1))
        return;
    // Where a shape must lie for its shadow to reach the clip.
    double x0 = cx0 - dx - reach, y0 = cy0 - dy - reach, x1 = cx1 - dx + reach, y1 = cy1 - dy + reach;
    // Layers skip this: their shadow comes from their full content.
    const bool clipShape = op.shadowFromClippedShape && m_state.clipped;
    // The clips as set reach past the bitmap's edge; a mask clip alone does not.
    const bool replayClips = clipShape && m_state.clips && !m_state.clips->empty();
    if (replayClips) {
        // The clips intersect, so the shape's visible part lies within each of their boxes.
        for (const DeviceClip &clip : *m_state.clips) {
            x0 = std::max(x0, clip.bounds.minX());
            y0 = std::max(y0, clip.bounds.minY());
            x1 = std::min(x1, clip.bounds.maxX());
            y1 = std::min(y1, clip.bounds.maxY());
        }
    } else if (clipShape) {
        x0 = std::max(x0, cx0);
        y0 = std::max(y0, cy0);
        x1 = std::min(x1, cx1);
        y1 = std::min(y1, cy1);
    }
    double bx0, by0, bx1, by1;
    // The shape's own box narrows the area further; the extra unit leaves room for antialiased
    // edges.
    if (opDeviceBounds(op, &bx0, &by0, &bx1, &by1)) {
        x0 = std::max(x0, bx0 - 1);
        y0 = std::max(y0, by0 - 1);
        x1 = std::min(x1, bx1 + 1);
        y1 = std::min(y1, by1 + 1);
    }
    // No part of the shape that could throw a shadow into the clip is left.
    if (!(x1 > x0 && y1 > y0))
        return;
    // The scratch plane holds the shape plus room for the blur to spread.
    const double px0 = std::floor(x0) - reach, py0 = std::floor(y0) - reach;
    const double pw = std::ceil(x1) + reach - px0, ph = std::ceil(y1) + reach - py0;
    // A shadow that is too large is left out; the shape itself is still drawn. The negated test
    // also catches NaN.
    if (!(pw >= 1 && ph >= 1 && pw <= kMaxSurfaceSide && ph <= kMaxSurfaceSide) || pw * ph > double(kMaxScratchPixels))
        return;
    // Documents have no pixels: their shadows are images finer than a point.
    double f = 1;
    // Between 1 and 4 plane pixels per point: a plane of 100 × 100 points gets 4, one of 2000 ×
    // 2000 gets 4096 / 2000, about 2.05.
    if (!isBitmap())
        f = std::clamp(std::min(std::sqrt(double(kMaxScratchPixels) / (pw * ph)), (kMaxSurfaceSide - 1) / std::max(pw, ph)),
                       1.0, kDocumentShadowResolution);
    const int W = int(std::ceil(pw * f)), H = int(std::ceil(ph * f));
    cairo_surface_t *plane = cairo_image_surface_create(CAIRO_FORMAT_A8, W, H);
    if (cairo_surface_status(plane) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(plane);
        return;
    }
    cairo_t *t = cairo_create(plane);
    // Plane pixel = (device − corner) × f
    cairo_matrix_t user, toPlane, full;
    cairo_get_matrix(m_cr, &user);
    cairo_matrix_init_scale(&toPlane, f, f);
    cairo_matrix_translate(&toPlane, -px0, -py0);
    cairo_matrix_multiply(&full, &user, &toPlane);
    if (replayClips) {
        // The recorded clips are in device space already, so they need only the plane's own
        // matrix. The full matrix is set after them for the shape.
        cairo_set_matrix(t, &toPlane);
        for (const DeviceClip &clip : *m_state.clips) {
            cairo_new_path(t);
            addPath(t, clip.path);
            cairo_set_fill_rule(t, clip.rule == WindingRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
            cairo_clip(t);
        }
        cairo_new_path(t);
    }
    cairo_set_matrix(t, &full);
    copyLineState(m_cr, t);
    // The plane stores alpha alone, so the paint's colour drops out but its transparency counts: a
    // half transparent fill casts a half strength shadow.
    RENDER(t, op, op.source);
    if (clipShape && !replayClips) {
        // Keep only what the clip lets through.
        cairo_push_group_with_content(m_cr, CAIRO_CONTENT_ALPHA);
        // Painting opaque black under the current clip turns the clip into an alpha image, which
        // then cuts the shape in the plane.
        cairo_set_source_rgba(m_cr, 0, 0, 0, 1);
        cairo_paint(m_cr);
        cairo_pattern_t *clip = cairo_pop_group(m_cr);
        cairo_surface_t *clipSurface = nullptr;
        if (cairo_pattern_get_surface(clip, &clipSurface) == CAIRO_STATUS_SUCCESS) {
            cairo_set_matrix(t, &toPlane);
            cairo_set_source_surface(t, clipSurface, 0, 0);
            cairo_set_operator(t, CAIRO_OPERATOR_DEST_IN);
            cairo_paint(t);
        }
        cairo_pattern_destroy(clip);
    }
    // The context is released and the surface flushed before the blur works directly on the
    // memory.
    cairo_destroy(t);
    cairo_surface_flush(plane);
    // The blur runs in plane pixels, so sigma grows with the resolution: 5 device units at f = 4
    // are 20 pixels.
    blurAlpha(cairo_image_surface_get_data(plane), cairo_image_surface_get_stride(plane), W, H, sigma * f);
    cairo_surface_mark_dirty(plane);

    Op shadowOp;
    shadowOp.kind = Op::PaintClip;
    shadowOp.castsShadow = false;
    // The shadow's colour comes in here, and the blurred plane below decides how much of it shows
    // at each point.
    shadowOp.source = solidPattern(sh.color);
    shadowOp.extent = cairo_pattern_create_for_surface(plane);
    cairo_surface_destroy(plane);
    cairo_matrix_t place;
    cairo_matrix_init_scale(&place, f, f);
    // The offset is applied when the plane is placed, not when the shape is drawn. With px0 = 100,
    // dx = 5 and f = 1, device x = 105 shows plane column 0.
    cairo_matrix_translate(&place, -(px0 + dx), -(py0 + dy));
    cairo_pattern_set_matrix(shadowOp.extent, &place);
    cairo_save(m_cr);
    // The placement is in device space, so the user matrix must not act on it.
    cairo_identity_matrix(m_cr);
    // Goes straight to composite, so the shadow gets the state's alpha and blend mode but cannot
    // cast a shadow itself.
    composite(shadowOp);
    cairo_restore(m_cr);
}

} // namespace qm
