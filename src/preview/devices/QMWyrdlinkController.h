#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QSize>

#include <QAbstractButton>

#include "library/QMLibrary.h"
#include "platform/ArchiveValue.h"
#include "platform/NotificationCenter.h"
#include "preview/QMWyrdlinkDevice.h"
#include "preview/devices/QMWyrdlinkViewController.h"
#include "ui/controls/QMPopover.h"

class QMCanvas;
class QMDocument;
class QMDocumentWindow;
class QWidget;

// The live-preview link of one document window: turns the provider's available services into
// devices, connects and disconnects them when the user asks, sends each device it connects the
// document's Stylebook as one "update", and shows the devices in a popover under its toolbar
// button. Main thread only.
class QMWyrdlinkController : public QObject, public QMWyrdlinkDeviceDelegate {
    Q_OBJECT
public:
    using DevicePtr = std::shared_ptr<QMWyrdlinkDevice>;
    using DeviceList = std::vector<DevicePtr>;

    explicit QMWyrdlinkController(QMDocument *document, QObject *parent = nullptr);
    ~QMWyrdlinkController() override;
    QMWyrdlinkController(const QMWyrdlinkController &) = delete;
    QMWyrdlinkController &operator=(const QMWyrdlinkController &) = delete;

    // Adds the device list's toolbar button to every document window made from now on, with a
    // controller of its own kept by the window.
    static void install();
    // The toolbar button and controller for one window (what install adds).
    static QMWyrdlinkController *addToWindow(QMDocumentWindow &window);
    static constexpr const char *kToolbarItemIdentifier = "Wyrdlink";

    QMDocument *document() const { return m_document; }
    QAbstractButton *toolbarButton() const { return m_toolbarButton; }
    void setToolbarButton(QAbstractButton *button) { m_toolbarButton = button; }

    // ---- Devices ----
    const DeviceList &devices() const { return m_devices; }
    void setDevices(DeviceList devices);
    DeviceList connectedDevices() const;
    // Connects and sends the device the whole document.
    void connectDevice(QMWyrdlinkDevice *device);
    void disconnectDevice(QMWyrdlinkDevice *device);
    // The device of a service in the list, or a new one, never connected by itself: a name
    // that comes back may be anyone's on the network.
    DevicePtr deviceForService(const WyrdNetService &service);
    void refreshDevicesFromAvailableServices();
    void serviceProviderDidChangeServices();
    bool shouldRefreshDevicesAsSoonAsDocumentFinishesChanging() const { return m_refreshWhenDocumentIsDone; }
    void deviceDidDisconnect(QMWyrdlinkDevice *device) override;

    // ---- The update message ----
    qm::ArchiveValue fullWyrdlinkDictionary() const;
    qm::ArchiveValue wyrdlinkDictionaryForCanvases(const std::vector<std::shared_ptr<QMCanvas>> &canvases,
                                                   const QMLibraryItemList &stylebookLibraryItems) const;
    // The colour, gradient or shadow as the device reads it; none for any other item.
    static std::optional<qm::ArchiveValue> wyrdlinkTransportRepresentationForLibraryItem(const QMLibraryItem &item);

    // ---- The popover ----
    // The toolbar button's action: makes the list on first use (and starts discovery then),
    // shows it or closes it.
    void toggleWyrdlinkPopover(QWidget *sender);
    void showPopForSender(QWidget *sender);
    void refreshViews();
    QSize popOverSize() const;
    // The popover's size for the measured widths of the devices' names (none: no device).
    static QSize popOverSizeForNameWidths(const std::vector<double> &widths);
    // A name's width in the list's font.
    static double measureDeviceName(const QString &name);
    QMWyrdlinkViewController *viewController() const { return m_viewController; }
    QMPopover *popover() const { return m_popover; }

private:
    void documentDidChange();

    QMDocument *m_document = nullptr;
    QPointer<QAbstractButton> m_toolbarButton;
    DeviceList m_devices;
    bool m_refreshWhenDocumentIsDone = false;
    QPointer<QMWyrdlinkViewController> m_viewController;
    QPointer<QMPopover> m_popover;
    qm::NotificationCenter::ScopedObserver m_servicesObserver;
    qm::NotificationCenter::ScopedObserver m_documentObserver;
};
