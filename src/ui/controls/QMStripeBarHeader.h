#pragma once

#include <QString>

#include "ui/controls/QMControlView.h"

// A striped section header with a title ("Title" until set).
class QMStripeBarHeader : public QMControlView {

public:
    using QMControlView::QMControlView;
    QString title() const { return m_title; }
    void setTitle(const QString &title)
    {
        m_title = title;
        update();
    }
    void drawControl(qm::DrawingContext &context, const qm::Rect &dirty) const override;

private:
    QString m_title = QStringLiteral("Title");
};
