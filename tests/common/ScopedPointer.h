#pragma once

#include <memory>

#include "graphics/handles/QMPointerLocation.h"

// Puts the pointer where the test says (screen points, y up) for the life of the scope;
// moveTo moves it.
class ScopedPointer {
public:
    explicit ScopedPointer(qm::Point at = {})
        : m_at(std::make_shared<qm::Point>(at)),
          m_previous(QMPointerLocation::setProvider([at = m_at] { return *at; }))
    {
    }
    ~ScopedPointer() { QMPointerLocation::setProvider(m_previous); }
    ScopedPointer(const ScopedPointer &) = delete;
    ScopedPointer &operator=(const ScopedPointer &) = delete;
    void moveTo(qm::Point at) { *m_at = at; }

private:
    std::shared_ptr<qm::Point> m_at;
    QMPointerLocation::Provider m_previous;
};
