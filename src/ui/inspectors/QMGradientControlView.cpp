/*
 * Shows a gradient as a bar with stop knobs on one edge and midpoint knobs on the other, and edits
 * it by mouse, keys, menu and drag. A press finds the knob under the pointer and opens an undo
 * group; moves write locations into the gradient, and endPress closes the group however the press
 * ends. A stop pulled far enough off the bar becomes a drag session and is removed if it ends
 * outside. Drawing goes through a cached picture, renewed when the gradient's drawn state changes.
 */
#include "ui/inspectors/QMGradientControlView.h"

#include <algorithm>
#include <cmath>

#include <QContextMenuEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

#include "artwork/QMArtworkCursor.h"
#include "artwork/QMIcons.h"
#include "artwork/QMStylebook.h"
#include "foundation/GradientAdditions.h"
#include "foundation/ImageAdditions.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMLibrary.h"
#include "platform/BezierPath.h"
#include "platform/DrawingContext.h"
#include "platform/qt/QtImage.h"
#include "theme/QMStyle.h"
#include "ui/controls/QMBinding.h"
#include "ui/controls/QMColorButton.h"
#include "ui/controls/QMCursorConversion.h"
#include "ui/inspectors/QMKnobGeometry.h"

namespace {

// The gradient's colour at a location, its stops blended linearly.
qm::Color colorAtLocation(const qm::Gradient &gradient, double location)
{
    // Locations before the first stop or after the last take that stop's colour. Between stops at
    // 0.2 and 0.6, location 0.3 gives t = 0.25, a quarter of the way to the second colour.
    const auto &colors = gradient.colors;
    if (colors.empty())
        return qm::Color::rgb(0, 0, 0);
    const std::vector<double> locations = qm::locations(gradient);
    if (location <= locations.front())
        return colors.front();
    for (std::size_t i = 1; i < colors.size() && i < locations.size(); ++i)
        if (location <= locations[i]) {
            // The test on span keeps two stops at the same place from dividing by zero.
            const double span = locations[i] - locations[i - 1];
            const double t = span > 0 ? (location - locations[i - 1]) / span : 1;
            return qm::interpolatedColorForColor1(colors[i - 1], colors[i], t);
        }
    return colors.back();
}

qm::Color stopColor(const QMGradientStep &step)
{
    return QMGradient::colorOfItem(step.color());
}

QMGradient::LinearityList reversed(const QMGradient::LinearityList &steps)
{
    return {steps.rbegin(), steps.rend()};
}

} // namespace

QMGradientControlView::QMGradientControlView(const QRect &frame, QWidget *parent) : QMControlView(parent)
{
    setObjectName(QStringLiteral("gradientControl"));
    setGeometry(frame);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAcceptDrops(true);
    // The 10 at each side lets a 20 wide knob at location 0 or 1 fit inside the view: at 0 it
    // spans x 0 to 20. The rectangle comes from the constructor's frame, and all knob geometry is
    // measured from it.
    m_previewRect = qm::Rect(0, 0, frame.width(), frame.height()).insetBy(10, 23);
    const qm::Rect p = m_previewRect;
    // The tick strip, drawn once.
    if (auto strip = qm::DrawingContext::makeBitmapForSize(qm::Size(p.size.width + 4, 6), 2)) {
        strip->setFillColor(QMStyle::tickersColor());
        // 21 marks divide the bar into steps of 5 percent, with every fifth one drawn larger. If
        // no bitmap can be made, m_tickers stays null and drawBar leaves the marks out.
        for (int i = 0; i <= 20; ++i) {
            const double side = i % 5 == 0 ? 2 : 1;
            strip->fillRect({std::ceil(i * p.size.width / 20), 3, side, side});
        }
        m_tickers = strip->takeImage();
    }
    // The same marks as offsets from the bar's left edge, for snapping with Shift.
    for (int i = 0; i <= 20; ++i)
        m_tickerLocations.push_back(float(i * p.size.width / 20));
}

QMGradientControlView::~QMGradientControlView()
{
    m_pressGroup.end();
}

