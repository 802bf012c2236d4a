#pragma once

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "common/ExternalTool.h"

// Generated OS X drawing code under manual retain and release, built with clang against
// GNUstep's AppKit (Debian's GNUstep runs on GCC's Objective-C runtime) and the header that
// carries out its Core Graphics calls.
namespace gnustep {

inline QString headersFolder()
{
    return QStringLiteral(QM_SOURCE_DIR "/tests/codegen/objc/headers");
}

// The compiler flags of GNUstep, without its dependency-file options; empty when GNUstep's
// development files or clang are missing.
inline QStringList objcFlags()
{
    if (!qmtest::hasTool(QStringLiteral("clang")) || !qmtest::hasTool(QStringLiteral("gcc")))
        return {};
    const QByteArray flags = qmtest::runTool(QStringLiteral("gnustep-config"), {QStringLiteral("--objc-flags")});
    // GCC's runtime headers (objc/objc.h) live in GCC's own include folder.
    const QByteArray gccInclude = qmtest::runTool(QStringLiteral("gcc"), {QStringLiteral("-print-file-name=include")});
    if (flags.isNull() || gccInclude.isNull() || !QDir(QString::fromLocal8Bit(gccInclude).trimmed()).exists())
        return {};
    QStringList result = {QStringLiteral("-x"), QStringLiteral("objective-c"), QStringLiteral("-fobjc-runtime=gcc"),
                          QStringLiteral("-I") + QString::fromLocal8Bit(gccInclude).trimmed(),
                          QStringLiteral("-I") + headersFolder()};
    for (const QString &flag : QString::fromLocal8Bit(flags).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        if (flag != QLatin1String("-MMD") && flag != QLatin1String("-MP"))
            result << flag;
    // After GNUstep's -Wall: generated code may declare what it does not use.
    result << QStringLiteral("-Wno-unused-variable") << QStringLiteral("-Wno-unused-function")
           << QStringLiteral("-Werror=implicit-function-declaration") << QStringLiteral("-Werror=objc-method-access");
    for (const QString &flag : result)
        if (flag.startsWith(QLatin1String("-I")) && QFile::exists(flag.mid(2) + QStringLiteral("/AppKit/AppKit.h")))
            return result;
    return {};
}

inline QStringList guiLibraries()
{
    const QByteArray libs = qmtest::runTool(QStringLiteral("gnustep-config"), {QStringLiteral("--gui-libs")});
    return QString::fromLocal8Bit(libs).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// A source file whose functions hold the drawing texts, one function per text, after the
// header of headers/ that carries out their platform calls.
inline QString sourceWithFunctions(const QStringList &texts, const QString &main = {},
                                   const QString &header = QStringLiteral("GNUstepCoreGraphics.h"))
{
    QString source = QStringLiteral("#include \"%1\"\n\n").arg(header);
    for (int i = 0; i < texts.size(); ++i)
        source += QStringLiteral("static void drawFixture%1(void)\n{\n%2}\n\n").arg(i).arg(texts[i]);
    return source + main;
}

// Runs clang on the source in the folder; empty when it compiles (and links, when output is
// given), else the compiler's messages.
inline QString compile(const QString &folder, const QString &source, const QString &output = {})
{
    const QStringList flags = objcFlags();
    if (flags.isEmpty())
        return QStringLiteral("GNUstep is not installed");
    const QString file = folder + QStringLiteral("/main.m");
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write ") + file;
    out.write(source.toUtf8());
    out.close();
    QStringList arguments = flags;
    arguments << file;
    if (output.isEmpty())
        arguments << QStringLiteral("-fsyntax-only");
    else
        arguments << QStringLiteral("-o") << output << guiLibraries();
    QString errors;
    const QByteArray result = qmtest::runTool(QStringLiteral("clang"), arguments, {}, &errors, folder);
    return result.isNull() ? (errors.isEmpty() ? QStringLiteral("clang failed") : errors) : QString();
}

// Runs a linked GNUstep program under Xvfb; empty when it ends with status 0, else why not.
// GNUstep's backend needs a display; an uncaught exception leaves it waiting on an alert, hence
// the time limit on the program itself (xvfb-run then ends its server). One such program at a
// time: concurrent xvfb-run -a calls may pick the same display.
inline QString runUnderXvfb(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    QLockFile lock(QDir::temp().filePath(QStringLiteral("quillmark-gnustep.lock")));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(300000))
        return QStringLiteral("another GNUstep program kept the lock");
    QProcess run;
    run.start(QStringLiteral("xvfb-run"), QStringList{QStringLiteral("-a"), QStringLiteral("timeout"), QStringLiteral("-k"),
                                                      QStringLiteral("5"), QStringLiteral("90"), program}
                                              + arguments);
    if (!run.waitForStarted(10000))
        return QStringLiteral("xvfb-run did not start");
    if (!run.waitForFinished(120000)) {
        run.kill();
        run.waitForFinished(5000);
        return QStringLiteral("the GNUstep program did not finish: ") + QString::fromUtf8(run.readAllStandardError());
    }
    if (output)
        *output = run.readAllStandardOutput();
    if (run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
        return QStringLiteral("status %1: ").arg(run.exitCode()) + QString::fromUtf8(run.readAllStandardError());
    return {};
}

} // namespace gnustep
