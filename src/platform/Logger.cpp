/*
 * Keeps recent diagnostics in one process-wide state guarded by a mutex, and routes failed
 * parameter checks to a replaceable handler. A failed check is first logged like any other line,
 * then passed to the handler, or to the default one when none is set. Output and handlers run
 * after the mutex is released, so they may call back into the logger.
 */
#include "platform/Logger.h"

#include <cstdlib>
#include <deque>
#include <mutex>

#include <QFileInfo>
#include <QtGlobal>

namespace qm {

namespace {

// Enough for a test to read what it caused; bounded so a long session cannot grow it.
constexpr size_t kMaxCapturedMessages = 1000;

struct LoggerState {
    std::mutex mutex;
    std::deque<QString> messages;
    bool echo = true;
    Logger::AssertionHandler handler;
};

LoggerState &state()
{
    // Built on first use, so logging also works from the static initialisers of other source
    // files.
    static LoggerState s;
    return s;
}

void defaultAssertionHandler(const AssertionFailure &)
{
#ifndef NDEBUG
    std::abort();
#endif
}

} // namespace

void Logger::log(const QString &message)
{
    LoggerState &s = state();
    bool echo;
    {
        std::lock_guard lock(s.mutex);
        s.messages.push_back(message);
        if (s.messages.size() > kMaxCapturedMessages)
            s.messages.pop_front();
        // Copied under the lock for use after it: the mutex is not recursive, and a Qt message
        // handler that logs here would otherwise deadlock.
        echo = s.echo;
    }
    if (echo)
        qWarning().noquote() << message;
}

void Logger::assertFailed(const QString &message)
{
    log(QStringLiteral("ASSERT FAILED: ") + message);
}

QStringList Logger::messages()
{
    LoggerState &s = state();
    std::lock_guard lock(s.mutex);
    return QStringList(s.messages.begin(), s.messages.end());
}

void Logger::clear()
{
    LoggerState &s = state();
    std::lock_guard lock(s.mutex);
    s.messages.clear();
}

void Logger::setEchoEnabled(bool enabled)
{
    LoggerState &s = state();
    std::lock_guard lock(s.mutex);
    s.echo = enabled;
}

Logger::AssertionHandler Logger::setAssertionHandler(AssertionHandler handler)
{
    LoggerState &s = state();
    std::lock_guard lock(s.mutex);
    // After the swap the parameter holds the previous handler, which is what gets returned.
    std::swap(s.handler, handler);
    return handler;
}

bool Logger::parameterAssertionFailed(const char *condition, const char *file, int line, const char *function)
{
    AssertionFailure failure;
    failure.condition = QString::fromUtf8(condition);
    failure.file = QFileInfo(QString::fromUtf8(file)).completeBaseName();
    failure.line = line;
    failure.function = QString::fromUtf8(function);
    failure.message = QStringLiteral("Invalid parameter not satisfying: ") + failure.condition;
    // The message goes in last because a condition may contain text like %2, which a later arg()
    // would take for a placeholder.
    log(QStringLiteral("*** Assertion failure in %1(), %2:%3: %4")
            .arg(failure.function, failure.file)
            .arg(line)
            .arg(failure.message));

    AssertionHandler handler;
    {
        LoggerState &s = state();
        std::lock_guard lock(s.mutex);
        // A copy, so the handler may replace itself while it is running.
        handler = s.handler;
    }
    if (handler)
        handler(failure);
    else
        defaultAssertionHandler(failure);
    return false;
}

Logger::ScopedAssertionCapture::ScopedAssertionCapture()
{
    // The handler holds this object's address, which is why captures cannot be copied.
    m_previous = setAssertionHandler([this](const AssertionFailure &f) { m_failures.push_back(f); });
}

Logger::ScopedAssertionCapture::~ScopedAssertionCapture()
{
    // Nested captures must end in reverse order, or an outer handler would be replaced by one
    // whose object is gone.
    setAssertionHandler(std::move(m_previous));
}

} // namespace qm
