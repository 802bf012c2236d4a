/*
 * Mirrors the services found on the network as one window's list of devices and builds the message
 * a device gets when it is connected. A change of services goes through
 * refreshDevicesFromAvailableServices and setDevices to refreshViews, which brings the popover and
 * the toolbar button up to date from the devices' present state. While the document is being
 * changed, the rebuild is put off with m_refreshWhenDocumentIsDone and taken up again by
 * documentDidChange. The popover and its view controller are null until the first toggle, so the
 * code that refreshes or shows them tests for that.
 */
#include "preview/devices/QMWyrdlinkController.h"

#include <algorithm>
#include <cmath>

#include <QAbstractButton>
#include <QHash>
#include <QCursor>
#include <QTimer>
#include <QToolBar>
#include <QVariant>

#include "artwork/QMArtworkDrawing.h"
#include "bytecode/INKBytecode.h"
#include "document/QMCanvas.h"
#include "document/QMDocument.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMLibrary.h"
#include "library/QMShadow.h"
#include "foundation/ColorAdditions.h"
#include "foundation/GradientAdditions.h"
#include "foundation/ShadowAdditions.h"
#include "preview/QMWyrdlinkServiceProvider.h"
#include "preview/devices/QMWyrdlinkViewController.h"
#include "ui/controls/QMInterfacePalette.h"
#include "ui/controls/QMPopover.h"
#include "ui/shell/QMDocumentInterface.h"
#include "ui/shell/QMDocumentWindow.h"
#include "ui/shell/QMMainToolbarButton.h"

namespace {

// The dictionary forms of the platform's colours, gradients and shadows as archive values.
qm::ArchiveValue archiveValueOfVariant(const QVariant &value)
{
    // The id of a registered class is known only at run time and cannot be a case label, so this
    // type is compared before the switch.
    if (value.metaType() == QMetaType::fromType<qm::Size>())
        return qm::ArchiveValue(value.value<qm::Size>());
    switch (value.metaType().id()) {
    case QMetaType::QVariantMap: {
        qm::ArchiveValue::Dictionary pairs;
        const QVariantMap map = value.toMap();
        // Nested maps and lists are converted by recursion; a QVariantMap iterates in key order,
        // so the pairs come out sorted by key.
        for (auto it = map.begin(); it != map.end(); ++it)
            pairs.emplace_back(it.key(), archiveValueOfVariant(it.value()));
        return qm::ArchiveValue::dictionary(std::move(pairs));
    }
    case QMetaType::QVariantList: {
        qm::ArchiveValue::Array items;
        for (const QVariant &item : value.toList())
            items.push_back(archiveValueOfVariant(item));
        return qm::ArchiveValue::array(std::move(items));
    }
    case QMetaType::QString:
        return qm::ArchiveValue(value.toString());
    // Whatever is left is taken as a number: true becomes 1, and a value that has no conversion to
    // double becomes 0.
    default:
        return qm::ArchiveValue(value.toDouble());
    }
}

} // namespace

// The document is kept as a plain pointer and not owned. Both observers call back into this
// object, so they must not outlive it.
QMWyrdlinkController::QMWyrdlinkController(QMDocument *document, QObject *parent)
    : QObject(parent), m_document(document)
{
    auto &center = qm::NotificationCenter::defaultCenter();
    m_servicesObserver = qm::NotificationCenter::ScopedObserver(
        center, QMWyrdlinkServiceProvider::QMWyrdlinkServiceProviderDidChangeServicesNotification, nullptr,
        [this](const qm::Notification &) { serviceProviderDidChangeServices(); });
    m_documentObserver = qm::NotificationCenter::ScopedObserver(
        center, QString::fromLatin1(QMDocumentDidChangeNotification), document,
        [this](const qm::Notification &) { documentDidChange(); });
}

