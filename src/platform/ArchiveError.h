#pragma once

#include <stdexcept>

#include <QString>

namespace qm {

// A keyed archive could not be read: damaged data, an unknown class, a value of the wrong
// type. Decoding stops at the first one; the caller reports it (documents refuse to open).
class ArchiveError : public std::runtime_error {
public:
    explicit ArchiveError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

} // namespace qm
