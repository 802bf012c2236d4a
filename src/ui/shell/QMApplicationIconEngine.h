#pragma once

#include <map>

#include <QIconEngine>
#include <QPixmap>

// The program's icon where no icon theme has it, drawn from the artwork at the size asked,
// when first asked: drawing every size of the theme up front took a noticeable part of each
// start. Scalable, so a platform that lists sizes picks its own.
class QMApplicationIconEngine : public QIconEngine {
public:
    QMApplicationIconEngine() = default;
    QMApplicationIconEngine(const QMApplicationIconEngine &other);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;
    QString key() const override;

private:
    std::map<int, QPixmap> m_drawn;
};
