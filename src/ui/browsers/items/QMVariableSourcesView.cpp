/*
 * Lists the document's non-function variables as rows of a name label and a connection circle. No
 * list of rows is stored: each pair is child widgets found again by object name, "variableName" or
 * "variableConnection" plus the row number, so the numbers must run from 0 without gaps. The
 * constructor and the document observer call reloadRows, which reuses, adds or deletes pairs to
 * fit the library and ends in layoutRows. Resizing only places the widgets again.
 */
#include "ui/browsers/items/QMVariableSourcesView.h"

#include <QLabel>

#include "artwork/QMStylebook.h"
#include "document/QMDocument.h"
#include "document/QMDocumentChanges.h"
#include "library/QMLibrary.h"
#include "library/QMVariable.h"
#include "ui/browsers/items/QMConnectionSourceView.h"
#include "ui/controls/QMControlDrawing.h"

namespace {

constexpr int kCircleSize = 15;
constexpr int kRightPadding = 8;

} // namespace

QMVariableSourcesView::QMVariableSourcesView(QMDocument *document, QWidget *parent)
    : QWidget(parent), m_document(document)
{
    setObjectName(QStringLiteral("variableSources"));
    if (document)
        m_documentObserver = QMDocument::observeChanges(document, [this](const QMDocumentChanges &) { reloadRows(); });
    reloadRows();
}

// Counts up to the first number with no circle, so a gap in the names would hide the rows behind
// it.
int QMVariableSourcesView::rowCount() const
{
    int rows = 0;
    while (connectionSourceViewAt(rows))
        ++rows;
    return rows;
}

QMConnectionSourceView *QMVariableSourcesView::connectionSourceViewAt(int row) const
{
    // By name: without a meta-object of its own the class would match any widget.
    return dynamic_cast<QMConnectionSourceView *>(
        findChild<QWidget *>(QStringLiteral("variableConnection%1").arg(row), Qt::FindDirectChildrenOnly));
}

void QMVariableSourcesView::reloadRows()
{
    // The conditional yields a temporary, which the const reference keeps alive for the whole
    // loop. Without a document the list is empty and every row is removed below.
    const auto &variables = m_document ? m_document->library()->variables() : QMVariableList();
    int row = 0;
    for (const auto &variable : variables) {
        if (variable->kind() == QMVariableKindFunction)
            continue; // functions are called, not connected
        auto *circle = connectionSourceViewAt(row);
        auto *name = findChild<QLabel *>(QStringLiteral("variableName%1").arg(row), Qt::FindDirectChildrenOnly);
        // Label and circle are made and deleted together, so a circle found here means its label
        // exists too. Children added to a widget that is already visible stay hidden until show()
        // is called.
        if (!circle) {
            name = new QLabel(this);
            name->setObjectName(QStringLiteral("variableName%1").arg(row));
            QPalette palette = name->palette();
            palette.setColor(QPalette::WindowText, QMControlDrawing::qColor(QMStylebook::tableTextColor()));
            name->setPalette(palette);
            name->show();
            circle = new QMConnectionSourceView(this);
            circle->setObjectName(QStringLiteral("variableConnection%1").arg(row));
            circle->setDocument(m_document);
            circle->setToolTip(QStringLiteral("Drag onto an attribute to connect"));
            circle->show();
        }
        name->setText(variable->name());
        circle->setVariable(variable);
        circle->setIsConnected(variable->numberOfUses() != 0);
        ++row;
    }
    // Rows past the last variable go.
    for (int extra = row; connectionSourceViewAt(extra); ++extra) {
        // Deleting a child takes it out of the lookup at once. With five old rows and three
        // variables, rows 3 and 4 go.
        delete connectionSourceViewAt(extra);
        delete findChild<QLabel *>(QStringLiteral("variableName%1").arg(extra), Qt::FindDirectChildrenOnly);
    }
    setMinimumHeight(row * kRowHeight);
    layoutRows();
}

void QMVariableSourcesView::resizeEvent(QResizeEvent *)
{
    layoutRows();
}

void QMVariableSourcesView::layoutRows()
{
    for (int row = 0; auto *circle = connectionSourceViewAt(row); ++row) {
        const int y = row * kRowHeight;
        // Integer division puts the circle (22 - 15) / 2 = 3 pixels below the row's top. In a view
        // 200 wide it starts at x 177, and the name runs from 10 to 171, which leaves a gap of 6.
        circle->setGeometry(width() - kRightPadding - kCircleSize, y + (kRowHeight - kCircleSize) / 2, kCircleSize,
                            kCircleSize);
        if (auto *name = findChild<QLabel *>(QStringLiteral("variableName%1").arg(row), Qt::FindDirectChildrenOnly))
            name->setGeometry(10, y, std::max(0, circle->x() - 16), kRowHeight);
    }
}
