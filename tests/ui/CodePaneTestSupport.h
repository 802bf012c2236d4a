#pragma once

#include <QEventLoop>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include "ui/QMCodeView.h"

namespace qmtest {

// Runs the event loop until the view has no job left (or a generous time limit passes);
// answers whether the view is idle.
inline bool waitUntilIdle(QMCodeView &view, int timeLimitMilliseconds = 20000)
{
    if (!view.isHighlighting())
        return true;
    QEventLoop loop;
    QObject::connect(&view, &QMCodeView::highlightingFinished, &loop, [&] {
        if (!view.isHighlighting())
            loop.quit();
    });
    QTimer::singleShot(timeLimitMilliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    return !view.isHighlighting();
}

// Lines "line 0 = 0;" … joined by line feeds.
inline QString numberedLines(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("line %1 = %2;").arg(i).arg(i * 7);
    return lines.join(u'\n');
}

} // namespace qmtest
