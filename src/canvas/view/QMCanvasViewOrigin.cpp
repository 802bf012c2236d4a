// The origin of the selected canvas dragged on the canvas, and the question that follows.
#include <cmath>

#include <QMessageBox>
#include <QPushButton>

#include "canvas/view/QMCanvasOriginGesture.h"
#include "canvas/view/QMCanvasView.h"
#include "document/QMCanvas.h"
#include "document/QMDocument.h"
#include "document/QMUndoManager.h"

namespace {
// The answers are numbered from here in button order. With three buttons 1000 moves and flips,
// 1001 just moves and 1002 cancels; with two, 1000 moves and 1001 cancels.
constexpr int kFirstSheetButton = 1000;
// Three separate bits tested with a bitwise and, so one of them set in the document's value is
// enough.
constexpr int kWebTargets = 8 | 16 | 32;
} // namespace

void QMCanvasView::moveOrigin()
{
    if (QMCanvas *canvas = singleSelectedCanvas())
        startGesture(std::make_unique<QMCanvasOriginGesture>(*this, *canvas));
}

// A flipped canvas qualifies with its origin at y 0, an unflipped one with its origin at the full
// height, each within 0.001. At height 200, unflipped, y 199.9995 qualifies and 199 does not. The
// result decides how many buttons there are, so it is worked out again when the reply comes in.
bool QMCanvasView::originSuggestsFlipping(const QMCanvas &canvas) const
{
    const double y = canvas.origin().y;
    const bool web = m_document && (m_document->operatingSystem() & kWebTargets);
    return (std::fabs(y) < 0.001 && canvas.isFlipped() && !web)
           || (std::fabs(y - canvas.height()) < 0.001 && !canvas.isFlipped());
}

void QMCanvasView::askAboutMovedOrigin(const std::shared_ptr<QMCanvas> &canvas)
{
    // Checked before the group is opened, since without a document or canvas no question follows
    // that would close it.
    if (!m_document || !canvas)
        return;
    // The group stays open past the release until the answer.
    m_document->undoManager()->beginUndoGrouping();
    QString message = QStringLiteral("Are you sure you want to move the origin?");
    QString informative = QStringLiteral(
        "Position of the origin affects displayed coordinates of graphic objects as well as coordinates in the "
        "generated code.");
    QStringList buttons{QStringLiteral("Move"), QStringLiteral("Cancel")};
    if (originSuggestsFlipping(*canvas)) {
        // Flipping was suggested, so a flipped canvas has its origin at y 0 and an unflipped one
        // at its height: the flag alone tells the edge.
        const bool atBottom = canvas->isFlipped();
        message = QStringLiteral("Are you sure you want to move the origin and flip the Y axis?");
        informative = QStringLiteral("You have moved the origin to the %1 of the canvas. In such case, the Y axis should "
                                     "usually point %2, but it currently points %3.\n\nDo you wish to move the origin "
                                     "and flip the Y axis?\n\nThis affects the displayed coordinates of graphic "
                                     "objects as well as coordinates in the generated code.")
                          .arg(atBottom ? QStringLiteral("bottom") : QStringLiteral("top"),
                               atBottom ? QStringLiteral("upwards") : QStringLiteral("downwards"),
                               atBottom ? QStringLiteral("downwards") : QStringLiteral("upwards"));
        buttons = {QStringLiteral("Move Origin and Flip"), QStringLiteral("Move Origin"), QStringLiteral("Cancel")};
    }
    // After the release has closed the press's own group level.
    QMetaObject::invokeMethod(
        this,
        [this, canvas, message, informative, buttons] {
            // The shared pointer is captured by value and keeps the canvas alive until the
            // question is answered.
            const auto done = [this, canvas](int returnCode) { finishMovingOriginSheet(*canvas, returnCode); };
            // A handler set here takes the question in place of the message box and replies with
            // the same button numbers.
            if (m_originSheet) {
                m_originSheet(message, informative, buttons, done);
                return;
            }
            auto *box = new QMessageBox(QMessageBox::Warning, message, message, QMessageBox::NoButton, window());
            box->setInformativeText(informative);
            std::vector<QPushButton *> pushButtons;
            for (const QString &title : buttons)
                pushButtons.push_back(box->addButton(title, title == buttons.back() ? QMessageBox::RejectRole
                                                                                    : QMessageBox::AcceptRole));
            box->setDefaultButton(pushButtons.front());
            box->setEscapeButton(pushButtons.back());
            box->setWindowModality(Qt::WindowModal);
            box->setAttribute(Qt::WA_DeleteOnClose);
            connect(box, &QMessageBox::finished, this, [box, pushButtons, done](int) {
                // Starts at the last button, Cancel, for a box closed without a click: with three
                // buttons 1000 + 3 - 1 = 1002.
                int returnCode = kFirstSheetButton + int(pushButtons.size()) - 1;
                for (std::size_t i = 0; i < pushButtons.size(); ++i)
                    if (box->clickedButton() == pushButtons[i])
                        returnCode = kFirstSheetButton + int(i);
                done(returnCode);
            });
            box->open();
        },
        Qt::QueuedConnection);
}

void QMCanvasView::finishMovingOriginSheet(QMCanvas &canvas, int returnCode)
{
    if (!m_document)
        return;
    QMUndoManager *undo = m_document->undoManager();
    // Read before the flip below, which changes the flag it depends on; Cancel is 1002 or 1001
    // accordingly.
    const bool flips = originSuggestsFlipping(canvas);
    const int cancel = kFirstSheetButton + (flips ? 2 : 1);
    const bool cancelled = returnCode < kFirstSheetButton || returnCode >= cancel;
    // The flip is recorded while the question's group is still open, so it is undone together with
    // the move.
    if (returnCode == kFirstSheetButton && flips) {
        m_document->beginChanges();
        canvas.setIsFlipped(!canvas.isFlipped());
        m_document->endChanges();
        undo->setActionName(QStringLiteral("Move Origin and Flip Y Axis"));
    } else if (!cancelled) {
        undo->setActionName(QStringLiteral("Move Origin"));
    }
    // Cancel takes back the drag's own step only, and leaves nothing to redo.
    const std::uint64_t pushed = undo->pushedGroupCount();
    if (undo->groupingLevel() > 0)
        undo->endUndoGrouping();
    // A group that closed without adding a step leaves the count as it was; undoing then would
    // take back an earlier, unrelated step.
    if (cancelled && undo->pushedGroupCount() != pushed) {
        undo->undo();
        undo->removeAllRedoActions();
    }
    refresh();
    setIsOriginHovered(false);
}
