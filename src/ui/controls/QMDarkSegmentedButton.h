#pragma once

#include <QString>

#include "ui/controls/QMControlButton.h"

namespace qm {
class DrawingContext;
}

// A flat dark segment of a toolbar group: a faint bezel, edge lines by side ("left" a light
// line, "right" a separator, "both" both), a named symbol ("settings", "retina", "add",
// "subtract", "export", "codearea", "libraryarea") and an optional title. Its state does not
// change the look, and it draws the same enabled or not.
class QMDarkSegmentedButton : public QMControlButton {

public:
    explicit QMDarkSegmentedButton(QWidget *parent = nullptr);

    QString segmentSide() const { return m_segmentSide; }
    void setSegmentSide(const QString &side)
    {
        m_segmentSide = side;
        update();
    }
    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol)
    {
        m_symbol = symbol;
        update();
    }

    QSize sizeHint() const override { return {32, 24}; }
    bool isFlipped() const override { return true; }
    void drawControl(qm::DrawingContext &context) const override;

    // The symbols, in their own space (origin at the cell's (6, 6), y down).
    static void drawSettingsSymbol(qm::DrawingContext &context);
    static void drawRetinaSymbol(qm::DrawingContext &context);
    static void drawAddSymbol(qm::DrawingContext &context);
    static void drawSubtractSymbol(qm::DrawingContext &context);
    static void drawExportSymbol(qm::DrawingContext &context);
    static void drawCodeAreaSymbol(qm::DrawingContext &context);
    static void drawLibraryAreaSymbol(qm::DrawingContext &context);

private:
    QString m_segmentSide;
    QString m_symbol;
};
