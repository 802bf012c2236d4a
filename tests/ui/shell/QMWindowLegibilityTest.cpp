// Every text of the document window, its sheets, alerts and popovers reads: it stands out from
// what is painted behind it by WCAG's 4.5:1, is set no smaller than the platform's smallest
// readable font, and is not cut (its width fits, no parent clips it and no sibling covers it),
// in each of the states that show different parts of the window.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractScrollArea>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QTest>

#include "artwork/QMArtworkDrawing.h"
#include "common/ContrastTestSupport.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "export/QMCanvasExporterPNG.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangle.h"
#include "library/QMImage.h"
#include "library/QMLibrary.h"
#include "library/QMVariable.h"
#include "ui/browsers/QMGroupsController.h"
#include "ui/browsers/QMGroupsOutlineView.h"
#include "ui/browsers/QMLibraryOutlineView.h"
#include "ui/browsers/QMLibrarySidebarViewController.h"
#include "ui/browsers/QMLibraryTableView.h"
#include "ui/browsers/QMObjectBrowserViewController.h"
#include "ui/controls/QMCheckBoxButton.h"
#include "ui/controls/QMInterfacePalette.h"
#include "ui/controls/QMPopUpButton.h"
#include "ui/controls/QMPopover.h"
#include "ui/inspectors/QMInspectorLabelText.h"
#include "ui/shell/QMCanvasExportWindowController.h"
#include "ui/shell/ShellTestSupport.h"

