/*
 * Lists code warnings in a popover table, lets the user ignore them by message, and leads from a
 * warning to what it concerns. setWarnings() stores the list and refreshWarnings() derives
 * everything else from it and from the document's ignored messages: the button's counts, the rows
 * and the eyes. A click on an eye changes the document's set and runs the same refresh, while a
 * click on the text calls selectWarning(). Table rows and m_warnings share one index, so a null
 * warning keeps its row, with empty text.
 */
#include "ui/shell/QMWarningsViewController.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "codegen/core/QMCodeWarning.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "graphics/QMGraphic.h"
#include "graphics/QMGroup.h"
#include "platform/NotificationCenter.h"
#include "ui/controls/QMInterfacePalette.h"
#include "ui/controls/QMPopover.h"
#include "ui/shell/QMShowWarningButtonCell.h"
#include "ui/shell/QMToolbarView.h"
#include "ui/shell/QMWarningsButton.h"

QMWarningsViewController::QMWarningsViewController(QMDocument *document, QMWarningsButton *button, QWidget *parent)
    : QWidget(parent), m_document(document), m_button(button)
{
    setObjectName(QStringLiteral("warningsViewController"));
    m_popover = new QMPopover(button ? button->window() : nullptr);
    m_popover->setObjectName(QStringLiteral("warningsPopover"));
    m_popover->setAppearance(QMInterfacePalette::popoverAppearance());
    auto *content = new QWidget();
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    m_table = new QTableWidget(0, 2, content);
    m_table->setObjectName(QStringLiteral("warningsTable"));
    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->hide();
    m_table->setColumnWidth(0, 30);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setShowGrid(false);
    m_table->setStyleSheet(QStringLiteral("QTableWidget { background: transparent; color: white; border: none; }"));
    layout->addWidget(m_table);
    m_popover->setContentWidget(content);
    m_popover->setContentSize(QSize(380, 160));
    // These two hooks make the button's checked state follow the popover, however it is opened or
    // closed.
    m_popover->popoverWillShow = [this] {
        if (m_button)
            m_button->setChecked(true);
    };
    m_popover->popoverWillClose = [this] {
        if (m_button)
            m_button->setChecked(false);
    };
    QObject::connect(m_table, &QTableWidget::cellClicked, this, [this](int row, int column) {
        // Column 0 holds the eye, which has its own click handler, so only the message column
        // navigates.
        if (column == 1)
            selectWarning(row);
    });
    if (m_button)
        QObject::connect(m_button, &QAbstractButton::clicked, this, [this] { toggleWarningsPopover(); });
}

QMWarningsViewController::~QMWarningsViewController()
{
    // The popover was given the button's window, not this widget, so it isn't deleted as a child
    // of this one. Its hooks capture this and mustn't be called after it is gone.
    delete m_popover;
}

void QMWarningsViewController::setWarnings(const QMCodeWarningList &warnings)
{
    m_warnings = warnings;
    refreshWarnings();
}

void QMWarningsViewController::refreshWarnings()
{
    const int count = int(m_warnings.size());
    int ignored = 0;
    // Counts rows, not distinct messages: with warnings A, A and B and only A ignored, ignored is
    // 2 and one warning stays active.
    for (const auto &warning : m_warnings)
        if (warning && m_document && m_document->ignoredWarnings().contains(warning->message()))
            ++ignored;
    if (m_button) {
        // The old numbers are read before the setters overwrite them, so that the bar is refreshed
        // only when one of them has changed.
        const int previousIgnored = m_button->numberOfIgnoredWarnings();
        const int previousCount = m_button->numberOfWarnings();
        m_button->setNumberOfIgnoredWarnings(ignored);
        m_button->setNumberOfWarnings(count);
        if (previousIgnored != ignored || previousCount != count)
            if (auto *bar = dynamic_cast<QMToolbarView *>(m_button->parentWidget()))
                bar->refreshButtons();
    }
    // Shrinking drops the surplus rows with their eyes; the rows that remain keep theirs and are
    // only updated below.
    m_table->setRowCount(count);
    for (int row = 0; row < count; ++row) {
        auto *eye = dynamic_cast<QMShowWarningButtonCell *>(m_table->cellWidget(row, 0));
        if (!eye) {
            eye = new QMShowWarningButtonCell();
            eye->setObjectName(QStringLiteral("warningEye"));
            // The row is looked up at click time by finding this eye in the table, so the handler
            // doesn't depend on a row number captured when the eye was made.
            QObject::connect(eye, &QAbstractButton::clicked, this, [this, eye](bool checked) {
                for (int r = 0; r < m_table->rowCount(); ++r)
                    if (m_table->cellWidget(r, 0) == eye)
                        setObjectValueForRow(r, checked);
            });
            m_table->setCellWidget(row, 0, eye);
        }
        // setChecked() doesn't emit clicked(), so updating the eye here can't lead back into
        // setObjectValueForRow().
        eye->setChecked(objectValueForRow(row) == 1);
        auto *item = new QTableWidgetItem(m_warnings[std::size_t(row)] ? m_warnings[std::size_t(row)]->message() : QString());
        // The table takes ownership of the item and deletes the one it replaces.
        m_table->setItem(row, 1, item);
    }
    if (count == 0) {
        m_popover->closeDirectly();
        if (m_button)
            m_button->setChecked(false);
    }
}

