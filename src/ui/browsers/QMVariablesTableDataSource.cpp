/*
 * Fills a library table with one row per variable and builds the widgets that show and edit each
 * value. reloadTable takes the controller's list into m_rows and either refreshes the rows already
 * made or resets the model; makeRowsNearViewport then builds widgets just for rows in or near
 * view. Row views are cached by variable key and outlive a reset, while m_rows, m_rowKinds,
 * m_rowIsMade and m_circleOfRow run in parallel by row number. Edits come back through
 * changeTextFieldValue and changeCheckboxValue, which write to the variable itself. A drag passes
 * from writeRows through validateDrop to acceptDrop, which reorders the library's list or adds
 * items dragged from elsewhere in this process.
 */
#include "ui/browsers/QMVariablesTableDataSource.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMimeData>
#include <QPaintEvent>

#include "artwork/QMStylebook.h"
#include "document/QMDocument.h"
#include "library/QMLibrary.h"
#include "platform/DrawingContext.h"
#include "platform/Logger.h"
#include "platform/qt/MimeDataPasteboard.h"
#include "platform/qt/QtImage.h"
#include "ui/browsers/QMLibraryTableView.h"
#include "ui/browsers/QMVariablesTableOwner.h"
#include "ui/browsers/items/QMConnectionSourceView.h"
#include "ui/controls/QMCenterTextFieldCell.h"
#include "ui/controls/QMControlDrawing.h"
#include "ui/controls/QMPlainFlippedView.h"
#include "ui/controls/QMTableCheckBoxButton.h"
#include "ui/controls/QMTableEditableTextField.h"
#include "ui/controls/QMVariableTextCell.h"
#include "ui/inspectors/QMDragUndoGroup.h"

namespace {

// The cell's host widget passes its size on to the row view inside it.
class HostResizer : public QObject {
public:
    // The host is made both the parent and the watched widget, so the filter goes away with it.
    HostResizer(QObject *parent, QWidget *view) : QObject(parent), m_view(view) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize && m_view)
            m_view->resize(static_cast<QWidget *>(watched)->size());
        // False lets the host go on to handle the event itself.
        return false;
    }

private:
    // A guarded pointer, because the cache may delete the row view (dropStaleRows, buildRowView)
    // while the host still exists.
    QPointer<QWidget> m_view;
};

// One undo step for a whole drag of a number box, which spans many passes of the event loop.
class FieldDragUndo : public QObject {
public:
    FieldDragUndo(QObject *parent, QMVariablesTableOwner *owner) : QObject(parent), m_owner(owner) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The document is looked up at each event; without one a press opens no undo group.
        QMDocument *document = m_owner ? m_owner->document() : nullptr;
        // Hide ends the group as well as the release: reloadTable hides the row views, and a field
        // hidden in the middle of a drag may never get its release, which would leave the group
        // open.
        if (event->type() == QEvent::MouseButtonPress && document)
            m_group.begin(document->undoManager());
        else if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::Hide)
            m_group.end();
        return false;
    }

private:
    // Not owned; the owner has to outlive the fields that carry this filter.
    QMVariablesTableOwner *m_owner;
    QMDragUndoGroup m_group;
};

// These numbers are compared directly with what QMVariable::type() returns, so they have to stay
// equal to the values used there.
constexpr int kValueTypeNumber = 2;
constexpr int kValueTypeString = 3;
constexpr int kValueTypeBoolean = 4;
// Colour to image is tested as one range, 5 to 8, so types 6 and 7 also get the thumbnail preview
// although they have no constant here.
constexpr int kValueTypeColor = 5;
constexpr int kValueTypeImage = 8;
constexpr int kValueTypePoint = 9;
constexpr int kValueTypeRect = 10;
constexpr int kValueTypeSize = 11;
// Distance to the right edge kept when the row resizes; the name label keeps its left edge.
const char *const kRightMarginProperty = "qmRightMargin";
// Marks a control that keeps its left edge and changes its width on a row resize, instead of
// moving.
const char *const kFlexibleWidthProperty = "qmFlexibleWidth";

// The value label of a text variable: the text centred in the rounded variable box.
class VariableTextLabel : public QWidget {
public:
    explicit VariableTextLabel(QWidget *parent) : QWidget(parent) { setObjectName(QStringLiteral("valueLabel")); }
    QMVariableTextCell cell;
    QColor color;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The frame is the whole label and not the exposed part, so a partial repaint puts the
        // text in the same place as a full one.
        const qm::Rect bounds(0, 0, width(), height());
        QMControlDrawing::paint(this, true, event->rect(),
                                [this, bounds](qm::DrawingContext &c, const qm::Rect &) { cell.drawWithFrame(c, bounds); });
    }
};

// The variable's name: drawn by its cell 3 points below the label's top, so that it sits in the
// middle of the row; the text colour is the palette's.
class VariableNameLabel : public QWidget {
public:
    explicit VariableNameLabel(QWidget *parent) : QWidget(parent) { setObjectName(QStringLiteral("nameTextField")); }
    QMCenterTextFieldCell cell;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // Read again at each paint, so changing the palette through setTextColor is enough to
        // recolour the name.
        const QColor colour = palette().color(QPalette::Text);
        cell.setTextColor(qm::Color::rgb(colour.redF(), colour.greenF(), colour.blueF(), colour.alphaF()));
        const qm::Rect bounds(0, 0, width(), height());
        QMControlDrawing::paint(this, true, event->rect(),
                                [this, bounds](qm::DrawingContext &c, const qm::Rect &) { cell.drawInteriorWithFrame(c, bounds); });
    }
};