QMWyrdlinkController::~QMWyrdlinkController()
{
    // The observers go first, so that no notification reaches a controller that is half torn down.
    // Devices are shared and may live on elsewhere, so each one has to forget its delegate. The
    // popover is made for the sender's window, not as a child of this object; if it has already
    // been destroyed, the QPointer is null and the delete does nothing.
    m_servicesObserver.reset();
    m_documentObserver.reset();
    for (const DevicePtr &device : m_devices)
        device->setDelegate(nullptr);
    delete m_popover;
}

void QMWyrdlinkController::install()
{
    // The static is initialised once, so calling install again does not add a second maker, which
    // would give each window two buttons.
    static const bool installed = [] {
        QMDocumentInterface::addWindowPartMaker([](QMDocumentWindow &window) { addToWindow(window); });
        return true;
    }();
    (void)installed;
}

QMWyrdlinkController *QMWyrdlinkController::addToWindow(QMDocumentWindow &window)
{
    // The window is the parent and deletes the controller with itself. A window without a toolbar
    // still gets a controller, whose toolbar button then stays null.
    auto *controller = new QMWyrdlinkController(window.document().get(), &window);
    controller->setObjectName(QStringLiteral("wyrdlinkController"));
    QToolBar *toolbar = window.outlets().toolbar;
    if (!toolbar)
        return controller;
    auto *button = new QMMainToolbarButton(QStringLiteral("wyrdlink"), QMMainToolbarButton::kIndependentTag, toolbar);
    button->setObjectName(QStringLiteral("wyrdlinkButton"));
    // The window's geometry map names the list's parts (the window's end-to-end tests read it).
    button->setProperty("qmWindowGeometryName", button->objectName());
    button->setCheckable(true);
    button->setToolTip(QStringLiteral("Devices"));
    // Beside the area buttons, at the right end of the toolbar.
    QAction *before = nullptr;
    // The loop runs to the end, so the last widget with this name decides the place; when there is
    // none, the button is appended instead.
    for (QAction *action : toolbar->actions())
        if (QWidget *widget = toolbar->widgetForAction(action); widget && widget->objectName() == "areaButtons")
            before = action;
    QAction *item = before ? toolbar->insertWidget(before, button) : toolbar->addWidget(button);
    item->setObjectName(QString::fromLatin1(kToolbarItemIdentifier));
    controller->setToolbarButton(button);
    // The controller is the context object, so the connection ends with it and the captured
    // pointer is not used after that.
    QObject::connect(button, &QAbstractButton::clicked, controller,
                     [controller, button] { controller->toggleWyrdlinkPopover(button); });
    return controller;
}

// ---- Devices --------------------------------------------------------------------------------

void QMWyrdlinkController::setDevices(DeviceList devices)
{
    // Devices are compared by pointer, not by service: one that stays must be the same object in
    // both lists, which deviceForService provides. Those left out stop reporting to this
    // controller, since someone else may still hold them.
    for (const DevicePtr &device : m_devices)
        if (std::find(devices.begin(), devices.end(), device) == devices.end())
            device->setDelegate(nullptr);
    m_devices = std::move(devices);
    refreshViews();
}

QMWyrdlinkController::DeviceList QMWyrdlinkController::connectedDevices() const
{
    DeviceList connected;
    for (const DevicePtr &device : m_devices)
        if (device->isConnected())
            connected.push_back(device);
    return connected;
}

void QMWyrdlinkController::connectDevice(QMWyrdlinkDevice *device)
{
    if (!device)
        return;
    device->connect();
    // The message is built at this moment, so the device gets the document as it stands on
    // connecting. The views are refreshed afterwards, when the device's state may have changed.
    device->sendObject(fullWyrdlinkDictionary());
    refreshViews();
}

void QMWyrdlinkController::disconnectDevice(QMWyrdlinkDevice *device)
{
    if (!device)
        return;
    device->disconnect();
    refreshViews();
}

QMWyrdlinkController::DevicePtr QMWyrdlinkController::deviceForService(const WyrdNetService &service)
{
    // Reusing the listed device keeps its connection across a rebuild of the list; a new object
    // for the same service would start without one. A new device is not added to the list here,
    // that is left to the caller.
    for (const DevicePtr &device : m_devices)
        if (device->netService() == service)
            return device;
    return QMWyrdlinkDevice::deviceWithNetService(service, this);
}

