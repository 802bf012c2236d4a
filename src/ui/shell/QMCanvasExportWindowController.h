#pragma once

#include <cstdint>

#include <QDialog>
#include <QPointer>

class QAction;
class QMAuxiliaryTableView;
class QMCanvasesForExportTableViewDataSource;
class QMDocument;
class QMExportButton;
class QStackedWidget;
class QToolBar;

// The export sheet of a document window: a Stylebook tab that exports the generated
// Stylebook's files and an images tab that lists the canvases with exporters, by desk, each
// with a check box that marks it for export. Export ends the sheet and lets the document ask
// for a folder and run the export. Made on the first opening and kept by its window.
class QMCanvasExportWindowController : public QDialog {
public:
    enum Tab : std::int64_t { kStylebookTab = 0, kImagesTab = 1 };
    static constexpr int kWidth = 310;
    static constexpr int kStylebookHeight = 230;
    static constexpr int kImagesHeight = 350;
    static constexpr int kInitialExtraHeight = 22;

    explicit QMCanvasExportWindowController(QWidget *window);
    ~QMCanvasExportWindowController() override;

    // The sheet of that window, made on first use.
    static QMCanvasExportWindowController *sheetOfWindow(QWidget *window);

    void beginSheetForDocument(QMDocument *document);
    QMDocument *document() const { return m_document; }
    // Toolbar, tab and Export button as the document's target and marks want them.
    void update();
    void selectTabAtIndex(std::int64_t index);
    void exportDocument();
    void closeExportSheet();
    void resizeExportSheetInitial(bool initial);

    std::int64_t selectedTabIndex() const { return m_selectedTabIndex; }
    bool wasSheetShownBefore() const { return m_wasSheetShownBefore; }
    QToolBar *toolbar() const { return m_toolbar; }
    QAction *stylebookItem() const { return m_stylebookItem; }
    QAction *imagesItem() const { return m_imagesItem; }
    QStackedWidget *tabView() const { return m_tabView; }
    QMExportButton *exportButton() const { return m_exportButton; }
    QMAuxiliaryTableView *canvasTable() const;
    QMCanvasesForExportTableViewDataSource *dataSource() const { return m_dataSource; }

protected:
    void reject() override { closeExportSheet(); }

private:
    bool m_wasSheetShownBefore = false;
    QMDocument *m_document = nullptr;
    QPointer<QMAuxiliaryTableView> m_table;
    QMCanvasesForExportTableViewDataSource *m_dataSource = nullptr;
    QStackedWidget *m_tabView = nullptr;
    QToolBar *m_toolbar = nullptr;
    QAction *m_stylebookItem = nullptr;
    QAction *m_imagesItem = nullptr;
    QAction *m_leadingSpace = nullptr;
    QMExportButton *m_exportButton = nullptr;
    std::int64_t m_selectedTabIndex = kStylebookTab;
};