// Keeps each marked control at its distance from the row's right edge; the name label grows.
class RowResizer : public QObject {
public:
    using QObject::QObject;
    // Works from the margin stored by keepRightMargin. A control 30 wide with a margin of 20
    // stands at x 150 in a row of 200 and moves to 210 when the row becomes 260 wide. A flexible
    // label at x 2 with a margin of 78 grows from 120 to 180 in the same step.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            if (auto *row = qobject_cast<QWidget *>(watched))
                for (QObject *object : row->children()) {
                    auto *child = qobject_cast<QWidget *>(object);
                    const QVariant margin = child ? child->property(kRightMarginProperty) : QVariant();
                    // Children without a stored margin stay where they are.
                    if (!margin.isValid())
                        continue;
                    // A row narrower than the label's left edge plus its margin would give a
                    // negative width, so zero is the least.
                    if (child->property(kFlexibleWidthProperty).toBool())
                        child->resize(std::max(0, row->width() - margin.toInt() - child->x()), child->height());
                    else
                        child->move(row->width() - margin.toInt() - child->width(), child->y());
                }
        return false;
    }
};

// Records the present distance from the control's right edge to the row's, so it has to be called
// after the control has its geometry for that row width. With a row of 200 and a control from 150
// to 180 it stores 20.
void keepRightMargin(QWidget *control, double rowWidth)
{
    control->setProperty(kRightMarginProperty, int(std::lround(rowWidth - control->x() - control->width())));
}

// While the drag image is being generated, a selected row's name takes the ordinary colour too, so
// the names have to be recoloured when that flag changes.
QColor nameColor(bool selected, bool generatingImage)
{
    return QMControlDrawing::qColor(selected && !generatingImage ? QMStylebook::tableTextColorSelected()
                                                                 : QMStylebook::tableTextColor());
}

void setTextColor(QWidget *label, const QColor &color)
{
    // Text is the role VariableNameLabel paints with; WindowText is the one ordinary Qt labels
    // use.
    QPalette palette = label->palette();
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

double textWidthOfCell(const QString &text, const QFont &font)
{
    return std::clamp(std::ceil(QFontMetricsF(font).horizontalAdvance(text)), 33.0, 150.0);
}

QFont labelFont()
{
    QFont font;
    font.setPointSizeF(11);
    return font;
}

} // namespace

QMVariablesTableDataSource::QMVariablesTableDataSource(QMVariablesTableOwner *controller, QObject *parent)
    : QAbstractTableModel(parent), m_controller(controller)
{
}

// A cached view may have no parent, so nobody else would delete it. One that still sits in a host
// is taken out of it by Qt when deleted, and one already gone reads as null.
QMVariablesTableDataSource::~QMVariablesTableDataSource()
{
    for (auto &[key, cached] : m_cachedVariableViews)
        delete cached.view;
}

QMVariableList QMVariablesTableDataSource::variables(QMLibraryTableView *table) const
{
    return m_controller ? m_controller->itemsForTableView(table) : QMVariableList();
}

int QMVariablesTableDataSource::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int QMVariablesTableDataSource::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

// Only the accessible name comes from the model; what the user sees is drawn by the widgets that
// makeRow sets on the rows.
QVariant QMVariablesTableDataSource::data(const QModelIndex &index, int role) const
{
    if (role != Qt::AccessibleTextRole || !index.isValid() || size_t(index.row()) >= m_rows.size())
        return {};
    return m_rows[size_t(index.row())]->name();
}

// A row can be selected and dragged but takes no drop itself; only the invalid index, the space
// between and below the rows, accepts one.
Qt::ItemFlags QMVariablesTableDataSource::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled : Qt::ItemIsDropEnabled;
}

// A rectangle has two lines of boxes: the upper from 2 to 17 and the lower from 17 to 33, which
// leaves 2 points below in a height of 35.
int QMVariablesTableDataSource::heightOfVariable(const QMVariable &variable)
{
    return variable.type() == kValueTypeRect ? 35 : 20;
}

// Deletes the views of variables no longer listed. A key still in the list is not enough: if the
// variable the view was built for has expired, its fields hold a raw pointer to a dead object, so
// that view goes as well.
void QMVariablesTableDataSource::dropStaleRows(const QMVariableList &variables)
{
    std::set<std::uint64_t> live;
    for (const auto &variable : variables)
        live.insert(variable->key());
    for (auto it = m_cachedVariableViews.begin(); it != m_cachedVariableViews.end();) {
        if (!live.count(it->first) || it->second.variable.expired() || !it->second.view) {
            delete it->second.view;
            // erase hands back the next entry, so the iterator is only advanced by hand when the
            // entry stays.
            it = m_cachedVariableViews.erase(it);
        } else {
            ++it;
        }
    }
}

