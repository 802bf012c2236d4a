#pragma once

#include <QString>

// Keys of the shell's per-document settings.
class QMShellSettings {
public:
    // "<group>/<name>" with the name escaped: file paths hold "/", which opens groups in
    // QSettings.
    static QString escapedKey(const QString &group, const QString &name);
};
