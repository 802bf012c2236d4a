#pragma once

#include "ui/controls/QMControlView.h"

// The application's icon scaled into the bounds: the application's window icon, or the
// artwork's large picture while the application has none.
class QMIconView : public QMControlView {

public:
    explicit QMIconView(QWidget *parent = nullptr);

    static constexpr double kArtworkSide = 1024;

    void drawControl(qm::DrawingContext &context, const qm::Rect &dirty) const override;
};
