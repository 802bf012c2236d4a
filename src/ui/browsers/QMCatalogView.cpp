/*
 * Lays out the tiles of the grid and passes every decision about them to the data source.
 * reloadData() fetches the items, setItems() attaches and detaches their views, and
 * updateItemLayout() places them in rows and sets the grid's own height. Key presses and calls
 * from the tiles go on to the data source, which changes the list itself. A drag runs through
 * draggingEntered(), which adds temporary items, and then either draggingExited(), which takes
 * them back, or performDragOperation(), which commits them.
 */
#include "ui/browsers/QMCatalogView.h"

#include <algorithm>
#include <cmath>

#include <QDataStream>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QSet>

#include "platform/qt/MimeDataPasteboard.h"
#include "ui/browsers/QMCatalogItem.h"
#include "ui/browsers/QMCatalogItemView.h"

QMCatalogView::QMCatalogView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("catalogView"));
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    setMinimumHeight(100);
}

QMCatalogView::~QMCatalogView()
{
    // The items outlive the grid in their owner's cache: their views leave with the grid.
    for (const auto &item : m_items)
        item->setCatalog(nullptr);
}

void QMCatalogView::reloadData()
{
    if (m_dataSource)
        setItems(m_dataSource->itemsForCatalogView(*this));
}

// Compares the old and new lists by item address. Going from A, B to B, C hides and unparents A's
// view, leaves B with its selection, and clears C's selection before attaching it to this grid.
void QMCatalogView::setItems(const QMCatalogViewDataSource::Items &items)
{
    QSet<const QMCatalogItem *> next;
    for (const auto &item : items)
        next.insert(item.get());
    QSet<const QMCatalogItem *> previous;
    for (const auto &item : m_items) {
        previous.insert(item.get());
        if (!next.contains(item.get()) && item->view()) {
            item->view()->hide();
            item->view()->setParent(nullptr);
        }
    }
    for (const auto &item : items)
        if (!previous.contains(item.get())) {
            item->setIsSelected(false);
            item->setCatalog(this);
        }
    m_items = items;
    updateItemLayout();
}

void QMCatalogView::updateItemLayout()
{
    // The resize() at the end of a layout comes back here through resizeEvent(); the flag stops
    // that inner call.
    if (m_isLayingOut)
        return;
    m_isLayingOut = true;
    const double w = width();
    double y = kMargin;
    size_t next = 0;
    while (next < m_items.size()) {
        // A row always takes its first item; the others join while they fit.
        const size_t first = next;
        qm::Size size = m_items[next]->size();
        double left = kMargin + size.width + kSpacing;
        double rowHeight = std::max(0.0, size.height);
        ++next;
        while (next < m_items.size()) {
            const qm::Size s = m_items[next]->size();
            // With a width of 400 and tiles 150 wide, left is 190 after the first; 190 + 10 + 150
            // = 350 is below 370, so the second joins. For the third 350 + 10 + 150 = 510 is too
            // much, and it starts a new row.
            if (!(left + kSpacing + s.width < w - kMargin))
                break;
            left += s.width + kSpacing;
            rowHeight = std::max(rowHeight, s.height);
            ++next;
        }
        double x = kMargin;
        for (size_t i = first; i < next; ++i) {
            QMCatalogItem &item = *m_items[i];
            const qm::Size s = item.size();
            QMCatalogItemView *view = item.view();
            if (!view)
                continue;
            // A tile 60 high in a row 100 high starts 20 below the row's top.
            view->setGeometry(int(std::lround(x)), int(std::lround(y + (rowHeight - s.height) / 2)),
                              int(std::lround(s.width)), int(std::lround(s.height)));
            if (view->parentWidget() != this) {
                // setParent() hides a widget, so a view new to this grid has to be shown again.
                view->setParent(this);
                view->show();
            }
            view->setAlpha(item.isTemporary() ? 0.5 : 1.0);
            x += s.width + kSpacing;
        }
        y += rowHeight + kSpacing;
    }
    // The grid's height follows its content.
    const int height = int(std::ceil(std::max(100.0, y)));
    setMinimumHeight(height);
    if (this->height() != height)
        resize(width(), height);
    m_isLayingOut = false;
}

void QMCatalogView::removeItem(QMCatalogItem *item)
{
    // shared_from_this() requires that the item is already held by a shared_ptr, as those in
    // m_items are.
    if (m_dataSource && item)
        m_dataSource->removeItems({item->shared_from_this()}, *this);
}

void QMCatalogView::selectItem(QMCatalogItem *item)
{
    if (m_dataSource)
        m_dataSource->selectItem(item, *this);
}

void QMCatalogView::addItemOfKind(QMCatalogItem *addItem)
{
    if (m_dataSource)
        m_dataSource->addItemOfKind(addItem, *this);
}

void QMCatalogView::focusOnItem(QMCatalogItem *item)
{
    if (m_dataSource)
        m_dataSource->focusOnItem(item, *this);
}

