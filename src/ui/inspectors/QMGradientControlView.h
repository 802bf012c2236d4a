#pragma once

#include <functional>
#include <map>
#include <tuple>
#include <memory>
#include <vector>

#include <QPointer>

#include "platform/Image.h"
#include "platform/Rect.h"
#include "ui/controls/QMControlView.h"
#include "ui/controls/QMObjectController.h"
#include "ui/inspectors/QMColorPickerController.h"
#include "ui/inspectors/QMDragUndoGroup.h"

class QDrag;
class QMBinding;
class QMColorButton;
class QMGradient;
class QMGradientStep;

// The stops bar of a gradient: the gradient over a checkerboard, a round knob per stop on the
// lower edge, a small knob per gap (its midpoint) on the upper edge and ticks every twentieth.
// Stops and midpoints are dragged (one undo step per press), inserted by double click, lifted
// off to remove them, moved by arrow keys and removed by Delete. Geometry in the control's own
// y-up coordinates; the bar P is fixed when the control is made.
class QMGradientControlView : public QMControlView, public QMColorPickerDelegate {
public:
    explicit QMGradientControlView(const QRect &frame, QWidget *parent = nullptr);
    ~QMGradientControlView() override;

    // Follows the first gradient the controller's selection holds, and every change of it.
    void setGradientController(QMObjectController *controller);
    const std::shared_ptr<QMGradient> &gradient() const { return m_gradient; }
    void setGradient(const std::shared_ptr<QMGradient> &gradient);
    // Its selection is the selected stop.
    QMObjectController &colorsController() { return m_colorsController; }
    std::shared_ptr<QMGradientStep> selectedStop() const;
    void setColorButton(QMColorButton *button) { m_colorButton = button; }

    qm::Rect previewRect() const { return m_previewRect; }
    const std::vector<float> &tickerLocations() const { return m_tickerLocations; }
    qm::Point viewLocationFromGradientLocation(double location) const;
    double gradientLocationFromViewLocation(qm::Point p) const;
    qm::Rect rectForMainColor(const QMGradientStep &step) const;
    qm::Rect rectForLinearityStepWithIndex(int index) const;
    qm::Rect rectForLinearityColorWithLinearityLocation(double location) const;
    std::shared_ptr<QMGradientStep> mainColorAtViewLocation(qm::Point p) const;
    int locationIndexAtViewLocation(qm::Point p) const;
    void snapMouseLocationToMarks(double *x) const;
    // Between knobs inside the bar, where a double click inserts.
    bool showsAddCursorAt(qm::Point p) const;
    qm::Point viewPoint(QPointF widgetPoint) const { return {widgetPoint.x(), height() - widgetPoint.y()}; }

    const std::shared_ptr<QMGradientStep> &highlightedColor() const { return m_highlightedColor; }
    int highlitedLinearityStepIndex() const { return m_highlitedLinearityStepIndex; }
    const std::shared_ptr<QMGradientStep> &colorBeingDragged() const { return m_colorBeingDragged; }

    // A double click, or "Insert Color" at the point: a stop between knobs, the colour button
    // over a stop knob. Alt takes a new library colour equal to the bar there.
    void insertColorStepAt(qm::Point p, bool alt);
    void reverseColors();
    void deleteBackward();
    void willChangeColor(QMColorPickerController *picker) override;

    // Runs the drag of a lifted stop and answers where it ended (global); tests replace it.
    std::function<QPoint(QDrag *drag)> runDragSession;
    // The end of a lifted stop's drag: outside the control the stop goes.
    void dragSessionEndedAt(QPoint globalPoint);

    void drawControl(qm::DrawingContext &context, const qm::Rect &dirty) const override;
    // The knob of a stop, as the bar draws it.
    static void drawMainColorButton(qm::DrawingContext &context, qm::Rect frame, const qm::Color &color, bool selected,
                                    double opacity);
    static constexpr double kDragOffDistance = 5;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool event(QEvent *event) override;

private:
    void selectStop(const std::shared_ptr<QMGradientStep> &step);
    void moveStopTo(qm::Point p, bool shift);
    void moveLinearityTo(qm::Point p, bool shift);
    // By value: it clears the highlighted stop it is often handed.
    void liftOff(std::shared_ptr<QMGradientStep> step, QPoint globalPoint);
    void endPress();
    void updateCursor(qm::Point p);
    // Knobs are drawn once per look (colour, state, scale) and composited: a bar of many stops
    // redraws without a shadow blur per knob.
    void drawKnob(qm::DrawingContext &context, const qm::Rect &frame, const qm::Color &color, int kind, double opacity) const;
    void drawBar(qm::DrawingContext &context) const;
    // Everything the picture shows: size, scale, each stop's place, colour, selection and drag,
    // the midpoints and the highlighted one.
    std::vector<double> drawnState(double scale) const;

    qm::Rect m_previewRect;
    std::vector<float> m_tickerLocations;
    qm::Image m_tickers;
    mutable qm::Image m_checkerboard;
    mutable qm::Image m_picture;
    mutable std::vector<double> m_pictureState;
    mutable std::map<std::tuple<double, double, double, double, int, double, double>, qm::Image> m_knobImages;
    std::shared_ptr<QMGradient> m_gradient;
    QMObjectController m_colorsController;
    QMBinding *m_binding = nullptr;
    QPointer<QMColorButton> m_colorButton;
    std::shared_ptr<QMGradientStep> m_highlightedColor;
    int m_highlitedLinearityStepIndex = -1;
    std::shared_ptr<QMGradientStep> m_colorBeingDragged;
    QMDragUndoGroup m_pressGroup;
};
