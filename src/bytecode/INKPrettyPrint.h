#pragma once

#include <QString>
#include <QStringList>

class QMBinaryData;

// The bytecode as readable pseudo-code, one statement a line, expressions written out in full
// from the postfix code; scopes indent by four spaces. Element i of the names names
// identifier i; an index without a name is written "var<i>". Bytecode that is cut short, has
// an unknown instruction or misses an operand ends the listing with a log line; what was
// listed so far is returned.
QString INKPrettyPrint(const QMBinaryData &bytecode, const QStringList &names = {});
QString INKPrettyPrintIndent(int level);
