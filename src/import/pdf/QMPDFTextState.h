#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "platform/AffineTransform.h"
#include "platform/Font.h"
#include "platform/Size.h"

class QMPDFUnicodeMap;

// The text parameters of one graphics state: font, Unicode map, text matrix, spacing,
// scaling, leading, rise and rendering mode. Lengths are in text space until the graphics
// state finalizes them into page terms.
class QMPDFTextState {
public:
    using Ptr = std::shared_ptr<QMPDFTextState>;

    static Ptr textState();
    // Shares the Unicode map; everything else is the copy's own.
    Ptr copy() const;

    int renderingMode() const { return m_renderingMode; }
    void setRenderingMode(int mode) { m_renderingMode = mode; }
    const std::shared_ptr<const QMPDFUnicodeMap> &unicodeMap() const { return m_unicodeMap; }
    void setUnicodeMap(std::shared_ptr<const QMPDFUnicodeMap> map) { m_unicodeMap = std::move(map); }
    // The font at size 1 and the size it is used at; separate so that a size of 0 stays 0.
    const std::optional<qm::Font> &font() const { return m_font; }
    double fontSize() const { return m_fontSize; }
    void setFont(std::optional<qm::Font> font, double size);
    const std::optional<qm::AffineTransform> &baselineTransform() const { return m_baselineTransform; }
    void setBaselineTransform(std::optional<qm::AffineTransform> t) { m_baselineTransform = t; }

    double headIndent() const { return m_headIndent; }
    void setHeadIndent(double v) { m_headIndent = v; }
    double characterSpacing() const { return m_characterSpacing; }
    void setCharacterSpacing(double v) { m_characterSpacing = v; }
    double wordSpacing() const { return m_wordSpacing; }
    void setWordSpacing(double v) { m_wordSpacing = v; }
    double horizontalScale() const { return m_horizontalScale; }
    void setHorizontalScale(double v) { m_horizontalScale = v; }
    double leading() const { return m_leading; }
    void setLeading(double v) { m_leading = v; }
    double nextLeading() const { return m_nextLeading; }
    void setNextLeading(double v) { m_nextLeading = v; }
    double rise() const { return m_rise; }
    void setRise(double v) { m_rise = v; }

    // The baseline transform's scale factors (negative height when it mirrors); (1, 1)
    // without one.
    qm::Size matrixScale() const;
    // matrixScale times the font size: the size glyphs are drawn at.
    qm::Size scale() const;

    bool isFilled() const { return isRenderingModeFilled(m_renderingMode); }
    bool isStroked() const { return isRenderingModeStroked(m_renderingMode); }
    bool isClipped() const { return isRenderingModeClipped(m_renderingMode); }
    static bool isRenderingModeFilled(int mode);
    static bool isRenderingModeStroked(int mode);
    static bool isRenderingModeClipped(int mode);
    // "fill", "stroke", "clip" of the mode, joined by ", ".
    static QString descriptionForRenderingMode(int mode);

private:
    int m_renderingMode = 0;
    std::shared_ptr<const QMPDFUnicodeMap> m_unicodeMap;
    std::optional<qm::Font> m_font;
    double m_fontSize = 0;
    std::optional<qm::AffineTransform> m_baselineTransform;
    double m_headIndent = 0;
    double m_characterSpacing = 0;
    double m_wordSpacing = 0;
    double m_horizontalScale = 1;
    double m_leading = 0;
    double m_nextLeading = 0;
    double m_rise = 0;
};
