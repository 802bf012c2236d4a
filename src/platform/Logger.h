#pragma once

#include <functional>
#include <vector>

#include <QString>
#include <QStringList>

namespace qm {

// A programming error caught by QM_ASSERT_PARAM.
struct AssertionFailure {
    QString condition; // the failed condition's source text
    QString file;      // source file name without folders and extension ("QMLibrary")
    int line = 0;
    QString function;
    QString message;   // "Invalid parameter not satisfying: <condition>"
};

// The system log of diagnostics. Messages go to qWarning (stderr) and are kept in memory
// (the most recent ones only) so tests can read what was logged. Thread safe.
class Logger {
public:
    using AssertionHandler = std::function<void(const AssertionFailure &)>;

    // A plain diagnostic line.
    static void log(const QString &message);
    // A broken precondition that callers may cause: logs "ASSERT FAILED: <message>" and
    // the caller goes on.
    static void assertFailed(const QString &message);

    // Captured lines, oldest first.
    static QStringList messages();
    static void clear();
    // Whether captured lines are also written through qWarning (on by default).
    static void setEchoEnabled(bool enabled);

    // Called for every failed QM_ASSERT_PARAM after the failure has been logged. The default
    // handler aborts in builds without NDEBUG and returns otherwise. Returns the previous
    // handler; an empty handler restores the default.
    static AssertionHandler setAssertionHandler(AssertionHandler handler);

    // Used by QM_ASSERT_PARAM; returns false so the macro can be used as a condition.
    static bool parameterAssertionFailed(const char *condition, const char *file, int line, const char *function);

    // Installs a handler that records failures instead of aborting, for tests; restores
    // the previous handler when it goes out of scope.
    class ScopedAssertionCapture {
    public:
        ScopedAssertionCapture();
        ~ScopedAssertionCapture();
        ScopedAssertionCapture(const ScopedAssertionCapture &) = delete;
        ScopedAssertionCapture &operator=(const ScopedAssertionCapture &) = delete;
        const std::vector<AssertionFailure> &failures() const { return m_failures; }

    private:
        AssertionHandler m_previous;
        std::vector<AssertionFailure> m_failures;
    };
};

} // namespace qm

// A programming error: logs "Invalid parameter not satisfying: <condition>" with the source
// file and hands the failure to the assertion handler (abort in debug builds). Evaluates to
// the condition's truth, so release code can bail out:
//     if (!QM_ASSERT_PARAM(index < count)) return;
#define QM_ASSERT_PARAM(condition)                                                                 \
    (static_cast<bool>(condition)                                                                  \
         ? true                                                                                    \
         : ::qm::Logger::parameterAssertionFailed(#condition, __FILE__, __LINE__, __func__))
