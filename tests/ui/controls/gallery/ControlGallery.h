#pragma once

#include <map>
#include <memory>

#include <QString>
#include <QWidget>

#include "ui/controls/QMObjectController.h"

class QSplitter;
class QMDocument;

// Every control of the kit in its states, at fixed places on a dark ground, each under a name.
// The gallery program shows it; the end-to-end tests drive it and read what it reports.
class ControlGallery : public QWidget {
    Q_OBJECT

public:
    explicit ControlGallery(QWidget *parent = nullptr);

    QWidget *control(const QString &name) const;
    const std::map<QString, QWidget *> &controls() const { return m_controls; }
    QSplitter *splitter() const { return m_splitter; }
    // Lines "geometry <name> <x> <y> <width> <height>" in screen pixels.
    QByteArray geometryReport() const;

signals:
    // "event <name> <value>" whenever a control changes by input.
    void reported(const QString &line);

private:
    // The pickers, pop-ups, wells, springs and the popover, in the band below the others.
    void addPickersAndWells();
    // Gradient previews, bitmap, icon and image-cell views, and more pop-ups, in the top band.
    void addPreviewsAndPopUps();
    // A sheet's table driven by its controllers (ControlGalleryTables.cpp).
    void addTableControllers();

    template <typename T>
    T *add(const QString &name, T *widget, int x, int y, int w = 0, int h = 0);

    std::map<QString, QWidget *> m_controls;
    QSplitter *m_splitter = nullptr;
    std::shared_ptr<QMDocument> m_document;
    std::unique_ptr<QMObjectController> m_target;
};
