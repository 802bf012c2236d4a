#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/Rect.h"
#include "platform/AttributedString.h"
#include "platform/Font.h"
#include "ui/inspectors/QMInspectorClickForwarder.h"

namespace qm {
class DrawingContext;
}

// A caption of the inspector. With a click delegate it is part of that button: pressing it
// highlights the button and releasing it clicks the button once, so a check box and its
// caption act as one control.
class QMInspectorLabelText : public QWidget {

public:
    explicit QMInspectorLabelText(const QString &text = QString(), QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    qm::TextAlignment alignment() const { return m_alignment; }
    void setAlignment(qm::TextAlignment alignment);
    QAbstractButton *clickDelegate() const { return m_clickDelegate; }
    void setClickDelegate(QAbstractButton *button) { m_clickDelegate = button; }

    // The caption's drawing, in flipped view coordinates: the title 1 point below the frame's
    // title rectangle, in the label font and the static text colour.
    static void drawLabelText(qm::DrawingContext &context, const qm::Rect &frame, const QString &title,
                              qm::TextAlignment alignment);
    // The size of the label font: the artwork's, no smaller than the platform's small text.
    static double labelFontSize();

protected:
    // The title from the rectangle's top, in the static text colour.
    static void drawTitleText(qm::DrawingContext &context, const qm::Rect &rect, const QString &title,
                              const qm::Font &font, qm::TextAlignment alignment);
    virtual bool isFlipped() const { return true; }
    virtual void drawTitle(qm::DrawingContext &context, const qm::Rect &frame) const;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_text;
    qm::TextAlignment m_alignment = qm::TextAlignment::Left;
    QPointer<QAbstractButton> m_clickDelegate;
    QMInspectorClickForwarder m_forwarder;
};