void QMWyrdlinkController::refreshDevicesFromAvailableServices()
{
    // Cleared first, because this rebuild also settles one that was put off earlier.
    m_refreshWhenDocumentIsDone = false;
    DeviceList devices;
    for (const WyrdNetService &service : QMWyrdlinkServiceProvider::services())
        devices.push_back(deviceForService(service));
    // The old list is replaced only once the new one is complete, since deviceForService searches
    // it for devices to keep.
    setDevices(std::move(devices));
}

void QMWyrdlinkController::serviceProviderDidChangeServices()
{
    // The controller lives only with its loaded window, so the document has finished loading.
    if (m_document && !m_document->isBeingChanged())
        refreshDevicesFromAvailableServices();
    else
        m_refreshWhenDocumentIsDone = true;
}

void QMWyrdlinkController::documentDidChange()
{
    // The batch is still open while it announces itself: rebuild once it has closed.
    if (!m_refreshWhenDocumentIsDone)
        return;
    // The timer fires from the event loop, after the current call has returned. The conditions are
    // tested again there because another change may have begun by then; in that case the flag
    // stays set and the next notification tries again. Several timers may be pending, but the
    // first rebuild clears the flag and the others do nothing.
    QTimer::singleShot(0, this, [this] {
        if (m_refreshWhenDocumentIsDone && m_document && !m_document->isBeingChanged())
            refreshDevicesFromAvailableServices();
    });
}

void QMWyrdlinkController::deviceDidDisconnect(QMWyrdlinkDevice *)
{
    // The device stays in the list; its row and the toolbar button are only brought up to date
    // with its state.
    refreshViews();
}

// ---- The update message ---------------------------------------------------------------------

qm::ArchiveValue QMWyrdlinkController::fullWyrdlinkDictionary() const
{
    QMLibraryItemList items;
    // Without a document or a library the list of items stays empty.
    if (QMLibrary *library = m_document ? m_document->library() : nullptr)
        for (const QMLibraryItemList *list : {&library->colors(), &library->gradients(), &library->shadows()})
            for (const QMLibraryItemPtr &item : *list)
                if (item->usage() == 4)
                    items.push_back(item);
    // With no document the message keeps the same keys, with empty dictionaries and a null
    // selection, so its shape does not depend on the document.
    return wyrdlinkDictionaryForCanvases(m_document ? m_document->allCanvases() : std::vector<std::shared_ptr<QMCanvas>>(),
                                         items);
}

