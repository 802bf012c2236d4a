#include "ui/shell/ShellTestSupport.h"

#include <cerrno>
#include <cstring>
#include <variant>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMessageBox>
#include <QPainter>
#include <QTest>

#include "codegen/objc/QMCodeIOSObjectiveC.h"
#include "common/SmallPdfSupport.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocumentCodeGenerator.h"
#include "document/QMGeneratedCode.h"
#include "document/QMUndoManager.h"
#include "foundation/RepeatCount.h"
#include "graphics/QMPathGraphic.h"
#include "import/QMImportProgressController.h"
#include "import/QMImportSequence.h"
#include "import/pdf/QMPDFImporter.h"
#include "library/QMLibrary.h"
#include "library/QMValueProviderExpression.h"
#include "library/QMVariable.h"
#include "platform/NotificationCenter.h"
#include "platform/qt/ClipboardPasteboard.h"
#include "ui/QMCodeView.h"
#include "ui/QMCodeViewController.h"
#include "ui/shell/QMApplicationEventMonitor.h"
#include "ui/shell/QMMainToolbarButton.h"
#include "ui/shell/QMMainToolsToolbar.h"

namespace {

class ShellControlsTest : public ShellTest {};

int countNotifications(const char *name, const std::function<void()> &action)
{
    int count = 0;
    qm::NotificationCenter::ScopedObserver observer(qm::NotificationCenter::defaultCenter(), QString::fromLatin1(name),
                                                    nullptr, [&count](const qm::Notification &) { ++count; });
    action();
    return count;
}

TEST_F(ShellControlsTest, DefaultsOfANewUserAndAStoredTargetOfZero)
{
    auto previous = std::make_unique<qm::UserDefaults>(
        std::make_unique<QSettings>(scratchPath(QStringLiteral("defaults.json")), qm::UserDefaults::jsonFormat()));
    qm::UserDefaults::setStandardUserDefaults(std::move(previous));
    QMDocument::registerDefaults(qm::UserDefaults::standardUserDefaults());
    auto fresh = QMDocument::makeDocument();
    EXPECT_EQ(fresh->operatingSystem(), 2);
    EXPECT_EQ(QMDocument::defaultAuthorName(), QStringLiteral("AuthorName"));
    qm::UserDefaults::standardUserDefaults().setInteger(0, QStringLiteral("target"));
    EXPECT_EQ(QMDocument::defaultOperatingSystem(), 2);
    EXPECT_EQ(QMDocument::makeDocument()->operatingSystem(), 2);
    qm::UserDefaults::setStandardUserDefaults(std::make_unique<qm::UserDefaults>());
}

TEST_F(ShellControlsTest, EventMonitorPostsOncePerPhysicalEvent)
{
    QMApplicationEventMonitor::install();
    QWidget window;
    auto *field = new QLineEdit(&window);
    // A right click would open the field's menu, which waits for the user.
    field->setContextMenuPolicy(Qt::NoContextMenu);
    window.resize(200, 100);
    window.show();
    field->setFocus();
    settle();
    const QString escape = QString::fromLatin1(QMApplicationEventMonitor::kEscapeNotification);
    const QString left = QString::fromLatin1(QMApplicationEventMonitor::kLeftMouseDownNotification);

    // The line edit ignores Escape, so Qt passes the same event on to the window: still once.
    int escapes = countNotifications(QMApplicationEventMonitor::kEscapeNotification,
                                     [&] { QTest::keyClick(field, Qt::Key_Escape); });
    EXPECT_EQ(escapes, 1);
    bool reached = false;
    struct KeySpy : QObject {
        bool *reached;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
                *reached = true;
            return false;
        }
    } spy;
    spy.reached = &reached;
    field->installEventFilter(&spy);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_TRUE(reached);
    EXPECT_EQ(countNotifications(QMApplicationEventMonitor::kEscapeNotification,
                                 [&] { QTest::keyClick(field, Qt::Key_A); }),
              0);
    EXPECT_EQ(countNotifications(QMApplicationEventMonitor::kLeftMouseDownNotification,
                                 [&] { QTest::mouseClick(field, Qt::LeftButton); }),
              1);
    EXPECT_EQ(countNotifications(QMApplicationEventMonitor::kLeftMouseDownNotification,
                                 [&] {
                                     QTest::mouseClick(field, Qt::RightButton);
                                     QTest::mouseMove(field, QPoint(20, 5));
                                 }),
              0);
    (void)escape, (void)left;
}

