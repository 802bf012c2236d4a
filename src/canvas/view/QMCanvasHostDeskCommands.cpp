/*
 * Answers the commands about the desk, its canvases' bounds and the guides of the selected canvas.
 * The words after the command are turned into numbers once, and a command matches by its name and
 * the count of those numbers. An empty optional tells the caller to try its own commands, while
 * "error" is a final reply to an index out of range. Changes to the model are made between
 * beginChanges() and endChanges() of the document.
 */
#include "canvas/view/QMCanvasHostCommands.h"

#include "canvas/view/QMCanvasView.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "graphics/handles/QMStaticMagnetLine.h"

namespace {
// Joins the values with commas, each with at most six significant digits: 1 and 1234.5678 give
// "1,1234.57".
QByteArray hostNumbers(std::initializer_list<double> values)
{
    QByteArray text;
    for (const double value : values)
        text += (text.isEmpty() ? "" : ",") + QByteArray::number(value);
    return text;
}
} // namespace

std::optional<QByteArray> QMCanvasHostCommands::answerDeskCommand(QMCanvasView *view, QMDocument *document,
                                                                   const QStringList &words)
{
    const auto desk = view->desk();
    if (words.isEmpty() || !desk)
        return std::nullopt;
    const QString &command = words[0];
    std::vector<double> numbers;
    for (qsizetype i = 1; i < words.size(); ++i)
        numbers.push_back(words[i].toDouble());
    const auto &canvases = desk->canvases();
    // The range is checked on the double, before the cast, so a negative index never becomes a
    // huge unsigned one. A fraction is cut off: 1.7 means canvas 1.
    const auto canvasAt = [&](double index) -> QMCanvas * {
        return index >= 0 && index < double(canvases.size()) ? canvases[std::size_t(index)].get() : nullptr;
    };
    if (command == QLatin1String("desk") && numbers.empty()) {
        // Two canvases of 100 by 50 that lie 20 apart give "desk 1 0,0,100,50 120,0,100,50" at
        // zoom 1.
        QByteArray reply = "desk " + QByteArray::number(view->zoom());
        for (const auto &canvas : canvases) {
            const qm::Rect b = canvas->bounds();
            reply += ' ' + hostNumbers({b.origin.x, b.origin.y, b.size.width, b.size.height});
        }
        return reply;
    }
    if (command == QLatin1String("deskpoint") && numbers.size() == 2) {
        // No canvas is passed here, unlike for "point", because the numbers are desk coordinates
        // already.
        const QPointF widget =
            view->widgetPointForViewPoint(view->geometry()->viewPointForModelPoint(qm::Point(numbers[0], numbers[1])));
        const QPoint window = view->mapTo(view->window(), widget.toPoint());
        return "deskpoint " + QByteArray::number(window.x()) + ' ' + QByteArray::number(window.y());
    }
    if (command == QLatin1String("setbounds") && numbers.size() == 5) {
        QMCanvas *canvas = canvasAt(numbers[0]);
        if (!canvas)
            return QByteArray("error");
        document->beginChanges();
        canvas->setBounds(qm::Rect(numbers[1], numbers[2], numbers[3], numbers[4]));
        document->endChanges();
        return QByteArray("setbounds");
    }
    // Null unless exactly one canvas is selected; the two commands below then don't match, and the
    // caller ends up answering "error".
    QMCanvas *selected = desk->singleSelectedCanvas().get();
    if (command == QLatin1String("guides") && numbers.empty() && selected) {
        QByteArray reply = "guides";
        for (const auto &magnet : selected->customLineMagnets())
            if (const auto line = std::dynamic_pointer_cast<QMStaticMagnetLine>(magnet))
                reply += ' ' + hostNumbers({line->line().start.x, line->line().start.y, line->line().end.x,
                                            line->line().end.y});
        return reply;
    }
    if (command == QLatin1String("removeguide") && numbers.size() == 1 && selected) {
        const auto &guides = selected->customLineMagnets();
        // The index counts from 0 in the order of customLineMagnets().
        if (numbers[0] < 0 || numbers[0] >= double(guides.size()))
            return QByteArray("error");
        document->beginChanges();
        selected->removeCustomLineMagnet(guides[std::size_t(numbers[0])]);
        document->endChanges();
        return QByteArray("removeguide");
    }
    return std::nullopt;
}