void QMVariablesTableDataSource::reloadTable(QMLibraryTableView *table)
{
    const QMVariableList fresh = variables(table);
    // Kinds and types are compared apart from the list, because a variable can change its kind
    // while the list still holds the same pointers; its row then needs other controls and not just
    // new values.
    std::vector<std::pair<int, int>> kinds;
    kinds.reserve(fresh.size());
    for (const auto &variable : fresh)
        kinds.emplace_back(variable->kind(), variable->type());
    // The same variables of the same kinds: the rows made so far refresh in place, so a value
    // box being dragged keeps its mouse; the others are refreshed when they are made.
    if (table && fresh == m_rows && kinds == m_rowKinds && m_rowIsMade.size() == m_rows.size()) {
        // In-place refresh needs the view of each made row to exist and still sit in a host. If
        // one does not, the whole table is rebuilt below.
        bool intact = true;
        for (int row = 0; row < int(m_rows.size()) && intact; ++row)
            if (m_rowIsMade[size_t(row)]) {
                const QMPlainFlippedView *view = cachedViewOfVariable(*m_rows[size_t(row)]);
                intact = view && view->parentWidget();
            }
        if (intact) {
            for (int row = 0; row < int(m_rows.size()); ++row)
                if (m_rowIsMade[size_t(row)])
                    updateValuesInVariableView(cachedViewOfVariable(*m_rows[size_t(row)]), *m_rows[size_t(row)],
                                               table, row);
            // Rows that have come near the visible part since the last call are still unmade, so
            // they are built here too.
            makeRowsNearViewport(table);
            return;
        }
    }
    // Row views outlive the reset: their hosts go, they do not.
    for (auto &[key, cached] : m_cachedVariableViews)
        if (cached.view) {
            cached.view->hide();
            cached.view->setParent(nullptr);
        }
    // The selection is kept by row number, not by variable: after a reorder the same positions are
    // selected, whichever variables now stand there.
    std::vector<int> selected;
    if (table && table->selectionModel())
        for (const QModelIndex &index : table->selectionModel()->selectedRows())
            selected.push_back(index.row());
    // No row is made while the rows change.
    m_rowIsMade.clear();
    // m_rowIsMade is empty at this point and so no longer matches a filled m_rows in size, which
    // makes makeRowsNearViewport return at once if the table asks for rows during the reset.
    beginResetModel();
    m_rows = fresh;
    endResetModel();
    // Has to come before any row is made, or viewForRow could find the view of a dead variable and
    // reuse it.
    dropStaleRows(m_rows);
    m_rowKinds = std::move(kinds);
    // Numbers only the rows that have a connection circle; functions keep -1. Number, function,
    // number gives 0, -1, 1.
    m_circleOfRow.assign(m_rows.size(), -1);
    int circles = 0;
    for (size_t row = 0; row < m_rows.size(); ++row)
        if (m_rows[row]->kind() != QMVariableKindFunction)
            m_circleOfRow[row] = circles++;
    // Without a table only the model is brought up to date. m_rowIsMade stays empty, so the next
    // call with a table takes the full path again for a list that is not empty.
    if (!table)
        return;
    QHeaderView *header = table->verticalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed);
    // A header that updates finds each resized section's place anew, all the rows above it.
    const bool updates = header->updatesEnabled();
    // Updates are held back while the heights are set, and the former state is put back afterwards
    // rather than simply switched on.
    header->setUpdatesEnabled(false);
    for (int row = 0; row < int(m_rows.size()); ++row)
        header->resizeSection(row, heightOfVariable(*m_rows[size_t(row)]));
    header->setUpdatesEnabled(updates);
    QItemSelection selection;
    for (int row : selected)
        if (row < int(m_rows.size()))
            selection.select(index(row, 0), index(row, 0));
    // Restored before the rows are made, because buildRowView and updateValuesInVariableView read
    // the selection to choose their colours. Rows beyond the end of the new list have been left
    // out.
    table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_rowIsMade.assign(m_rows.size(), 0);
    makeRowsNearViewport(table);
}

void QMVariablesTableDataSource::makeRowsNearViewport(QMLibraryTableView *table)
{
    // The size check also covers the time during a reset, when rows must not be made.
    if (!table || m_rows.empty() || m_rowIsMade.size() != m_rows.size())
        return;
    // A few rows beyond each edge, so that a short scroll finds its rows ready.
    constexpr int kMargin = 5;
    const int count = int(m_rows.size());
    // rowAt gives -1 where there is no row, for instance below the last row of a short list; the
    // ends then fall back to the first and last row. With 50 rows of which 10 to 20 are visible,
    // rows 5 to 25 are made.
    int first = table->rowAt(0);
    int last = table->rowAt(std::max(0, table->viewport()->height() - 1));
    if (first < 0)
        first = 0;
    if (last < 0)
        last = count - 1;
    first = std::max(0, first - kMargin);
    last = std::min(count - 1, last + kMargin);
    for (int row = first; row <= last; ++row)
        if (!m_rowIsMade[size_t(row)])
            makeRow(table, row);
}