TEST_F(ShellControlsTest, ToolbarsHaveTheirOwnIdentifiersAndDoNotSave)
{
    QMMainToolsToolbar first;
    QMMainToolsToolbar second;
    ASSERT_TRUE(first.identifier().startsWith(QLatin1String("Toolbar")));
    const int number = first.identifier().mid(7).toInt();
    EXPECT_EQ(second.identifier(), QStringLiteral("Toolbar%1").arg(number + 1));
    EXPECT_FALSE(first.autosavesConfiguration());
}

QImage renderedButton(QMMainToolbarButton &button)
{
    QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

TEST_F(ShellControlsTest, ToolButtonDrawing)
{
    QMMainToolbarButton button(QStringLiteral("union"), 0);
    button.resize(32, 32);
    EXPECT_DOUBLE_EQ(button.drawingOpacity(), 0.6) << "an offscreen window is never the active one";
    button.setEnabled(false);
    EXPECT_DOUBLE_EQ(button.drawingOpacity(), 0.4 * 0.6);
    button.setEnabled(true);

    // Pressing darkens the icon's own pixels; the clear pixels around it stay clear.
    const QImage up = renderedButton(button);
    button.setDown(true);
    const QImage down = renderedButton(button);
    int icon = 0;
    long grayUp = 0, grayDown = 0;
    for (int y = 0; y < up.height(); ++y)
        for (int x = 0; x < up.width(); ++x) {
            const QRgb a = up.pixel(x, y), b = down.pixel(x, y);
            if (qAlpha(a) == 0) {
                EXPECT_EQ(qAlpha(b), 0) << x << "," << y;
                continue;
            }
            // Drawn at 0.6: the offscreen window is not the active one.
            if (qAlpha(a) < 140)
                continue;
            ++icon;
            grayUp += qGray(a);
            grayDown += qGray(b);
        }
    ASSERT_GT(icon, 20);
    EXPECT_LT(grayDown, grayUp);

    QMMainToolbarButton unknown(QStringLiteral("no such tool"), 0);
    unknown.resize(32, 32);
    const QImage nothing = renderedButton(unknown);
    for (int y = 0; y < nothing.height(); ++y)
        for (int x = 0; x < nothing.width(); ++x)
            ASSERT_EQ(qAlpha(nothing.pixel(x, y)), 0);
}

QWidget *findAlert(const char *name)
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String(name) && top->isVisible())
            return top;
    return nullptr;
}

QWidget *findOpenAlert()
{
    return findAlert("openAlert");
}

