#pragma once

#include <memory>
#include <variant>
#include <vector>

#include <QAbstractTableModel>

class QMCanvas;
class QMCanvasExportWindowController;
class QMDesk;
class QMDocument;
class QMAuxiliaryTableView;

// The rows of the export sheet's canvas table: for each desk (in desk order) with a canvas
// that has a valid exporter, a group row, then those canvases by name, each with its
// thumbnail and a check box that marks it for export. No row can be selected.
class QMCanvasesForExportTableViewDataSource : public QAbstractTableModel {
public:
    using Item = std::variant<std::monostate, std::shared_ptr<QMDesk>, std::shared_ptr<QMCanvas>>;
    static constexpr int kCanvasRowHeight = 29;
    static constexpr int kGroupRowHeight = 20;

    explicit QMCanvasesForExportTableViewDataSource(QMCanvasExportWindowController *sheet);

    QMDocument *document() const;
    std::vector<std::shared_ptr<QMCanvas>> canvasesWithExporters() const;
    std::vector<std::shared_ptr<QMDesk>> desksWithExporters() const;
    // The desk or canvas of a row; nothing past the end.
    Item itemAtRow(int row) const;
    bool isGroupRow(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Reads the rows again and gives the table their views and heights.
    void reloadTable(QMAuxiliaryTableView *table);
    // The check box of a canvas row: marks the canvas for export or not.
    void changeValue(int row, bool checked);

private:
    QMCanvasExportWindowController *m_sheet;
    std::vector<Item> m_rows;
};
