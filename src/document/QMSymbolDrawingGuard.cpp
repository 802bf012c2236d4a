/*
 * Refuses to draw a symbol whose key is already on this thread's stack, or one nested past the
 * cap. The constructor pushes the key and the destructor pops the last one, so guards must end in
 * the reverse order of their making, as locals do.
 */
#include "document/QMSymbolDrawingGuard.h"

#include <algorithm>
#include <vector>

#include "platform/Logger.h"

namespace {

struct ThreadState {
    std::vector<QString> keys;
    bool hasLogged = false;
};

ThreadState &state()
{
    thread_local ThreadState s;
    return s;
}

} // namespace

QMSymbolDrawingGuard::QMSymbolDrawingGuard(const QString &providerKey)
{
    ThreadState &s = state();
    const bool cycle = std::find(s.keys.begin(), s.keys.end(), providerKey) != s.keys.end();
    // With 32 keys on the stack, the next one is refused.
    const bool tooDeep = int(s.keys.size()) >= kMaximumDepth;
    if (!cycle && !tooDeep) {
        s.keys.push_back(providerKey);
        m_entered = true;
        return;
    }
    if (s.hasLogged)
        return;
    s.hasLogged = true;
    if (cycle)
        qm::Logger::log(QStringLiteral("Symbol %1 shows itself; the inner occurrence is not drawn.").arg(providerKey));
    else
        qm::Logger::log(QStringLiteral("Symbols nested deeper than %1 levels are not drawn.").arg(kMaximumDepth));
}

QMSymbolDrawingGuard::~QMSymbolDrawingGuard()
{
    // A refused guard pushed nothing; popping here would drop the key of an enclosing drawing.
    if (!m_entered)
        return;
    ThreadState &s = state();
    s.keys.pop_back();
    if (s.keys.empty())
        s.hasLogged = false;
}

int QMSymbolDrawingGuard::depth()
{
    return int(state().keys.size());
}
