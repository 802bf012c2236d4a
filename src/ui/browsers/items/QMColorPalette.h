#pragma once

#include <optional>

#include "platform/Color.h"
#include "platform/Rect.h"
#include "ui/controls/QMControlView.h"

class QMColorPalette;

// Hears the palette's choices: each change while the mouse scrubs, and the end of a scrub.
class QMColorPaletteDelegate {
public:
    virtual ~QMColorPaletteDelegate() = default;
    virtual void userAdjustedColorSelectionInPalette(QMColorPalette *palette) = 0;
    virtual void userFinalizedColorSelectionInPalette(QMColorPalette *palette) = 0;
};

// A fixed grid of colours, a column per hue from dark to pale and a last column of greys
// that ends in the clear colour; the colour under a pressed, scrubbing mouse is selected.
// Row 0 is at the bottom.
class QMColorPalette : public QMControlView {
public:
    explicit QMColorPalette(QWidget *parent = nullptr);

    unsigned rows() const { return m_rows; }
    unsigned cols() const { return m_cols; }
    unsigned squareSide() const { return m_squareSide; }
    void setGrid(unsigned rows, unsigned cols, unsigned squareSide);
    qm::Size inset() const { return m_inset; }

    const std::optional<qm::Color> &selectedColor() const { return m_selectedColor; }
    void setSelectedColor(std::optional<qm::Color> color);
    QMColorPaletteDelegate *delegate() const { return m_delegate; }
    void setDelegate(QMColorPaletteDelegate *delegate) { m_delegate = delegate; }
    bool isColorScrubbingActive() const { return m_scrubbing; }

    qm::Color colorForColumn(unsigned column, unsigned row) const;
    // The cell under a point in view coordinates (y up), if any.
    std::optional<std::pair<unsigned, unsigned>> cellAt(qm::Point point) const;

    void drawControl(qm::DrawingContext &context, const qm::Rect &dirty) const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    qm::Point viewPoint(QPointF widgetPoint) const;
    void actualizeSelection(qm::Point mouse);
    void drawIndicator(qm::DrawingContext &context, const qm::Rect &rect, const qm::Color &color) const;

    unsigned m_rows = 8, m_cols = 19, m_squareSide = 11;
    qm::Size m_inset{5, 5};
    std::optional<qm::Color> m_selectedColor;
    QMColorPaletteDelegate *m_delegate = nullptr;
    bool m_scrubbing = false;
    std::optional<qm::Point> m_mouse;
};