void QMVariablesTableDataSource::makeRow(QMLibraryTableView *table, int row)
{
    // Set before the work, so that a pass started while this row is being built does not make it a
    // second time.
    m_rowIsMade[size_t(row)] = 1;
    auto *host = new QWidget();
    host->setObjectName(QStringLiteral("variableRow%1").arg(row));
    QMPlainFlippedView *view = viewForRow(table, row);
    // Moving a widget to a new parent hides it, hence the show() below. The size is set by hand
    // because HostResizer only passes on later resizes of the host.
    view->setParent(host);
    view->resize(table->viewport()->width(), heightOfVariable(*m_rows[size_t(row)]));
    view->show();
    host->installEventFilter(new HostResizer(host, view));
    // Names the window's geometry map and its tests find the row's parts by.
    if (QWidget *circle = view->connectionSourceView())
        circle->setObjectName(QStringLiteral("variableConnection%1").arg(m_circleOfRow[size_t(row)]));
    for (int n = 1; n <= 4; ++n)
        if (QWidget *control = view->control(n))
            control->setObjectName(QStringLiteral("variableValue%1_%2").arg(row).arg(n));
    // The table owns the host from here on and deletes it on a model reset, which is why
    // reloadTable takes the row views out of their hosts first.
    table->setIndexWidget(index(row, 0), host);
}

// Null both for a variable that never had a view and for one whose view has been deleted.
QMPlainFlippedView *QMVariablesTableDataSource::cachedViewOfVariable(const QMVariable &variable) const
{
    auto found = m_cachedVariableViews.find(variable.key());
    return found == m_cachedVariableViews.end() ? nullptr : found->second.view.data();
}

// A cached view is reused only if it was built for the same kind and type, since these decide
// which controls it has; otherwise buildRowView makes a new one and deletes the old.
QMPlainFlippedView *QMVariablesTableDataSource::viewForRow(QMLibraryTableView *table, int row)
{
    const auto &variable = m_rows.at(size_t(row));
    QMPlainFlippedView *cached = cachedViewOfVariable(*variable);
    if (cached && cached->kind() == variable->kind() && cached->type() == variable->type()) {
        updateValuesInVariableView(cached, *variable, table, row);
        return cached;
    }
    return buildRowView(table, variable, row);
}

