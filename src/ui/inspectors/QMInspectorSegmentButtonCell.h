#pragma once

#include <QPointer>
#include <QString>

#include "ui/controls/QMControlButton.h"

// One segment of a row of inspector buttons. Off, it sits in the header gradient and draws
// the separator line at its right edge while its right-hand neighbour is off too; on, it is
// pressed in. Each segment tells its left neighbour whether to draw that separator, so the line
// between two segments follows the right one's state. A disabled segment fades as one layer.
class QMInspectorSegmentButtonCell : public QMControlButton {

public:
    explicit QMInspectorSegmentButtonCell(QWidget *parent = nullptr);

    bool hasLeftSeparator() const { return m_hasLeftSeparator; }
    void setHasLeftSeparator(bool on);
    QString segmentType() const { return m_segmentType; }
    void setSegmentType(const QString &type) { m_segmentType = type; }
    QMInspectorSegmentButtonCell *leftAdjacentCell() const { return m_leftAdjacentCell; }
    void setLeftAdjacentCell(QMInspectorSegmentButtonCell *cell);

    bool isFlipped() const override { return true; }
    void drawControl(qm::DrawingContext &context) const override;

private:
    // The left neighbour draws the separator between us while this segment is off.
    void tellLeftNeighbour() const;

    bool m_hasLeftSeparator = false;
    QString m_segmentType;
    QPointer<QMInspectorSegmentButtonCell> m_leftAdjacentCell;
};