void QMCatalogView::removeSelectedItems()
{
    // The selected items are gathered in a list of their own, so the data source can replace
    // m_items while it removes them.
    QMCatalogViewDataSource::Items selected;
    for (const auto &item : m_items)
        if (item->isSelected())
            selected.push_back(item);
    if (m_dataSource)
        m_dataSource->removeItems(selected, *this);
}

QByteArray QMCatalogView::dragDataWithIdentifiers(const QStringList &identifiers)
{
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    // Writer and reader fix the same stream version, since the encoding depends on it.
    stream.setVersion(QDataStream::Qt_6_0);
    // A list holding only "ab" takes 12 bytes: 4 for the count, 4 for the byte length of 4, and 4
    // for the two characters.
    stream << qint32(identifiers.size());
    for (const QString &identifier : identifiers)
        stream << identifier;
    return data;
}

std::optional<QStringList> QMCatalogView::identifiersFromDragData(const QByteArray &data)
{
    // The layout QDataStream writes: a count, then each string as its byte length and UTF-16BE
    // characters. Every length is checked against the limits and the bytes left before use.
    QDataStream stream(data);
    stream.setVersion(QDataStream::Qt_6_0);
    qint32 count = 0;
    stream >> count;
    // The count is checked before the loop, so a damaged one cannot drive it.
    if (stream.status() != QDataStream::Ok || count < 0 || count > kMaximumDraggedIdentifiers)
        return std::nullopt;
    QStringList identifiers;
    for (qint32 i = 0; i < count; ++i) {
        quint32 bytes = 0;
        stream >> bytes;
        // Two bytes make a character, so an odd length is refused. That also refuses a null
        // string, which QDataStream marks with the length 0xFFFFFFFF.
        if (stream.status() != QDataStream::Ok || bytes % 2 != 0 || bytes > quint32(kMaximumIdentifierLength) * 2 ||
            qint64(bytes) > stream.device()->bytesAvailable())
            return std::nullopt;
        QByteArray characters(int(bytes), Qt::Uninitialized);
        if (stream.readRawData(characters.data(), int(bytes)) != int(bytes))
            return std::nullopt;
        QString identifier(int(bytes / 2), Qt::Uninitialized);
        // The high byte comes first: 0x00 0x41 becomes U+0041, the letter A, whatever the byte
        // order of the machine.
        for (int k = 0; k < identifier.size(); ++k)
            identifier[k] = QChar(char16_t((uchar(characters[2 * k]) << 8) | uchar(characters[2 * k + 1])));
        identifiers << identifier;
    }
    // Bytes left after the last string mean that this is not such a list, so the whole payload is
    // refused.
    if (!stream.atEnd())
        return std::nullopt;
    return identifiers;
}

Qt::DropAction QMCatalogView::draggingEntered(const QMimeData *data, bool fromThisProcess)
{
    // Identifiers are read only from drags of this program: a drag from elsewhere names nothing here.
    if (!m_dataSource || !data || !fromThisProcess)
        return Qt::IgnoreAction;
    // The types are tried in the data source's order. The first one that decodes and holds
    // something that can be added wins, and its temporary items appear at once; a type that fails
    // either test leaves the next its chance.
    for (const QString &type : m_dataSource->pasteboardTypesForCatalogView(*this)) {
        const QString format = qm::MimeDataPasteboard::formatForType(type);
        if (!data->hasFormat(format))
            continue;
        const auto identifiers = identifiersFromDragData(data->data(format));
        if (identifiers && m_dataSource->canAddSomeOfItems(*identifiers, *this)) {
            m_dataSource->addTemporaryItems(*identifiers, *this);
            return Qt::CopyAction;
        }
    }
    return Qt::IgnoreAction;
}

void QMCatalogView::draggingExited()
{
    if (m_dataSource)
        m_dataSource->removeTemporaryItemsFromCatalogView(*this);
}

bool QMCatalogView::performDragOperation(const QMimeData *data)
{
    if (!m_dataSource || !data)
        return false;
    for (const QString &type : m_dataSource->pasteboardTypesForCatalogView(*this))
        if (data->hasFormat(qm::MimeDataPasteboard::formatForType(type))) {
            // The payload is not decoded again: the temporary items added when the drag entered
            // become the result.
            m_dataSource->commitTemporaryItemsFromCatalogView(*this);
            return true;
        }
    return false;
}

void QMCatalogView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
}

void QMCatalogView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The width decides how many tiles fit in a row, so each resize lays the grid out anew.
    updateItemLayout();
}

void QMCatalogView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        removeSelectedItems();
        return;
    }
    QWidget::keyPressEvent(event);
}

void QMCatalogView::dragEnterEvent(QDragEnterEvent *event)
{
    // Qt gives a drag a source object only if it began in this application; a null source
    // therefore marks a drag from outside.
    const Qt::DropAction action = draggingEntered(event->mimeData(), event->source() != nullptr);
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void QMCatalogView::dragLeaveEvent(QDragLeaveEvent *)
{
    draggingExited();
}

void QMCatalogView::dropEvent(QDropEvent *event)
{
    if (performDragOperation(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}