qm::ArchiveValue QMWyrdlinkController::wyrdlinkDictionaryForCanvases(
    const std::vector<std::shared_ptr<QMCanvas>> &canvases, const QMLibraryItemList &stylebookLibraryItems) const
{
    // The bytecode goes into the archive under its class and superclass names.
    static const bool registered = (INKBytecode::registerArchiveClasses(), true);
    (void)registered;
    // Keyed by identifier as a dictionary is: a later canvas of the same identifier replaces
    // an earlier one in place.
    qm::ArchiveValue::Dictionary bytecodes, flips, parameters, sizes;
    // The index maps a key to its position in the dictionary, which saves a search through the
    // pairs. Positions stay valid because entries are appended or overwritten but not removed.
    // Canvases with identifiers A, B, A give two entries, A with the last canvas's value and then
    // B.
    const auto put = [](qm::ArchiveValue::Dictionary &dictionary, QHash<QString, std::size_t> &index,
                        const QString &key, qm::ArchiveValue value) {
        const auto found = index.constFind(key);
        if (found != index.constEnd()) {
            dictionary[*found].second = std::move(value);
            return;
        }
        // The size before the append is the position the new entry is about to take, so this line
        // must come before the emplace_back.
        index.insert(key, dictionary.size());
        dictionary.emplace_back(key, std::move(value));
    };
    // Each dictionary needs its own index: a canvas without bytecode is skipped in one of them,
    // and positions differ from there on.
    QHash<QString, std::size_t> bytecodeIndex, flipIndex, parameterIndex, sizeIndex;
    for (const std::shared_ptr<QMCanvas> &canvas : canvases) {
        const QString identifier = canvas->identifier();
        // A canvas whose bytecode is absent or of another class adds nothing here, but its flip
        // status, size and parameters are still sent.
        if (auto bytecode = std::dynamic_pointer_cast<INKBytecode>(canvas->symbolBytecode()))
            put(bytecodes, bytecodeIndex, identifier, qm::ArchiveValue(bytecode));
        put(flips, flipIndex, identifier, qm::ArchiveValue(canvas->isFlipped()));
        put(sizes, sizeIndex, identifier, qm::ArchiveValue(canvas->size()));
        QStringList names;
        for (const auto &parameter : canvas->symbolParameters())
            names << parameter->identifier();
        put(parameters, parameterIndex, identifier, qm::ArchiveValue::strings(names));
    }
    qm::ArchiveValue::Dictionary libraryItems;
    QHash<QString, std::size_t> itemIndex;
    // Items without a transport form, such as a gradient item that holds no gradient, are left out
    // of the message.
    for (const QMLibraryItemPtr &item : stylebookLibraryItems)
        if (auto transport = wyrdlinkTransportRepresentationForLibraryItem(*item))
            put(libraryItems, itemIndex, item->identifier(), std::move(*transport));
    const std::shared_ptr<QMCanvas> selected = m_document ? m_document->singleSelectedCanvas() : nullptr;
    // The selected canvas is sent as an explicit null when there is none, so the key is present in
    // each update.
    return qm::ArchiveValue::dictionary({
        {"messageType", "update"},
        {"stylebookIdentifier", m_document ? m_document->stylebookIdentifier() : QString()},
        {"canvasBytecodes", qm::ArchiveValue::dictionary(std::move(bytecodes))},
        {"canvasFlipStatuses", qm::ArchiveValue::dictionary(std::move(flips))},
        {"canvasParameters", qm::ArchiveValue::dictionary(std::move(parameters))},
        {"canvasSizes", qm::ArchiveValue::dictionary(std::move(sizes))},
        {"selectedCanvasIdentifier", selected ? qm::ArchiveValue(selected->identifier()) : qm::ArchiveValue::null()},
        {"stylebookLibraryItems", qm::ArchiveValue::dictionary(std::move(libraryItems))},
    });
}

std::optional<qm::ArchiveValue> QMWyrdlinkController::wyrdlinkTransportRepresentationForLibraryItem(
    const QMLibraryItem &item)
{
    if (const auto *color = dynamic_cast<const QMColor *>(&item))
        return archiveValueOfVariant(qm::dictionaryRepresentation(color->nsColor()));
    if (const auto *gradient = dynamic_cast<const QMGradient *>(&item)) {
        // The gradient is reached through a pointer that may be null, and it is dereferenced
        // below.
        if (!gradient->nsGradient())
            return std::nullopt;
        return archiveValueOfVariant(qm::dictionaryRepresentation(*gradient->nsGradient()));
    }
    if (const auto *shadow = dynamic_cast<const QMShadow *>(&item))
        return archiveValueOfVariant(qm::dictionaryRepresentation(shadow->nsShadow()));
    return std::nullopt;
}

// ---- The popover ----------------------------------------------------------------------------

