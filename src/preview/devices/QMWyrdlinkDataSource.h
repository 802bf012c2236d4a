#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "platform/Color.h"
#include "platform/Image.h"
#include "preview/QMWyrdlinkServiceProvider.h"

class QAbstractButton;
class QMAuxiliaryTableRowView;
class QMWyrdlinkTableRowView;
class QMWyrdlinkViewController;
class QWidget;

// The device table's rows: one per device, with its picture chosen by model and colours.
class QMWyrdlinkDataSource {
public:
    static constexpr int kRowHeight = 39;

    explicit QMWyrdlinkDataSource(QMWyrdlinkViewController *viewController) : m_viewController(viewController) {}

    QMWyrdlinkViewController *viewController() const { return m_viewController; }

    int numberOfRowsInTableView() const;
    QMAuxiliaryTableRowView *tableViewRowViewForRow(int row, int tableWidth, QWidget *parent) const;
    // The cell of the column "Status"; none for any other column.
    QMWyrdlinkTableRowView *tableViewViewForTableColumn(const QString &column, int row, QWidget *parent) const;
    // A row's button.
    void didSelectService(QAbstractButton *sender) const;

    // The picture of a device: its model's portrait in its colours, the outline without information.
    static qm::Image deviceImageForDeviceDescription(const std::optional<QMWyrdlinkServiceProvider::DeviceInfo> &info,
                                                     double scale = 1);
    // The nine device colours; a colour's position is its colour code.
    static const std::vector<qm::Color> &predefinedColors();
    // The code of the device colour nearest to the colour (ties go to the later one).
    static int findColorIndexInPredefinedColor(const qm::Color &color);
    // The type name of a model code; a null string for a code not in the table.
    static QString deviceTypeName(const QString &modelCode);
    // A colour code of the device information ("#3b3b3c", an HTML name or hexadecimal digits).
    static int colorCodeOfDeviceColor(const QString &value);

private:
    QMWyrdlinkViewController *m_viewController = nullptr;
};
