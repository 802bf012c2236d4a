#pragma once

// A loopback feedback endpoint for tests: python3's http.server, answering one way per run and
// writing what each post carried (fields decoded by urllib's parse_qsl) as JSON.

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace qmtest {

// Answers one way per run; writes what each post carried as JSON (fields decoded by parse_qsl).
constexpr const char *kFeedbackServer = R"(
import http.server, json, ssl, sys, time, urllib.parse
mode, out = sys.argv[1], sys.argv[2]
class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'
    def log_message(self, *args):
        pass
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get('Content-Length', 0))).decode('ascii')
        pairs = urllib.parse.parse_qsl(body, keep_blank_values=True, strict_parsing=True)
        with open(out, 'w') as f:
            json.dump({'raw': body, 'names': [k for k, _ in pairs], 'fields': dict(pairs),
                       'type': self.headers.get('Content-Type'), 'path': self.path}, f)
        if mode == 'slow':
            time.sleep(60)
        if mode == 'close':
            # Cut inside the head: with a whole 200 head the client may count the short body as
            # delivered, depending on when it reads the close.
            self.wfile.write(b'HTTP/1.1 200 OK\r\nContent-Le')
            self.wfile.flush()
            self.close_connection = True
            return
        self.send_response(500 if mode == 'error' else 200)
        self.send_header('Content-Length', '2')
        self.end_headers()
        self.wfile.write(b'ok')
server = http.server.HTTPServer(('127.0.0.1', 0), Handler)
if len(sys.argv) > 4:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[3], sys.argv[4])
    server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
)";

// Modes: "ok", "error" (500), "slow" (60 s), "close" (cut inside the head); with a certificate
// and key after them it speaks TLS.
class FeedbackServer {
public:
    FeedbackServer(const QString &folder, const QString &mode, const QStringList &tls = {})
        : m_out(QDir(folder).filePath(QStringLiteral("received-%1.json").arg(mode)))
    {
        QFile::remove(m_out);
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        QStringList{QStringLiteral("-c"), QString::fromUtf8(kFeedbackServer), mode, m_out} + tls);
        if (m_process.waitForReadyRead(20000))
            m_port = m_process.readLine().trimmed().toInt();
    }
    ~FeedbackServer()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    int port() const { return m_port; }
    bool received() const { return QFile::exists(m_out); }
    QJsonObject post() const
    {
        QFile file(m_out);
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }

private:
    QString m_out;
    QProcess m_process;
    int m_port = 0;
};

} // namespace qmtest
