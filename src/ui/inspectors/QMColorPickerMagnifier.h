#pragma once

#include <QObject>
#include <QPointer>

#include "platform/Color.h"

class QMColorPickerMagnifier;
class QMMagnifierWindow;
class QWidget;

// The host of an eyedropper: hears the opening, the pick and the closing.
class QMColorPickerMagnifierDelegate {
public:
    virtual ~QMColorPickerMagnifierDelegate() = default;
    virtual void didOpenMagnifier(QMColorPickerMagnifier *magnifier) = 0;
    // Read r, g, b and colorSpace now.
    virtual void userPickedColor(QMColorPickerMagnifier *magnifier) = 0;
    virtual bool canCloseMagnifier(QMColorPickerMagnifier *magnifier) = 0;
    virtual void didCloseMagnifier(QMColorPickerMagnifier *magnifier) = 0;
};

// The eyedropper: opens a magnifier window that follows the pointer over the whole screen,
// shows the pixels around it enlarged and takes the framed pixel's colour on a click (Escape
// cancels). A new window for each pick.
class QMColorPickerMagnifier : public QObject {

public:
    explicit QMColorPickerMagnifier(QObject *parent = nullptr);
    ~QMColorPickerMagnifier() override;

    // Screen capture is possible here (not under Wayland, where no client may read the screen).
    static bool isScreenCaptureAvailable();

    bool liveMode() const { return m_liveMode; }
    void setLiveMode(bool live) { m_liveMode = live; }
    double r() const { return m_r; }
    double g() const { return m_g; }
    double b() const { return m_b; }
    void setPickedComponents(double r, double g, double b);
    qm::ColorSpace colorSpace() const { return m_colorSpace; }
    QWidget *pickerButton() const { return m_pickerButton; }
    void setPickerButton(QWidget *button) { m_pickerButton = button; }
    void setDelegate(QMColorPickerMagnifierDelegate *delegate) { m_delegate = delegate; }
    QMMagnifierWindow *magnifierWindow() const;
    bool isOpen() const;

    // Opens the window at the pointer and tells the delegate.
    void show(QWidget *button);
    // Tells the window to close (flying to the button after a click), then tells the delegate.
    void closeMagnifier();
    // From the window: a click took the colour, or Escape cancelled.
    void didPickColor();
    void magnifierCanceled();

private:
    bool m_liveMode = false;
    double m_r = 0, m_g = 0, m_b = 0;
    qm::ColorSpace m_colorSpace = qm::ColorSpace::DeviceRGB;
    QPointer<QWidget> m_pickerButton;
    QMColorPickerMagnifierDelegate *m_delegate = nullptr;
    QPointer<QMMagnifierWindow> m_window;
};