TEST_F(ShellControlsTest, OpeningAFileOpensOwnDocumentsAndImportsTheRest)
{
    QMDocumentController &controller = QMDocumentController::shared();
    auto saved = QMDocument::makeDocument();
    const QString own = scratchPath(QStringLiteral("own.qmvd"));
    ASSERT_TRUE(saved->saveToPath(own, QMDocument::flatType()));
    const QString svg = scratchPath(QStringLiteral("shape.svg"));
    const QString text = scratchPath(QStringLiteral("notes.txt"));
    const QString damaged = scratchPath(QStringLiteral("bad.qmvd"));
    for (const auto &[path, content] : {std::pair{svg, QByteArrayLiteral("<svg xmlns='http://www.w3.org/2000/svg' "
                                                                         "width='40' height='30'><rect width='20' "
                                                                         "height='10' fill='red'/></svg>")},
                                        std::pair{text, QByteArrayLiteral("not a drawing")},
                                        std::pair{damaged, QByteArrayLiteral("not a drawing")}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    struct Row {
        QString path;
        bool answer;
        bool untitled;
        bool imported;
    };
    for (const Row &row : {Row{own, true, false, false}, Row{svg, true, true, true}}) {
        SCOPED_TRACE(row.path.toStdString());
        const size_t before = controller.windows().size();
        EXPECT_EQ(controller.openFile(row.path), row.answer);
        ASSERT_EQ(findOpenAlert(), nullptr);
        ASSERT_EQ(controller.windows().size(), before + 1);
        QMDocumentWindow *window = controller.windows().back();
        QMDocument &document = *window->document();
        waitForImports(document);
        settle();
        EXPECT_EQ(document.filePath().isEmpty(), row.untitled);
        // The import is a change the file does not hold yet.
        EXPECT_EQ(window->windowTitle(), row.untitled ? QStringLiteral("Untitled \u2014 Edited") : QStringLiteral("own.qmvd"));
        const auto &canvases = document.desks().front()->canvases();
        if (row.imported) {
            // The empty first canvas went; the imported one holds the rectangle.
            ASSERT_EQ(canvases.size(), 1u);
            EXPECT_FALSE(canvases.front()->rootGroup()->shapesAndGroups().empty());
        }
    }
    // A file no importer takes: the answer is no, an alert names the file, and the window opened
    // for it goes again.
    const size_t beforeText = controller.windows().size();
    EXPECT_FALSE(controller.openFile(text));
    waitForImports(*controller.windows().back()->document());
    for (int i = 0; i < 5 && controller.windows().size() > beforeText; ++i)
        settle();
    EXPECT_EQ(controller.windows().size(), beforeText);
    QWidget *textAlert = findOpenAlert();
    ASSERT_NE(textAlert, nullptr);
    EXPECT_EQ(textAlert->windowTitle(), QStringLiteral("notes.txt"));
    textAlert->close();

    // A file named as our documents that does not read as one: an alert, and no window.
    const size_t before = controller.windows().size();
    EXPECT_TRUE(controller.openFile(damaged));
    settle();
    EXPECT_EQ(controller.windows().size(), before);
    QWidget *alert = findOpenAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("bad.qmvd"));
    alert->close();

    // Files that are not there: the alerts say so.
    const size_t windowsBefore = controller.windows().size();
    EXPECT_TRUE(controller.openFile(scratchPath(QStringLiteral("absent.qmvd"))));
    settle();
    EXPECT_EQ(controller.windows().size(), windowsBefore);
    auto *missingDocument = qobject_cast<QMessageBox *>(findOpenAlert());
    ASSERT_NE(missingDocument, nullptr);
    EXPECT_TRUE(missingDocument->text().endsWith(": " + QString::fromLocal8Bit(std::strerror(ENOENT))))
        << missingDocument->text().toStdString();
    missingDocument->close();
    // As for the text file: no importer takes it, so the answer is no and an alert says why.
    EXPECT_FALSE(controller.openFile(scratchPath(QStringLiteral("absent.svg"))));
    waitForImports(*controller.windows().back()->document());
    settle();
    auto *importAlert = qobject_cast<QMessageBox *>(findOpenAlert());
    ASSERT_NE(importAlert, nullptr);
    EXPECT_EQ(importAlert->windowTitle(), QStringLiteral("absent.svg"));
    EXPECT_EQ(importAlert->informativeText(),
              "Cannot import SVG (absent.svg): " + QString::fromLocal8Bit(std::strerror(ENOENT)));
    importAlert->close();
}

// A document whose variables depend on themselves opens, and its window says once which
// variables lost their expressions; a sound document opens without a word.
TEST_F(ShellControlsTest, OpeningADocumentWithAVariableCycleNamesTheVariablesOnce)
{
    QMDocumentController &controller = QMDocumentController::shared();
    auto saved = QMDocument::makeDocument();
    QMLibrary &library = *saved->library();
    for (const auto &[name, text] : {std::pair{"first", "1"}, std::pair{"second", "first + 1"}}) {
        auto variable = library.addVariableWithName(QString::fromLatin1(name), QMVariableKindExpression);
        ASSERT_FALSE(std::static_pointer_cast<QMValueProviderExpression>(variable->valueProvider())
                         ->setExpression(QString::fromLatin1(text), {}, nullptr));
    }
    const QString sound = scratchPath(QStringLiteral("sound.qmvd"));
    ASSERT_TRUE(saved->saveToPath(sound, QMDocument::flatType()));
    // Only the stored text: the editor would refuse it.
    auto first = std::dynamic_pointer_cast<QMVariable>(library.itemWithIdentifier(QStringLiteral("first")));
    std::static_pointer_cast<QMValueProviderExpression>(first->valueProvider())->setExpression(QStringLiteral("second"));
    const QString cyclic = scratchPath(QStringLiteral("cyclic.qmvd"));
    ASSERT_TRUE(saved->saveToPath(cyclic, QMDocument::flatType()));

    const size_t before = controller.windows().size();
    EXPECT_TRUE(controller.openFile(cyclic));
    settle();
    ASSERT_EQ(findOpenAlert(), nullptr);
    ASSERT_EQ(controller.windows().size(), before + 1);
    QMDocumentWindow *window = controller.windows().back();
    QLabel *notice = window->notice();
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->objectName(), QStringLiteral("openNotice"));
    EXPECT_EQ(notice->text(),
              QStringLiteral("Variables that depended on themselves lost their expressions: \u201Cfirst\u201D, "
                             "\u201Csecond\u201D."));
    EXPECT_TRUE(window->rect().contains(notice->geometry()));
    EXPECT_FALSE(window->document()->allCanvases().empty());

    EXPECT_TRUE(controller.openFile(sound));
    settle();
    ASSERT_EQ(controller.windows().size(), before + 2);
    EXPECT_EQ(controller.windows().back()->notice(), nullptr);
}

