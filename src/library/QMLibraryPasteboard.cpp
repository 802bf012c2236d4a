#include <QRandomGenerator>

#include "library/QMLibrary.h"

std::int64_t QMLibrary::pasteboardToken() const
{
    // Drawn on first use; positive, so it survives the archive's integer encoding as it is.
    while (m_pasteboardToken == 0)
        m_pasteboardToken = std::int64_t(QRandomGenerator::system()->generate64() >> 1);
    return m_pasteboardToken;
}
