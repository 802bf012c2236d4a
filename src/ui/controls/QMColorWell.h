#pragma once

#include "platform/Color.h"
#include "ui/controls/QMControlView.h"

// A colour well that can be told to ignore clicks (acceptClick) and never to take the keyboard
// focus (respond); both are off until set. An accepted click or key sends activated().
class QMColorWell : public QMControlView {
    Q_OBJECT

public:
    explicit QMColorWell(QWidget *parent = nullptr);

    bool respond() const { return m_respond; }
    void setRespond(bool respond);
    bool acceptClick() const { return m_acceptClick; }
    void setAcceptClick(bool accept) { m_acceptClick = accept; }
    qm::Color color() const { return m_color; }
    void setColor(const qm::Color &color);

    void drawControl(qm::DrawingContext &context, const qm::Rect &dirty) const override;

signals:
    void activated();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_respond = false;
    bool m_acceptClick = false;
    qm::Color m_color{1, 1, 1, 1};
};
