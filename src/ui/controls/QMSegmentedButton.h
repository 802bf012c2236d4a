#pragma once

#include <QString>

#include "ui/controls/QMControlButton.h"

// One button of a row that looks segmented: a light bezel rounded on its side of the group
// ("left", "right"; "middle" and anything else plain) with a text-alignment icon for left,
// middle and right. It behaves as a radio segment: while on it ignores clicks and keys.
class QMSegmentedButton : public QMControlButton {

public:
    explicit QMSegmentedButton(QWidget *parent = nullptr);

    QString segmentSide() const { return m_segmentSide; }
    void setSegmentSide(const QString &side)
    {
        m_segmentSide = side;
        update();
    }
    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol) { m_symbol = symbol; }

    QSize sizeHint() const override { return {34, 24}; }
    void drawControl(qm::DrawingContext &context) const override;
    // The bezel shape of a side in a frame of that size.
    static qm::Rect shapeRect(const QString &side, qm::Size size);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void nextCheckState() override;

private:
    QString m_segmentSide;
    QString m_symbol;
};
