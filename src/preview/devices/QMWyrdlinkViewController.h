#pragma once

#include <memory>

#include <QWidget>

class QAbstractButton;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class QMWyrdlinkController;
class QMWyrdlinkDataSource;

// The device list's popover content: the device table, or the no-device picture when there is
// no device, above a help button.
class QMWyrdlinkViewController : public QWidget {
    Q_OBJECT
public:
    explicit QMWyrdlinkViewController(QMWyrdlinkController *controller, QWidget *parent = nullptr);
    ~QMWyrdlinkViewController() override;

    QMWyrdlinkController *controller() const { return m_controller; }
    QMWyrdlinkDataSource *dataSource() const { return m_dataSource.get(); }
    QWidget *deviceListView() const { return m_deviceListView; }
    QWidget *tableView() const { return m_tableView; }
    QScrollArea *tableScrollView() const { return m_tableScrollView; }
    QWidget *noDeviceView() const { return m_noDeviceView; }
    QLabel *outlineView() const { return m_outlineView; }
    QToolButton *helpButton() const { return m_helpButton; }

    void loadView();
    void viewWillAppear();
    // Rebuilds the table's rows from the data source.
    void refresh();
    void showNoDeviceAlert(bool show);
    void showHelpForWyrdlink();
    // A row's button: connects or disconnects the device of its tag.
    void didSelectService(QAbstractButton *sender);

private:
    QMWyrdlinkController *m_controller = nullptr;
    std::unique_ptr<QMWyrdlinkDataSource> m_dataSource;
    QWidget *m_deviceListView = nullptr;
    QWidget *m_tableView = nullptr;
    QVBoxLayout *m_tableLayout = nullptr;
    QScrollArea *m_tableScrollView = nullptr;
    QWidget *m_noDeviceView = nullptr;
    QLabel *m_outlineView = nullptr;
    QToolButton *m_helpButton = nullptr;
};