// Builds a row from its right edge inwards: the circle, then the value controls, then the name in
// the width that is left. The finished view goes into the cache under the variable's key.
QMPlainFlippedView *QMVariablesTableDataSource::buildRowView(QMLibraryTableView *table,
                                                             const std::shared_ptr<QMVariable> &variable, int row)
{
    const double W = table ? table->viewport()->width() : 200;
    const double h = heightOfVariable(*variable);
    const bool selected = table && table->selectionModel() &&
                          table->selectionModel()->isRowSelected(row, QModelIndex());
    // An expression's value is shown in the same controls as other variables but cannot be edited.
    const bool editable = variable->kind() != QMVariableKindExpression;
    const int kind = variable->kind();
    const int type = variable->type();
    const double P = kRightPadding;

    auto *view = new QMPlainFlippedView();
    view->setObjectName(QStringLiteral("variableRowView"));
    view->setGeometry(0, 0, int(W), int(h));
    view->setKind(kind);
    view->setType(type);
    view->setIsEditable(editable);
    view->installEventFilter(new RowResizer(view));

    // Not editable: a variable is renamed in its editor.
    auto *name = new VariableNameLabel(view);
    // In a row of 20 the name starts at 0, in one of 35 at 8 (7.5 rounded). The width is
    // provisional and is set again once the controls have their places.
    name->setGeometry(2, int(std::lround((h - 20) / 2)), int(W - 20), 17);
    // Clicks on the name fall through to the row, so the label does not get in the way of
    // selecting or dragging it.
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    name->setProperty("tag", 0);
    setTextColor(name, nameColor(selected, m_dragImageIsBeingGenerated));
    name->cell.setObjectValue(variable->displayName());
    view->setNameTextField(name);

    // A function's row shows only its name: no circle here and no value controls below.
    if (kind != QMVariableKindFunction) {
        auto *circle = new QMConnectionSourceView(view);
        circle->setObjectName(QStringLiteral("connectionSourceView"));
        // The circle's top is 3 in a row of 20 and 10 in one of 35 (10.5 rounded down).
        circle->setGeometry(int(W - P - 12), int(std::floor((h - 20) / 2 + 3)), 15, 15);
        circle->setDocument(m_controller ? m_controller->document() : nullptr);
        circle->setPromisedTypes({type});
        circle->setToolTip(QStringLiteral("Drag the circle to make a connection."));
        circle->setVariable(variable);
        circle->setIsConnected(variable->numberOfUses() != 0);
        circle->setIsSelected(selected);
        keepRightMargin(circle, W);
        view->setConnectionSourceView(circle);
    }

    std::vector<QWidget *> controls;
    // Makes the box for one component of a point, size or rectangle. The geometry is provisional,
    // as the final width is only known once the value is in. The title is more than a label:
    // changeTextFieldValue picks the component to change by comparing it, so both places must use
    // the same words.
    const auto makeField = [&](double value, const QString &title) {
        auto *field = new QMTableEditableTextField(view);
        field->setObjectName(QStringLiteral("valueField_") + title);
        field->setGeometry(int(164 - P), 2, 40, 16);
        field->setVariable(variable.get());
        // The captured data source stays valid for the field's life, because its destructor
        // deletes the cached views with their fields.
        field->setAction([this](QMTableEditableTextField *f) { changeTextFieldValue(f); });
        field->installEventFilter(new FieldDragUndo(field, m_controller));
        field->setFractionDigits(0, 1);
        field->setMin(-QMTableEditableTextField::kInfinity);
        field->setMax(QMTableEditableTextField::kInfinity);
        field->setSliderLength(100);
        field->setTitle(title);
        field->setValue(value);
        field->setEditable(editable);
        // Width and height cannot go below zero; x and y have no limit.
        if (title == QLatin1String("width") || title == QLatin1String("height"))
            field->setMin(0);
        return field;
    };
    const auto width = [](QMTableEditableTextField *field) { return field->preferredSize().width; };
    if (kind != QMVariableKindFunction) {
        if (type >= kValueTypeColor && type <= kValueTypeImage) {
            auto *image = new QLabel(view);
            image->setObjectName(QStringLiteral("previewImage"));
            image->setGeometry(int(W - P - 31), 2, 16, 16);
            image->setPixmap(QPixmap::fromImage(qm::toQImage(variable->thumbnail())));
            controls.push_back(image);
        } else if (type == kValueTypeBoolean) {
            auto *box = new QMTableCheckBoxButton(view);
            box->setObjectName(QStringLiteral("checkBox"));
            box->setGeometry(int(W - P - 31), 1, 19, 19);
            box->setCheckable(true);
            box->setChecked(variable->boolValue());
            box->setVariable(variable.get());
            box->setEnabled(editable);
            box->setIsEditable(editable);
            box->setIsSelected(selected);
            // clicked comes from the user's click and not from setChecked, so a refresh in
            // updateValuesInVariableView does not write the value back. With the view as context
            // the connection ends when the view is deleted.
            QObject::connect(box, &QAbstractButton::clicked, view, [this, box] { changeCheckboxValue(box); });
            controls.push_back(box);
        } else if (type == kValueTypeString) {
            auto *label = new VariableTextLabel(view);
            label->setFont(labelFont());
            label->setProperty("tag", 1);
            label->cell.setTitle(variable->stringValue());
            label->cell.setEditable(editable);
            const double w = textWidthOfCell(variable->stringValue(), label->font());
            // The label is 8 wider than the text and ends 16 before the padding, like the number
            // boxes. For a text of 60 with 200 points up to the padding it runs from 116 to 184.
            label->setGeometry(int(W - P - w - 24), 2, int(w + 8), 16);
            label->setToolTip(variable->stringValue());
            controls.push_back(label);
        } else if (type == kValueTypePoint || type == kValueTypeSize) {
            const bool point = type == kValueTypePoint;
            auto *l = makeField(point ? variable->pointValue().x : variable->sizeValue().width,
                                point ? QStringLiteral("x") : QStringLiteral("width"));
            auto *r = makeField(point ? variable->pointValue().y : variable->sizeValue().height,
                                point ? QStringLiteral("y") : QStringLiteral("height"));
            // The right box is placed first and the left one ends where it begins. With 200 points
            // up to the padding and widths of 40 (left) and 30 (right), they run from 114 to 154
            // and from 154 to 184.
            r->setGeometry(int(W - P - width(r) - 16), 2, int(width(r)), 16);
            l->setGeometry(int(W - P - width(r) - width(l) - 16), 2, int(width(l)), 16);
            l->setStyle(QMTableEditableTextField::Left);
            r->setStyle(QMTableEditableTextField::Right);
            r->setLeftTextField(l);
            // The order matters: updateValuesInVariableView writes x or width to control 1 and y
            // or height to control 2.
            controls = {l, r};
        } else if (type == kValueTypeRect) {
            const qm::Rect rect = variable->rectValue();
            auto *x = makeField(rect.minX(), QStringLiteral("x"));
            auto *y = makeField(rect.minY(), QStringLiteral("y"));
            auto *w = makeField(rect.width(), QStringLiteral("width"));
            auto *hh = makeField(rect.height(), QStringLiteral("height"));
            // Puts two boxes above each other in a column as wide as the wider one; margin is the
            // width of the column to its right, and a column with a neighbour gives up 1 point.
            // With 200 points up to the padding, a right column of 34 runs from 150 to 184, and a
            // left one that wants 40 gets 39, from 111 to 150.
            const auto stack = [&](QMTableEditableTextField *top, QMTableEditableTextField *bottom, double margin) {
                double fw = std::max(width(top), width(bottom));
                if (margin > 0)
                    fw -= 1;
                const double fx = W - P - fw - margin - 16;
                top->setGeometry(int(fx), 2, int(fw), 15);
                top->setStyle(QMTableEditableTextField::Top);
                bottom->setGeometry(int(fx), 17, int(fw), 16);
                bottom->setStyle(QMTableEditableTextField::Bottom);
            };
            stack(y, hh, 0);
            // The right column has to be laid out before this, because y's final width is the
            // margin of the left one.
            stack(x, w, y->width());
            x->setStyle(QMTableEditableTextField::Top | QMTableEditableTextField::Left);
            y->setStyle(QMTableEditableTextField::Top | QMTableEditableTextField::Right);
            w->setStyle(QMTableEditableTextField::Bottom | QMTableEditableTextField::Left);
            hh->setStyle(QMTableEditableTextField::Bottom | QMTableEditableTextField::Right);
            y->setLeftTextField(x);
            hh->setLeftTextField(w);
            x->setSyncWidthTextField(y);
            y->setSyncWidthTextField(x);
            w->setSyncWidthTextField(hh);
            hh->setSyncWidthTextField(w);
            // Controls 1 to 4 are x, y, width and height, the order in which
            // updateValuesInVariableView writes the values.
            controls = {x, y, w, hh};
        } else if (type == kValueTypeNumber) {
            auto *field = new QMTableEditableTextField(view);
            field->setObjectName(QStringLiteral("valueField"));
            field->setGeometry(int(W - P - 16), 2, 40, 16);
            field->setVariable(variable.get());
            field->setAction([this](QMTableEditableTextField *f) { changeTextFieldValue(f); });
            field->installEventFilter(new FieldDragUndo(field, m_controller));
            field->setUsesSignificantDigits(true);
            // A percentage is limited to 0 to 100 and a fraction to 0 to 1; angles, plain numbers
            // and expressions have no limits.
            switch (kind) {
            case QMVariableKindPercent:
                field->setMin(0), field->setMax(100), field->setSliderLength(100), field->setFractionDigits(0, 0);
                field->setSuffix(QStringLiteral(" %"));
                break;
            case QMVariableKindFraction:
                field->setMin(0), field->setMax(1), field->setSliderLength(100), field->setFractionDigits(0, 3);
                break;
            case QMVariableKindAngle:
                field->setMin(-QMTableEditableTextField::kInfinity), field->setMax(QMTableEditableTextField::kInfinity);
                field->setSliderLength(360), field->setFractionDigits(0, 1);
                field->setSuffix(QStringLiteral("\u00B0"));
                break;
            default:
                field->setMin(-QMTableEditableTextField::kInfinity), field->setMax(QMTableEditableTextField::kInfinity);
                field->setSliderLength(100), field->setFractionDigits(0, 2);
                break;
            }
            // Of the kinds shown here only the plain number keeps significant digits; percentages,
            // fractions, angles and expressions go by the fraction digits set above.
            if (kind != QMVariableKindNumber)
                field->setUsesSignificantDigits(false);
            field->setEditable(editable);
            field->setValue(variable->doubleValue());
            // The final place is worked out last, because the preferred width is asked for once
            // the value, the digits and the suffix are in.
            field->setGeometry(int(W - P - width(field) - 16), 2, int(width(field)), 16);
            controls.push_back(field);
        }
    }
    // Ends up as the left edge of the leftmost control. With a control at 140 the name gets a
    // width of 130 and, starting at 2, ends 8 points before it. Without controls it keeps the
    // provisional right edge, less 10.
    double nameRight = name->geometry().x() + name->width();
    for (size_t i = 0; i < controls.size(); ++i) {
        view->setControl(int(i) + 1, controls[i]);
        keepRightMargin(controls[i], W);
        nameRight = std::min<double>(nameRight, controls[i]->x());
    }
    name->resize(int(nameRight - 10), name->height());
    keepRightMargin(name, W);
    name->setProperty(kFlexibleWidthProperty, true);

    // A view built for the variable's former kind or type may still be cached; it is deleted
    // before the entry is overwritten, or nothing would refer to it any more.
    if (auto found = m_cachedVariableViews.find(variable->key()); found != m_cachedVariableViews.end())
        delete found->second.view;
    m_cachedVariableViews[variable->key()] = {variable, view};
    return view;
}

