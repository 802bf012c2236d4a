#pragma once

#include <vector>

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>

class QMColorPickerMagnifier;
class QMMagnifierView;

// The eyedropper's window: 288 × 288 points, frameless and above everything, centred on the
// pointer. It grabs the pointer and the keyboard while open, so it follows the pointer over
// other applications and gets the click and Escape. The screen is read from a snapshot taken
// before the window maps (so it never sees itself); each move crops the 32-point square around
// the pointer from it at the screen's pixel ratio.
class QMMagnifierWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSide = 288;
    static constexpr int kCaptureSide = 32;

    explicit QMMagnifierWindow(QMColorPickerMagnifier *magnifier);
    ~QMMagnifierWindow() override;

    // Snapshots the screens, shows the window at the pointer and grabs the input.
    void open();
    // After a click: flies to the picker button in 0.2 s, then closes; after Escape: at once.
    void closeMagnifier();
    // Follows a pointer position (global, y down): moves and recaptures.
    void updatePosition(QPoint globalPointer);

    QMMagnifierView *magnifierView() const { return m_view; }
    const QImage &capturedImage() const { return m_captured; }
    // The screen under the pointer (global, y down) and its pixel ratio.
    QRect finalFrame() const { return m_finalFrame; }
    double finalBackingScaleFactor() const { return m_finalScale; }
    QPoint finalLocation() const { return m_finalLocation; }
    bool wasClosedByMouseDown() const { return m_wasClosedByMouseDown; }
    // The pointer and keyboard are ours: moves and clicks anywhere come here.
    bool hasGrabbedInput() const { return m_grabbed; }
    // Where the closing flight ends (global, y down).
    QRect flightTarget() const;

signals:
    // The window is about to close, at its last place.
    void aboutToClose();

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void capture();
    void finishClosing();

    QMColorPickerMagnifier *m_magnifier;
    QMMagnifierView *m_view;
    bool m_wasClosedByMouseDown = false;
    bool m_closing = false;
    bool m_grabbed = false;
    // The screens as they were before the window showed, with their global frames.
    struct Snapshot {
        QRect frame;
        QImage pixels;
    };
    std::vector<Snapshot> m_snapshots;
    QImage m_captured;
    QRect m_finalFrame;
    double m_finalScale = 1;
    QPoint m_finalLocation;
};
