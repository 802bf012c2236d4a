#pragma once

#include <memory>

#include <QString>

#include "document/QMGeneratedCode.h"
#include "platform/Object.h"

// One warning of a code generation run: the text of the warnings list and the graphics,
// canvases or library items it concerns (selecting the warning selects them).
class QMCodeWarning : public qm::Object {
public:
    QMCodeWarning(const QString &message, const QMCodeAffectedObjects &affectedObjects);
    static std::shared_ptr<QMCodeWarning> warningWithMessage(const QString &message,
                                                             const QMCodeAffectedObjects &affectedObjects);

    const QString &message() const { return m_message; }
    void setMessage(const QString &message) { m_message = message; }
    const QMCodeAffectedObjects &affectedObjects() const { return m_affectedObjects; }
    void setAffectedObjects(const QMCodeAffectedObjects &objects) { m_affectedObjects = objects; }

private:
    QString m_message;
    QMCodeAffectedObjects m_affectedObjects;
};