namespace {

// A text as the window paints it: where (in its top-level window), what it needs and is given.
struct ShownText {
    const QWidget *widget;
    QString text;
    QRect place;     // the text's own rectangle, in the top-level window
    int needed = 0;  // its width in the widget's font
    int given = 0;   // the width the widget gives it
    double pixelSize = 0; // the size its font is set at on screen
};

QString describe(const ShownText &t)
{
    return QStringLiteral("\"%1\" (%2 %3)")
        .arg(t.text, QString::fromLatin1(t.widget->metaObject()->className()), t.widget->objectName());
}

// The texts that the visible, enabled widgets of the top-level window show.
std::vector<ShownText> shownTexts(QWidget *top)
{
    std::vector<ShownText> texts;
    QList<QWidget *> widgets = top->findChildren<QWidget *>();
    widgets.prepend(top);
    for (QWidget *widget : widgets) {
        // A popover, sheet or alert of the window is a window of its own, read on its own.
        if (widget->window() != top || !widget->isVisibleTo(top) || widget->width() <= 0 || !widget->isEnabled())
            continue;
        const QFontMetrics metrics = widget->fontMetrics();
        const QPoint origin = widget->mapTo(top, QPoint());
        // wholeWidth: the text may sit anywhere across its room.
        const auto add = [&](const QString &text, const QRect &room, Qt::Alignment alignment, int needed = -1,
                             bool wholeWidth = false, double pixelSize = 0) {
            if (needed < 0)
                needed = metrics.horizontalAdvance(text);
            const QSize size(wholeWidth ? room.width() : std::min(needed, room.width()),
                             std::min(metrics.height(), room.height()));
            const QRect place = QStyle::alignedRect(widget->layoutDirection(), alignment, size, room);
            texts.push_back({widget, text, place.translated(origin), needed, room.width(),
                             pixelSize > 0 ? pixelSize : QFontInfo(widget->font()).pixelSize()});
        };
        // The artwork's captions and check boxes set their texts in sizes of their own.
        if (const auto *caption = dynamic_cast<const QMInspectorLabelText *>(widget)) {
            if (!caption->text().isEmpty())
                add(caption->text(), caption->rect(), Qt::AlignLeft | Qt::AlignTop, 0, true,
                    QMInspectorLabelText::labelFontSize());
        } else if (const auto *box = dynamic_cast<const QMCheckBoxButton *>(widget)) {
            if (!box->text().isEmpty())
                add(box->text(), box->titleRect(), Qt::AlignLeft | Qt::AlignVCenter, box->sizeHint().width() - 20,
                    true, box->titleFontSize());
        } else if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            const QString text = label->text();
            if (!text.isEmpty() && !label->wordWrap() && !Qt::mightBeRichText(text))
                add(text, label->contentsRect(), QStyle::visualAlignment(label->layoutDirection(), label->alignment()));
        } else if (const auto *tabs = qobject_cast<const QTabBar *>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                if (!tabs->tabText(i).isEmpty())
                    add(tabs->tabText(i), tabs->tabRect(i).adjusted(6, 0, -6, 0), Qt::AlignCenter);
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
            const QString text = button->text();
            if (text.isEmpty())
                continue;
            // A button needs its size hint (a push button pads its title to a minimum width); the
            // text is read across the button, whose own artwork may set it anywhere.
            QSize need = button->sizeHint();
            if (qobject_cast<const QPushButton *>(button) && button->metaObject() == &QPushButton::staticMetaObject)
                need.setWidth(metrics.horizontalAdvance(text) + 8);
            const bool fits = need.width() <= button->width() && need.height() <= button->height();
            // A tool button with its title under its icon sets it at the bottom.
            const auto *tool = qobject_cast<const QToolButton *>(button);
            const bool underIcon = tool && tool->toolButtonStyle() == Qt::ToolButtonTextUnderIcon;
            add(text, button->rect().adjusted(2, 0, -2, -2), underIcon ? Qt::AlignHCenter | Qt::AlignBottom : Qt::AlignCenter,
                fits ? 0 : need.width(), true);
        } else if (const auto *combo = qobject_cast<const QComboBox *>(widget)) {
            if (!combo->currentText().isEmpty() && !combo->isEditable())
                add(combo->currentText(), combo->rect().adjusted(6, 0, -20, 0), Qt::AlignLeft | Qt::AlignVCenter);
        } else if (const auto *popUp = qobject_cast<const QMPopUpButton *>(widget)) {
            // The artwork's pop-ups set their titles in its own small font left of the arrows.
            if (!popUp->title().isEmpty())
                add(popUp->title(), popUp->rect().adjusted(8, 0, -18, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    int(std::ceil(QMPopUpButton::smallSystemTextWidth(popUp->title()))), true,
                    QMArtworkDrawing::kSmallSystemFontSize);
        }
    }
    return texts;
}

// Why the text is cut, or empty: it is wider than its room, a parent clips it, or a control
// stacked above one of its ancestors (or itself) covers it. None when it is scrolled out of view.
std::optional<QString> cut(const ShownText &t, QWidget *top)
{
    if (t.needed > t.given)
        return QStringLiteral("needs %1 px, given %2").arg(t.needed).arg(t.given);
    for (const QWidget *w = t.widget; w && w != top; w = w->parentWidget()) {
        const QWidget *parent = w->parentWidget();
        const QRect parentRect(parent->mapTo(top, QPoint()), parent->size());
        // Scrolled out of a scroll area's view is not cut: the user scrolls to it.
        if (qobject_cast<const QAbstractScrollArea *>(parent->parentWidget()) && !parentRect.contains(t.place))
            return std::nullopt;
        if (!parentRect.contains(t.place))
            return QStringLiteral("clipped by %1 (%2 × %3)")
                .arg(parent->objectName())
                .arg(parent->width())
                .arg(parent->height());
        const QObjectList siblings = parent->children();
        for (qsizetype i = siblings.indexOf(const_cast<QWidget *>(w)) + 1; i < siblings.size(); ++i) {
            const auto *sibling = qobject_cast<const QWidget *>(siblings.at(i));
            // Controls and opaque views cover; see-through overlays (drop targets) do not.
            const bool covers = qobject_cast<const QComboBox *>(sibling) || qobject_cast<const QAbstractButton *>(sibling)
                                || qobject_cast<const QLineEdit *>(sibling) || qobject_cast<const QMPopUpButton *>(sibling)
                                || (sibling && sibling->autoFillBackground());
            if (!covers || sibling->isWindow() || !sibling->isVisibleTo(top))
                continue;
            const QRect r(sibling->mapTo(top, QPoint()), sibling->size());
            if (r.intersects(t.place))
                return QStringLiteral("covered by %1").arg(sibling->objectName());
        }
    }
    return QString();
}

// A popover of the window shows the palette's ground behind its content, as the inspector does,
// not the popover artwork's own yellow: read beside the content, inside the rounded background.
std::optional<QString> foreignPopoverGround(QWidget *top, const QImage &picture)
{
    if (!dynamic_cast<QMPopover *>(top))
        return std::nullopt;
    const QColor ground = QMInterfacePalette::palette().color(QPalette::Window);
    const QColor shown = picture.pixelColor(QMPopover::kBorder - 4, picture.height() / 2);
    if (std::abs(shown.red() - ground.red()) <= 3 && std::abs(shown.green() - ground.green()) <= 3
        && std::abs(shown.blue() - ground.blue()) <= 3)
        return std::nullopt;
    return QStringLiteral("the popover %1 shows %2 where the palette has %3")
        .arg(top->objectName(), shown.name(), ground.name());
}

// "text: fault" for each text of the shown windows that does not read; the texts in shown.
QStringList unreadableTexts(QStringList *shown)
{
    QStringList faults;
    // The platform's small font: its smallest readable font where the desktop declares one below
    // the general font; else (Qt then answers with a larger default) the general font at the
    // artwork's ratio of small to regular text, 11 to 13.
    const int general = QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).pixelSize();
    const int readable = QFontInfo(QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont)).pixelSize();
    const double smallest = readable < general ? readable : general * 11.0 / 13.0;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || qobject_cast<QMenu *>(top))
            continue;
        const QImage picture = top->grab().toImage().scaled(top->size());
        if (const std::optional<QString> foreign = foreignPopoverGround(top, picture))
            faults << *foreign;
        for (const ShownText &t : shownTexts(top)) {
            *shown << t.text;
            const std::optional<QString> why = cut(t, top);
            if (!why)
                continue; // scrolled out of view
            if (!why->isEmpty())
                faults << describe(t) + QStringLiteral(" is cut: ") + *why;
            const QRect area = t.place.intersected(picture.rect());
            const double contrast = area.isEmpty() ? 1 : qmtest::labelContrast(picture, area);
            if (contrast < 4.5)
                faults << describe(t) + QStringLiteral(" has contrast %1:1").arg(contrast, 0, 'f', 2);
            if (t.pixelSize < smallest)
                faults << describe(t) + QStringLiteral(" is set at %1 px, below %2 px").arg(t.pixelSize).arg(smallest);
        }
        // Window managers set the title, in a font up to a third wider, beside their buttons.
        if (qobject_cast<QMessageBox *>(top) && !top->windowTitle().isEmpty()) {
            const QFontMetrics title(QFontDatabase::systemFont(QFontDatabase::TitleFont));
            if (title.horizontalAdvance(top->windowTitle()) * 4 / 3 + 150 > top->width())
                faults << QStringLiteral("the title \"%1\" of a %2 px alert is cut").arg(top->windowTitle()).arg(top->width());
        }
    }
    return faults;
}

