#pragma once

#include <QByteArray>
#include <QMimeData>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "platform/Pasteboard.h"

namespace qm {

// The data of a drag and drop as a pasteboard to read: its formats are the types (plain text
// as the string type); nothing can be written. Answers nothing once the data is gone.
class MimeDataPasteboard : public Pasteboard {
public:
    explicit MimeDataPasteboard(const QMimeData *mimeData);

    int declareTypes(const QStringList &) override { return 0; }
    bool setData(const QByteArray &, const QString &) override { return false; }
    QStringList types() const override { return typesOfMimeData(m_mimeData); }
    QByteArray dataForType(const QString &type) const override { return dataOfMimeData(m_mimeData, type); }
    int changeCount() const override { return 0; }

    // The same reading for any mime data (the clipboard's too); none gives nothing.
    static QStringList typesOfMimeData(const QMimeData *mimeData);
    static QByteArray dataOfMimeData(const QMimeData *mimeData, const QString &type);
    static QString formatForType(const QString &type);
    static QString typeForFormat(const QString &format);

private:
    QPointer<const QMimeData> m_mimeData;
};

} // namespace qm
