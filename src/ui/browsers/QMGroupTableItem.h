#pragma once

#include <memory>

#include <QString>

#include "platform/Object.h"

// The heading of a group of rows in the usage and delete lists.
class QMGroupTableItem : public qm::Object {
public:
    static std::shared_ptr<QMGroupTableItem> groupItemWithName(const QString &name);
    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

private:
    QString m_name;
};
