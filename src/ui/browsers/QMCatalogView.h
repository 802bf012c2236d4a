#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QWidget>

#include "ui/browsers/QMCatalogViewDataSource.h"

class QMimeData;

// The Stylebook grid: items in rows from the top left (margins 30, spacing 10), each row's
// items centred on the row's height; Delete removes the selected item; drags of library items
// from the sidebar show provisional members until they are dropped or leave.
class QMCatalogView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMargin = 30;
    static constexpr int kSpacing = 10;
    // A drag names at most this many items, each identifier at most this long.
    static constexpr int kMaximumDraggedIdentifiers = 10000;
    static constexpr int kMaximumIdentifierLength = 1024;

    explicit QMCatalogView(QWidget *parent = nullptr);
    ~QMCatalogView() override;

    QMCatalogViewDataSource *dataSource() const { return m_dataSource; }
    void setDataSource(QMCatalogViewDataSource *source) { m_dataSource = source; }
    const QMCatalogViewDataSource::Items &items() const { return m_items; }

    void reloadData();
    void setItems(const QMCatalogViewDataSource::Items &items);
    void updateItemLayout();
    void removeItem(QMCatalogItem *item);
    void selectItem(QMCatalogItem *item);
    void addItemOfKind(QMCatalogItem *addItem);
    void focusOnItem(QMCatalogItem *item);
    void removeSelectedItems();

    // The identifiers of a drag of library items: the payload of a drag of this process, as a
    // bounded list; none for anything else.
    static QByteArray dragDataWithIdentifiers(const QStringList &identifiers);
    static std::optional<QStringList> identifiersFromDragData(const QByteArray &data);
    // A drag entering: the answer for the whole drag (no operation or copy).
    Qt::DropAction draggingEntered(const QMimeData *data, bool fromThisProcess);
    void draggingExited();
    bool performDragOperation(const QMimeData *data);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QMCatalogViewDataSource *m_dataSource = nullptr;
    QMCatalogViewDataSource::Items m_items;
    bool m_isLayingOut = false;
};
