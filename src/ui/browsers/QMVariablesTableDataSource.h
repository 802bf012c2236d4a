#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QAbstractTableModel>
#include <QPointer>

#include "library/QMLibrary.h"
#include "library/QMVariable.h"

class QMimeData;
class QMLibraryTableView;
class QMPlainFlippedView;
class QMTableCheckBoxButton;
class QMTableEditableTextField;
class QMVariablesTableOwner;

// The rows of the library sidebar's variables table: per variable its name, a value control
// by value type (number box, two or four boxes, check box, text box or preview) and its
// connection circle. Row views are built when their row first comes near the table's viewport,
// kept per variable and refreshed in place; a row whose variable left the library goes. Rows
// drag to reorder; a row of another document's table is copied into this library.
class QMVariablesTableDataSource : public QAbstractTableModel {
public:
    static constexpr double kRightPadding = 10;
    static QString reorderPasteboardType()
    {
        return QStringLiteral("Halvorin Quillmark Variables Local Reorder Pasteboard Type");
    }

    explicit QMVariablesTableDataSource(QMVariablesTableOwner *controller, QObject *parent = nullptr);
    ~QMVariablesTableDataSource() override;

    QMVariablesTableOwner *controller() const { return m_controller; }
    QMVariableList variables(QMLibraryTableView *table) const;

    bool isDragging() const { return m_isDragging; }
    bool isDropAcceptable() const { return m_isDropAcceptable; }
    int dropRow() const { return m_dropRow; }
    bool dragImageIsBeingGenerated() const { return m_dragImageIsBeingGenerated; }
    void setDragImageIsBeingGenerated(bool generating) { m_dragImageIsBeingGenerated = generating; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    static int heightOfVariable(const QMVariable &variable);
    // Reads the rows again and gives the table their heights, and views (cached ones
    // refreshed) to the rows in and near its viewport.
    void reloadTable(QMLibraryTableView *table);
    // Gives the rows in and near the table's viewport their views; the table calls it as it
    // scrolls and resizes.
    void makeRowsNearViewport(QMLibraryTableView *table);
    // The row view of the row: the cached one refreshed, or a new one.
    QMPlainFlippedView *viewForRow(QMLibraryTableView *table, int row);
    QMPlainFlippedView *cachedViewOfVariable(const QMVariable &variable) const;
    // Recolours the rows for the selection, then tells the controller.
    void tableViewSelectionDidChange(QMLibraryTableView *table);
    // The rows' text colours and selection looks for the table's selection (and the drag image).
    void recolourRows(QMLibraryTableView *table);

    // Value controls write through their variable.
    void changeTextFieldValue(QMTableEditableTextField *field);
    void changeCheckboxValue(QMTableCheckBoxButton *button);

    // Row dragging: the pasteboard of the dragged rows (only the first row's variable goes).
    QMimeData *writeRows(QMLibraryTableView *table, const std::vector<int> &rows);
    void draggingSessionWillBegin(QMLibraryTableView *table, const std::vector<int> &rows);
    void draggingSessionEnded();
    // fromSelf: the drag began in this very table; fromThisProcess: in this application.
    // Answers the operation (none, move or copy) for a drop above proposedRow.
    Qt::DropAction validateDrop(QMLibraryTableView *table, const QMimeData *data, bool fromSelf,
                                bool fromThisProcess, int proposedRow);
    bool acceptDrop(QMLibraryTableView *table, const QMimeData *data, bool fromSelf, bool fromThisProcess,
                    int row);

private:
    QMPlainFlippedView *buildRowView(QMLibraryTableView *table, const std::shared_ptr<QMVariable> &variable,
                                     int row);
    void updateValuesInVariableView(QMPlainFlippedView *view, QMVariable &variable, QMLibraryTableView *table,
                                    int row);
    void dropStaleRows(const QMVariableList &variables);
    void makeRow(QMLibraryTableView *table, int row);

    struct CachedRow {
        std::weak_ptr<QMVariable> variable;
        QPointer<QMPlainFlippedView> view;
    };
    QMVariablesTableOwner *m_controller;
    bool m_isDragging = false;
    bool m_isDropAcceptable = false;
    int m_dropRow = -1;
    bool m_dragImageIsBeingGenerated = false;
    std::vector<int> m_draggedRowIndexes;
    std::unordered_map<std::uint64_t, CachedRow> m_cachedVariableViews;
    QMVariableList m_rows;
    // Per row: its variable's kind and value type when the rows were read, whether it has its
    // view in the table yet, and the number of its connection circle (-1: none).
    std::vector<std::pair<int, int>> m_rowKinds;
    std::vector<char> m_rowIsMade;
    std::vector<int> m_circleOfRow;
};
