// Colouring a 2,000-character expression after a keystroke in the expression text view (a full
// rescan and the runs it keeps for painting) beside scanning the same text with PLScanner alone.
// Counter `ratio` is the colouring's time over the scan's; the goal is at most 2. The colours
// reach the screen when the view paints its visible lines: BM_PaintingAgainstAPlainEdit paints
// the coloured view beside a plain edit of the same text. BM_KeystrokeInTheView is a whole
// keystroke: Qt's edit and layout of the typed character, then the colouring.
#include <benchmark/benchmark.h>

#include <chrono>

#include <QApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>

#include "WidgetBenchSupport.h"
#include "expressions/PLScanner.h"
#include "ui/browsers/items/QMExpressionTextView.h"

namespace {

// Numbers, strings, calls, constants, comments and plain names, repeated to 2,000 characters.
QString longExpression()
{
    const QString piece = QStringLiteral("max(width, 2.5) * PI + \"label\" /* note */ - height / count + ");
    QString text;
    while (text.size() < 2000)
        text += piece;
    text.truncate(1998);
    return text + QStringLiteral(" 1");
}

void BM_ColouringAgainstScanning(benchmark::State &state)
{
    benchApplication();
    const QString text = longExpression();
    QMExpressionTextView view;
    view.resize(280, 600);
    view.setString(text);
    double colourSeconds = 0, scanSeconds = 0;
    bool inserted = false;
    for (auto _ : state) {
        {
            // The keystroke itself, uncoloured: a space typed or taken back at the start, which
            // moves every coloured run.
            const QSignalBlocker quiet(&view);
            QTextCursor cursor(view.document());
            if (inserted)
                cursor.deleteChar();
            else
                cursor.insertText(QStringLiteral(" "));
            inserted = !inserted;
        }
        auto start = std::chrono::steady_clock::now();
        view.highlightSyntax();
        colourSeconds += secondsSince(start);

        start = std::chrono::steady_clock::now();
        auto tokens = PLScanner::scanCode(text, nullptr, true, nullptr);
        benchmark::DoNotOptimize(tokens);
        scanSeconds += secondsSince(start);
    }
    state.counters["colour_us"] = colourSeconds / double(state.iterations()) * 1e6;
    state.counters["scan_us"] = scanSeconds / double(state.iterations()) * 1e6;
    state.counters["ratio"] = colourSeconds / scanSeconds;
}
BENCHMARK(BM_ColouringAgainstScanning)->Unit(benchmark::kMicrosecond);

// One paint of the whole viewport, all 2,000 characters visible: the coloured view with an error
// marked beside a plain edit, which lays out and draws the same text in black.
void BM_PaintingAgainstAPlainEdit(benchmark::State &state)
{
    benchApplication();
    const QString text = longExpression();
    QMExpressionTextView view;
    view.resize(280, 600);
    view.setString(text);
    view.setError(PLError({40, 12}, nullptr, QStringLiteral("bad")));
    QPlainTextEdit edit;
    edit.setFont(view.font());
    edit.resize(280, 600);
    edit.setPlainText(text);
    view.show();
    edit.show();
    QImage picture(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    double viewSeconds = 0, editSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        view.viewport()->render(&picture);
        viewSeconds += secondsSince(start);
        start = std::chrono::steady_clock::now();
        edit.viewport()->render(&picture);
        editSeconds += secondsSince(start);
    }
    state.counters["view_us"] = viewSeconds / double(state.iterations()) * 1e6;
    state.counters["plain_us"] = editSeconds / double(state.iterations()) * 1e6;
    state.counters["ratio"] = viewSeconds / editSeconds;
}
BENCHMARK(BM_PaintingAgainstAPlainEdit)->Unit(benchmark::kMicrosecond);

void BM_KeystrokeInTheView(benchmark::State &state)
{
    benchApplication();
    QMExpressionTextView view;
    view.resize(280, 600);
    view.setString(longExpression());
    for (auto _ : state) {
        // One character typed and taken back: each change colours the whole text again.
        QTextCursor cursor(view.document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringLiteral("2"));
        cursor.deletePreviousChar();
    }
    state.counters["keystroke_s"] = benchmark::Counter(double(state.iterations()) * 2, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_KeystrokeInTheView)->Unit(benchmark::kMicrosecond);

// The same keystrokes in a plain text edit: what Qt spends without any colouring.
void BM_KeystrokeInAPlainEdit(benchmark::State &state)
{
    benchApplication();
    QPlainTextEdit edit;
    edit.resize(280, 600);
    edit.setPlainText(longExpression());
    for (auto _ : state) {
        QTextCursor cursor(edit.document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringLiteral("2"));
        cursor.deletePreviousChar();
    }
    state.counters["keystroke_s"] = benchmark::Counter(double(state.iterations()) * 2, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_KeystrokeInAPlainEdit)->Unit(benchmark::kMicrosecond);

} // namespace
