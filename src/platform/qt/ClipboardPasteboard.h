#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/Pasteboard.h"

namespace qm {

// The system clipboard through QClipboard; usable only while a QGuiApplication exists. Our own
// types keep their names as clipboard formats, the string type becomes plain text.
class ClipboardPasteboard : public Pasteboard {
public:
    int declareTypes(const QStringList &types) override;
    bool setData(const QByteArray &data, const QString &type) override;
    QStringList types() const override;
    QByteArray dataForType(const QString &type) const override;
    int changeCount() const override { return m_changeCount; }

private:
    static QString formatForType(const QString &type);
    QStringList m_declared;
    int m_changeCount = 0;
};

// Makes the system clipboard the general pasteboard; the interface calls it once its
// QGuiApplication exists.
void installClipboardPasteboard();

} // namespace qm
