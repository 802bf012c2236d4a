// Every label and button title of the document window, its sheets and popovers fits in its
// widget at the default font, in each of the states that show different sections.
#include <gtest/gtest.h>

#include <functional>

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "export/QMCanvasExporterPNG.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangle.h"
#include "ui/shell/QMCanvasExportWindowController.h"
#include "ui/shell/ShellTestSupport.h"

namespace {

// The text of the widget when it does not fit in it; empty when it fits or has none.
QString textThatDoesNotFit(const QWidget *widget)
{
    const QFontMetrics metrics = widget->fontMetrics();
    if (const auto *label = qobject_cast<const QLabel *>(widget)) {
        const QString text = label->text();
        if (text.isEmpty() || label->wordWrap() || Qt::mightBeRichText(text))
            return {};
        const QRect room = label->contentsRect();
        const bool fits = metrics.horizontalAdvance(text) <= room.width() && metrics.height() <= room.height();
        return fits ? QString() : text;
    }
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
        const QString text = button->text();
        if (text.isEmpty())
            return {};
        // A push button's style hint pads it to a minimum width; its title needs less.
        QSize need = button->sizeHint();
        if (qobject_cast<const QPushButton *>(button) && button->metaObject() == &QPushButton::staticMetaObject)
            need.setWidth(metrics.horizontalAdvance(text) + 8);
        return need.width() <= button->width() && need.height() <= button->height() ? QString() : text;
    }
    return {};
}

// "window: text (width × height, class)" for each visible widget of the shown windows whose text
// is cut; the texts of all of them in shown.
QStringList clippedTexts(QStringList *shown)
{
    QStringList clipped;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        QList<QWidget *> widgets = top->findChildren<QWidget *>();
        widgets.prepend(top);
        for (const QWidget *widget : widgets) {
            if (!widget->isVisibleTo(top) || widget->width() <= 0)
                continue;
            if (const auto *label = qobject_cast<const QLabel *>(widget))
                *shown << label->text();
            else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
                *shown << button->text();
            const QString text = textThatDoesNotFit(widget);
            if (!text.isEmpty())
                clipped << QStringLiteral("%1: %2 (%3 × %4, %5)")
                               .arg(top->objectName(), text)
                               .arg(widget->width())
                               .arg(widget->height())
                               .arg(QString::fromLatin1(widget->metaObject()->className()));
        }
    }
    return clipped;
}

class WindowTextFitTest : public ShellTest {};

TEST_F(WindowTextFitTest, NoLabelOrButtonTitleIsCutInAnyStateOfTheWindow)
{
    QMDocumentWindow *window = QMDocumentController::shared().openUntitledDocument();
    ASSERT_NE(window, nullptr);
    window->resize(1280, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const auto document = window->document();
    // A target with a Stylebook, so that the export sheet shows both tabs.
    document->setOperatingSystem(2);
    const auto canvas = document->desks().front()->canvases().front();
    canvas->setName(QStringLiteral("Spring Sale Poster"));
    canvas->setExporters({QMCanvasExporter::exporterWithSuffix<QMCanvasExporterPNG>(QString(), 1, 0)});
    canvas->setIsExported(true);
    auto rectangle = QMRectangle::rectangleWithCanvas(canvas.get());
    rectangle->setFrame(qm::Rect(10, 10, 80, 40));
    canvas->rootGroup()->addGraphic(rectangle);
    const auto sheet = [&window] {
        return window->findChild<QMCanvasExportWindowController *>(QStringLiteral("exportSheet"));
    };

    struct State {
        const char *name;
        std::function<void()> enter;
        const char *shows; // a text the state shows, if any
    };
    const State states[] = {
        {"the canvas", [&] { canvas->setSelection({}); }, "Available as Symbol"},
        {"a rectangle", [&] { canvas->setSelection({rectangle}); }, "Rounded"},
        {"the canvas's export settings",
         [&] {
             canvas->setSelection({});
             settle();
             auto *row = window->findChild<QAbstractButton *>(QStringLiteral("exportRowButton"));
             ASSERT_NE(row, nullptr);
             QTest::mouseClick(row, Qt::LeftButton);
         },
         nullptr},
        {"the Stylebook", [&] { document->setShowCanvas(false); }, "Company"},
        {"the export sheet's Stylebook tab", [&] { document->openExportSheet(); }, "Export"},
        {"the export sheet's images tab", [&] { sheet()->selectTabAtIndex(1); }, "Spring Sale Poster"},
    };
    for (const State &state : states) {
        SCOPED_TRACE(state.name);
        state.enter();
        ASSERT_FALSE(HasFatalFailure());
        settle(6);
        QStringList shown;
        EXPECT_EQ(clippedTexts(&shown), QStringList());
        if (state.shows) {
            EXPECT_TRUE(shown.contains(QString::fromLatin1(state.shows))) << shown.join(QLatin1Char('|')).toStdString();
        }
    }
}

} // namespace