class WindowLegibilityTest : public ShellTest {};

TEST_F(WindowLegibilityTest, EveryTextOfEveryStateOfTheWindowStandsOutAndIsNotCut)
{
    QMDocumentWindow *window = QMDocumentController::shared().openUntitledDocument();
    ASSERT_NE(window, nullptr);
    window->resize(1280, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const auto document = window->document();
    // A target with a Stylebook, so that the export sheet shows both tabs.
    document->setOperatingSystem(2);
    const auto desk = document->desks().front();
    const auto canvas = desk->canvases().front();
    canvas->setName(QStringLiteral("Spring Sale Poster"));
    canvas->setExporters({QMCanvasExporter::exporterWithSuffix<QMCanvasExporterPNG>(QString(), 1, 0)});
    canvas->setIsExported(true);
    auto rectangle = QMRectangle::rectangleWithCanvas(canvas.get());
    rectangle->setName(QStringLiteral("Banner"));
    rectangle->setFrame(qm::Rect(10, 10, 80, 40));
    canvas->rootGroup()->addGraphic(rectangle);
    const auto second = desk->addCanvasWithSize(qm::Size(60, 60), qm::Point(400, 0));
    second->setName(QStringLiteral("Badge"));
    QMLibrarySidebarViewController *library = nullptr;
    for (QObject *object : window->findChildren<QObject *>())
        if (auto *found = dynamic_cast<QMLibrarySidebarViewController *>(object))
            library = found;
    ASSERT_NE(library, nullptr);
    auto *browser = window->outlets().layersViewController;
    ASSERT_NE(browser, nullptr);
    auto *outline = browser->groupsOutlineView();
    const auto sheet = [&window] {
        return window->findChild<QMCanvasExportWindowController *>(QStringLiteral("exportSheet"));
    };
    const auto closePopovers = [&library] {
        for (auto kind : {QMLibrarySidebarViewController::VariableKind, QMLibrarySidebarViewController::ImageKind})
            if (library->popover(kind)->isShown())
                library->popover(kind)->closeDirectly();
    };

    struct State {
        const char *name;
        std::function<void()> enter;
        QString shows; // a text the state must show
        std::function<void(const QStringList &shown)> check = {}; // besides the widgets' texts
    };
    // The object browser paints its rows itself: its selected row must read too.
    const auto selectedRowReads = [&](const QStringList &) {
        ASSERT_FALSE(outline->hasFocus());
        const QModelIndex row = outline->selectionModel()->selectedRows().value(0);
        ASSERT_TRUE(row.isValid());
        const QRect cell = outline->frameOfCell(row.siblingAtColumn(QMGroupsController::NameColumn)).adjusted(24, 2, 0, -2);
        const QImage picture = outline->viewport()->grab().toImage().scaled(outline->viewport()->size());
        EXPECT_GE(qmtest::labelContrast(picture, cell.intersected(picture.rect())), 4.5) << "the selected row";
    };
    // The known faults each have their state: the canvas pop-up of the object browser, the
    // selected row of the object browser while the canvas has the keyboard, the variable
    // editor's usage caption beside its pop-up, the image editor's empty wells, the title of the
    // alert that asks before canvases go, and the object browser beside the Stylebook tab.
    const State states[] = {
        {"the canvas", [&] { desk->setSelectedCanvases(QMDesk::CanvasSet{canvas}); canvas->setSelection({}); },
         QStringLiteral("Spring Sale Poster"),
         [](const QStringList &shown) {
             // One zoom read-out in the window.
             EXPECT_EQ(shown.filter(QRegularExpression(QStringLiteral("^\\d+[\\s\\x{2009}]?%$"))).size(), 1) << shown.join(QLatin1Char('|')).toStdString();
         }},
        {"a rectangle, the canvas view with the keyboard",
         [&] {
             canvas->setSelection({rectangle});
             window->canvasView()->setFocus();
         },
         QStringLiteral("Rounded"), selectedRowReads},
        {"the canvas's export settings",
         [&] {
             canvas->setSelection({});
             settle();
             auto *row = window->findChild<QAbstractButton *>(QStringLiteral("exportRowButton"));
             ASSERT_NE(row, nullptr);
             QTest::mouseClick(row, Qt::LeftButton);
         },
         QString()},
        {"the variable editor",
         [&] {
             const auto variable = document->library()->addVariableWithName(QStringLiteral("width"), 0);
             settle();
             library->selectLastRowAndShowPopover(library->popover(QMLibrarySidebarViewController::VariableKind),
                                                  library->variableTableView());
             ASSERT_TRUE(QTest::qWaitFor([&] { return library->popover(QMLibrarySidebarViewController::VariableKind)->isShown(); }));
         },
         QStringLiteral("Stylebook")},
        {"the image editor without bitmaps",
         [&] {
             closePopovers();
             auto image = QMImage::imageWithName(QStringLiteral("Logo"), document->library());
             document->library()->addLibraryItem(image);
             settle();
             library->selectLastRowAndShowPopover(library->popover(QMLibrarySidebarViewController::ImageKind),
                                                  library->outlineView(QMLibrarySidebarViewController::ImageKind));
             ASSERT_TRUE(QTest::qWaitFor([&] { return library->popover(QMLibrarySidebarViewController::ImageKind)->isShown(); }));
         },
         QStringLiteral("No Image")},
        {"the alert before a canvas goes",
         [&] {
             closePopovers();
             desk->setSelectedCanvases(QMDesk::CanvasSet{second});
             window->canvasView()->deleteCanvases(QMDesk::CanvasSet{second});
         },
         QStringLiteral("Delete")},
        {"the Stylebook",
         [&] {
             if (auto *alert = window->findChild<QMessageBox *>())
                 alert->reject();
             document->setShowCanvas(false);
         },
         QStringLiteral("Company"),
         // The object browser keeps the room its canvas pop-up asks for.
         [&](const QStringList &) { EXPECT_GE(browser->height(), browser->minimumSizeHint().height()); }},
        {"the export sheet's Stylebook tab", [&] { document->openExportSheet(); }, QStringLiteral("Export")},
        {"the export sheet's images tab", [&] { sheet()->selectTabAtIndex(1); }, QStringLiteral("Spring Sale Poster")},
    };
    for (const State &state : states) {
        SCOPED_TRACE(state.name);
        state.enter();
        ASSERT_FALSE(HasFatalFailure());
        settle(6);
        QStringList shown;
        const QStringList faults = unreadableTexts(&shown);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
        if (!state.shows.isEmpty())
            EXPECT_TRUE(shown.contains(state.shows)) << shown.join(QLatin1Char('|')).toStdString();
        if (state.check)
            state.check(shown);
    }
}

} // namespace