// An import's warnings show in the notice of its window once it has ended. A file without pages
// opened for itself is a failed open (an alert, no window); imported into a window, the notice
// says so and the window keeps what it held.
TEST_F(ShellControlsTest, AnImportTellsItsWarningsInTheWindowsNotice)
{
    QMRegisterPageImporters();
    QMDocumentController &controller = QMDocumentController::shared();
    const QString font = scratchPath(QStringLiteral("font.pdf")), empty = scratchPath(QStringLiteral("nopages.pdf"));
    for (const auto &[path, content] : {std::pair{font, qmtest::pdfWithMissingFont()}, std::pair{empty, qmtest::pdfWithoutPages()}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const size_t before = controller.windows().size();
    ASSERT_TRUE(controller.openFile(font));
    ASSERT_EQ(controller.windows().size(), before + 1);
    QMDocumentWindow *window = controller.windows().back();
    QMDocument &document = *window->document();
    waitForImports(document);
    settle();
    ASSERT_EQ(findOpenAlert(), nullptr);
    QLabel *notice = window->notice();
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->objectName(), QStringLiteral("importNotice"));
    EXPECT_EQ(notice->text(), QStringLiteral("Font %1 is missing on page 1.").arg(QLatin1String(qmtest::kMissingPdfFont)));
    EXPECT_TRUE(window->rect().contains(notice->geometry()));
    const auto canvases = document.allCanvases();
    ASSERT_EQ(canvases.size(), 1u);
    EXPECT_FALSE(canvases.front()->rootGroup()->shapesAndGroups().empty());

    // Opened for itself: an alert names the file, and no window is left for it.
    ASSERT_TRUE(controller.openFile(empty));
    waitForImports(*controller.windows().back()->document());
    for (int i = 0; i < 5 && controller.windows().size() > before + 1; ++i)
        settle();
    EXPECT_EQ(controller.windows().size(), before + 1);
    auto *alert = qobject_cast<QMessageBox *>(findOpenAlert());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("nopages.pdf"));
    EXPECT_EQ(alert->informativeText(), QStringLiteral("Document is empty."));
    alert->close();

    // Imported into the window of the drawing.
    notice->hide();
    ASSERT_TRUE(QMImporter::importURL(QUrl::fromLocalFile(empty), document, nullptr, qm::Point(),
                                      QMImportProgressController::forDocument(document)));
    waitForImports(document);
    settle();
    EXPECT_EQ(findOpenAlert(), nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), QStringLiteral("Document is empty."));
    EXPECT_EQ(document.allCanvases(), canvases);
}

// The window's action of that name, from its menus.
QAction *menuAction(QMDocumentWindow &window, const char *name)
{
    for (QMenu *menu : window.menuBar()->findChildren<QMenu *>()) {
        emit menu->aboutToShow();
        for (QAction *action : menu->actions())
            if (action->objectName() == QLatin1String(name))
                return action;
    }
    return nullptr;
}