int QMWarningsViewController::objectValueForRow(int row) const
{
    // An invalid row, a null warning or a missing document reads as 0, the same value as an
    // ignored message.
    if (row < 0 || row >= int(m_warnings.size()) || !m_warnings[std::size_t(row)] || !m_document)
        return 0;
    return m_document->ignoredWarnings().contains(m_warnings[std::size_t(row)]->message()) ? 0 : 1;
}

void QMWarningsViewController::setObjectValueForRow(int row, bool shown)
{
    if (row < 0 || row >= int(m_warnings.size()) || !m_warnings[std::size_t(row)] || !m_document)
        return;
    const QString message = m_warnings[std::size_t(row)]->message();
    // Edits a copy of the set and hands it back whole through the document's setter.
    QMDocument::StringSet ignored = m_document->ignoredWarnings();
    if (shown)
        ignored.erase(message);
    else
        ignored.insert(message);
    m_document->setIgnoredWarnings(ignored);
    // A full refresh, because other rows may carry the same message and their eyes must change
    // too.
    refreshWarnings();
}

void QMWarningsViewController::toggleWarningsPopover()
{
    if (m_popover->isShown()) {
        m_popover->closeDirectly();
        return;
    }
    if (m_button)
        m_popover->showRelativeToRect(m_button->rect(), m_button, Qt::TopEdge);
}

void QMWarningsViewController::selectWarning(int row)
{
    if (row < 0 || row >= int(m_warnings.size()) || !m_warnings[std::size_t(row)] || !m_document)
        return;
    std::vector<std::shared_ptr<QMGraphic>> graphics;
    std::shared_ptr<QMCanvas> canvas;
    std::shared_ptr<qm::Object> other;
    // Sorts the affected objects by kind: all graphics are gathered, but only the first canvas and
    // the first object of another kind are kept. Null entries fall through every branch.
    for (const auto &object : m_warnings[std::size_t(row)]->affectedObjects()) {
        if (auto graphic = std::dynamic_pointer_cast<QMGraphic>(object))
            graphics.push_back(graphic);
        else if (auto found = std::dynamic_pointer_cast<QMCanvas>(object))
            canvas = canvas ? canvas : found;
        else if (object)
            other = other ? other : object;
    }
    // Only graphics in the same container as the first one are selected. If A and B lie in one
    // group and C in another, with A first, A and B are kept and C is left out.
    QMGraphicContainer *group = graphics.empty() ? nullptr : graphics.front()->group();
    QMCanvas::GraphicSet kept;
    for (const auto &graphic : graphics)
        if (graphic->group() == group)
            kept.insert(graphic);
    const auto deskOf = [](QMCanvas *c) -> std::shared_ptr<QMDesk> {
        return c && c->desk() ? std::static_pointer_cast<QMDesk>(c->desk()->shared_from_this()) : nullptr;
    };
    // One target is chosen, in the order canvas, graphics, other object: a warning that names both
    // a canvas and graphics goes to the canvas.
    if (canvas) {
        m_document->beginChanges();
        m_document->setShowCanvas(true);
        if (const auto desk = deskOf(canvas.get())) {
            m_document->setSelectedDesk(desk);
            desk->setSingleSelectedCanvas(canvas);
        }
        // Clears the selection inside the canvas, so that the canvas itself is the only thing
        // chosen.
        canvas->setSelection({});
        m_document->endChanges();
    } else if (!graphics.empty()) {
        // Checked before beginChanges(), so the early return can't leave a change group open.
        auto *owner = dynamic_cast<QMCanvas *>(graphics.front()->canvas());
        if (!owner)
            return;
        m_document->beginChanges();
        m_document->setShowCanvas(true);
        if (const auto desk = deskOf(owner)) {
            m_document->setSelectedDesk(desk);
            desk->setSingleSelectedCanvas(std::static_pointer_cast<QMCanvas>(owner->shared_from_this()));
        }
        // When the container isn't a QMGroup the cast gives null, and no group is active.
        owner->setActiveGroup(dynamic_cast<QMGroup *>(group));
        owner->setSelection(kept);
        m_document->endChanges();
    } else if (other) {
        // Anything that is neither canvas nor graphic is announced by notification with the
        // document as sender; "item" carries the object and "edit" is true.
        qm::ValueMap info;
        info.insert({QStringLiteral("item"), qm::Value(other)});
        info.insert({QStringLiteral("edit"), qm::Value(true)});
        qm::NotificationCenter::defaultCenter().post(QString::fromLatin1(kSelectLibraryItemNotification), m_document,
                                                     info);
    }
}
