/*
 * Shows either the device table or a no-device notice above a help strip, and turns a row button's
 * state into a connect or disconnect call on the controller. The constructor builds the fixed
 * widgets once; refresh then asks the data source for the row count, the row views and their
 * cells, and fills the table again from nothing. A button's "tag" property carries the device
 * index back to didSelectService. Refreshing does not switch between table and notice:
 * showNoDeviceAlert does that separately.
 */
#include "preview/devices/QMWyrdlinkViewController.h"

#include <QAbstractButton>
#include <QFont>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "artwork/QMWyrdlinkIcons.h"
#include "platform/qt/QtImage.h"
#include "preview/devices/QMWyrdlinkController.h"
#include "preview/devices/QMWyrdlinkDataSource.h"
#include "preview/devices/QMWyrdlinkTableRowView.h"
#include "ui/controls/QMAuxiliaryTableRowView.h"
#include "ui/shell/QMDocumentController.h"

// The data source keeps a plain pointer back to this view, which owns it, so the pointer stays
// valid for as long as the data source lives.
QMWyrdlinkViewController::QMWyrdlinkViewController(QMWyrdlinkController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_dataSource(std::make_unique<QMWyrdlinkDataSource>(this))
{
    setObjectName(QStringLiteral("wyrdlinkView"));
    loadView();
}

// Defined here because the unique_ptr needs the complete QMWyrdlinkDataSource to delete it, and
// the header only declares that class.
QMWyrdlinkViewController::~QMWyrdlinkViewController() = default;

// Runs once, from the constructor: a second call would make a second set of widgets, and Qt
// refuses another layout on a widget that has one.
void QMWyrdlinkViewController::loadView()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_deviceListView = new QWidget(this);
    m_deviceListView->setObjectName(QStringLiteral("deviceListView"));
    auto *listLayout = new QVBoxLayout(m_deviceListView);
    listLayout->setContentsMargins(0, 0, 0, 0);
    m_tableScrollView = new QScrollArea(m_deviceListView);
    m_tableScrollView->setObjectName(QStringLiteral("tableScrollView"));
    m_tableScrollView->setWidgetResizable(true);
    m_tableScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent because setWidget below hands ownership to the scroll area.
    m_tableView = new QWidget();
    m_tableView->setObjectName(QStringLiteral("tableView"));
    m_tableLayout = new QVBoxLayout(m_tableView);
    m_tableLayout->setContentsMargins(0, 0, 0, 0);
    m_tableLayout->setSpacing(0);
    // This stretch stays the last item: it pushes the rows to the top, and refresh counts on it
    // when it clears down to one item.
    m_tableLayout->addStretch(1);
    m_tableScrollView->setWidget(m_tableView);
    listLayout->addWidget(m_tableScrollView);

    m_noDeviceView = new QWidget(this);
    m_noDeviceView->setObjectName(QStringLiteral("noDeviceView"));
    m_noDeviceView->setProperty("qmWindowGeometryName", QStringLiteral("wyrdlinkNoDevice"));
    auto *noDeviceLayout = new QVBoxLayout(m_noDeviceView);
    noDeviceLayout->setContentsMargins(12, 0, 12, 0);
    m_outlineView = new QLabel(m_noDeviceView);
    m_outlineView->setObjectName(QStringLiteral("outlineView"));
    m_outlineView->setAlignment(Qt::AlignCenter);
    const double scale = devicePixelRatioF();
    QPixmap picture = QPixmap::fromImage(
        qm::toQImage(QMWyrdlinkIcons::imageOfNoDeviceAlertWithDeviceBaseColor(QMWyrdlinkIcons::hostOfflineColor(), scale)));
    // Marks the pixels as already scaled, so the label shows the picture at its logical size: at a
    // ratio of 2, 200 pixels take up 100 units.
    picture.setDevicePixelRatio(scale);
    m_outlineView->setPixmap(picture);
    noDeviceLayout->addStretch(1);
    noDeviceLayout->addWidget(m_outlineView);
    // The picture alone does not say what is missing.
    auto *noDeviceText = new QLabel(QStringLiteral("No Devices"), m_noDeviceView);
    noDeviceText->setObjectName(QStringLiteral("noDeviceTitle"));
    noDeviceText->setAlignment(Qt::AlignCenter);
    QFont bold = noDeviceText->font();
    bold.setBold(true);
    noDeviceText->setFont(bold);
    noDeviceLayout->addWidget(noDeviceText);
    auto *noDeviceHint = new QLabel(
        QStringLiteral("Open the preview app on a phone or tablet on this network to show the canvas there."),
        m_noDeviceView);
    noDeviceHint->setObjectName(QStringLiteral("noDeviceHint"));
    noDeviceHint->setAlignment(Qt::AlignCenter);
    noDeviceHint->setWordWrap(true);
    noDeviceLayout->addWidget(noDeviceHint);
    noDeviceLayout->addStretch(1);

    layout->addWidget(m_deviceListView, 1);
    layout->addWidget(m_noDeviceView, 1);
    // The help button in the strip at the foot.
    auto *strip = new QHBoxLayout();
    strip->setContentsMargins(4, 0, 4, 2);
    strip->addStretch(1);
    m_helpButton = new QToolButton(this);
    m_helpButton->setObjectName(QStringLiteral("helpButton"));
    m_helpButton->setText(QStringLiteral("?"));
    m_helpButton->setFixedSize(19, 19);
    m_helpButton->setToolTip(QStringLiteral("Help"));
    connect(m_helpButton, &QToolButton::clicked, this, [this] { showHelpForWyrdlink(); });
    strip->addWidget(m_helpButton);
    layout->addLayout(strip);
    // Until showNoDeviceAlert(false) is called, the no-device notice is the one that shows.
    m_deviceListView->hide();
}