void QMGradientControlView::setGradientController(QMObjectController *controller)
{
    // The old binding goes first because its callback holds the previous controller. A null
    // controller only unbinds; the gradient shown so far stays.
    delete m_binding;
    m_binding = nullptr;
    if (!controller)
        return;
    // The thumbnail changes with the gradient, its stops and their colours: undo and edits
    // made elsewhere reach the bar.
    m_binding = new QMBinding(this, controller, QMObjectController::selectionPrefix() + QStringLiteral("thumbnail"),
                              [this, controller](const qm::Value &) {
                                  const auto &selected = controller->selectedObjects();
                                  auto gradient = selected.empty() ? nullptr
                                                                   : std::dynamic_pointer_cast<QMGradient>(selected.front());
                                  // Only a different gradient goes through setGradient, which
                                  // resets the selected stop; a change within the same one just
                                  // repaints, so the selection survives edits and undo.
                                  if (gradient != m_gradient)
                                      setGradient(gradient);
                                  else
                                      update();
                              });
}

void QMGradientControlView::setGradient(const std::shared_ptr<QMGradient> &gradient)
{
    m_gradient = gradient;
    // The stop with the lowest location becomes selected. The delete paths call this with the same
    // gradient to replace a selection that has just been removed.
    const QMGradient::StepList sorted = gradient ? gradient->sortedMainColors() : QMGradient::StepList();
    selectStop(sorted.empty() ? nullptr : sorted.front());
    update();
}

std::shared_ptr<QMGradientStep> QMGradientControlView::selectedStop() const
{
    const auto &selected = m_colorsController.selectedObjects();
    return selected.empty() ? nullptr : std::dynamic_pointer_cast<QMGradientStep>(selected.front());
}

void QMGradientControlView::selectStop(const std::shared_ptr<QMGradientStep> &step)
{
    // The selection lives in m_colorsController alone, and selectedStop reads it back from there,
    // so there is no second copy to keep in step.
    m_colorsController.setSelectedObjects(step ? std::vector<std::shared_ptr<qm::KVObject>>{step}
                                               : std::vector<std::shared_ptr<qm::KVObject>>{});
    update();
}

// ---- Geometry ----

qm::Point QMGradientControlView::viewLocationFromGradientLocation(double location) const
{
    const qm::Rect &p = m_previewRect;
    return {p.origin.x + location * p.size.width, p.origin.y - 10};
}

double QMGradientControlView::gradientLocationFromViewLocation(qm::Point point) const
{
    const qm::Rect &p = m_previewRect;
    // The inverse of the x mapping above: on a bar 240 wide starting at x 10, x 70 gives 0.25.
    // Points beyond the ends give 0 or 1, and y plays no part.
    return std::clamp((point.x - p.origin.x) / p.size.width, 0.0, 1.0);
}

// Centred on the bar's edge at origin.y, so half of the 20 × 20 frame lies off the bar.
qm::Rect QMGradientControlView::rectForMainColor(const QMGradientStep &step) const
{
    const qm::Rect &p = m_previewRect;
    return {p.origin.x + step.location() * p.size.width - 10, p.origin.y - 10, 20, 20};
}

qm::Rect QMGradientControlView::rectForLinearityStepWithIndex(int index) const
{
    // Centred on the edge opposite the stops. The gradient turns the midpoint's share of its gap
    // into a location on the whole bar.
    const qm::Rect &p = m_previewRect;
    const double location = m_gradient ? m_gradient->gradientLocationForLinearityStepWithIndex(index) : 0;
    return {p.origin.x + location * p.size.width - 7, p.origin.y + p.size.height - 7, 14, 14};
}

qm::Rect QMGradientControlView::rectForLinearityColorWithLinearityLocation(double location) const
{
    const qm::Rect &p = m_previewRect;
    // The frame for drawing, not for hits: the 14 × 14 square is shifted by (-4, 4) and inset to
    // 12 × 12, then fitted to whole pixels to keep the knob sharp.
    const qm::Rect r = qm::Rect(p.origin.x + location * p.size.width - 7, p.origin.y + p.size.height - 7, 14, 14)
                           .offsetBy(-4, 4)
                           .insetBy(1, 1);
    return r.integral();
}

