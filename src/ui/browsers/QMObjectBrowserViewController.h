#pragma once

#include <memory>

#include <QWidget>

#include "platform/NotificationCenter.h"

class QAction;
class QMCanvasView;
class QMDarkPopUpButton;
class QMDesk;
class QMDocument;
class QMDocumentChanges;
class QMGroupsController;
class QMGroupsOutlineView;

// The object browser pane: a pop-up of the desk and its canvases above the tree of groups and
// shapes of the canvas being edited, kept in step with the document's changes.
class QMObjectBrowserViewController : public QWidget {
    Q_OBJECT

public:
    QMObjectBrowserViewController(QMDocument *document, QMCanvasView *canvasView, QWidget *parent = nullptr);
    ~QMObjectBrowserViewController() override;

    QMDocument *document() const { return m_document; }
    const std::shared_ptr<QMDesk> &desk() const { return m_desk; }
    void setDesk(const std::shared_ptr<QMDesk> &desk);
    QMCanvasView *canvasView() const { return m_canvasView; }
    void setCanvasView(QMCanvasView *view);
    QMGroupsController *groupsController() const { return m_groupsController; }
    QMGroupsOutlineView *groupsOutlineView() const { return m_outlineView; }
    QMDarkPopUpButton *canvasPopUpButton() const { return m_canvasPopUpButton; }

    void refresh();
    // "Canvas Selection Menu": the desk, a separator, then each canvas of the desk.
    void updateCanvasMenu();
    // The canvas area shows and the chosen canvas becomes the desk's only selected one.
    void didChangeCanvasListSelection(QAction *item);
    void documentDidChange(const QMDocumentChanges &changes);

private:
    QAction *canvasMenuItemWithTitle(const QString &title, const QVariant &representedObject);
    void selectCanvasMenuItem();
    // The same items as a new menu, made by changing the current one where that is cheaper.
    bool updateCanvasMenuInPlace();

    QMDocument *m_document = nullptr;
    std::shared_ptr<QMDesk> m_desk;
    QMCanvasView *m_canvasView = nullptr;
    QMGroupsController *m_groupsController = nullptr;
    QMGroupsOutlineView *m_outlineView = nullptr;
    QMDarkPopUpButton *m_canvasPopUpButton = nullptr;
    const QMDesk *m_canvasMenuDesk = nullptr; // the desk the menu was built for
    qm::NotificationCenter::ScopedObserver m_changes;
};
