/*
 * Builds the rows of the device list and picks the picture that stands for each device. Rows are
 * read straight from the controller's device list, so a row number holds only until that list
 * changes. A click on a row's button is passed on to the view controller, with the row carried in
 * the button's tag. For the picture, the model code is turned into a type name and the reported
 * colours into indexes of predefinedColors; together these choose the drawing and its colours.
 */
#include "preview/devices/QMWyrdlinkDataSource.h"

#include <QAbstractButton>
#include <QHash>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "artwork/QMWyrdlinkIcons.h"
#include "foundation/ColorAdditions.h"
#include "library/QMColor.h"
#include "platform/qt/QtImage.h"
#include "preview/devices/QMWyrdlinkController.h"
#include "preview/devices/QMWyrdlinkTableRowView.h"
#include "preview/devices/QMWyrdlinkViewController.h"
#include "ui/controls/QMAuxiliaryTableRowView.h"
#include "ui/controls/QMControlDrawing.h"

using Provider = QMWyrdlinkServiceProvider;

int QMWyrdlinkDataSource::numberOfRowsInTableView() const
{
    // Without a view controller or its controller the table has no rows, which the range check in
    // tableViewViewForTableColumn relies on.
    QMWyrdlinkController *controller = m_viewController ? m_viewController->controller() : nullptr;
    return controller ? int(controller->devices().size()) : 0;
}

QMAuxiliaryTableRowView *QMWyrdlinkDataSource::tableViewRowViewForRow(int row, int tableWidth, QWidget *parent) const
{
    auto *rowView = new QMAuxiliaryTableRowView(parent);
    rowView->setObjectName(QStringLiteral("rowView"));
    rowView->setGeometry(0, 0, tableWidth, kRowHeight);
    rowView->setFixedHeight(kRowHeight);
    // The last row gets no separator: of three rows, 0 and 1 have one.
    if (row < numberOfRowsInTableView() - 1) {
        rowView->setDrawsRowSeparators(true);
        rowView->setGridColor(qm::Color::white(0.8));
    }
    return rowView;
}

QMWyrdlinkTableRowView *QMWyrdlinkDataSource::tableViewViewForTableColumn(const QString &column, int row,
                                                                          QWidget *parent) const
{
    // The row count is 0 when there is no controller, so passing this test also means that the
    // pointers followed below are not null.
    if (column != QLatin1String("Status") || row < 0 || row >= numberOfRowsInTableView())
        return nullptr;
    // This reference points into the controller's list and is good only while the list is
    // unchanged, so the click handler does not capture it.
    const auto &device = m_viewController->controller()->devices()[std::size_t(row)];
    const auto info = device->info();
    auto *cell = new QMWyrdlinkTableRowView(parent);
    const bool connected = device->isConnected();
    cell->button()->setChecked(connected);
    cell->button()->setText(connected ? QStringLiteral("Disconnect") : QStringLiteral("Connect"));
    // The handler is given just the button, so the row travels with it as a property.
    cell->button()->setProperty("tag", row);
    // The connection ends with the cell, but the handler calls through this object, so the data
    // source must outlive the cells it makes.
    QObject::connect(cell->button(), &QAbstractButton::clicked, cell,
                     [this, button = cell->button()] { didSelectService(button); });
    QPalette palette = cell->label()->palette();
    palette.setColor(QPalette::WindowText, QMControlDrawing::qColor(connected ? QMWyrdlinkIcons::connectedColor()
                                                                              : qm::Color::white(0.2)));
    cell->label()->setPalette(palette);
    cell->label()->setText(info ? info->value(Provider::kUserAssignedDeviceName) : QString());
    // The picture is drawn for the screen's scale and then marked with the same ratio, so that Qt
    // lays it out in logical units: at a scale of 2, 80 pixels take up 40 points. Without the mark
    // it would appear twice as large.
    const double scale = cell->devicePixelRatioF();
    QPixmap picture = QPixmap::fromImage(qm::toQImage(deviceImageForDeviceDescription(info, scale)));
    picture.setDevicePixelRatio(scale);
    cell->imageView()->setPixmap(picture);
    return cell;
}

