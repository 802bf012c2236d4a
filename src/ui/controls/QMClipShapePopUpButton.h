#pragma once

#include <memory>
#include <vector>

#include <QPointer>

#include "graphics/QMGraphic.h"
#include "ui/controls/QMPopUpButton.h"

class QMBinding;
class QMObjectController;

// Chooses the graphic that clips a group: "No Clip", then the valid clips in order.
class QMClipShapePopUpButton : public QMPopUpButton {

public:
    explicit QMClipShapePopUpButton(QWidget *parent = nullptr);
    ~QMClipShapePopUpButton() override;

    // Binds to "items.selection.clip" and "items.selection.validClips" of the target.
    // The bindings live as long as their owner (the button when none is given).
    void bind(QMObjectController *target, QObject *owner = nullptr);

    void setValidClips(std::vector<QMGraphic::Ptr> clips);
    const std::vector<QMGraphic::Ptr> &validClips() const { return m_clips; }
    // Selects the clip's item (k + 1 for the clip at k, "No Clip" for none) and writes the clip
    // to the selection unless it holds it already.
    void setClip(const QMGraphic::Ptr &clip);
    const QMGraphic::Ptr &clip() const { return m_clip; }
    void updateMenu();

    void menuDidChangeSelection(QAction *item) override;

private:
    // Bindings another owner keeps call back into this control: they go with it.
    std::vector<QPointer<QMBinding>> m_bindings;
    void selectClipItem();

    QMObjectController *m_target = nullptr;
    std::vector<QMGraphic::Ptr> m_clips;
    QMGraphic::Ptr m_clip;
};
