#pragma once

#include <utility>
#include <vector>

#include <QString>

#include "platform/Archivable.h"
#include "platform/ArchiveValue.h"

namespace qm {

// An object of a class that this program reads but cannot use yet, kept as its archive
// record: the class name and every key with its value, written back as they were read
// (inline values inline, objects as objects).
class ArchivedRecord : public Archivable {
public:
    struct Entry {
        QString key;
        ArchiveValue value;
        bool inlined = false;
    };

    explicit ArchivedRecord(QString className) : m_className(std::move(className)) {}

    // Registers className (below superclassName) so that its records read as ArchivedRecords.
    static void registerClass(const QString &className, const QString &superclassName);

    QString archiveClassName() const override { return m_className; }
    void encodeWithCoder(KeyedArchiver &coder) override;
    void initWithCoder(KeyedUnarchiver &coder) override;

    const std::vector<Entry> &entries() const { return m_entries; }

private:
    QString m_className;
    std::vector<Entry> m_entries;
};

} // namespace qm
