#pragma once

#include <cstddef>
#include <map>
#include <memory>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "library/QMLibraryItem.h"

class QMCanvas;
class QMCanvasExporterDelegate;
class QMLibrary;
class QMVariable;
namespace qm {
class Archivable;
class Object;
}

// Exported files of one export: a relative file name (forward slashes for subfolders) to its bytes.
using QMExportResources = std::map<QString, QByteArray>;

// The protocol of a canvas's image exporters. An exporter is an immutable value: edits make a
// changed copy (null when the value is refused) that replaces it in the canvas's set. The
// export classes live in a later layer; they implement this next to qm::Archivable, and
// exporters that do not (archived objects of classes this program cannot use) export nothing.
class QMCanvasExporterInterface {
public:
    virtual ~QMCanvasExporterInterface() = default;

    // Scale factor (size type 0), width (1) or height (2) in pixels; a sequence answers its frame exporter's.
    virtual double size() const { return 0; }
    virtual int sizeType() const { return 0; }
    // Null after decoding an archive without a usable suffix.
    virtual QString suffix() const { return {}; }
    virtual std::shared_ptr<qm::Archivable> exporterByChangingSuffix(const QString &suffix) const
    {
        (void)suffix;
        return nullptr;
    }
    virtual std::shared_ptr<qm::Archivable> exporterByChangingSize(double size) const
    {
        (void)size;
        return nullptr;
    }
    virtual std::shared_ptr<qm::Archivable> exporterByChangingSizeType(int sizeType) const
    {
        (void)sizeType;
        return nullptr;
    }

    // The file names the exporter writes for the canvas, relative to the export folder.
    virtual QStringList urlsForCanvas(QMCanvas &canvas) const
    {
        (void)canvas;
        return {};
    }
    // The canvas's files; `renderer` is the export's document renderer (the interpreter
    // context of the canvases' compiled drawing), `delegate` may be null. What cannot be
    // exported is left out and reported to the delegate.
    virtual QMExportResources resourcesForCanvas(QMCanvas &canvas, qm::Object &renderer,
                                                 QMCanvasExporterDelegate *delegate) const
    {
        (void)canvas;
        (void)renderer;
        (void)delegate;
        return {};
    }

    // Same class, suffix, size and size type.
    virtual bool isEqualToExporter(const QMCanvasExporterInterface &other) const { return this == &other; }
    // Of the suffix and extension only: exporters differing in size hash alike.
    virtual std::size_t exporterHash() const { return 0; }
    // With its leading dot (".png").
    virtual QString extension() const { return {}; }
    virtual QString extensionForPopover() const { return extension(); }
    // Identifies this exporter object (not its value) while it lives.
    quintptr key() const { return quintptr(this); }
    virtual QString filenameForCanvasName(const QString &canvasName) const { return canvasName; }
    virtual QString defaultSuffix() const { return {}; }
    // Whether it can export at all.
    virtual bool isValid() const { return false; }
    virtual bool isCompatibleWithVariable(const std::shared_ptr<QMVariable> &variable) const
    {
        (void)variable;
        return false;
    }

    virtual QMLibraryItemSet usedLibraryItems() const { return {}; }
    virtual void importToCanvas(QMCanvas *canvas, QMLibrary *library,
                                const std::map<QString, QString> &libraryItemNameChanges)
    {
        (void)canvas;
        (void)library;
        (void)libraryItemNameChanges;
    }
};
