#pragma once

#include <QString>
#include <QToolBar>

// The document window's toolbar. Each has its own identifier, "Toolbar0", "Toolbar1", … in
// the order they are made, and none saves its configuration.
class QMMainToolsToolbar : public QToolBar {

public:
    explicit QMMainToolsToolbar(QWidget *parent = nullptr);
    const QString &identifier() const { return m_identifier; }
    bool autosavesConfiguration() const { return false; }

private:
    QString m_identifier;
};
