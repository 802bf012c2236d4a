#include "cli/QMCommandLineDiagnostics.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/common_interface_defs.h>
#define QM_SANITIZER_REPORTS 1
#endif
#endif

namespace {

void writeAll(int descriptor, const char *bytes, qsizetype size)
{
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
    std::fflush(stderr);
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) == 0) {
        m_standardError = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        if (m_standardError >= 0 && ::dup2(ends[1], STDERR_FILENO) >= 0) {
            m_pipe = ends[0];
            reportSanitizerFindingsTo(m_standardError);
            // Read all the time, so no writer waits on a full pipe; kept up to the bound.
            m_reader = std::thread([this] {
                char buffer[4096];
                for (;;) {
                    const ssize_t count = ::read(m_pipe, buffer, sizeof buffer);
                    if (count < 0 && errno == EINTR)
                        continue;
                    if (count <= 0)
                        break;
                    std::lock_guard lock(m_mutex);
                    const qsizetype kept = qMin(qsizetype(count), kMaximumOutputBytes - m_output.size());
                    m_output.append(buffer, kept);
                    m_droppedBytes += count - kept;
                }
            });
        } else {
            ::close(ends[0]);
            if (m_standardError >= 0)
                ::close(m_standardError);
            m_standardError = -1;
        }
        ::close(ends[1]);
    }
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
    if (m_standardError < 0)
        return;
    std::fflush(stderr);
    // The pipe's last writing end goes, so the reader sees its end.
    ::dup2(m_standardError, STDERR_FILENO);
    reportSanitizerFindingsTo(STDERR_FILENO);
    if (m_reader.joinable())
        m_reader.join();
    ::close(m_pipe);
    ::close(m_standardError);
    m_pipe = m_standardError = -1;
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
        std::swap(messages, m_messages);
        std::swap(output, m_output);
        std::swap(droppedMessages, m_droppedMessages);
        std::swap(droppedBytes, m_droppedBytes);
    }
    for (const Message &message : messages) {
        const char *category = message.category.isEmpty() ? nullptr : message.category.constData();
        m_previous(message.type, QMessageLogContext(nullptr, 0, nullptr, category), message.text);
    }
    if (droppedMessages > 0)
        m_previous(QtWarningMsg, QMessageLogContext(),
                   QStringLiteral("(%1 more messages left out)").arg(droppedMessages));
    writeAll(STDERR_FILENO, output.constData(), output.size());
    if (droppedBytes > 0) {
        const QByteArray note = QStringLiteral("(%1 more bytes of output left out)\n").arg(droppedBytes).toUtf8();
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
    std::lock_guard lock(held->m_mutex);
    if (held->m_messages.size() < kMaximumMessages)
        held->m_messages.push_back({type, QByteArray(context.category), text});
    else
        ++held->m_droppedMessages;
}
