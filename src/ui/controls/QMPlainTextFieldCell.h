#pragma once

#include <QString>

#include "platform/AttributedString.h"

// A table cell's text that drops attributes: an attributed string shows its plain text.
class QMPlainTextFieldCell {
public:
    virtual ~QMPlainTextFieldCell() = default;
    void setObjectValue(const QString &text) { m_text = text; }
    void setObjectValue(const qm::AttributedString &text) { m_text = text.string(); }
    QString stringValue() const { return m_text; }

private:
    QString m_text;
};