std::shared_ptr<QMGradientStep> QMGradientControlView::mainColorAtViewLocation(qm::Point point) const
{
    std::shared_ptr<QMGradientStep> found;
    if (!m_gradient)
        return found;
    // The hit area is a circle of diameter 14 within the 20 wide frame, so presses in the frame's
    // corners miss.
    for (const auto &step : m_gradient->mainColors())
        if (qmInscribedCircleContains(rectForMainColor(*step).insetBy(3, 3), point))
            found = step; // the last one wins where knobs overlap
    return found;
}

int QMGradientControlView::locationIndexAtViewLocation(qm::Point point) const
{
    if (!m_gradient)
        return -1;
    const int count = int(m_gradient->linearitySteps().size());
    // Here the first match wins, and the frame is grown to 16 × 16 to make the small knob easier
    // to hit. Index i means the gap between sorted stops i and i + 1.
    for (int i = 0; i < count; ++i)
        if (qmInscribedCircleContains(qmGrownRect(rectForLinearityStepWithIndex(i), 1), point))
            return i;
    return -1;
}

void QMGradientControlView::snapMouseLocationToMarks(double *x) const
{
    const double left = m_previewRect.origin.x;
    // Looks for the pair of neighbouring marks around x and takes the nearer one. With marks 12
    // apart, an offset of 7 goes to 12 and exactly 6 goes back to 0, as the left half is tested
    // first. Beyond the outer marks x is unchanged.
    for (std::size_t i = 1; i < m_tickerLocations.size(); ++i) {
        const double a = left + m_tickerLocations[i - 1];
        const double d = left + m_tickerLocations[i];
        const double h = (d - a) / 2;
        if (a <= *x && *x <= a + h) {
            *x = a;
            return;
        }
        if (d - h <= *x && *x <= d) {
            *x = d;
            return;
        }
    }
}

bool QMGradientControlView::showsAddCursorAt(qm::Point p) const
{
    // The same test as the first branch of insertColorStepAt, so the add cursor shows just where a
    // double click would try to insert.
    return !mainColorAtViewLocation(p) && locationIndexAtViewLocation(p) < 0 && m_previewRect.contains(p);
}

// ---- Editing ----

void QMGradientControlView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QMControlView::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const qm::Point p = viewPoint(event->position());
    // Opened before the first move, so a whole drag undoes in one step. A press on empty bar opens
    // a group too, which the release closes.
    m_pressGroup.begin(m_gradient ? m_gradient->undoManager() : nullptr);
    // Stops are tried before midpoints, so a stop wins where the two overlap.
    if (auto stop = mainColorAtViewLocation(p)) {
        m_highlightedColor = stop;
        m_colorBeingDragged = nullptr;
        selectStop(stop);
    } else if (const int index = locationIndexAtViewLocation(p); index >= 0) {
        m_highlitedLinearityStepIndex = index;
        update();
    }
}

void QMGradientControlView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Qt sends the second click as a double click instead of a press, so the group is opened here
    // as well; the release that follows closes it.
    m_pressGroup.begin(m_gradient ? m_gradient->undoManager() : nullptr);
    insertColorStepAt(viewPoint(event->position()), event->modifiers() & Qt::AltModifier);
}

void QMGradientControlView::mouseMoveEvent(QMouseEvent *event)
{
    const qm::Point p = viewPoint(event->position());
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (m_highlightedColor && (event->buttons() & Qt::LeftButton))
        moveStopTo(p, shift);
    else if (m_highlitedLinearityStepIndex >= 0 && (event->buttons() & Qt::LeftButton))
        moveLinearityTo(p, shift);
    else
        updateCursor(p);
    // The same distance and count test as in moveStopTo, so beyond this limit the stop no longer
    // slides but is lifted. With only two stops it never lifts and keeps sliding however far the
    // pointer goes.
    if (m_highlightedColor && m_gradient && p.y < m_previewRect.origin.y - 10 - kDragOffDistance
        && m_gradient->mainColors().size() >= 3 && (event->buttons() & Qt::LeftButton))
        liftOff(m_highlightedColor, event->globalPosition().toPoint());
}

