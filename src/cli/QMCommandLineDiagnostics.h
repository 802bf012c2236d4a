#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// What the importer, Qt and the libraries below them say while a command-line run goes on,
// held from construction on: Qt's messages (the logger's echo among them) through a message
// handler, and what libraries write straight to standard error (libpng's and libtiff's
// complaints, say) through a pipe put in its place. release() prints what was held, up to a
// bound; destruction without it drops it. Either way standard error and the message handler are
// back as they were, so only the run is quiet. Fatal messages and sanitizer reports pass at once.
// No thread reads the pipe: a second thread would put every malloc and free of the run on
// glibc's locked path. The pipe is enlarged and never blocks its writers; what does not fit is
// lost, which is far beyond the bound kept anyway.
class QMCommandLineDiagnostics {
public:
    QMCommandLineDiagnostics();
    ~QMCommandLineDiagnostics();
    QMCommandLineDiagnostics(const QMCommandLineDiagnostics &) = delete;
    QMCommandLineDiagnostics &operator=(const QMCommandLineDiagnostics &) = delete;

    void release();

    static constexpr size_t kMaximumMessages = 200;
    // Characters of one message printed; the rest is left out with a note of its length.
    static constexpr qsizetype kMaximumMessageLength = 1000;
    static constexpr qsizetype kMaximumOutputBytes = 64 * 1024;
    // What the pipe may hold: the most an unprivileged process may ask for by default.
    static constexpr int kPipeCapacity = 1024 * 1024;

private:
    struct Message {
        QtMsgType type;
        QByteArray category;
        QString text;
        qsizetype repeats = 0;
    };

    static void hold(QtMsgType type, const QMessageLogContext &context, const QString &text);
    void restoreStandardError();
    void drainPipe();

    static std::atomic<QMCommandLineDiagnostics *> s_current;
    QtMessageHandler m_previous = nullptr;
    std::mutex m_mutex;
    std::vector<Message> m_messages;
    qsizetype m_droppedMessages = 0;
    // The standard error the run found, and the pipe's end its output is read from.
    int m_standardError = -1;
    int m_pipe = -1;
    QByteArray m_output;
    qsizetype m_droppedBytes = 0;
    // The pipe was full at the end: writes may have been refused, so more was left out.
    bool m_pipeWasFull = false;
};
