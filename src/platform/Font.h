#pragma once

#include <optional>

#include <QString>

typedef struct _PangoFontDescription PangoFontDescription;

namespace qm {

struct FontResolution;

// Vertical metrics of a font in points; y grows upwards from the baseline, so the
// descender is negative.
struct FontMetrics {
    double ascender = 0;
    double descender = 0;
    double lineHeight = 0;  // ascender − descender plus the font's line gap
    double capHeight = 0;
    double xHeight = 0;
    double underlinePosition = 0;
    double underlineThickness = 0;
};

// A font at a size: a value type that keeps the names it was asked for (PostScript name,
// family, face), so that documents and generated code keep "Helvetica-Bold" even where
// "Liberation Sans" Bold draws it. Cheap to copy and safe to pass between threads.
class Font {
public:
    static constexpr double kDefaultSize = 12;
    // Larger sizes are clamped: Pango measures in 1/1024 pt in 32-bit integers, and a line
    // of a few hundred glyphs at this size already comes near their limit.
    static constexpr double kMaxSize = 10000;

    // "Helvetica" at 12 points.
    Font();

    // By PostScript name: an installed font, a substitute family's face, or a face of a
    // known family read from the name ("Avenir-HeavyOblique"). None when nothing matches.
    // A size that is not positive and finite means 12 points.
    static std::optional<Font> withName(const QString &postScriptName, double pointSize);
    // By family (installed or substitute) and traits (OpenType weight 100…900): the member
    // fontconfig matches, or for a substitute family the member of that slant and width
    // closest in weight. None for an unknown family.
    static std::optional<Font> withFamily(const QString &family, int weight, bool italic, double pointSize,
                                          bool condensed = false);

    // The original platform's interface fonts by role, at the role's size: "systemFont",
    // "boldSystemFont", "controlContentFont", "labelFont", "menuFont", "menuBarFont",
    // "messageFont", "paletteFont", "titleBarFont", "toolTipsFont". None for another role.
    static std::optional<Font> systemFont(const QString &role);

    Font withSize(double pointSize) const;

    QString fontName() const { return m_fontName; }      // PostScript name as asked
    QString familyName() const { return m_familyName; }
    QString faceName() const { return m_faceName; }
    double pointSize() const { return m_size; }
    int weight() const { return m_weight; }
    bool isBold() const { return m_weight >= 600; }
    bool isItalic() const { return m_italic; }
    bool isCondensed() const { return m_condensed; }
    bool isFixedPitch() const { return m_fixedPitch; }
    // Whether another installed family draws it.
    bool isSubstitute() const { return m_substitute; }
    // The installed family that draws it.
    QString drawingFamily() const { return m_drawingFamily; }

    FontMetrics metrics() const;

    // A new description for Pango (free with pango_font_description_free): the drawing
    // family, weight, slant, width and the size in points.
    PangoFontDescription *newPangoDescription() const;

    friend bool operator==(const Font &, const Font &) = default;

private:
    friend struct FontResolution;
    struct Blank {};
    explicit Font(Blank) {}
    QString m_fontName;
    QString m_familyName;
    QString m_faceName;
    QString m_drawingFamily;
    double m_size = kDefaultSize;
    int m_weight = 400;
    bool m_italic = false;
    bool m_condensed = false;
    bool m_fixedPitch = false;
    bool m_substitute = false;
};

} // namespace qm
