#pragma once

#include <QString>

#include "expressions/PLRange.h"

// The one error of the expression language: the offending range of the text, the object
// the text belongs to, and the sentence shown to the user.
class PLError {
public:
    PLError() = default;
    PLError(PLRange position, PLSource source, QString message)
        : m_position(position), m_source(source), m_message(std::move(message)) {}
    static PLError errorAtPosition(PLRange position, PLSource source, const QString &message)
    {
        return PLError(position, source, message);
    }

    PLRange position() const { return m_position; }
    PLSource source() const { return m_source; }
    const QString &message() const { return m_message; }
    QString description() const { return m_message; }

private:
    PLRange m_position;
    PLSource m_source = nullptr;
    QString m_message;
};
