#pragma once

#include <QString>

class QMDocument;
namespace qm {
class ActionSender;
}

// The document's menu and toolbar actions by selector name ("group:", "toggleGrid:", …).
class QMDocumentActions {
public:
    // Whether the document answers the action.
    static bool handles(const QString &action);
    // Runs it with the sender; false when the document has no such action.
    static bool perform(QMDocument &document, const QString &action, qm::ActionSender *sender);
};
