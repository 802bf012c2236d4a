#pragma once

#include "ui/inspectors/QMInspectorLabelText.h"

// The title of a section inside its box: bold, in the system size, 6.5 points in.
class QMInspectorSectionText : public QMInspectorLabelText {
    Q_OBJECT

public:
    explicit QMInspectorSectionText(const QString &text = QString(), QWidget *parent = nullptr);

    static void drawSectionText(qm::DrawingContext &context, const qm::Rect &frame, const QString &title,
                                qm::TextAlignment alignment);

protected:
    void drawTitle(qm::DrawingContext &context, const qm::Rect &frame) const override;
};
