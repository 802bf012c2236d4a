#pragma once

#include <map>

#include <QString>

#include "library/QMLibraryItem.h"

class QMCanvas;
class QMLibrary;

// What a canvas asks of its image exporters. The export classes live in a later layer; they
// implement this next to qm::Archivable, and exporters that do not (archived objects of
// classes not yet known) use nothing and import as they are.
class QMCanvasExporterInterface {
public:
    virtual ~QMCanvasExporterInterface() = default;
    virtual QMLibraryItemSet usedLibraryItems() const { return {}; }
    virtual void importToCanvas(QMCanvas *canvas, QMLibrary *library,
                                const std::map<QString, QString> &libraryItemNameChanges)
    {
        (void)canvas;
        (void)library;
        (void)libraryItemNameChanges;
    }
};
