#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "common/ExternalTool.h"

namespace qmtest {

// Runs python3 once for all the scripts: each gets a fresh copy of the keyed archive read by
// plistlib, with p the archive, o its "$objects" and `rootName` the root object's record.
// Answers the archives the scripts leave, in order (or what each printed, when rewrite is false).
inline QList<QByteArray> pythonEachOnArchive(const QByteArray &data, const QStringList &scripts, bool rewrite,
                                             const QString &rootName = QStringLiteral("r"))
{
    QTemporaryDir dir;
    QFile file(dir.filePath("archive.plist"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    file.close();
    QString errors;
    const QByteArray out = runTool("python3", {"-c", QStringLiteral(R"(import contextlib,io,math,plistlib,sys
raw=open(sys.argv[1],'rb').read()
for i,script in enumerate(sys.stdin.read().split('\0')):
    p=plistlib.loads(raw); o=p['$objects']
    env=dict(globals(), p=p, o=o); env[sys.argv[4]]=o[p['$top']['root'].data]
    printed=io.StringIO()
    with contextlib.redirect_stdout(printed):
        exec(script, env)
    if sys.argv[3]=='1': plistlib.dump(p,open('%s/%d.out'%(sys.argv[2],i),'wb'),fmt=plistlib.FMT_BINARY)
    else: open('%s/%d.out'%(sys.argv[2],i),'w').write(printed.getvalue()))"),
                                               file.fileName(), dir.path(), rewrite ? "1" : "0", rootName},
                                   scripts.join(QChar(0)).toUtf8(), &errors);
    EXPECT_FALSE(out.isNull()) << errors.toStdString();
    QList<QByteArray> results;
    for (qsizetype i = 0; i < scripts.size(); ++i) {
        QFile result(dir.filePath(QStringLiteral("%1.out").arg(i)));
        EXPECT_TRUE(result.open(QIODevice::ReadOnly)) << i;
        results << result.readAll();
    }
    return results;
}

} // namespace qmtest
