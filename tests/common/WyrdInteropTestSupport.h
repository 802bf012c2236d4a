#pragma once

#include <algorithm>

#include <QString>
#include <QStringList>

#include "bytecode/INKBytecode.h"
#include "codegen/objc/GNUstepTestSupport.h"
#include "common/ExternalTool.h"
#include "platform/ArchiveValue.h"

// The companion device's side of the link built with GNUstep Base
// (tests/preview/wyrd_interop.m): "read FILE..." prints each archive's root object on a line,
// "write FOLDER" writes the replies a device sends.
namespace wyrdinterop {

// Builds the program into the folder: its path; empty with the compiler's errors, or with no
// errors when a compiler or GNUstep's development files are missing.
inline QString buildProgram(const QString &folder, QString *errors)
{
    QStringList flags = gnustep::objcFlags();
    const QByteArray libraries = qmtest::runTool("gnustep-config", {"--base-libs"});
    if (flags.isEmpty() || libraries.isNull())
        return {};
    const QString program = folder + "/wyrd_interop";
    flags << QM_SOURCE_DIR "/tests/preview/wyrd_interop.m" << "-o" << program
          << QString::fromLocal8Bit(libraries).simplified().split(' ', Qt::SkipEmptyParts);
    QString output;
    if (qmtest::runTool("clang", flags, {}, &output).isNull()) {
        *errors = output.isEmpty() ? QStringLiteral("clang failed") : output;
        return {};
    }
    return program;
}

// The program's text of an object it unarchived, written from our side: keys sorted, reals as
// printf's %g, sizes as WxH, bytecode as hex.
inline QString describe(const qm::ArchiveValue &value)
{
    using Kind = qm::ArchiveValue::Kind;
    switch (value.kind()) {
    case Kind::Nil: return "nil";
    case Kind::Null: return "null";
    case Kind::Bool: return value.toBool() ? "true" : "false";
    case Kind::Integer: return QString("integer:%1").arg(value.toInteger());
    case Kind::Real: return QString::asprintf("double:%g", value.toDouble());
    case Kind::String: return "\"" + value.toString() + "\"";
    case Kind::Size: return QString::asprintf("size:%gx%g", value.toSize().width, value.toSize().height);
    case Kind::Array:
    case Kind::Set: {
        QStringList items;
        for (const qm::ArchiveValue &item : value.toArray())
            items << describe(item);
        return "[" + items.join(", ") + "]";
    }
    case Kind::Dictionary: {
        QStringList items;
        for (const auto &[key, item] : value.toDictionary())
            items << describe(key) + ": " + describe(item);
        std::sort(items.begin(), items.end());
        return "{" + items.join(", ") + "}";
    }
    case Kind::Object:
        if (const auto bytecode = value.toObjectOfClass<INKBytecode>())
            return "INKBytecode(" + QString::fromLatin1(bytecode->data().toHex()) + ")";
        break;
    default: break;
    }
    return "unexpected " + qm::ArchiveValue::kindName(value.kind());
}

} // namespace wyrdinterop