void QMWyrdlinkViewController::viewWillAppear()
{
    refresh();
}

void QMWyrdlinkViewController::refresh()
{
    // Every row is made again: a refresh follows each change of the devices or their states.
    // The old rows go later, since a refresh may come from one of their own buttons.
    while (m_tableLayout->count() > 1) {
        // takeAt gives up the layout item but does not delete its widget, so the two are disposed
        // of separately.
        QLayoutItem *item = m_tableLayout->takeAt(0);
        if (QWidget *row = item->widget()) {
            row->hide();
            // Without its name, a row awaiting deletion can't be found by findChild in place of
            // its successor.
            row->setObjectName(QString());
            row->deleteLater();
        }
        delete item;
    }
    const int rows = m_dataSource->numberOfRowsInTableView();
    for (int row = 0; row < rows; ++row) {
        QMAuxiliaryTableRowView *rowView = m_dataSource->tableViewRowViewForRow(row, m_tableView->width(), m_tableView);
        auto *rowLayout = new QVBoxLayout(rowView);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        if (QMWyrdlinkTableRowView *cell = m_dataSource->tableViewViewForTableColumn(QStringLiteral("Status"), row, rowView))
            rowLayout->addWidget(cell);
        // Inserting at the row's own index keeps the stretch last: three rows take 0, 1 and 2, and
        // the stretch moves to 3.
        m_tableLayout->insertWidget(row, rowView);
        // Qt does not show a child added to an already visible parent by itself.
        rowView->show();
    }
}

void QMWyrdlinkViewController::showNoDeviceAlert(bool show)
{
    m_deviceListView->setVisible(!show);
    m_noDeviceView->setVisible(show);
    if (!show)
        m_tableScrollView->setFrameShape(QFrame::NoFrame);
}

void QMWyrdlinkViewController::showHelpForWyrdlink()
{
    QMDocumentController::openHelpPage(QStringLiteral("wyrdlink"), nullptr);
}

void QMWyrdlinkViewController::didSelectService(QAbstractButton *sender)
{
    if (!sender || !m_controller)
        return;
    // The tag is an index into devices(), so it holds only while the list keeps the order the row
    // was built from.
    const int tag = sender->property("tag").toInt();
    // The list may have become shorter since the row was built; an index outside it is ignored.
    if (tag < 0 || tag >= int(m_controller->devices().size()))
        return;
    QMWyrdlinkDevice *device = m_controller->devices()[std::size_t(tag)].get();
    if (sender->isChecked())
        m_controller->connectDevice(device);
    else
        m_controller->disconnectDevice(device);
}