// Writes the variable's present values into a view built earlier. Both callers have made sure that
// the view fits the variable's kind and type, as the controls are found by the numbers
// buildRowView gave them.
void QMVariablesTableDataSource::updateValuesInVariableView(QMPlainFlippedView *view, QMVariable &variable,
                                                            QMLibraryTableView *table, int row)
{
    const int type = variable.type();
    const bool selected = table && table->selectionModel() &&
                          table->selectionModel()->isRowSelected(row, QModelIndex());
    const auto field = [view](int n) { return dynamic_cast<QMTableEditableTextField *>(view->control(n)); };
    if (variable.kind() != QMVariableKindFunction) {
        if (type >= kValueTypeColor && type <= kValueTypeImage) {
            if (auto *image = dynamic_cast<QLabel *>(view->control(1)))
                image->setPixmap(QPixmap::fromImage(qm::toQImage(variable.thumbnail())));
        } else if (type == kValueTypeBoolean) {
            if (auto *box = dynamic_cast<QMTableCheckBoxButton *>(view->control(1)))
                box->setChecked(variable.boolValue());
        } else if (type == kValueTypeString) {
            if (auto *label = dynamic_cast<VariableTextLabel *>(view->control(1))) {
                label->cell.setTitle(variable.stringValue());
                const double w = textWidthOfCell(variable.stringValue(), label->font());
                // The same layout as in buildRowView, but from the view's own width, which may be
                // an old one when the view is reused; makeRow then resizes the view and RowResizer
                // moves the label by its margin.
                label->setGeometry(int(view->width() - kRightPadding - w - 24), 2, int(w + 8), 16);
                keepRightMargin(label, view->width());
                // The title changed inside the cell, which the widget does not notice, and an
                // unchanged geometry would cause no repaint.
                label->update();
            }
        } else if (type == kValueTypeRect) {
            const qm::Rect r = variable.rectValue();
            const double values[] = {r.minX(), r.minY(), r.width(), r.height()};
            for (int n = 1; n <= 4; ++n)
                if (auto *f = field(n))
                    f->setValue(values[n - 1]);
        } else if (type == kValueTypePoint || type == kValueTypeSize) {
            const bool point = type == kValueTypePoint;
            if (auto *f = field(1))
                f->setValue(point ? variable.pointValue().x : variable.sizeValue().width);
            if (auto *f = field(2))
                f->setValue(point ? variable.pointValue().y : variable.sizeValue().height);
        } else if (type == kValueTypeNumber) {
            if (auto *f = field(1))
                f->setValue(variable.doubleValue());
        }
    }
    if (auto *circle = dynamic_cast<QMConnectionSourceView *>(view->connectionSourceView())) {
        circle->setIsConnected(variable.numberOfUses() != 0);
        circle->setIsSelected(selected);
    }
    if (auto *name = dynamic_cast<VariableNameLabel *>(view->nameTextField())) {
        setTextColor(name, nameColor(selected, m_dragImageIsBeingGenerated));
        name->cell.setObjectValue(variable.name());
        name->update();
    }
}

