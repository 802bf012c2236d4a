#pragma once

#include <cmath>
#include <cstdlib>
#include <functional>

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QWidget>

#include <map>

#include "platform/DrawingContext.h"
#include "platform/KVObject.h"
#include "platform/Point.h"
#include "ui/controls/QMControlDrawing.h"
#include "ui/controls/QMMenuAdditions.h"

namespace qmtest {

// A mouse event sent to the widget itself, at a point of the widget (pixels, y down).
inline void sendMouse(QWidget *widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons = Qt::LeftButton,
                      Qt::KeyboardModifiers modifiers = {})
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, type == QEvent::MouseButtonRelease ? Qt::NoButton : buttons,
                      modifiers);
    QApplication::sendEvent(widget, &event);
}

// Press at from, move through the points (each relative to from, y up as the screen's y is
// read), release at the last.
inline void dragBy(QWidget *widget, QPointF from, std::initializer_list<QPointF> steps)
{
    sendMouse(widget, QEvent::MouseButtonPress, from);
    QPointF at = from;
    for (QPointF step : steps) {
        at = from + QPointF(step.x(), -step.y());
        sendMouse(widget, QEvent::MouseMove, at);
    }
    sendMouse(widget, QEvent::MouseButtonRelease, at);
}

// The picture a draw function makes in a view of that size at scale 1.
inline QImage controlPicture(qm::Size size, bool flipped, const QMControlDrawing::Draw &draw)
{
    return QMControlDrawing::render(size, 1, flipped, draw).convertToFormat(QImage::Format_ARGB32);
}

// The pixel of a picture at a point of the view, y up.
inline QRgb pixelUp(const QImage &image, double x, double y)
{
    return image.pixel(int(std::floor(x)), image.height() - 1 - int(std::floor(y)));
}

// The share of pixels of two pictures that differ by more than the tolerance in any channel,
// alpha included; 1 for pictures of different sizes.
inline double differingShare(const QImage &a0, const QImage &b0, int tolerance)
{
    const QImage a = a0.convertToFormat(QImage::Format_ARGB32), b = b0.convertToFormat(QImage::Format_ARGB32);
    if (a.size() != b.size() || a.isNull())
        return 1;
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            differing += std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                         std::abs(qBlue(p) - qBlue(q)) > tolerance || std::abs(qAlpha(p) - qAlpha(q)) > tolerance;
        }
    return double(differing) / (double(a.width()) * a.height());
}

// The screen point (y up) of a widget point (y down).
inline qm::Point screenPointOf(QWidget *widget, QPointF at)
{
    const QPointF global = widget->mapToGlobal(at);
    return {global.x(), -global.y()};
}

// A menu of titled items with tags.
inline QMenu *menuOf(std::initializer_list<std::pair<const char *, int>> items)
{
    auto *menu = new QMenu;
    for (const auto &[title, tag] : items)
        setMenuItemTag(menu->addAction(QString::fromLatin1(title)), tag);
    return menu;
}

// A selected object with free keys that counts what is written to each.
class SelectionStub : public qm::KVObject {
public:
    qm::Value valueForUndefinedKey(const QString &key) const override
    {
        auto found = values.find(key);
        return found == values.end() ? qm::Value() : found->second;
    }
    void setValueForUndefinedKey(const qm::Value &value, const QString &key) override
    {
        willChangeValueForKey(key);
        values[key] = value;
        ++writes[key];
        didChangeValueForKey(key);
    }
    std::map<QString, qm::Value> values;
    std::map<QString, int> writes;
};

} // namespace qmtest
