#pragma once

#include <memory>

#include "platform/ArchiveValue.h"
#include "platform/Object.h"

// A decoded object of the link as the value of a notification's user info.
class WyrdReceivedObject : public qm::Object {
public:
    explicit WyrdReceivedObject(qm::ArchiveValue value) : m_value(std::move(value)) {}
    const qm::ArchiveValue &value() const { return m_value; }

private:
    qm::ArchiveValue m_value;
};
