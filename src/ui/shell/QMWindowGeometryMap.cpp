#include "ui/shell/QMWindowGeometryMap.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStyle>
#include <QStyleOptionButton>

#include "canvas/view/QMCanvasView.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "document/QMUndoManager.h"
#include "ui/QMCodeView.h"
#include "ui/QMCodeViewController.h"
#include "ui/browsers/QMCatalogItem.h"
#include "ui/browsers/QMCatalogItemView.h"
#include "ui/browsers/QMCatalogView.h"
#include "ui/browsers/QMGroupsController.h"
#include "ui/browsers/QMGroupsOutlineView.h"
#include "ui/browsers/QMObjectBrowserViewController.h"
#include "ui/browsers/QMStylebookController.h"
#include "ui/browsers/QMUsageViewController.h"
#include "ui/controls/QMAuxiliaryTableView.h"
#include "ui/controls/QMCheckBoxButton.h"
#include "ui/controls/QMMenuAdditions.h"
#include "ui/shell/QMDocumentWindow.h"
#include "ui/shell/QMMainToolbarButton.h"
#include "ui/shell/QMPreviewController.h"
#include "ui/shell/QMPreviewView.h"
#include "ui/shell/QMSplitViewEnablerButton.h"
#include "ui/shell/QMTabBarView.h"
#include "ui/shell/QMToolbarView.h"

namespace {

// The map is rewritten after every change, while the code pane settles: each pattern is
// compiled once. Nodes stay put as the map grows.
const QRegularExpression &geometryMapPattern(const QString &pattern)
{
    static std::unordered_map<QString, QRegularExpression> compiled;
    return compiled.try_emplace(pattern, pattern).first->second;
}

} // namespace