// PDFs dropped on the canvas view from a file manager and PDF data pasted from the clipboard
// tell their warnings in the window's notice: once each, with a count where files repeat one.
TEST_F(ShellControlsTest, DroppedAndPastedPDFsTellTheirWarningsInTheNotice)
{
    QMRegisterPageImporters();
    qm::installClipboardPasteboard();
    QMDocumentController &controller = QMDocumentController::shared();
    QMDocumentWindow *window = controller.openUntitledDocument();
    ASSERT_TRUE(window);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QMDocument &document = *window->document();
    const QString font = QStringLiteral("Font %1 is missing on page 1.").arg(QLatin1String(qmtest::kMissingPdfFont));
    QList<QUrl> files;
    for (const char *name : {"one.pdf", "two.pdf"}) {
        QFile file(scratchPath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(qmtest::pdfWithMissingFont());
        files << QUrl::fromLocalFile(file.fileName());
    }
    const size_t canvasesBefore = document.allCanvases().size();

    QWidget *view = window->canvasView();
    QMimeData dragged;
    dragged.setUrls(files);
    const QPointF centre = QRectF(view->rect()).center();
    QDragEnterEvent enter(centre.toPoint(), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(centre, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &drop);
    ASSERT_TRUE(drop.isAccepted());
    waitForImports(document);
    settle();
    QLabel *notice = window->notice();
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), qm::stringWithRepeatCount(font, 2));
    EXPECT_GT(document.allCanvases().size(), canvasesBefore);

    notice->hide();
    auto *pasted = new QMimeData;
    pasted->setData(QStringLiteral("application/pdf"), qmtest::pdfWithMissingFont());
    QGuiApplication::clipboard()->setMimeData(pasted);
    QAction *paste = menuAction(*window, "paste:");
    ASSERT_TRUE(paste);
    ASSERT_TRUE(paste->isEnabled());
    paste->trigger();
    waitForImports(document);
    settle();
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), font);
    qm::Pasteboard::setSystemPasteboard(nullptr);
}

// The first canvas of the window an import opens in never shows its code: the pane is written
// once, with the imported drawing's code.
TEST_F(ShellControlsTest, OpeningAFileWritesTheCodeOnce)
{
    QMCodeIOSObjectiveC::install();
    const QString svg = scratchPath(QStringLiteral("shapes.svg"));
    {
        QFile file(svg);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<svg xmlns='http://www.w3.org/2000/svg' width='60' height='40'><rect width='20' height='10' "
                   "fill='red'/><circle cx='40' cy='20' r='8' fill='blue'/></svg>");
    }
    QMDocumentController &controller = QMDocumentController::shared();
    ASSERT_TRUE(controller.openFile(svg));
    QMDocumentWindow *window = controller.windows().back();
    QMCodeView *pane = window->outlets().codeViewController->primaryCodeView();
    // Nothing was handed to the pane while the window was set up.
    EXPECT_FALSE(pane->isHighlighting());
    EXPECT_TRUE(pane->shownText().isEmpty());
    int shown = 0;
    QObject::connect(pane, &QMCodeView::highlightingFinished, pane, [&shown] { ++shown; });

    QMDocument &document = *window->document();
    waitForImports(document);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown > 0 && !pane->isHighlighting(); }, 30000));
    settle();
    EXPECT_EQ(shown, 1);
    const auto canvas = document.desks().front()->canvases().front();
    ASSERT_FALSE(canvas->rootGroup()->shapesAndGroups().empty());
    const auto fresh = QMDocumentCodeGenerator::registeredGenerator()->codeForCanvas(
        document, canvas, QMDocumentCodeGenerator::nonHiddenGraphicsOf(*canvas));
    const auto main = fresh->resources().find(fresh->mainResource());
    ASSERT_NE(main, fresh->resources().end());
    EXPECT_EQ(pane->shownText(), std::get<QString>(main->second));
}

// An SVG of that many stroked triangles of their own colours, without groups.
bool writeTriangles(const QString &path, int count)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray content = "<svg xmlns='http://www.w3.org/2000/svg' width='400' height='300'>";
    for (int i = 0; i < count; ++i)
        content += QStringLiteral("<path d='M%1 %2 l30 5 l-10 20 z' fill='#%3' stroke='black'/>")
                       .arg(i % 380)
                       .arg((i * 7) % 280)
                       .arg((i * 2654435761u) & 0xffffff, 6, 16, QLatin1Char('0'))
                       .toLatin1();
    return file.write(content + "</svg>") > 0;
}

// Counts the paints a widget gets while a document imports, and after.
class ImportPaintCounter : public QObject {
public:
    explicit ImportPaintCounter(QMDocument &document) : m_document(document) {}
    int duringImport = 0, after = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++(QMImportProgressController::forDocument(m_document)->isImporting() ? duringImport : after);
        return false;
    }

private:
    QMDocument &m_document;
};

