#pragma once

#include <QString>

// Keeps the drawing of symbols finite. Documents from outside (opened files, pastes, graphics
// moved between canvases, renamed canvases) may hold canvases that show themselves through
// symbols, directly or in a circle. Each drawing of a provider's content holds a guard for
// its provider key while it runs; a key already being drawn, or a nesting deeper than the
// cap, is refused, and the refusal is logged once per outermost drawing. The keys are kept
// per thread (tiles draw on worker threads), never in a shared snapshot.
class QMSymbolDrawingGuard {
public:
    static constexpr int kMaximumDepth = 32;

    explicit QMSymbolDrawingGuard(const QString &providerKey);
    ~QMSymbolDrawingGuard();
    QMSymbolDrawingGuard(const QMSymbolDrawingGuard &) = delete;
    QMSymbolDrawingGuard &operator=(const QMSymbolDrawingGuard &) = delete;

    // Whether the provider may draw; a refused guard draws nothing.
    bool isAllowed() const { return m_entered; }
    // How many providers are being drawn on this thread.
    static int depth();

private:
    bool m_entered = false;
};