void QMWyrdlinkDataSource::didSelectService(QAbstractButton *sender) const
{
    if (m_viewController)
        m_viewController->didSelectService(sender);
}

qm::Image QMWyrdlinkDataSource::deviceImageForDeviceDescription(const std::optional<Provider::DeviceInfo> &info,
                                                                double scale)
{
    using Icons = QMWyrdlinkIcons;
    // With nothing known about the device an outline stands in, in colour 8, the dark silver of
    // predefinedColors.
    if (!info)
        return Icons::imageOfIPhoneOutlineWithFrameColorCode(8, scale);
    QString bodyValue = info->value(Provider::kDeviceColorCode);
    // This one value is looked up as black, whichever predefined colour it would be nearest to by
    // itself.
    if (bodyValue == QLatin1String("#3b3b3c"))
        bodyValue = QStringLiteral("black");
    const int body = colorCodeOfDeviceColor(bodyValue);
    int frame = colorCodeOfDeviceColor(info->value(Provider::kDeviceEnclosureColorCode));
    const QString type = deviceTypeName(info->value(Provider::kModelCode));
    // Only this type keeps the enclosure colour it reports. For the others the frame follows the
    // body: black (1) or dark silver (8) gives 1, and any other body, such as gold (3), gives 8.
    if (type != QLatin1String("iPhone5C"))
        frame = body == 1 || body == 8 ? 1 : 8;
    const auto is = [&type](std::initializer_list<const char *> names) {
        for (const char *name : names)
            if (type == QLatin1String(name))
                return true;
        return false;
    };
    if (is({"iPhone", "iPhone4", "iPhone4S"}))
        return Icons::imageOfIPhone4IconWithFrameColorCode(frame, body, scale);
    if (is({"iPhone5", "iPhone5C"}))
        return Icons::imageOfIPhone5IconWithFrameColorCode(frame, body, scale);
    if (is({"iPhone5S"}))
        return Icons::imageOfIPhone5SIconWithFrameColorCode(frame, body, scale);
    if (is({"iPhone6"}))
        return Icons::imageOfIPhone6IconWithFrameColorCode(frame, body, scale);
    if (is({"iPhone6Plus"}))
        return Icons::imageOfIPhone6PlusIconWithFrameColorCode(frame, body, scale);
    // A white body, index 0, has a drawing of its own for this type and for iPad2; the types after
    // those pass white on like any other colour.
    if (is({"iPad"}))
        return body == 0 ? Icons::imageOfIPadWhiteIcon(scale) : Icons::imageOfIPadIconWithFrameColorCode(frame, body, scale);
    if (is({"iPad2"}))
        return body == 0 ? Icons::imageOfIPad234IconWhite(scale)
                         : Icons::imageOfIPad234IconWithFrameColorCode(frame, body, scale);
    if (is({"iPad3", "iPad4"}))
        return Icons::imageOfIPad234IconWithFrameColorCode(frame, body, scale);
    if (is({"iPadAir"}))
        return Icons::imageOfIPadAirWithFrameColorCode(frame, body, scale);
    if (is({"iPadAir2"}))
        return Icons::imageOfIPadAir2IconWithFrameColorCode(frame, body, scale);
    if (is({"iPadMini1", "iPadMini2"}))
        return Icons::imageOfIPadMiniIconWithFrameColorCode(frame, body, scale);
    if (is({"iPadMini3"}))
        return Icons::imageOfIPadMini3IconWithFrameColorCode(frame, body, scale);
    // This must follow the exact names, as it would match all the iPad types above. Of the names
    // in the table it is left with the iPad Simulator.
    if (type.contains(QLatin1String("iPad")))
        return Icons::imageOfIPadAir2IconWithFrameColorCode(frame, body, scale);
    // An unknown model code, whose type name is empty, ends here, as do the iPhone3GS and the
    // iPhone Simulator.
    return Icons::imageOfIPhone4IconWithFrameColorCode(frame, body, scale);
}

