#pragma once

#include <QStringList>

class QMBinaryData;

// Logs the bytecode one instruction a line, "| <offset after it>\t<name> <operand>", up to
// and including its Halt, for debugging. Bytes without a Halt end where they end.
void INKDumpBytecode(const QMBinaryData &bytecode, const QStringList &identifiers = {});