void QMWyrdlinkController::toggleWyrdlinkPopover(QWidget *sender)
{
    if (!m_popover) {
        // Nothing is browsed until the user first asks for the list.
        QMWyrdlinkServiceProvider::launch();
        // Fills the list with the services known so far; later ones arrive by notification. The
        // popover does not exist yet, so the refresh inside this call touches only the toolbar
        // button.
        refreshDevicesFromAvailableServices();
        m_viewController = new QMWyrdlinkViewController(this);
        m_popover = new QMPopover(sender ? sender->window() : nullptr);
        m_popover->setObjectName(QStringLiteral("wyrdlinkPopover"));
        m_popover->setAppearance(QMInterfacePalette::popoverAppearance());
        m_popover->setProperty("qmWindowGeometryName", m_popover->objectName());
        m_popover->setContentWidget(m_viewController);
        // A press on the toolbar button is left to the button, whose toggle closes the list;
        // closing it here too would have the toggle open it again.
        m_popover->popoverShouldClose = [this] {
            return !m_toolbarButton
                   || !m_toolbarButton->rect().contains(m_toolbarButton->mapFromGlobal(QCursor::pos()));
        };
        m_popover->popoverWillShow = [this] {
            if (m_viewController)
                m_viewController->viewWillAppear();
        };
    }
    // The click has just flipped the checkable button. Its checked state is meant to tell whether
    // a device is connected, not whether the list is open, so it is set back here.
    if (m_toolbarButton)
        m_toolbarButton->setChecked(!connectedDevices().empty());
    if (!m_popover->isShown()) {
        QPointer<QWidget> guarded(sender);
        // The sender may be destroyed during the 100 ms wait, which turns the guarded pointer
        // null. hadSender tells that case, where nothing is shown, from a call made without a
        // sender, which is still carried out.
        QTimer::singleShot(100, this, [this, guarded, hadSender = sender != nullptr] {
            if (!hadSender || guarded)
                showPopForSender(guarded);
        });
    } else {
        m_popover->closeDirectly();
    }
}

void QMWyrdlinkController::showPopForSender(QWidget *sender)
{
    // The popover may have been destroyed between the toggle and the timer.
    if (!m_popover)
        return;
    // Size and rows are brought up to date before the popover is placed, as devices may have
    // changed while it was closed.
    refreshViews();
    const QRect rect = sender ? sender->rect().translated(-4, 0) : QRect();
    m_popover->showRelativeToRect(rect, sender, Qt::BottomEdge);
}

void QMWyrdlinkController::refreshViews()
{
    const bool anyConnected = !connectedDevices().empty();
    if (m_popover && m_viewController) {
        m_popover->setContentSize(popOverSize());
        // The alert is switched off as well as on here, so an empty list and a filled one can
        // follow each other in either order.
        m_viewController->showNoDeviceAlert(m_devices.empty());
        if (!m_devices.empty())
            m_viewController->refresh();
    }
    if (m_toolbarButton)
        m_toolbarButton->setChecked(anyConnected);
}

QSize QMWyrdlinkController::popOverSize() const
{
    std::vector<double> widths;
    for (const DevicePtr &device : m_devices) {
        const auto info = device->info();
        // A device without information still adds an entry, of width 0, because the number of
        // widths is also the number of rows that sets the height.
        widths.push_back(info ? measureDeviceName(info->value(QMWyrdlinkServiceProvider::kUserAssignedDeviceName)) : 0);
    }
    return popOverSizeForNameWidths(widths);
}

QSize QMWyrdlinkController::popOverSizeForNameWidths(const std::vector<double> &widths)
{
    // This also keeps max_element below from being dereferenced on an empty range.
    if (widths.empty())
        return {160, 210};
    const int n = int(widths.size());
    // Three devices give 39 * 3 + 21 = 138; five give 216, and the height stays there for longer
    // lists.
    const int height = n <= 5 ? 39 * n + 21 : 216;
    const double widest = *std::max_element(widths.begin(), widths.end());
    // A widest name of 100.2 gives 265.2, rounded up to 266. At 150 the sum reaches 315, the fixed
    // width for anything wider, so there is no jump at the limit.
    const int width = widest > 150 ? 315 : int(std::ceil(widest + 165));
    return {width, height};
}

// The font is looked up on the first call and kept, since popOverSize measures the names again at
// each refresh.
double QMWyrdlinkController::measureDeviceName(const QString &name)
{
    // The row's box is 23 points high: one line of the name.
    static const qm::Font font = QMArtworkDrawing::namedFont(QStringLiteral("HelveticaNeue-Medium"), 11);
    return QMArtworkDrawing::textWidth(name, font);
}
