/*
 * Lists the canvases that can be exported, grouped by desk, as a one-column table model with a
 * widget in each row. reloadTable takes a snapshot of the document into m_rows, a desk row
 * followed by its canvases sorted by name, and then builds the row widgets from it. A click on a
 * check box goes to changeValue, which marks the canvas through the same snapshot and has the
 * sheet update its Export button. After the document's desks or canvases change, the rows stay as
 * they were until the next reloadTable.
 */
#include "ui/shell/QMCanvasesForExportTableViewDataSource.h"

#include <algorithm>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>

#include "artwork/QMStylebook.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "platform/qt/QtImage.h"
#include "ui/controls/QMAuxiliaryTableView.h"
#include "ui/controls/QMControlDrawing.h"
#include "ui/shell/QMCanvasExportWindowController.h"

namespace {

// The group row of a desk: its name in bold over the group background, without borders; a
// label, so that it is measured and read as the window's other texts are.
class ExportSheetGroupRow : public QLabel {
public:
    ExportSheetGroupRow(const QString &title, QWidget *parent) : QLabel(title, parent)
    {
        setObjectName(QStringLiteral("group"));
        QFont bold = font();
        bold.setBold(true);
        setFont(bold);
        setContentsMargins(6, 0, 6, 0);
        setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
        // A label does not paint its palette's Window colour by itself; without this the group
        // background would not show.
        setAutoFillBackground(true);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, QMControlDrawing::qColor(QMStylebook::inspectorBoxBottomColor()));
        colours.setColor(QPalette::WindowText, QMControlDrawing::qColor(QMStylebook::staticTextColor()));
        setPalette(colours);
    }
};

} // namespace

QMCanvasesForExportTableViewDataSource::QMCanvasesForExportTableViewDataSource(QMCanvasExportWindowController *sheet)
    : QAbstractTableModel(sheet), m_sheet(sheet)
{
}

QMDocument *QMCanvasesForExportTableViewDataSource::document() const
{
    // Asked of the sheet on each call, so the answer follows the sheet's current document; null
    // means an empty list for the methods below.
    return m_sheet ? m_sheet->document() : nullptr;
}

namespace {

std::vector<std::shared_ptr<QMCanvas>> exportedCanvasesOfDesk(const QMDesk &desk)
{
    std::vector<std::shared_ptr<QMCanvas>> canvases;
    for (const auto &canvas : desk.canvases())
        if (canvas->hasValidExporters())
            canvases.push_back(canvas);
    // Sorts a copied list, so the desk keeps its own order. The stable sort leaves canvases of
    // equal name in desk order.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const auto &a, const auto &b) { return a->name().compare(b->name()) < 0; });
    return canvases;
}

} // namespace

std::vector<std::shared_ptr<QMCanvas>> QMCanvasesForExportTableViewDataSource::canvasesWithExporters() const
{
    // Keeps the order of desks and canvases in the document, unlike the table, which sorts each
    // desk's canvases by name.
    std::vector<std::shared_ptr<QMCanvas>> canvases;
    if (QMDocument *doc = document())
        for (const auto &desk : doc->desks())
            for (const auto &canvas : desk->canvases())
                if (canvas->hasValidExporters())
                    canvases.push_back(canvas);
    return canvases;
}

std::vector<std::shared_ptr<QMDesk>> QMCanvasesForExportTableViewDataSource::desksWithExporters() const
{
    std::vector<std::shared_ptr<QMDesk>> desks;
    if (QMDocument *doc = document())
        for (const auto &desk : doc->desks())
            if (std::any_of(desk->canvases().begin(), desk->canvases().end(),
                            [](const auto &canvas) { return canvas->hasValidExporters(); }))
                desks.push_back(desk);
    return desks;
}

QMCanvasesForExportTableViewDataSource::Item QMCanvasesForExportTableViewDataSource::itemAtRow(int row) const
{
    // Counts through the live document and not m_rows, so it can differ from the shown table until
    // a reload. With desk A holding two canvases and desk B one, row 0 is A, rows 1 and 2 its
    // canvases, row 3 is B and row 4 its canvas; row 5 or a negative row gives the empty item.
    int at = 0;
    for (const auto &desk : desksWithExporters()) {
        if (at++ == row)
            return desk;
        for (const auto &canvas : exportedCanvasesOfDesk(*desk))
            if (at++ == row)
                return canvas;
    }
    return std::monostate();
}

bool QMCanvasesForExportTableViewDataSource::isGroupRow(int row) const
{
    return row >= 0 && size_t(row) < m_rows.size() && std::holds_alternative<std::shared_ptr<QMDesk>>(m_rows[size_t(row)]);
}

