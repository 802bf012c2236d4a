#pragma once

#include <cmath>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

#include "common/ExternalTool.h"

namespace qmtest {

// Compiles one C program that prints each expression as a double (after the prelude's
// declarations) with the system's C compiler, runs it and reads the values back. Empty when
// cc is missing, the program does not compile (errors tell why) or does not run.
inline std::vector<double> valuesOfCExpressions(const QString &prelude, const QStringList &expressions,
                                                QString *errors = nullptr)
{
    QTemporaryDir dir;
    if (!dir.isValid() || !hasTool(QStringLiteral("cc")))
        return {};
    QString source = QStringLiteral("#include <math.h>\n#include <stdio.h>\n#include <stdbool.h>\n#include <string.h>\n");
    source += prelude;
    source += QStringLiteral("\nint main(void)\n{\n");
    for (const QString &expression : expressions)
        source += QStringLiteral("    printf(\"%.17g\\n\", (double)(%1));\n").arg(expression);
    source += QStringLiteral("    return 0;\n}\n");
    QFile file(dir.filePath(QStringLiteral("check.c")));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(source.toUtf8());
    file.close();
    const QString program = dir.filePath(QStringLiteral("check"));
    const QByteArray built = runTool(QStringLiteral("cc"),
                                     {QStringLiteral("-std=gnu11"), QStringLiteral("-Wall"),
                                      file.fileName(), QStringLiteral("-o"), program, QStringLiteral("-lm")},
                                     {}, errors);
    if (built.isNull())
        return {};
    const QByteArray out = runTool(program, {}, {}, errors);
    std::vector<double> values;
    for (const QByteArray &line : out.split('\n'))
        if (line.contains("nan"))
            values.push_back(std::nan(""));
        else if (line.contains("inf"))
            values.push_back(line.startsWith('-') ? -INFINITY : INFINITY);
        else if (!line.isEmpty())
            values.push_back(QString::fromLatin1(line).toDouble());
    return values;
}

} // namespace qmtest
