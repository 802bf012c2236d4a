/*
 * Sets up a fixed, non-floating toolbar whose object name comes from a process-wide atomic counter
 * starting at 0.
 */
#include "ui/shell/QMMainToolsToolbar.h"

#include <atomic>

QMMainToolsToolbar::QMMainToolsToolbar(QWidget *parent) : QToolBar(parent)
{
    static std::atomic<long> toolbarCount{0};
    m_identifier = QStringLiteral("Toolbar%1").arg(toolbarCount++);
    setObjectName(m_identifier);
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(32, 32));
}