void QMGradientControlView::moveStopTo(qm::Point p, bool shift)
{
    if (!m_gradient || (p.y < m_previewRect.origin.y - 10 - kDragOffDistance && m_gradient->mainColors().size() >= 3))
        return; // lifted off instead
    double x = p.x;
    if (shift)
        snapMouseLocationToMarks(&x);
    m_gradient->setLocationForColor(gradientLocationFromViewLocation({x, p.y}), m_highlightedColor);
    update();
}

void QMGradientControlView::moveLinearityTo(qm::Point p, bool shift)
{
    if (!m_gradient)
        return;
    // Linearity steps belong to gaps between stops in order of location, hence the sorted list.
    const QMGradient::StepList sorted = m_gradient->sortedMainColors();
    const int i = m_highlitedLinearityStepIndex;
    // The index was taken at the press, so it is checked against both lists again before use.
    if (i + 1 >= int(sorted.size()) || i >= int(m_gradient->linearitySteps().size()))
        return;
    // The stored location is a share of the gap, not of the bar: between stops at x 50 and 150, a
    // pointer at x 75 gives 0.25. Pointers beyond either stop are held at 0 or 1.
    const double a = viewLocationFromGradientLocation(sorted[i]->location()).x;
    const double b = viewLocationFromGradientLocation(sorted[i + 1]->location()).x;
    double x = p.x;
    if (shift)
        snapMouseLocationToMarks(&x);
    // Two stops at one place leave no gap to divide: right of them is 1, elsewhere 0.
    const double location = b == a ? (x > a ? 1 : 0) : std::clamp((x - a) / (b - a), 0.0, 1.0);
    m_gradient->linearitySteps()[i]->setLocation(location);
    update();
}

void QMGradientControlView::liftOff(std::shared_ptr<QMGradientStep> step, QPoint globalPoint)
{
    // The caller passes this very member, so step must be taken by value or it would become null
    // here. From now on moves no longer slide the stop, while m_colorBeingDragged fades its knob
    // and keeps focus loss and ungrab from ending the press.
    m_highlightedColor = nullptr;
    m_colorBeingDragged = step;
    update();
    auto *mime = new QMimeData();
    const qm::Color value = stopColor(*step);
    mime->setColorData(QColor::fromRgbF(float(value.red), float(value.green), float(value.blue), float(value.alpha)));
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    // Made at the screen's pixel ratio so the picture is sharp; the hot spot is its centre,
    // keeping the knob under the pointer.
    if (auto knob = qm::DrawingContext::makeBitmapForSize({20, 20}, devicePixelRatioF())) {
        drawMainColorButton(*knob, {0, 0, 20, 20}, value, true, 1);
        QPixmap picture = QPixmap::fromImage(qm::toQImage(knob->takeImage()));
        picture.setDevicePixelRatio(devicePixelRatioF());
        drag->setPixmap(picture);
        drag->setHotSpot(QPoint(10, 10));
    }
    // A set runDragSession takes the place of exec. Otherwise exec blocks until the drop, its
    // result is discarded by the comma, and the pointer's position then is the answer.
    const QPoint end = runDragSession ? runDragSession(drag)
                                      : (drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction), QCursor::pos());
    delete drag;
    dragSessionEndedAt(end);
    Q_UNUSED(globalPoint);
}

void QMGradientControlView::dragSessionEndedAt(QPoint globalPoint)
{
    // Where the drop ended decides, not what a destination did with the colour.
    const bool outside = !rect().contains(mapFromGlobal(globalPoint));
    // Removal leaves at least two stops. The gradient is checked again because it may have changed
    // while the session ran.
    if (outside && m_colorBeingDragged && m_gradient && m_gradient->mainColors().size() > 2) {
        const auto step = m_colorBeingDragged;
        m_gradient->removeColor(step);
        if (selectedStop() == step)
            setGradient(m_gradient);
    }
    m_colorBeingDragged = nullptr;
    // Only now is the group closed, so sliding the stop and removing it undo together.
    endPress();
}

