#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include <QString>

#include "platform/Rect.h"

class QMCanvas;
class QMGraphic;
class QMImage;
class QMImportIssue;

// What an import sequence tells its delegate, in time order: importWillStartSequence; per
// importer importWillBeginWithType, any number of importCreatedCanvas,
// importDidUpdateProgressTo, importShouldCancel, importResultedInImage and
// importFinishedCanvas, then exactly one of importFinishedWithIssues, importFailedWithIssue
// and importDidCancel (none for an importer cancelled before it began); finally
// importDidEndSequence. importFailedWithIssue also comes alone, outside any sequence, for
// data or a file that no importer takes.
class QMImporterDelegate {
public:
    virtual ~QMImporterDelegate();

    virtual void importWillStartSequence(unsigned count) = 0;
    virtual void importWillBeginWithType(const QString &typeDescription, const QString &title) = 0;
    virtual void importCreatedCanvas(const std::shared_ptr<QMCanvas> &canvas) = 0;
    virtual void importFinishedCanvas(const std::shared_ptr<QMCanvas> &canvas,
                                      const std::vector<std::shared_ptr<QMGraphic>> &graphics,
                                      const qm::Rect &boundingBox) = 0;
    virtual bool importShouldCancel() = 0;
    // Progress of the whole sequence, 0 to 1, and the current importer's progress title.
    virtual void importDidUpdateProgressTo(double progress, const QString &title) = 0;
    virtual void importResultedInImage(const std::shared_ptr<QMImage> &image, bool created) = 0;
    virtual void importFinishedWithIssues(const std::vector<QMImportIssue> &issues) = 0;
    virtual void importFailedWithIssue(const QMImportIssue &issue) = 0;
    virtual void importDidCancel() = 0;
    virtual void importDidEndSequence() = 0;
    // The pages an importer of pages imports at most, from the first (all by default).
    virtual std::size_t importPageLimit() const;
};
