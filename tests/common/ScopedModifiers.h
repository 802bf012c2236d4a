#pragma once

#include "graphics/handles/QMMagnetController.h"

// Holds the modifier keys down for the life of the scope.
class ScopedModifiers {
public:
    explicit ScopedModifiers(unsigned flags)
        : m_previous(QMMagnetController::setModifierFlagsProvider([flags] { return flags; }))
    {
    }
    ~ScopedModifiers() { QMMagnetController::setModifierFlagsProvider(m_previous); }
    ScopedModifiers(const ScopedModifiers &) = delete;
    ScopedModifiers &operator=(const ScopedModifiers &) = delete;

private:
    QMMagnetController::ModifierFlagsProvider m_previous;
};
