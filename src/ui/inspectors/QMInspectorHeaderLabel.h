#pragma once

#include "ui/inspectors/QMInspectorLabelText.h"

// The title of a header drawn as the interface pictures draw it; a click on it is a click of
// its target button (highlighted while the mouse is down).
class QMInspectorHeaderLabel : public QMInspectorLabelText {

public:
    explicit QMInspectorHeaderLabel(const QString &text = QString(), QWidget *parent = nullptr);

    QAbstractButton *target() const { return clickDelegate(); }
    void setTarget(QAbstractButton *button) { setClickDelegate(button); }

protected:
    bool isFlipped() const override { return false; }
    void drawTitle(qm::DrawingContext &context, const qm::Rect &frame) const override;
};
