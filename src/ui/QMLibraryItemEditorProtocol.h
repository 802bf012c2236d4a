#pragma once

#include <memory>

class QMColor;
class QMGradient;
class QMImage;
class QMShadow;
class QMVariable;
class QWidget;

// Whoever opens the editors of library items and variables for the controls that show them:
// the inspector panel, and each of its sections on its behalf. A control passes itself as the
// view; the editor opens next to it.
class QMLibraryItemEditorProtocol {
public:
    virtual ~QMLibraryItemEditorProtocol() = default;

    virtual void editColor(const std::shared_ptr<QMColor> &color, QWidget *view) = 0;
    virtual void editGradient(const std::shared_ptr<QMGradient> &gradient, QWidget *view) = 0;
    virtual void editShadow(const std::shared_ptr<QMShadow> &shadow, QWidget *view) = 0;
    virtual void editImage(const std::shared_ptr<QMImage> &image, QWidget *view) = 0;
    virtual void editVariable(const std::shared_ptr<QMVariable> &variable, QWidget *view) = 0;
    // The view whose editor is showing, null when none: a control tells its own editor by it.
    virtual QWidget *lastViewUsedForEditingItem() const = 0;
    // Closes every editor.
    virtual void stopEditing() = 0;
};
