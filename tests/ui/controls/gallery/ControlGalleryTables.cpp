// The gallery's section of table controllers: a sheet's table fed by an array controller,
// with a button that reverses the order.
#include "ControlGallery.h"

#include "ui/controls/ControlTestSupport.h"

#include <algorithm>

#include <QApplication>
#include <QHeaderView>

#include "ui/controls/QMArrangedObjectsModel.h"
#include "ui/controls/QMAuxiliaryTableView.h"
#include "ui/controls/QMAuxiliaryTableViewController.h"
#include "ui/controls/QMButton.h"
#include "ui/controls/QMSelectingArrayController.h"

namespace {

// The objects of the sheet's table and their controller, which live as long as the gallery.
class GallerySheetItems : public QObject {
public:
    using QObject::QObject;
    QMSelectingArrayController items;
};

} // namespace

void ControlGallery::addTableControllers()
{
    const auto report = [this](const QString &name, double value) {
        emit reported(QStringLiteral("event %1 %2").arg(name).arg(value, 0, 'g', 12));
    };
    // Placed as add() places controls; its template stays with the gallery's own file.
    const auto place = [this](const QString &name, QWidget *widget, QRect frame) {
        widget->setObjectName(name);
        widget->setGeometry(frame);
        m_controls[name] = widget;
    };
    auto *sheet = new GallerySheetItems(this);
    // Out of order, arranged by name: Anchor, Buoy, Cove, Dock.
    QMSelectingArrayController::Objects content;
    for (const char *name : {"Cove", "Anchor", "Dock", "Buoy"}) {
        auto item = std::make_shared<qmtest::SelectionStub>();
        item->values[QStringLiteral("name")] = QString::fromLatin1(name);
        content.push_back(item);
    }
    QMSelectingArrayController &items = sheet->items;
    items.setSortDescriptors({{QStringLiteral("name")}});
    items.setContent(content);

    auto *table = new QMAuxiliaryTableView(this);
    place(u"auxTable"_qs, table, {600, 170, 140, 68});
    table->verticalHeader()->setDefaultSectionSize(17);
    auto *controller = new QMAuxiliaryTableViewController(sheet);
    controller->setTableView(table);
    controller->loadView();
    controller->setDataSource(new QMArrangedObjectsModel(&items, {QStringLiteral("name")}, sheet));
    // The selected row, and which object it is (its place in the content).
    items.observeBindingPath(QStringLiteral("selectionIndexes"), [report, &items, content] {
        report(u"auxTable"_qs, items.selectionIndex());
        const auto &selected = items.selectedObjects();
        const auto found = selected.empty() ? content.end() : std::find(content.begin(), content.end(), selected.front());
        report(u"auxTableObject"_qs, found == content.end() ? -1 : double(found - content.begin()));
    });

    // Whether the table has the focus, which its highlight shows.
    connect(qApp, &QApplication::focusChanged, table, [report, table] { report(u"auxTableFocus"_qs, table->hasFocus()); });

    auto *reverse = new QMButton(this);
    place(u"auxTableReverse"_qs, reverse, {760, 170, 80, 22});
    reverse->setText(u"Reverse"_qs);
    connect(reverse, &QAbstractButton::clicked, this, [&items] {
        items.setSortDescriptors({{QStringLiteral("name"), !items.sortDescriptors().front().ascending}});
    });
}
