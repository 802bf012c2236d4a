#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QPointer>

#include "document/QMDocument.h"

class QDialog;
class QLabel;
class QPushButton;
class QWidget;
class QMLibraryItemDeleteTableView;

// Asks before library items are deleted: when nothing else depends on them they go at once;
// otherwise a sheet on the document window lists them and everything that may change, and
// the user deletes or cancels. Selecting an affected shape reveals it on its canvas.
class QMLibraryItemDeleteWindowController : public QMDocument::LibraryItemDeleteController {
public:
    using Thing = std::shared_ptr<qm::Object>;
    using WindowOfDocument = std::function<QWidget *(QMDocument &)>;
    static constexpr int kGroupRowHeight = 25;
    static constexpr int kRowHeight = 18;

    explicit QMLibraryItemDeleteWindowController(WindowOfDocument windowOfDocument = {});
    ~QMLibraryItemDeleteWindowController() override;

    // The document's hook: installs controllers that find the window through windowOfDocument.
    static void registerWithDocuments(WindowOfDocument windowOfDocument);

    void beginSheetOrRemoveRightAway(QMDocument &document, const QMLibraryItemSet &items) override;
    void deleteClicked();
    void cancelClicked();
    void endSheet();
    // Content height 17 × rows + 204 below 10 rows, 363 from 10 on; the width stays.
    void resizeSheetWindowToMatchContentSize();
    static int contentHeightForRowCount(int rows);

    QDialog *window() const { return m_window; }
    QMLibraryItemDeleteTableView *tableView() const { return m_tableView; }
    QMDocument *documentForSheet() const { return m_documentForSheet; }
    const QMLibraryItemSet &itemsToRemove() const { return m_itemsToRemove; }
    const std::vector<Thing> &affectedThings() const { return m_affectedThings; }
    bool isGroupRow(int row) const;
    // "(will be deleted)", "(may change)" or "(may be affected)".
    QString infoOfRow(int row) const;
    void tableViewSelectionDidChange();

private:
    void makeWindow();

    WindowOfDocument m_windowOfDocument;
    QMDocument *m_documentForSheet = nullptr;
    QMLibraryItemSet m_itemsToRemove;
    std::vector<Thing> m_affectedThings;
    QPointer<QDialog> m_window;
    QMLibraryItemDeleteTableView *m_tableView = nullptr;
    class Model;
    Model *m_model = nullptr;
};