void QMVariablesTableDataSource::tableViewSelectionDidChange(QMLibraryTableView *table)
{
    if (!table)
        return;
    // The rows take their new colours before the controller hears of the change.
    recolourRows(table);
    if (m_controller)
        m_controller->variableTableViewSelectionDidChange(table);
}

void QMVariablesTableDataSource::recolourRows(QMLibraryTableView *table)
{
    if (!table)
        return;
    for (int row = 0; row < int(m_rows.size()); ++row) {
        // A row not made yet takes its colours when it is.
        QMPlainFlippedView *view = row < int(m_rowIsMade.size()) && m_rowIsMade[size_t(row)]
                                       ? cachedViewOfVariable(*m_rows[size_t(row)])
                                       : nullptr;
        if (!view)
            continue;
        const bool selected = table->selectionModel()->isRowSelected(row, QModelIndex());
        // Goes through the children by class instead of by control number, so the name and the
        // circle are reached as well. Thumbnails and text values have no selected look here and
        // are passed over.
        for (QObject *object : view->children()) {
            if (auto *name = dynamic_cast<VariableNameLabel *>(object))
                setTextColor(name, nameColor(selected, m_dragImageIsBeingGenerated));
            else if (auto *f = dynamic_cast<QMTableEditableTextField *>(object))
                f->setSelected(selected);
            else if (auto *circle = dynamic_cast<QMConnectionSourceView *>(object))
                circle->setIsSelected(selected);
            else if (auto *box = dynamic_cast<QMTableCheckBoxButton *>(object))
                box->setIsSelected(selected);
        }
    }
}

// Called by the value boxes. For a compound value the variable's present value is read, the
// component named by the box's title is replaced and the whole is written back: 25 from the "y"
// box turns the rectangle (10, 20, 100, 50) into (10, 25, 100, 50). FieldDragUndo joins the many
// calls of one drag into one undo step.
void QMVariablesTableDataSource::changeTextFieldValue(QMTableEditableTextField *field)
{
    QMVariable *variable = field ? field->variable() : nullptr;
    if (!variable)
        return;
    const QString title = field->title();
    const double value = field->value();
    switch (variable->type()) {
    case kValueTypeNumber:
        variable->setDoubleValue(value);
        break;
    case kValueTypePoint: {
        qm::Point p = variable->pointValue();
        if (title == QLatin1String("x"))
            p.x = value;
        else if (title == QLatin1String("y"))
            p.y = value;
        variable->setPointValue(p);
        break;
    }
    case kValueTypeSize: {
        qm::Size s = variable->sizeValue();
        if (title == QLatin1String("width"))
            s.width = value;
        else if (title == QLatin1String("height"))
            s.height = value;
        variable->setSizeValue(s);
        break;
    }
    case kValueTypeRect: {
        const qm::Rect r = variable->rectValue();
        double x = r.minX(), y = r.minY(), w = r.width(), h = r.height();
        if (title == QLatin1String("x"))
            x = value;
        else if (title == QLatin1String("y"))
            y = value;
        else if (title == QLatin1String("width"))
            w = value;
        else if (title == QLatin1String("height"))
            h = value;
        variable->setRectValue(qm::Rect(x, y, w, h));
        break;
    }
    default:
        break;
    }
}

void QMVariablesTableDataSource::changeCheckboxValue(QMTableCheckBoxButton *button)
{
    // The button has already toggled when clicked arrives, so isChecked is the new value.
    if (QMVariable *variable = button ? button->variable() : nullptr)
        variable->setBoolValue(button->isChecked());
}