void QMGradientControlView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        endPress();
}

// The common end of a press, reached from release, Escape, focus loss, ungrab and the end of a
// drag session. It may run twice for one press, as closing a closed group does nothing.
void QMGradientControlView::endPress()
{
    m_highlightedColor = nullptr;
    m_highlitedLinearityStepIndex = -1;
    m_pressGroup.end();
    update();
}

void QMGradientControlView::focusOutEvent(QFocusEvent *event)
{
    // A running drag session can take the focus away; the press then has to stay open until
    // dragSessionEndedAt.
    if (m_pressGroup.isOpen() && !m_colorBeingDragged)
        endPress();
    QMControlView::focusOutEvent(event);
}

bool QMGradientControlView::event(QEvent *event)
{
    // When the mouse grab is lost no release may follow, and the undo group would stay open.
    if (event->type() == QEvent::UngrabMouse && m_pressGroup.isOpen() && !m_colorBeingDragged)
        endPress();
    return QMControlView::event(event);
}

void QMGradientControlView::updateCursor(qm::Point p)
{
    if (showsAddCursorAt(p))
        setCursor(cursorFromArtwork(QMIcons::cursorAdd(devicePixelRatioF()), devicePixelRatioF()));
    else
        unsetCursor();
}

void QMGradientControlView::insertColorStepAt(qm::Point p, bool alt)
{
    if (!m_gradient)
        return;
    const auto stop = mainColorAtViewLocation(p);
    const int gap = locationIndexAtViewLocation(p);
    if (!stop && gap < 0 && m_previewRect.contains(p)) {
        const double location = gradientLocationFromViewLocation(p);
        QMLibrary *library = m_gradient->library();
        if (!library)
            return;
        // The new stop takes the gradient's colour at that point, so the gradient looks as it
        // did: a stop colour of that value where one exists, else a new library colour (always
        // a new one with Alt, to edit it on its own).
        const qm::Color here = m_gradient->nsGradient() ? colorAtLocation(*m_gradient->nsGradient(), location)
                                                        : qm::Color::rgb(0, 0, 0);
        QMLibraryItemPtr color;
        // Reuse needs an exactly equal colour value; if several stops match, the last one's colour
        // is taken.
        if (!alt)
            for (const auto &existing : m_gradient->mainColors())
                if (existing->color() && stopColor(*existing) == here)
                    color = existing->color();
        if (!color)
            color = library->addLibraryItem(QMColor::colorWithName(QStringLiteral("Gradient Color"), here, library));
        if (!color)
            return;
        auto step = QMGradientStep::gradientColorWithColor(color, location);
        if (m_gradient->addColor(step))
            selectStop(step);
    } else if (stop && gap < 0 && m_colorButton) {
        // A double click on a stop opens its colour through the colour button, as if that had been
        // clicked.
        m_colorButton->activate();
        emit m_colorButton->clicked();
    }
}

void QMGradientControlView::reverseColors()
{
    if (!m_gradient)
        return;
    // Turning the bar round mirrors each midpoint within its gap and also swaps the gaps: shares
    // of 0.3 and 0.5 become 0.7 and 0.5, and reversed 0.5 and 0.7.
    for (const auto &step : m_gradient->linearitySteps())
        step->setLocation(1 - step->location());
    m_gradient->setLinearitySteps(reversed(m_gradient->linearitySteps()));
    // A copy of the list, so reordering in the model cannot upset the loop.
    const QMGradient::StepList steps = m_gradient->mainColors(); // the model may reorder as they move
    for (const auto &step : steps)
        m_gradient->setLocationForColor(1 - step->location(), step);
    update();
}

void QMGradientControlView::deleteBackward()
{
    const auto stop = selectedStop();
    // Two stops are the least a gradient keeps, so Delete does nothing then. After a removal,
    // setGradient selects the first remaining stop.
    if (stop && m_gradient && m_gradient->mainColors().size() > 2 && m_gradient->removeColor(stop))
        setGradient(m_gradient);
    update();
}

