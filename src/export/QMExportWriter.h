#pragma once

#include <QString>

#include "document/QMCanvasExporterInterface.h"

class QMCanvasExporterDelegate;

// Writes an export's files into a folder: subfolders as the names ask, each file atomically,
// nothing outside the folder. Reports to the delegate (which may be null) and stops before
// the next file when it cancels. Files written before a failure or a cancel stay.
class QMExportWriter {
public:
    QMExportWriter() = delete;

    struct Result {
        bool completed = false; // every file written, no cancel, no failure
        int written = 0;
        // A failure that aborted the writing: the alert's message and informative text
        // ("Unable to create directory." / "Unable to create file."); empty otherwise.
        QString message;
        QString informativeText;
        // What the system gave as the cause, for the user; empty when it gave none.
        QString reason;
    };

    // A name that would leave the folder is reported and not written; the others still are.
    static Result writeResources(const QMExportResources &resources, const QString &folder,
                                 QMCanvasExporterDelegate *delegate);
};
