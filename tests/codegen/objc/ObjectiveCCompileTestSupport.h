#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace objctest {

// Empty when the drawing statements, as the body of a function after the header (one of
// tests/codegen/objc/headers), pass clang's syntax check under the flags; else the compiler's
// messages and the text.
inline QString syntaxErrors(const QString &text, const QStringList &flags, const QString &header)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("main.m"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write");
    out.write(QStringLiteral("#include \"%1\"\n\nvoid drawCanvas(void)\n{\n%2}\n").arg(header, text).toUtf8());
    out.close();
    QProcess clang;
    QStringList arguments = {QStringLiteral("-fsyntax-only"), QStringLiteral("-x"), QStringLiteral("objective-c"),
                             QStringLiteral("-Werror=implicit-function-declaration"),
                             QStringLiteral("-Werror=objc-method-access"),
                             QStringLiteral("-I") + QStringLiteral(QM_SOURCE_DIR "/tests/codegen/objc/headers")};
    arguments << flags << file;
    clang.start(QStringLiteral("clang"), arguments);
    if (!clang.waitForFinished(60000))
        return QStringLiteral("clang did not finish");
    return clang.exitCode() == 0 ? QString() : QString::fromUtf8(clang.readAllStandardError()) + text;
}

inline bool haveTreeSitter()
{
    return !QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty()
           && QFile::exists(QStringLiteral(QM_SOURCE_DIR "/tests/tools/node_modules/web-tree-sitter/package.json"));
}

// The ERROR and MISSING nodes of a whole file in tree-sitter's Objective-C grammar, one a line;
// empty when there are none.
inline QString treeSitterErrors(const QString &source)
{
    QTemporaryDir dir;
    QFile out(dir.filePath(QStringLiteral("main.m")));
    if (!out.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write");
    out.write(source.toUtf8());
    out.close();
    QProcess node;
    node.start(QStringLiteral("node"), {QStringLiteral(QM_SOURCE_DIR "/tests/tools/parse-check.js"),
                                        QStringLiteral("objc"), out.fileName()});
    if (!node.waitForFinished(60000))
        return QStringLiteral("node did not finish");
    return node.exitCode() == 0 ? QString() : QString::fromUtf8(node.readAllStandardOutput() + node.readAllStandardError());
}

} // namespace objctest
