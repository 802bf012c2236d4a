#pragma once

#include <QPointer>

#include "ui/controls/QMPopUpButton.h"

class QMFontSelectionController;

// The family pop-up: the system font of each platform, then one submenu of families per
// platform; a family chosen from a submenu is repeated at the top of the menu.
class QMFontFamilyPopUpButton : public QMPopUpButton {

public:
    explicit QMFontFamilyPopUpButton(QWidget *parent = nullptr);

    void setFontSelectionController(QMFontSelectionController *controller) { m_controller = controller; }
    int selectedOperatingSystem() const { return m_operatingSystem; }
    // Only stores; the family that follows rebuilds the menu.
    void setSelectedOperatingSystem(int operatingSystem) { m_operatingSystem = operatingSystem; }
    QString selectedFamily() const { return m_family; }
    void setSelectedFamily(const QString &family);
    void updateMenu();

    void menuDidChangeSelection(QAction *item) override;

private:
    QAction *familyItem(QMenu *menu, const QString &title, const QString &family, int operatingSystem);

    QMFontSelectionController *m_controller = nullptr;
    int m_operatingSystem = 0;
    QString m_family;
};