int QMCanvasesForExportTableViewDataSource::rowCount(const QModelIndex &parent) const
{
    // The model is flat: only the invisible root has rows, and a valid parent has none.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int QMCanvasesForExportTableViewDataSource::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant QMCanvasesForExportTableViewDataSource::data(const QModelIndex &index, int role) const
{
    // The row widgets show the names, so the model answers only for accessibility. Text for the
    // display role would be painted by the view behind those widgets.
    if (role != Qt::AccessibleTextRole || !index.isValid() || size_t(index.row()) >= m_rows.size())
        return {};
    const Item &item = m_rows[size_t(index.row())];
    if (const auto *desk = std::get_if<std::shared_ptr<QMDesk>>(&item))
        return (*desk)->name();
    if (const auto *canvas = std::get_if<std::shared_ptr<QMCanvas>>(&item))
        return (*canvas)->name();
    return {};
}

Qt::ItemFlags QMCanvasesForExportTableViewDataSource::flags(const QModelIndex &) const
{
    // The check boxes are the only interaction.
    return Qt::ItemIsEnabled;
}

void QMCanvasesForExportTableViewDataSource::reloadTable(QMAuxiliaryTableView *table)
{
    // A reset makes the view drop its old row widgets, so the new ones can only be set after
    // endResetModel. The table must already have this model, or the indexes below would not be its
    // own.
    beginResetModel();
    m_rows.clear();
    for (const auto &desk : desksWithExporters()) {
        m_rows.emplace_back(desk);
        for (const auto &canvas : exportedCanvasesOfDesk(*desk))
            m_rows.emplace_back(canvas);
    }
    endResetModel();
    if (!table)
        return;
    // Fixed sections cannot be dragged by the user but still take the heights set with
    // resizeSection.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    for (int row = 0; row < int(m_rows.size()); ++row) {
        const QModelIndex index = this->index(row, 0);
        const Item &item = m_rows[size_t(row)];
        if (const auto *desk = std::get_if<std::shared_ptr<QMDesk>>(&item)) {
            // The view takes ownership of the widget and puts it into its viewport, hence no
            // parent here.
            table->setIndexWidget(index, new ExportSheetGroupRow((*desk)->name(), nullptr));
            table->verticalHeader()->resizeSection(row, kGroupRowHeight);
            continue;
        }
        const auto &canvas = std::get<std::shared_ptr<QMCanvas>>(item);
        auto *cell = new QWidget();
        cell->setObjectName(QStringLiteral("itemWithImageAndCheckBox"));
        auto *layout = new QHBoxLayout(cell);
        layout->setContentsMargins(6, 0, 6, 0);
        auto *check = new QCheckBox(cell);
        check->setObjectName(QStringLiteral("exportSheetCheckBox_%1").arg(row));
        check->setChecked(canvas->isExported());
        check->setProperty("tag", row);
        // The row number is captured by value and stays right because a reload replaces m_rows and
        // the check boxes together. clicked reports the user's action, not a setChecked from code.
        QObject::connect(check, &QCheckBox::clicked, this, [this, row](bool on) { changeValue(row, on); });
        auto *image = new QLabel(cell);
        const QImage thumbnail = qm::toQImage(canvas->thumbnail());
        // The proportions are kept: 100 by 50 becomes 24 by 12. The label is 24 by 24 even without
        // a thumbnail, so the names line up.
        if (!thumbnail.isNull())
            image->setPixmap(QPixmap::fromImage(thumbnail.scaled(24, 24, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        image->setFixedSize(24, 24);
        auto *name = new QLabel(canvas->name(), cell);
        name->setObjectName(QStringLiteral("canvasName"));
        layout->addWidget(check);
        layout->addWidget(image);
        layout->addWidget(name, 1);
        table->setIndexWidget(index, cell);
        table->verticalHeader()->resizeSection(row, kCanvasRowHeight);
    }
}

void QMCanvasesForExportTableViewDataSource::changeValue(int row, bool checked)
{
    if (row < 0 || size_t(row) >= m_rows.size())
        return;
    // A desk row holds no canvas and is passed over.
    if (const auto *canvas = std::get_if<std::shared_ptr<QMCanvas>>(&m_rows[size_t(row)]))
        (*canvas)->setIsExported(checked);
    // Enables or disables Export for the new marks. The table is not reloaded here, which would
    // remove the check box that is still sending its signal.
    if (m_sheet)
        m_sheet->update();
}
