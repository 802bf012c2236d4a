#pragma once

#include <QString>

#include "platform/Archivable.h"
#include "platform/Font.h"

// A platform font as keyed archives hold it ("NSFont": "NSName", "NSSize", "NSfFlags").
// Documents carry it beside a font's names; the names decide what is read back.
class ArchivedFont : public qm::Archivable {
public:
    ArchivedFont() = default;
    explicit ArchivedFont(const qm::Font &font);

    QString name() const { return m_name; }
    double size() const { return m_size; }

    static void registerArchiveClass();
    QString archiveClassName() const override { return QStringLiteral("NSFont"); }
    void encodeWithCoder(qm::KeyedArchiver &coder) override;
    void initWithCoder(qm::KeyedUnarchiver &coder) override;

private:
    QString m_name;
    double m_size = qm::Font::kDefaultSize;
};
