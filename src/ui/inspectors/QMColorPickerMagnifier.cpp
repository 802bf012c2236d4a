/*
 * Runs one pick at a time: show opens a fresh window, a click or a cancel comes back through
 * didPickColor or magnifierCanceled, and the delegate hears of each stage.
 */
#include "ui/inspectors/QMColorPickerMagnifier.h"

#include <QGuiApplication>

#include "ui/inspectors/QMMagnifierWindow.h"

QMColorPickerMagnifier::QMColorPickerMagnifier(QObject *parent) : QObject(parent) {}

QMColorPickerMagnifier::~QMColorPickerMagnifier()
{
    delete m_window.data();
}

bool QMColorPickerMagnifier::isScreenCaptureAvailable()
{
    // Wayland lets no client read the screen; the offscreen and X11 platforms do.
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void QMColorPickerMagnifier::setPickedComponents(double r, double g, double b)
{
    m_r = r;
    m_g = g;
    m_b = b;
}

QMMagnifierWindow *QMColorPickerMagnifier::magnifierWindow() const
{
    return m_window;
}

bool QMColorPickerMagnifier::isOpen() const
{
    return m_window && m_window->isVisible();
}

void QMColorPickerMagnifier::show(QWidget *button)
{
    if (button)
        m_pickerButton = button;
    // Any earlier window goes first, so at most one exists; on the first call the pointer is null
    // and the delete does nothing.
    delete m_window.data();
    m_window = new QMMagnifierWindow(this);
    m_window->open();
    if (m_delegate)
        m_delegate->didOpenMagnifier(this);
}

void QMColorPickerMagnifier::closeMagnifier()
{
    if (m_window)
        m_window->closeMagnifier();
    if (m_delegate)
        m_delegate->didCloseMagnifier(this);
}

void QMColorPickerMagnifier::didPickColor()
{
    // A refusal from canCloseMagnifier, or live mode, leaves the window open for another pick;
    // without a delegate only live mode does.
    if (m_delegate) {
        m_delegate->userPickedColor(this);
        if (!m_delegate->canCloseMagnifier(this))
            return;
    }
    if (m_liveMode)
        return;
    closeMagnifier();
}

void QMColorPickerMagnifier::magnifierCanceled()
{
    closeMagnifier();
}