void QMWindowGeometryMap::write(const QMDocumentWindow &window)
{
    const QMDocumentWindow::Outlets &outlets = window.outlets();
    const QString path = qEnvironmentVariable("QM_WINDOW_GEOMETRY_FILE");
    if (path.isEmpty())
        return;
    // With several windows open the map is the active one's.
    if (auto *active = qobject_cast<QMDocumentWindow *>(QApplication::activeWindow()); active && active != &window)
        return;
    QByteArray text;
    const auto add = [&text](const QString &name, const QWidget *widget) {
        if (!widget || !widget->isVisible())
            return;
        const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
        text += QStringLiteral("%1 %2 %3 %4 %5\n")
                    .arg(name)
                    .arg(origin.x())
                    .arg(origin.y())
                    .arg(widget->width())
                    .arg(widget->height())
                    .toUtf8();
    };
    add(QStringLiteral("window"), &window);
    // The notice at the window's foot, by its name and by its text (blanks as underscores).
    if (const QLabel *notice = window.notice()) {
        add(QStringLiteral("notice_") + notice->objectName(), notice);
        add(QStringLiteral("noticeText_") + QString(notice->text()).replace(geometryMapPattern(QStringLiteral("\\s")), QStringLiteral("_")),
            notice);
    }
    add(QStringLiteral("canvasView"), window.canvasView());
    if (outlets.codeViewController)
        add(QStringLiteral("codeView"), outlets.codeViewController->primaryCodeView());
    add(QStringLiteral("libraryPane"), outlets.libraryPane);
    add(QStringLiteral("inspectorPane"), outlets.inspectorPane);
    add(QStringLiteral("codeButton"), outlets.codeButton);
    add(QStringLiteral("codeButton2"), outlets.codeButton2);
    add(QStringLiteral("libraryButton"), outlets.libraryButton);
    for (const QMMainToolbarButton *button : outlets.toolbarButtons) {
        add(QStringLiteral("tool_") + button->toolName(), button);
        if (button->isChecked())
        {
            add(QStringLiteral("toolChecked_") + button->toolName(), button);
            add(QStringLiteral("toolOn_") + button->toolName(), button);
        }
    }
    // What the keys changed: the zoom in percent over the canvas, and the step Undo would take
    // back (blanks as underscores) over the window.
    if (const QMCanvasView *view = window.canvasView())
        add(QStringLiteral("canvasZoom_%1").arg(std::lround(view->zoom() * 100)), view);
    const QRegularExpression &blank = geometryMapPattern(QStringLiteral("\\s"));
    // Each canvas's name above it, by the name (blanks as underscores), where it shows.
    if (const QMCanvasView *view = window.canvasView(); view && view->isVisible() && view->desk())
        for (const auto &canvas : view->desk()->canvases()) {
            const QRect r = view->widgetRectForViewRect(view->viewRectOfCanvasTitle(*canvas)).toAlignedRect()
                                .intersected(view->rect());
            if (r.isEmpty())
                continue;
            const QPoint origin = view->mapToGlobal(r.topLeft());
            text += QStringLiteral("canvasTitle_%1 %2 %3 %4 %5\n")
                        .arg(QString(canvas->name()).replace(blank, QStringLiteral("_")))
                        .arg(origin.x())
                        .arg(origin.y())
                        .arg(r.width())
                        .arg(r.height())
                        .toUtf8();
        }
    if (window.document())
        add(QStringLiteral("undoTitle_") + window.document()->undoManager()->undoMenuItemTitle().replace(QLatin1Char(' '), QLatin1Char('_')),
            &window);
    // Desk tabs and code header bar.
    if (outlets.tabBar) {
        add(QStringLiteral("tabBar"), outlets.tabBar);
        // Numbered left to right.
        QList<QWidget *> tabs = outlets.tabBar->findChildren<QWidget *>(QStringLiteral("deskTab"));
        std::sort(tabs.begin(), tabs.end(), [](const QWidget *a, const QWidget *b) { return a->x() < b->x(); });
        int index = 0;
        for (const QWidget *tab : tabs)
            if (tab->isVisible())
                add(QStringLiteral("deskTab_%1").arg(index++), tab);
        add(QStringLiteral("addDeskTab"), outlets.tabBar->findChild<QWidget *>(QStringLiteral("addDeskTab")));
    }
    if (outlets.codeHeaderBar) {
        add(QStringLiteral("codeHeaderBar"), outlets.codeHeaderBar);
        for (const QWidget *control : outlets.codeHeaderBar->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (!control->objectName().isEmpty())
                add(QStringLiteral("header_") + control->objectName(), control);
    }
    // Preview window and menus: the menu bar's titles and the items of open menus (by selector,
    // else by tag), with the checked ones named once more.
    if (QMPreviewController::shared().isPreviewWindowVisible()) {
        add(QStringLiteral("previewWindow"), QMPreviewController::shared().previewWindow());
        add(QStringLiteral("previewView"), QMPreviewController::shared().previewView());
        for (const char *mode : {"previewWebMode", "previewBitmapMode"})
            add(QString::fromLatin1(mode),
                QMPreviewController::shared().switchView()->findChild<QWidget *>(QString::fromLatin1(mode)));
    }
    if (QMenuBar *bar = window.findChild<QMenuBar *>()) {
        for (QAction *action : bar->actions()) {
            const QRect r = bar->actionGeometry(action);
            const QPoint origin = bar->mapToGlobal(r.topLeft());
            text += QStringLiteral("menuBar_%1 %2 %3 %4 %5\n")
                        .arg(action->text())
                        .arg(origin.x())
                        .arg(origin.y())
                        .arg(r.width())
                        .arg(r.height())
                        .toUtf8();
        }
    }
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *menu = qobject_cast<QMenu *>(top);
        if (!menu || !menu->isVisible())
            continue;
        for (QAction *action : menu->actions()) {
            if (action->isSeparator() || !action->isVisible())
                continue;
            const QString name = action->objectName().isEmpty() ? QStringLiteral("tag%1").arg(menuItemTag(action))
                                                                 : action->objectName();
            const QRect r = menu->actionGeometry(action);
            const QPoint origin = menu->mapToGlobal(r.topLeft());
            // Items also by their titles, blanks as underscores: menus built from the document
            // (canvases, members of a group, font families) have neither selectors nor tags,
            // and some items share an action (the tools, the guides).
            static const QRegularExpression titleBlank(QStringLiteral("\\s"));
            const QString title = QString(action->text()).remove(u'&').replace(titleBlank, QStringLiteral("_"));
            text += QStringLiteral("menuItemTitled_%1 %2 %3 %4 %5\n")
                        .arg(title)
                        .arg(origin.x())
                        .arg(origin.y())
                        .arg(r.width())
                        .arg(r.height())
                        .toUtf8();
            for (const QString &prefix : {QStringLiteral("menuItem_"), QStringLiteral("menuItemChecked_")}) {
                if (prefix.endsWith(QLatin1String("Checked_")) && !action->isChecked())
                    continue;
                text += QStringLiteral("%1%2 %3 %4 %5 %6\n")
                            .arg(prefix, name)
                            .arg(origin.x())
                            .arg(origin.y())
                            .arg(r.width())
                            .arg(r.height())
                            .toUtf8();
            }
        }
    }
    // Progress sheet.
    add(QStringLiteral("progressCancel"), window.findChild<QWidget *>(QStringLiteral("progressCancelButton")));
    // Inspector: its named fields.
    if (outlets.inspectorPane)
        for (const QLineEdit *field : outlets.inspectorPane->findChildren<QLineEdit *>())
            if (!field->objectName().isEmpty())
                add(QStringLiteral("inspector_") + field->objectName(), field);
    // Inspector: its text views, by their names.
    if (outlets.inspectorPane)
        for (const QPlainTextEdit *view : outlets.inspectorPane->findChildren<QPlainTextEdit *>())
            if (!view->objectName().isEmpty())
                add(QStringLiteral("inspector_") + view->objectName(), view);
    // Inspector: its library item pop-ups and wells.
    if (outlets.inspectorPane)
        for (const QWidget *control : outlets.inspectorPane->findChildren<QWidget *>())
            if (const QVariant name = control->property("qmGeometryName"); name.isValid())
                add(QStringLiteral("inspector_") + name.toString(), control);
    // Inspector: the sections that still show their name in place of controls.
    if (outlets.inspectorPane)
        for (const QWidget *placeholder : outlets.inspectorPane->findChildren<QWidget *>(QStringLiteral("placeholder")))
            if (placeholder->parentWidget())
                add(QStringLiteral("inspectorPlaceholder_") + placeholder->parentWidget()->objectName(), placeholder);
    // The library's lists, by their names.
    if (outlets.libraryPane)
        for (const QWidget *outline :
             outlets.libraryPane->findChildren<QWidget *>(geometryMapPattern(QStringLiteral("OutlineView$"))))
            add(outline->objectName(), outline);
    // The command buttons in the title rows of the library's sections.
    if (outlets.libraryPane)
        for (const QWidget *button :
             outlets.libraryPane->findChildren<QWidget *>(geometryMapPattern(QStringLiteral("UsageButton$"))))
            add(button->objectName(), button);
    // Connections: the library pane's connection circles, the variables' and each kind's new-item one.
    if (outlets.libraryPane)
        for (const QWidget *circle : outlets.libraryPane->findChildren<QWidget *>(
                 geometryMapPattern(QStringLiteral("^variableConnection|ConnectionSourceView$"))))
            add(circle->objectName(), circle);
    // The variables table's rows and value controls, and the sheet that asks before deleting.
    if (outlets.libraryPane)
        for (const QWidget *part : outlets.libraryPane->findChildren<QWidget *>(
                 geometryMapPattern(QStringLiteral("^variable(Row|Value)"))))
            add(part->objectName(), part);
    // The library's item editors while open.
    for (const QWidget *popover : window.findChildren<QWidget *>(
             geometryMapPattern(QStringLiteral("^(color|gradient|shadow|image|variable|usage)Popover$"))))
        add(popover->objectName(), popover);
    for (const QWidget *widget : window.findChildren<QWidget *>(geometryMapPattern(QStringLiteral("^deleteSheet"))))
        add(widget->objectName(), widget);
    // Image export: the inspector's export header and rows, the settings popover, the export sheet.
    for (const QWidget *widget : window.findChildren<QWidget *>(geometryMapPattern(QStringLiteral("^export"))))
        add(widget->objectName() == QLatin1String("exportRowButton")
                ? QStringLiteral("exportRow_") + widget->accessibleName()
                : widget->objectName(),
            widget);
    // Parts that name themselves for the map, among them parts of windows above the shell (the
    // device list's button, popover and rows). Names may come from outside: no blanks in a line's
    // first field.
    for (const QWidget *widget : window.findChildren<QWidget *>())
        if (const QVariant name = widget->property("qmWindowGeometryName"); name.isValid())
            add(name.toString().replace(blank, QStringLiteral("_")), widget);
    // Feedback form: its toolbar button and the form's parts.
    for (const QWidget *widget : window.findChildren<QWidget *>(geometryMapPattern(QStringLiteral("^feedback"))))
        add(widget->objectName(), widget);
    // Object browser: each visible row by its title; Stylebook: each item of the grid by its title
    // (spaces as underscores, so that a line keeps five fields).
    const auto addRect = [&text](const QString &name, const QWidget *widget, const QRect &r) {
        if (!widget || !widget->isVisible() || r.isEmpty())
            return;
        const QPoint origin = widget->mapToGlobal(r.topLeft());
        text += QStringLiteral("%1 %2 %3 %4 %5\n").arg(name).arg(origin.x()).arg(origin.y()).arg(r.width()).arg(r.height()).toUtf8();
    };
    if (outlets.layersViewController) {
        const QMGroupsOutlineView *tree = outlets.layersViewController->groupsOutlineView();
        add(QStringLiteral("objectBrowser"), outlets.layersViewController);
        for (QModelIndex index = tree->indexAt(QPoint(1, 1)); index.isValid(); index = tree->indexBelow(index)) {
            const QRect r = tree->visualRect(index);
            if (r.top() > tree->viewport()->height())
                break;
            const QString title = index.data().toString().replace(QLatin1Char(' '), QLatin1Char('_'));
            addRect(QStringLiteral("objectRow_") + title, tree->viewport(), QRect(0, r.top(), tree->viewport()->width(), r.height()));
            addRect(QStringLiteral("objectEye_") + title, tree->viewport(),
                    tree->visualRect(index.siblingAtColumn(QMGroupsController::VisibleColumn)));
        }
    }
    // The usage list while open: each visible row by what it names, headings too.
    for (const QWidget *widget : window.findChildren<QWidget *>(QStringLiteral("usageView"))) {
        // No meta-object of its own: found by name.
        const auto *usage = dynamic_cast<const QMUsageViewController *>(widget);
        const QMAuxiliaryTableView *table = usage ? usage->usageTableView() : nullptr;
        if (!table || !usage->isVisible() || !table->isVisible())
            continue;
        for (int row = 0; row < int(usage->usageArray().size()); ++row) {
            const QRect r = table->visualRect(table->model()->index(row, 0));
            if (r.top() > table->viewport()->height())
                break;
            addRect(QStringLiteral("usageRow_") +
                        QMUsageViewController::nameOfThing(usage->usageArray()[size_t(row)].get())
                            .replace(QLatin1Char(' '), QLatin1Char('_')),
                    table->viewport(), QRect(0, r.top(), table->viewport()->width(), r.height()));
        }
    }
    // The texts of the window, its sheets and popovers, by what they say (blanks as underscores):
    // a label where it stands, a check box where its title stands.
    for (const QWidget *widget : window.findChildren<QWidget *>()) {
        QString title;
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            title = label->text();
        else if (const auto *box = qobject_cast<const QCheckBox *>(widget))
            title = box->text();
        else if (const auto *box = dynamic_cast<const QMCheckBoxButton *>(widget))
            title = box->text();
        // Disabled controls may be dim.
        if (title.isEmpty() || !widget->isVisible() || !widget->isEnabled())
            continue;
        QRect r = widget->rect();
        if (const auto *box = qobject_cast<const QCheckBox *>(widget)) {
            QStyleOptionButton option;
            option.initFrom(box);
            option.text = title;
            r = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
        } else if (const auto *button = dynamic_cast<const QMCheckBoxButton *>(widget)) {
            r = button->titleRect();
        }
        static const QRegularExpression textBlank(QStringLiteral("\\s"));
        addRect(QStringLiteral("text_") + QString(title).replace(textBlank, QStringLiteral("_")), widget, r);
    }
    if (outlets.stylebookController && outlets.stylebookController->isVisible())
        for (const auto &item : outlets.stylebookController->colorCatalog()->items())
            add(QStringLiteral("catalogItem_") + QString(item->title()).replace(QLatin1Char(' '), QLatin1Char('_')),
                item->view());
    // Whole files only: a reader never sees half a map.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(text);
        file.commit();
    }
}
