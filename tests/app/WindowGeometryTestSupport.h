#pragma once

// The geometry map a document window writes when QM_WINDOW_GEOMETRY_FILE names a file: one
// line "name x y width height" per visible part, in screen coordinates.

#include <algorithm>

#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QThread>

namespace qmtest {

using GeometryMap = QMap<QString, QRect>;

inline GeometryMap readGeometryMap(const QString &path)
{
    GeometryMap map;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return map;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 5)
            map.insert(QString::fromUtf8(fields[0]),
                       QRect(fields[1].toInt(), fields[2].toInt(), fields[3].toInt(), fields[4].toInt()));
    }
    return map;
}

// The map once it names every one of the parts; empty when it does not in time.
inline GeometryMap waitForGeometryMap(const QString &path,
                                      const QStringList &parts = {QStringLiteral("canvasView"),
                                                                  QStringLiteral("codeView")},
                                      int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        const GeometryMap map = readGeometryMap(path);
        if (std::all_of(parts.begin(), parts.end(), [&map](const QString &part) { return map.contains(part); }))
            return map;
        QThread::msleep(100);
    }
    return {};
}

} // namespace qmtest