// The import reports its progress under a sheet, letting events through: the canvas growing
// under it is not drawn at each report, only once the import is over.
TEST_F(ShellControlsTest, OpeningALargeFilePaintsItsCanvasOnceTheImportIsOver)
{
    const QString svg = scratchPath(QStringLiteral("many.svg"));
    ASSERT_TRUE(writeTriangles(svg, 3000));
    QMDocumentController &controller = QMDocumentController::shared();
    ASSERT_TRUE(controller.openFile(svg));
    QMDocumentWindow *window = controller.windows().back();
    QMDocument &document = *window->document();
    ImportPaintCounter paints(document);
    window->canvasView()->installEventFilter(&paints);
    waitForImports(document);
    ASSERT_TRUE(QTest::qWaitFor([&] { return paints.after > 0; }, 10000));
    EXPECT_EQ(paints.duringImport, 0);
    EXPECT_TRUE(window->canvasView()->updatesEnabled());
    window->canvasView()->removeEventFilter(&paints);
}

// Edits of a shape in the middle of a large flat drawing change the length of its code: the
// update hands the pane the text with the change spliced in, and the pane shows it joined, as
// a fresh generation writes it.
TEST_F(ShellControlsTest, ChangesOfLengthInTheMiddleOfALargeDrawingShowAsAFreshGenerationWritesThem)
{
    QMCodeIOSObjectiveC::install();
    const QString svg = scratchPath(QStringLiteral("flat.svg"));
    ASSERT_TRUE(writeTriangles(svg, 1500));
    QMDocumentController &controller = QMDocumentController::shared();
    ASSERT_TRUE(controller.openFile(svg));
    QMDocumentWindow *window = controller.windows().back();
    QMDocument &document = *window->document();
    QMCodeView *pane = window->outlets().codeViewController->primaryCodeView();
    waitForImports(document);
    const auto canvas = document.desks().front()->canvases().front();
    const auto &members = canvas->rootGroup()->shapesAndGroups();
    ASSERT_EQ(members.size(), 1500u);
    auto *shape = dynamic_cast<QMPathGraphic *>(members[members.size() / 2].get());
    ASSERT_NE(shape, nullptr);
    const auto freshText = [&] {
        const auto fresh = QMDocumentCodeGenerator::registeredGenerator()->codeForCanvas(
            document, canvas, QMDocumentCodeGenerator::nonHiddenGraphicsOf(*canvas));
        return std::get<QString>(fresh->resources().at(fresh->mainResource()));
    };
    int spliced = 0;
    // Each width is written at another length than the one two edits before, over whose text
    // an update writes.
    for (const double width : {2.5, 3.25, 1.0, 12.75, 4.5, 100.25}) {
        const std::weak_ptr<QMGeneratedCode> replaced = document.code();
        document.undoManager()->beginUndoGrouping();
        shape->setStrokeWidth(width);
        document.undoManager()->endUndoGrouping();
        const QString fresh = freshText();
        // Once the pane has shown it, the code it replaced goes, and with it the buffer the
        // next update writes over.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !pane->isHighlighting() && pane->shownText() == fresh && replaced.expired(); }, 30000))
            << "width " << width;
        const std::optional<qm::SplicedText> main = document.code()->mainText();
        ASSERT_TRUE(main);
        spliced += main->isSpliced() ? 1 : 0;
    }
    EXPECT_GT(spliced, 0);
}

TEST_F(ShellControlsTest, ExportAgainRepeatsTheLastExport)
{
    auto document = QMDocument::makeDocument();
    // Nothing exported yet: the export sheet would open, and no files appear anywhere.
    QMDocumentController::exportAgain(document.get());
    EXPECT_TRUE(document->lastExportURL().isEmpty());

    // The Stylebook needs the target's generator (iOS Objective-C, the default target).
    QMCodeIOSObjectiveC::install();
    for (bool stylebook : {false, true}) {
        SCOPED_TRACE(stylebook ? "Stylebook" : "images");
        const QString folder = scratchPath(stylebook ? QStringLiteral("stylebook") : QStringLiteral("images"));
        ASSERT_TRUE(QDir().mkpath(folder));
        if (stylebook)
            document->exportStylebookWithDestination(folder);
        else
            document->exportImagesWithDestination(folder);
        settle(10);
        const QStringList first = QDir(folder).entryList(QDir::Files);
        ASSERT_FALSE(first.isEmpty());
        for (const QString &name : first)
            ASSERT_TRUE(QFile::remove(QDir(folder).filePath(name)));
        QMDocumentController::exportAgain(document.get());
        settle(10);
        EXPECT_EQ(document->lastExportWasStylebook(), stylebook);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), first);
    }
}

} // namespace
