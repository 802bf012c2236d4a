/*
 * Draws the program's icon as a square and keeps the result per pixel size. paint and pixmap both
 * go through scaledPixmap, which draws on a miss and fills m_drawn; paint then centres the square
 * in its rectangle. Mode and state are ignored, so the engine gives a disabled icon the same
 * picture as a normal one.
 */
#include "ui/shell/QMApplicationIconEngine.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "artwork/QMApplicationIcons.h"
#include "platform/qt/QtImage.h"

QMApplicationIconEngine::QMApplicationIconEngine(const QMApplicationIconEngine &other)
    : QIconEngine(other), m_drawn(other.m_drawn)
{
}

void QMApplicationIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1;
    const QPixmap drawn = scaledPixmap(rect.size(), mode, state, scale);
    if (drawn.isNull())
        return;
    // Square and centred in the rectangle.
    const QSize side = drawn.deviceIndependentSize().toSize();
    painter->drawPixmap(QRect(rect.x() + (rect.width() - side.width()) / 2,
                              rect.y() + (rect.height() - side.height()) / 2, side.width(), side.height()),
                        drawn);
}

QPixmap QMApplicationIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return scaledPixmap(size, mode, state, 1);
}

QPixmap QMApplicationIconEngine::scaledPixmap(const QSize &size, QIcon::Mode, QIcon::State, qreal scale)
{
    // The shorter side in device pixels is the key: 32 by 24 at scale 2 gives 48. A scale below 1
    // counts as 1.
    const int pixels = int(std::lround(std::min(size.width(), size.height()) * std::max<qreal>(scale, 1)));
    if (pixels <= 0)
        return {};
    auto found = m_drawn.find(pixels);
    if (found == m_drawn.end())
        found = m_drawn.emplace(pixels, QPixmap::fromImage(qm::toQImage(QMApplicationIcons::applicationIcon(pixels))))
                    .first;
    QPixmap drawn = found->second;
    // The ratio is set on a copy, so one cached 48 pixel drawing can serve both 24 at scale 2 and
    // 48 at scale 1.
    drawn.setDevicePixelRatio(std::max<qreal>(scale, 1));
    return drawn;
}

QSize QMApplicationIconEngine::actualSize(const QSize &size, QIcon::Mode, QIcon::State)
{
    const int side = std::min(size.width(), size.height());
    return side > 0 ? QSize(side, side) : QSize();
}

QList<QSize> QMApplicationIconEngine::availableSizes(QIcon::Mode, QIcon::State)
{
    return {};
}

QIconEngine *QMApplicationIconEngine::clone() const
{
    // The clone starts with the pixmaps drawn so far and then fills a map of its own.
    return new QMApplicationIconEngine(*this);
}

QString QMApplicationIconEngine::key() const
{
    return QStringLiteral("QMApplicationIconEngine");
}
