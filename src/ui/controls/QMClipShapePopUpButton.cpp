/*
 * Keeps a pop-up menu in step with two key paths of a controller: the list of possible clips and
 * the chosen one. A choice in the menu and a change from the controller both end in setClip, which
 * selects the item and writes back only a differing clip. That comparison keeps the two directions
 * from calling each other for ever.
 */
#include "ui/controls/QMClipShapePopUpButton.h"

#include <algorithm>

#include <QMenu>

#include "ui/controls/QMBinding.h"
#include "ui/controls/QMMenuAdditions.h"
#include "ui/controls/QMObjectController.h"

namespace {

const QString &clipPath()
{
    static const QString path = QMObjectController::selectionPrefix() + QStringLiteral("clip");
    return path;
}

} // namespace

QMClipShapePopUpButton::QMClipShapePopUpButton(QWidget *parent) : QMPopUpButton(parent)
{
    updateMenu();
}

QMClipShapePopUpButton::~QMClipShapePopUpButton()
{
    // The setters capture this button, so bindings held by another owner must not outlive it.
    // Those already deleted have become null, and deleting null does nothing.
    for (const QPointer<QMBinding> &binding : m_bindings)
        delete binding.data();
}

void QMClipShapePopUpButton::bind(QMObjectController *target, QObject *owner)
{
    if (!owner)
        owner = this;
    // Bindings of an earlier owner that ended are gone already.
    std::erase_if(m_bindings, [](const QPointer<QMBinding> &binding) { return !binding; });
    m_target = target;
    // The list is bound before the clip: each binding delivers its value at once, and the clip can
    // only be selected when its item is in the menu.
    m_bindings.emplace_back(new QMBinding(owner, target, QMObjectController::selectionPrefix() + QStringLiteral("validClips"),
                  [this](const qm::Value &value) {
                      std::vector<QMGraphic::Ptr> clips;
                      // Anything but a list, such as a placeholder, leaves no clips and so only
                      // the first item. Entries that are not graphics are skipped.
                      if (value.type() == qm::Value::Type::List)
                          for (const qm::Value &entry : value.toList())
                              if (auto graphic = entry.toObject<QMGraphic>())
                                  clips.push_back(graphic);
                      setValidClips(std::move(clips));
                  }));
    m_bindings.emplace_back(new QMBinding(owner, target, clipPath(), [this](const qm::Value &value) { setClip(value.toObject<QMGraphic>()); }));
}

void QMClipShapePopUpButton::setValidClips(std::vector<QMGraphic::Ptr> clips)
{
    m_clips = std::move(clips);
    // The new menu knows nothing of the earlier choice, so the item for m_clip is selected again
    // afterwards.
    updateMenu();
    selectClipItem();
}

void QMClipShapePopUpButton::updateMenu()
{
    auto *menu = new QMenu(QStringLiteral("Clip Shape Pop Up Button Menu"));
    menu->addAction(QStringLiteral("No Clip"));
    for (const QMGraphic::Ptr &clip : m_clips) {
        QAction *item = menu->addAction(clip->name());
        setRepresentedObject(item, clip);
    }
    setMenu(menu);
}

void QMClipShapePopUpButton::selectClipItem()
{
    const auto at = std::find(m_clips.begin(), m_clips.end(), m_clip);
    // A clip that is not among the valid ones selects nothing.
    if (!m_clip)
        selectItemAtIndex(0);
    else
        selectItemAtIndex(at == m_clips.end() ? -1 : int(at - m_clips.begin()) + 1);
}

void QMClipShapePopUpButton::setClip(const QMGraphic::Ptr &clip)
{
    // Stored before the write, since the write can come back here through the binding; by then the
    // path holds this clip and nothing more is written.
    m_clip = clip;
    selectClipItem();
    if (m_target && m_target->valueForBindingPath(clipPath()).toObject<QMGraphic>() != clip)
        m_target->setValueForBindingPath(qm::Value(clip), clipPath());
}

void QMClipShapePopUpButton::menuDidChangeSelection(QAction *item)
{
    QMPopUpButton::menuDidChangeSelection(item);
    // The first item was given no represented object, so choosing it clears the clip.
    setClip(representedObject<QMGraphic>(item));
}