void QMGradientControlView::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
        deleteBackward();
        return;
    }
    // Ends the press but takes nothing back: the stop stays where the drag has brought it. Without
    // an open press, Escape goes to the base class.
    if (key == Qt::Key_Escape && m_pressGroup.isOpen()) {
        endPress();
        return;
    }
    if (key != Qt::Key_Left && key != Qt::Key_Right) {
        QMControlView::keyPressEvent(event);
        return;
    }
    const auto stop = selectedStop();
    if (!stop || !m_gradient)
        return;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool alt = event->modifiers() & Qt::AltModifier;
    // 0.001 of the bar per key, 0.005 with Shift and 0.05 with Shift and Alt; Alt alone changes
    // nothing.
    const double step = shift ? (alt ? 0.05 : 0.005) : 0.001;
    m_gradient->setLocationForColor(stop->location() + (key == Qt::Key_Left ? -step : step), stop);
    update();
}

void QMGradientControlView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(QStringLiteral("Contextual Menu"), this);
    QAction *insert = menu.addAction(QStringLiteral("Insert Color"));
    QAction *reverse = menu.addAction(QStringLiteral("Reverse Colors"));
    QAction *chosen = menu.exec(event->globalPos());
    // Opened only after the menu has closed, so no group is open while the menu runs its event
    // loop. It closes itself at the end of the scope, also when the menu was dismissed and nothing
    // is done.
    QMDragUndoGroup group;
    group.begin(m_gradient ? m_gradient->undoManager() : nullptr);
    if (chosen == insert)
        insertColorStepAt(viewPoint(mapFromGlobal(QCursor::pos())), QGuiApplication::keyboardModifiers() & Qt::AltModifier);
    else if (chosen == reverse)
        reverseColors();
}

void QMGradientControlView::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasColor())
        event->acceptProposedAction();
}

void QMGradientControlView::dropEvent(QDropEvent *event)
{
    // A stop dropped back stays; a colour from elsewhere changes nothing.
    event->acceptProposedAction();
}

void QMGradientControlView::willChangeColor(QMColorPickerController *)
{
    const auto stop = selectedStop();
    QMColor *color = stop ? QMColor::asColor(stop->color()) : nullptr;
    if (!color || !m_gradient)
        return;
    // A plain, editable colour with fewer than two uses can be edited in place. For others the
    // stop first gets a library colour of its own, so the edit does not spread to other users of
    // the shared one.
    if (!color->isDerived() && color->isEditable() && color->numberOfUses() < 2)
        return;
    if (QMLibrary *library = m_gradient->library()) {
        auto fresh = QMColor::colorWithName(QStringLiteral("%1 Color").arg(m_gradient->name()), qm::Color::rgb(0, 0, 0),
                                            library);
        stop->setColor(library->addLibraryItem(fresh));
    }
}

// ---- Drawing ----

