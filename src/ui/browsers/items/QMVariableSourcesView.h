#pragma once

#include <QWidget>

#include "platform/NotificationCenter.h"

class QMDocument;
class QMDocumentChanges;
class QMConnectionSourceView;

// The document's variables in the library pane, one row each: the name and the connection
// circle the user drags onto an attribute. Rows follow the library's changes.
class QMVariableSourcesView : public QWidget {
public:
    static constexpr int kRowHeight = 22;

    explicit QMVariableSourcesView(QMDocument *document, QWidget *parent = nullptr);

    // The circle of the row, or null.
    QMConnectionSourceView *connectionSourceViewAt(int row) const;
    int rowCount() const;
    void reloadRows();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutRows();

    QMDocument *m_document;
    qm::NotificationCenter::ScopedObserver m_documentObserver;
};
