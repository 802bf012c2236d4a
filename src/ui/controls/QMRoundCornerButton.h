#pragma once

#include <QString>

#include "ui/controls/QMControlButton.h"

// One of four buttons in a 2 × 2 grid that pick which corners of a rounded rectangle are
// rounded: it shows its own corner ("lt", "rt", "lb", "rb", top as drawn), rounded by 6 when
// on. Another name shows the doubled rectangle untranslated.
class QMRoundCornerButton : public QMControlButton {

public:
    explicit QMRoundCornerButton(QWidget *parent = nullptr);

    QString corner() const { return m_corner; }
    void setCorner(const QString &corner)
    {
        m_corner = corner;
        update();
    }
    QSize sizeHint() const override { return {24, 24}; }
    bool isFlipped() const override { return true; }
    void drawControl(qm::DrawingContext &context) const override;

private:
    QString m_corner = QStringLiteral("lt");
};