void QMGradientControlView::drawMainColorButton(qm::DrawingContext &c, qm::Rect frame, const qm::Color &color,
                                                bool selected, double opacity)
{
    // Growing by 2.5 on each side takes a 20 wide frame to 25, and its white disc from 12 to 17.
    if (selected)
        frame = qmGrownRect(frame, 2.5);
    c.saveGState();
    c.setAlpha(opacity);
    // Composed as one layer, so a half faded knob does not show its stacked discs through one
    // another.
    c.beginTransparencyLayer();
    const qm::Rect outer = frame.insetBy(4, 4);
    c.saveGState();
    c.setShadow(QMStylebook::exportIconShadow());
    c.setFillColor(qm::Color::white(1));
    c.fillPath(qm::BezierPath::oval(outer));
    c.restoreGState();
    c.setLineWidth(0.5);
    c.setStrokeColor(qm::Color::white(0.3));
    c.strokePath(qm::BezierPath::oval(outer));
    const qm::Rect disc = frame.insetBy(6, 6);
    c.setFillColor(qm::Color::white(1));
    c.fillPath(qm::BezierPath::oval(disc));
    if (color.alpha < 1) {
        // Black above the diagonal from lower left to upper right, so transparency shows.
        c.saveGState();
        c.clipToPath(qm::BezierPath::oval(disc));
        qm::BezierPath half;
        const qm::Rect big = qmGrownRect(disc, 2);
        half.moveTo({big.origin.x, big.origin.y});
        half.lineTo({big.origin.x + big.size.width, big.origin.y + big.size.height});
        half.lineTo({big.origin.x, big.origin.y + big.size.height});
        half.closePath();
        c.setFillColor(qm::Color::white(0));
        c.fillPath(half);
        c.restoreGState();
    }
    c.setFillColor(color);
    c.fillPath(qm::BezierPath::oval(disc));
    // Two ovals in one path with the even-odd rule fill only the band between them and leave the
    // colour disc untouched.
    qm::BezierPath ring = qm::BezierPath::oval(frame.insetBy(4.5, 4.5));
    ring.append(qm::BezierPath::oval(disc));
    c.setFillColor(QMStyle::colorGradientButton());
    c.fillPath(ring, qm::WindingRule::EvenOdd);
    c.setStrokeColor(QMStyle::controlBorder());
    c.strokePath(qm::BezierPath::oval(frame.insetBy(6.5, 6.5)));
    c.endTransparencyLayer();
    c.restoreGState();
}

void QMGradientControlView::drawKnob(qm::DrawingContext &c, const qm::Rect &frame, const qm::Color &color, int kind,
                                     double opacity) const
{
    // kind: 0 stop, 1 selected stop, 2 midpoint, 3 highlighted midpoint.
    constexpr double kMargin = 8;
    const double scale = c.scale();
    // Scale is part of the key, so moving to a screen of another density makes new images instead
    // of stretching old ones.
    const auto key = std::make_tuple(color.red, color.green, color.blue, color.alpha, kind, opacity, scale);
    auto found = m_knobImages.find(key);
    if (found == m_knobImages.end()) {
        // Dragging through colours adds a new key for each shade; emptying the whole cache past
        // this size bounds its memory at the cost of redrawing the knobs in use.
        if (m_knobImages.size() > 1024)
            m_knobImages.clear();
        const qm::Size size(frame.size.width + 2 * kMargin, frame.size.height + 2 * kMargin);
        qm::Image picture;
        if (auto knob = qm::DrawingContext::makeBitmapForSize(size, scale)) {
            const qm::Rect at(kMargin, kMargin, frame.size.width, frame.size.height);
            if (kind < 2)
                drawMainColorButton(*knob, at, color, kind == 1, opacity);
            else
                QMStylebook::drawLinearityStop(*knob, at, color, kind == 3);
            picture = knob->takeImage();
        }
        found = m_knobImages.emplace(key, picture).first;
    }
    if (!found->second.isNull())
        c.drawImage(qmGrownRect(frame, kMargin), found->second);
}

std::vector<double> QMGradientControlView::drawnState(double scale) const
{
    // A flat list of numbers that drawControl compares with the last one. Anything of the gradient
    // or the press that drawBar comes to show must be added here, or the old picture stays on
    // screen.
    std::vector<double> state{scale, double(width()), double(height()), double(m_highlitedLinearityStepIndex)};
    if (!m_gradient)
        return state;
    const auto selected = selectedStop();
    const QMGradient::StepList sorted = m_gradient->sortedMainColors();
    state.reserve(state.size() + sorted.size() * 7 + m_gradient->linearitySteps().size());
    for (const auto &step : sorted) {
        const qm::Color color = stopColor(*step);
        state.insert(state.end(), {step->location(), color.red, color.green, color.blue, color.alpha,
                                   double(step == selected), double(step == m_colorBeingDragged)});
    }
    // A midpoint's place follows from its neighbours' (above) and its own share of the gap.
    for (const auto &step : m_gradient->linearitySteps())
        state.push_back(step->location());
    return state;
}

