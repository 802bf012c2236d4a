/*
 * Creates and copies text states, derives the glyph scale from matrix and font size, and sorts
 * rendering modes into fill, stroke and clip. The mode tests are independent, so one mode can pass
 * several.
 */
#include "import/pdf/QMPDFTextState.h"

#include <QStringList>

#include "import/pdf/QMPDFUnicodeMap.h"
#include "import/shapes/ImportNumerics.h"

QMPDFTextState::Ptr QMPDFTextState::textState()
{
    auto state = std::make_shared<QMPDFTextState>();
    // A default-constructed state has a null map, so states should be made here or by copy().
    state->m_unicodeMap = QMPDFUnicodeMap::unicodeMap();
    return state;
}

QMPDFTextState::Ptr QMPDFTextState::copy() const
{
    return std::make_shared<QMPDFTextState>(*this);
}

void QMPDFTextState::setFont(std::optional<qm::Font> font, double size)
{
    m_font = std::move(font);
    m_fontSize = size;
}

qm::Size QMPDFTextState::matrixScale() const
{
    return m_baselineTransform ? QMTransformScale(*m_baselineTransform) : qm::Size{1, 1};
}

qm::Size QMPDFTextState::scale() const
{
    qm::Size s = matrixScale();
    // A matrix scale of 2 with font size 12 gives 24; size 0 gives 0.
    return {s.width * m_fontSize, s.height * m_fontSize};
}

bool QMPDFTextState::isRenderingModeFilled(int mode)
{
    return mode == 0 || mode == 2 || mode == 4 || mode == 6;
}

bool QMPDFTextState::isRenderingModeStroked(int mode)
{
    return mode == 1 || mode == 2 || mode == 5 || mode == 6;
}

bool QMPDFTextState::isRenderingModeClipped(int mode)
{
    // Mode 7 only clips, and mode 3 passes none of the three tests.
    return mode >= 4 && mode <= 7;
}

QString QMPDFTextState::descriptionForRenderingMode(int mode)
{
    QStringList names;
    if (isRenderingModeFilled(mode))
        names << QStringLiteral("fill");
    if (isRenderingModeStroked(mode))
        names << QStringLiteral("stroke");
    if (isRenderingModeClipped(mode))
        names << QStringLiteral("clip");
    return names.join(QStringLiteral(", "));
}