const std::vector<qm::Color> &QMWyrdlinkDataSource::predefinedColors()
{
    using Icons = QMWyrdlinkIcons;
    // The position in this list is the colour code handed to the drawings, and the code above
    // tests 0, 1 and 8 by number, so the order must not change.
    static const std::vector<qm::Color> colors{
        Icons::whiteDeviceColor(), Icons::blackDeviceColor(),  Icons::silverDeviceColor(),
        Icons::goldDeviceColor(),  Icons::blueDeviceColor(),   Icons::greenDeviceColor(),
        Icons::yellowDeviceColor(), Icons::redDeviceColor(),   Icons::darkSilverDeviceColor(),
    };
    return colors;
}

int QMWyrdlinkDataSource::findColorIndexInPredefinedColor(const qm::Color &color)
{
    double best = 15.716233645501712;   // the square root of 247, above every distance
    // Black is the answer if no distance passes the test below.
    int index = 1;
    const auto &colors = predefinedColors();
    for (std::size_t i = 0; i < colors.size(); ++i) {
        const double distance = QMColor::matchFitnessWithHueBetweenColor1(colors[i], color);
        // A smaller value is a closer match, and on a tie the later colour wins: equal distances
        // at 2 and 8 give 8.
        if (distance <= best) {
            best = distance;
            index = int(i);
        }
    }
    return index;
}

QString QMWyrdlinkDataSource::deviceTypeName(const QString &modelCode)
{
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> table;
        const auto add = [&table](std::initializer_list<const char *> codes, const char *name) {
            for (const char *code : codes)
                table.insert(QString::fromLatin1(code), QString::fromLatin1(name));
        };
        // The names must be spelled exactly as deviceImageForDeviceDescription compares them. The
        // numbers in a code do not follow the name: iPhone7,2 is the iPhone6, and iPad4,4 is an
        // iPadMini2 while iPad4,3 is an iPadAir.
        add({"i386"}, "iPhone Simulator");
        add({"x86_64"}, "iPad Simulator");
        add({"iPhone1,1", "iPhone1,2"}, "iPhone");
        add({"iPhone2,1"}, "iPhone3GS");
        add({"iPhone3,1", "iPhone3,2", "iPhone3,3"}, "iPhone4");
        add({"iPhone4,1"}, "iPhone4S");
        add({"iPhone5,1", "iPhone5,2"}, "iPhone5");
        add({"iPhone5,3", "iPhone5,4"}, "iPhone5C");
        add({"iPhone6,1", "iPhone6,2"}, "iPhone5S");
        add({"iPhone7,1"}, "iPhone6Plus");
        add({"iPhone7,2"}, "iPhone6");
        add({"iPad1,1"}, "iPad");
        add({"iPad2,1", "iPad2,2", "iPad2,3", "iPad2,4"}, "iPad2");
        add({"iPad2,5", "iPad2,6", "iPad2,7"}, "iPadMini1");
        add({"iPad3,1", "iPad3,2", "iPad3,3"}, "iPad3");
        add({"iPad3,4", "iPad3,5", "iPad3,6"}, "iPad4");
        add({"iPad4,1", "iPad4,2", "iPad4,3"}, "iPadAir");
        add({"iPad5,3", "iPad5,4"}, "iPadAir2");
        add({"iPad4,4", "iPad4,5", "iPad4,6"}, "iPadMini2");
        add({"iPad4,7", "iPad4,8", "iPad4,9"}, "iPadMini3");
        return table;
    }();
    // A code that is not in the table gives a null string, which matches none of the compared
    // names.
    return names.value(modelCode);
}

int QMWyrdlinkDataSource::colorCodeOfDeviceColor(const QString &value)
{
    // The value may be a colour name or already a hex colour. A null result means that it is not a
    // known name, and the value itself is then read as hex.
    const QString hex = qm::rgbHexForHTMLColorName(value);
    return findColorIndexInPredefinedColor(qm::colorWithHexRGBAColor(hex.isNull() ? value : hex));
}