void QMGradientControlView::drawControl(qm::DrawingContext &c, const qm::Rect &) const
{
    // The whole picture is drawn again only when what it shows changed: a redraw of an
    // unchanged bar (a neighbour's repaint, a window expose) is one image.
    std::vector<double> state = drawnState(c.scale());
    if (m_picture.isNull() || state != m_pictureState) {
        // Emptied first, so that if no bitmap can be made the bar is drawn directly rather than
        // shown stale.
        m_picture = qm::Image();
        if (auto picture = qm::DrawingContext::makeBitmapForSize(bounds().size, c.scale())) {
            drawBar(*picture);
            m_picture = picture->takeImage();
        }
        m_pictureState = std::move(state);
    }
    if (m_picture.isNull())
        drawBar(c);
    else
        c.drawImage(bounds(), m_picture);
}

void QMGradientControlView::drawBar(qm::DrawingContext &c) const
{
    const qm::Rect &p = m_previewRect;
    c.setFillColor(qm::Color::white(1));
    c.fillPath(qm::BezierPath::roundedRect(qmGrownRect(p, 2), 5, 5));
    // Made on first use and kept for later redraws.
    if (m_checkerboard.isNull())
        m_checkerboard = qm::checkerboardImageWithSize(8);
    c.saveGState();
    c.clipToPath(qm::BezierPath::roundedRect(p, 3, 3));
    c.drawTiledImage({p.origin.x, p.origin.y, 8, 8}, m_checkerboard);
    c.restoreGState();
    if (m_gradient && m_gradient->nsGradient()) {
        const qm::Rect bar = qmGrownRect(p, 1);
        c.saveGState();
        c.clipToPath(qm::BezierPath::roundedRect(bar, 4, 4));
        // Runs horizontally at mid height. The two flags carry the end colours outwards, so a
        // first stop at 0.2 leaves no bare checkerboard to its left.
        c.drawLinearGradient(*m_gradient->nsGradient(), {bar.origin.x, bar.midY()},
                             {bar.origin.x + bar.size.width, bar.midY()},
                             qm::GradientDrawsBeforeStartLocation | qm::GradientDrawsAfterEndLocation);
        c.restoreGState();
    }
    c.setLineWidth(1);
    c.setStrokeColor(QMStyle::gradientFrameColor());
    // Moved out by half a pixel, so the 1 wide line lies just outside the bar on whole pixels.
    c.strokePath(qm::BezierPath::roundedRect({p.origin.x - 0.5, p.origin.y - 0.5, p.size.width + 1, p.size.height + 1}, 3, 3));

    if (m_gradient) {
        const auto selected = selectedStop();
        const QMGradient::StepList sorted = m_gradient->sortedMainColors();
        for (const auto &step : sorted)
            drawKnob(c, rectForMainColor(*step), stopColor(*step), step == selected ? 1 : 0,
                     step == m_colorBeingDragged ? 0.5 : 1);
        // Bounded by both lists: three stops have two gaps, and a gap without a linearity step
        // gets no knob. The knob is filled with the even mix of its two neighbours.
        for (std::size_t i = 0; i + 1 < sorted.size() && i < m_gradient->linearitySteps().size(); ++i) {
            const qm::Color gap = qm::interpolatedColorForColor1(stopColor(*sorted[i]), stopColor(*sorted[i + 1]), 0.5);
            drawKnob(c, rectForLinearityColorWithLinearityLocation(m_gradient->gradientLocationForLinearityStepWithIndex(int(i))),
                     gap, int(i) == m_highlitedLinearityStepIndex ? 3 : 2, 1);
        }
    }
    if (!m_tickers.isNull()) {
        // Must equal the size the strip was made with in the constructor, or the marks would be
        // stretched; the one strip serves both sides of the bar.
        const qm::Size size(p.size.width + 4, 6);
        c.drawImage({p.origin.x - 1, 8, size.width, size.height}, m_tickers);
        c.drawImage({p.origin.x - 1, p.origin.y + p.size.height + 8, size.width, size.height}, m_tickers);
    }
}
