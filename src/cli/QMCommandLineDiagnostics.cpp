/*
 * Holds back what a run says by two routes: Qt messages go through hold() into a list of distinct
 * messages, and raw writes to descriptor 2 go into a pipe. The pipe is read only once standard
 * error has been put back, by drainPipe(). release() then replays the messages through the
 * previous handler and writes the raw output after them, so the order between the two kinds is not
 * kept. s_current leads the static handler to its object, so one object at a time can be in use.
 */
#include "cli/QMCommandLineDiagnostics.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "foundation/RepeatCount.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/common_interface_defs.h>
#define QM_SANITIZER_REPORTS 1
#endif
#endif

namespace {

void writeAll(int descriptor, const char *bytes, qsizetype size)
{
    // A write may take only part of the bytes, so the loop goes on from where it stopped. An
    // interrupted call is repeated; any other error gives up quietly.
    while (size > 0) {
        const ssize_t written = ::write(descriptor, bytes, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        bytes += written;
        size -= written;
    }
}

// Sanitizer reports go where standard error was, never into the held output.
void reportSanitizerFindingsTo([[maybe_unused]] int descriptor)
{
#ifdef QM_SANITIZER_REPORTS
    __sanitizer_set_report_fd(reinterpret_cast<void *>(intptr_t(descriptor)));
#endif
}

} // namespace

std::atomic<QMCommandLineDiagnostics *> QMCommandLineDiagnostics::s_current{nullptr};

QMCommandLineDiagnostics::QMCommandLineDiagnostics()
{
    // Text buffered before the run belongs to the real standard error and must leave before the
    // descriptor is swapped.
    std::fflush(stderr);
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
        // Room for far more than the bound, so only a run that says far too much loses any.
        (void)::fcntl(ends[1], F_SETPIPE_SZ, kPipeCapacity);
        // The copy is numbered 3 or higher, which keeps it off the standard descriptors, and is
        // closed on exec so child processes do not inherit it.
        m_standardError = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        if (m_standardError >= 0 && ::dup2(ends[1], STDERR_FILENO) >= 0) {
            m_pipe = ends[0];
            reportSanitizerFindingsTo(m_standardError);
        } else {
            ::close(ends[0]);
            if (m_standardError >= 0)
                ::close(m_standardError);
            // Back to -1, which tells restoreStandardError() that nothing was redirected. Qt's
            // messages are still held in that case.
            m_standardError = -1;
        }
        ::close(ends[1]);
    }
    // Set before the handler is installed, because hold() discards messages while s_current is
    // null.
    s_current = this;
    m_previous = qInstallMessageHandler(hold);
}

QMCommandLineDiagnostics::~QMCommandLineDiagnostics()
{
    qInstallMessageHandler(m_previous);
    s_current = nullptr;
    restoreStandardError();
}

void QMCommandLineDiagnostics::restoreStandardError()
{
    // Also makes a second call harmless, as when the destructor runs after release().
    if (m_standardError < 0)
        return;
    std::fflush(stderr);
    // Descriptor 2 is still the pipe here, so the test must precede the dup2. A poll that returns
    // 0 at once means the pipe has no room.
    pollfd writable{STDERR_FILENO, POLLOUT, 0};
    m_pipeWasFull = ::poll(&writable, 1, 0) == 0;
    ::dup2(m_standardError, STDERR_FILENO);
    // The refused writes left stderr's error flag set.
    std::clearerr(stderr);
    reportSanitizerFindingsTo(STDERR_FILENO);
    // Drained after the dup2, which closed this process's last write end, so that read() can reach
    // the end of the data.
    drainPipe();
    ::close(m_pipe);
    ::close(m_standardError);
    m_pipe = m_standardError = -1;
}

void QMCommandLineDiagnostics::drainPipe()
{
    char buffer[4096];
    std::lock_guard lock(m_mutex);
    for (;;) {
        const ssize_t count = ::read(m_pipe, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        // Nothing left, or a writer that outlived the run (a child holding the pipe).
        if (count <= 0)
            break;
        // With 65000 bytes already held and 4096 read, 536 are kept and 3560 counted as dropped.
        // Reading goes on past the bound to get that count.
        const qsizetype kept = qMin(qsizetype(count), kMaximumOutputBytes - m_output.size());
        m_output.append(buffer, kept);
        m_droppedBytes += count - kept;
    }
}

void QMCommandLineDiagnostics::release()
{
    qInstallMessageHandler(m_previous);
    s_current = nullptr;
    restoreStandardError();
    std::vector<Message> messages;
    QByteArray output;
    qsizetype droppedMessages = 0, droppedBytes = 0;
    {
        std::lock_guard lock(m_mutex);
        // Taken out under the lock and printed without it, so the previous handler runs with the
        // mutex free.
        std::swap(messages, m_messages);
        std::swap(output, m_output);
        std::swap(droppedMessages, m_droppedMessages);
        std::swap(droppedBytes, m_droppedBytes);
    }
    for (const Message &message : messages) {
        const char *category = message.category.isEmpty() ? nullptr : message.category.constData();
        // repeats counts the times after the first, so a message said three times has 2 and is
        // printed with 3.
        m_previous(message.type, QMessageLogContext(nullptr, 0, nullptr, category),
                   qm::stringWithRepeatCount(message.text, message.repeats + 1));
    }
    if (droppedMessages > 0)
        m_previous(QtWarningMsg, QMessageLogContext(),
                   QStringLiteral("(%1 more messages left out)").arg(droppedMessages));
    writeAll(STDERR_FILENO, output.constData(), output.size());
    if (droppedBytes > 0 || m_pipeWasFull) {
        const QString text = m_pipeWasFull ? QStringLiteral("(%1 or more bytes of output left out)\n")
                                           : QStringLiteral("(%1 more bytes of output left out)\n");
        // A full pipe can come with no dropped bytes: if it held just 65536, all were kept. The
        // minimum of 1 then makes the note read "1 or more".
        const QByteArray note = text.arg(qMax(droppedBytes, qsizetype(1))).toUtf8();
        writeAll(STDERR_FILENO, note.constData(), note.size());
    }
}

void QMCommandLineDiagnostics::hold(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    QMCommandLineDiagnostics *held = s_current;
    if (!held)
        return;
    if (type == QtFatalMsg) {
        // The process ends with it: straight where standard error was.
        if (held->m_standardError >= 0)
            ::dup2(held->m_standardError, STDERR_FILENO);
        held->m_previous(type, context, text);
        return;
    }
    // One line a message, of a bounded length; a message said again is counted, not kept again.
    QString line = text.size() > kMaximumMessageLength
                       ? text.left(kMaximumMessageLength) + QStringLiteral("… (%1 characters)").arg(text.size())
                       : text;
    std::lock_guard lock(held->m_mutex);
    for (Message &message : held->m_messages) {
        // Long messages are compared in their shortened form, length note included, so two that
        // share their first 1000 characters and their length count as one.
        if (message.type == type && message.text == line && message.category == context.category) {
            ++message.repeats;
            return;
        }
    }
    // The bound is on distinct messages. Once 200 are held, a new one said three times adds three
    // to the dropped count, since it is not in the list to be matched.
    if (held->m_messages.size() < kMaximumMessages)
        held->m_messages.push_back({type, QByteArray(context.category), std::move(line)});
    else
        ++held->m_droppedMessages;
}