QMimeData *QMVariablesTableDataSource::writeRows(QMLibraryTableView *, const std::vector<int> &rows)
{
    // Kept for acceptDrop, which takes the source row of a move within the table from here and not
    // from the mime data.
    m_draggedRowIndexes = rows;
    auto *data = new QMimeData();
    // Carries no data; its presence alone marks a drag of variable rows.
    data->setData(qm::MimeDataPasteboard::formatForType(reorderPasteboardType()), QByteArray());
    QMDocument *document = m_controller ? m_controller->document() : nullptr;
    // Only the first dragged row is written as a library item. Without a document or with a row
    // out of range the drag carries the marker alone, which validateDrop accepts only from the
    // table itself.
    if (!rows.empty() && rows.front() >= 0 && size_t(rows.front()) < m_rows.size() && document)
        data->setData(qm::MimeDataPasteboard::formatForType(QMDocument::libraryPasteboardType()),
                      QMDocument::pasteboardDataWithLibraryItems({m_rows[size_t(rows.front())]}, document->library()));
    return data;
}

void QMVariablesTableDataSource::draggingSessionWillBegin(QMLibraryTableView *table, const std::vector<int> &rows)
{
    m_isDragging = true;
    m_isDropAcceptable = false;
    m_dropRow = -1;
    if (table && table->selectionModel()) {
        QItemSelection selection;
        for (int row : rows)
            selection.select(index(row, 0), index(row, 0));
        // The dragged rows become the selection, whatever was selected before.
        table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    }
}

void QMVariablesTableDataSource::draggingSessionEnded()
{
    m_isDragging = false;
    m_isDropAcceptable = false;
    m_dropRow = -1;
}

// Decides what a drop would do: a move within the table, a copy from elsewhere in this process,
// otherwise nothing. When it refuses, m_dropRow keeps its last value, so that row counts only
// while m_isDropAcceptable is true.
Qt::DropAction QMVariablesTableDataSource::validateDrop(QMLibraryTableView *, const QMimeData *data, bool fromSelf,
                                                        bool fromThisProcess, int proposedRow)
{
    m_isDropAcceptable = false;
    // Files and links are refused first, even if the drag also offers one of the accepted types.
    if (!data || data->hasUrls())
        return Qt::IgnoreAction;
    if (fromSelf) {
        m_isDropAcceptable = true;
        m_dropRow = proposedRow;
        return Qt::MoveAction;
    }
    // The reorder type is ours only when this process offers it: another application could
    // offer it to steer a drop.
    const QString reorder = qm::MimeDataPasteboard::formatForType(reorderPasteboardType());
    const QString library = qm::MimeDataPasteboard::formatForType(QMDocument::libraryPasteboardType());
    // The library type is needed besides the marker, because acceptDrop reads the items from it.
    if (fromThisProcess && data->hasFormat(reorder) && data->hasFormat(library)) {
        m_isDropAcceptable = true;
        m_dropRow = proposedRow;
        return Qt::CopyAction;
    }
    return Qt::IgnoreAction;
}

bool QMVariablesTableDataSource::acceptDrop(QMLibraryTableView *table, const QMimeData *data, bool fromSelf,
                                            bool fromThisProcess, int row)
{
    // The drop is judged again with the data actually dropped; this also turns away null data,
    // which is used below.
    if (validateDrop(table, data, fromSelf, fromThisProcess, row) == Qt::IgnoreAction)
        return false;
    QMDocument *document = m_controller ? m_controller->document() : nullptr;
    if (!document)
        return false;
    // Items from another table are added through the document; the row they were dropped on plays
    // no part.
    if (!fromSelf) {
        document->addLibraryItemsWithPasteboardData(
            data->data(qm::MimeDataPasteboard::formatForType(QMDocument::libraryPasteboardType())));
        return true;
    }
    if (m_draggedRowIndexes.size() != 1)
        qm::Logger::assertFailed(QStringLiteral("Should be dragging exactly 1 row"));
    // The check above only reports, so an empty list has to stop here before front() is called.
    if (m_draggedRowIndexes.empty())
        return false;
    // The dragged row and the drop row are used as places in the library's own list, so the
    // table's rows have to stand in that order.
    QMVariableList list = document->library()->variables();
    const int from = m_draggedRowIndexes.front();
    // The drop row is a gap between rows: 0 is before the first, and the list's size is after the
    // last.
    const int to = std::clamp(row, 0, int(list.size()));
    if (from < 0 || from >= int(list.size()))
        return false;
    if (from == to)
        return true;
    // Inserts a second entry first and then removes the old one, which has moved up by one if the
    // new place is before it. In A B C D, moving row 0 to 3 gives A B C A D and then B C A D;
    // moving row 3 to 1 gives A D B C D and then A D B C.
    list.insert(list.begin() + to, list[size_t(from)]);
    list.erase(list.begin() + (from > to ? from + 1 : from));
    if (table)
        table->beginUpdates();
    // The finished order is set in one go, so the library never holds the variable twice or not at
    // all.
    document->library()->setVariables(list);
    if (table)
        table->endUpdates();
    return true;
}
