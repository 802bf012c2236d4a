#pragma once

#include <vector>

#include <QPointer>

#include "ui/controls/QMControlView.h"

class QMBinding;
class QMObjectController;
class QMStringButton;

// Shows and edits how the selected graphics follow their frame: the shape in the middle, four
// springs to the sides and, in shape mode, a width and a height spring inside the shape. A
// click anywhere picks the nearest spring, which toggles when the button goes up inside the
// picture. The picture turns by the group rotation; clicks are turned back before they are
// read. Hidden while the selection does not follow frames (frame compatibility 0).
class QMStringButtonView : public QMControlView {

public:
    explicit QMStringButtonView(QWidget *parent = nullptr);
    ~QMStringButtonView() override;

    // Binds enabled to the key path, and rotation and frame compatibility to the selection; the
    // bindings live as long as their owner (the view when none is given).
    void bind(QMObjectController *target, const QString &enabledKeyPath, QObject *owner = nullptr);

    bool isShapeView() const { return m_shapeView; }
    void setShapeView(bool on);
    int frameCompatibility() const { return m_frameCompatibility; }
    void setFrameCompatibility(int compatibility);
    // Degrees, counter-clockwise.
    double rotation() const { return m_rotation; }
    void setRotation(double degrees);

    QMStringButton *leftButton() const { return m_left; }
    QMStringButton *rightButton() const { return m_right; }
    QMStringButton *topButton() const { return m_top; }
    QMStringButton *bottomButton() const { return m_bottom; }
    QMStringButton *widthButton() const { return m_width; }
    QMStringButton *heightButton() const { return m_height; }

    qm::Rect innerShapeRect() const { return bounds().insetBy(16.5, 16.5); }
    bool isShapeMode() const { return m_shapeView && m_frameCompatibility != 1; }
    void configureButtons();
    // The spring a press at that view point (y up, unturned picture) picks.
    QMStringButton *buttonForPoint(qm::Point p) const;

    void drawControl(qm::DrawingContext &context, const qm::Rect &dirty) const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Bindings another owner keeps call back into this control: they go with it.
    std::vector<QPointer<QMBinding>> m_bindings;
    qm::Point unturned(qm::Point p) const;
    bool insideBounds(const QMouseEvent *event) const;

    bool m_shapeView = true;
    int m_frameCompatibility = 2;
    double m_rotation = 0;
    QMStringButton *m_left;
    QMStringButton *m_right;
    QMStringButton *m_top;
    QMStringButton *m_bottom;
    QMStringButton *m_width;
    QMStringButton *m_height;
    QPointer<QMStringButton> m_tracked;
};
