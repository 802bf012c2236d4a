/*
 * Carries Photoshop blend modes and opacity over to groups. A key is first turned into a mode
 * number; a number other than 0, or an alpha noticeably different from 1, then goes onto a group,
 * which is either the graphic itself or a new one wrapped around it. The caller has to go on with
 * the returned graphic, since it may be that new wrapper.
 */
#include "import/psd/QMPhotoshopBlending.h"

#include <cmath>

#include <QHash>
#include <QSet>

#include "graphics/QMGraphicCanvas.h"
#include "graphics/QMGraphicDocument.h"
#include "graphics/QMGroup.h"
#include "platform/Logger.h"

int blendModeByPhotoshopBlendMode(const QString &key)
{
    static const QHash<QString, int> modes = {
        {"norm", 0},  {"Nrml", 0},  {"mul ", 1},  {"Mltp", 1},  {"scrn", 2},  {"Scrn", 2},  {"over", 3},
        {"Ovrl", 3},  {"dark", 4},  {"Drkn", 4},  {"lite", 5},  {"Lghn", 5},  {"div ", 6},  {"CDdg", 6},
        {"idiv", 7},  {"CBrn", 7},  {"sLit", 8},  {"SftL", 8},  {"hLit", 9},  {"HrdL", 9},  {"diff", 10},
        {"Dfrn", 10}, {"smud", 11}, {"Xclu", 11}, {"hue ", 12}, {"H   ", 12}, {"sat ", 13}, {"Strt", 13},
        {"colr", 14}, {"Clr ", 14}, {"lum ", 15}, {"Lmns", 15},
    };
    // Keys listed here are known but have no counterpart, so they fall back to 0 silently and the
    // log names just the keys found in neither table.
    static const QSet<QString> unmapped = {
        "diss", "Dslv", "lbrn", "lddg", "vLit", "lLit", "pLit", "hMix", "pass", "dkCl", "lgCl", "fsub",
        "fdiv", "linearBurn", "darkerColor", "linearDodge", "lighterColor", "vividLight", "linearLight",
        "pinLight", "hardMix", "blendSubtraction", "blendDivide",
    };
    const auto found = modes.constFind(key);
    if (found != modes.constEnd())
        return *found;
    if (!unmapped.contains(key))
        qm::Logger::log(QStringLiteral("unknown blend mode: %1").arg(key));
    return 0;
}

namespace {

// The graphic if it is a group, else a new group on its canvas holding it, unrenamed.
std::shared_ptr<QMGroup> carrierGroup(const QMGraphic::Ptr &graphic)
{
    // Reusing a group lets blend mode and alpha set one after the other land on the same group
    // instead of on two nested ones.
    if (auto group = std::dynamic_pointer_cast<QMGroup>(graphic))
        return group;
    auto group = QMGroup::groupWithCanvas(graphic->canvas());
    addGraphicToGroupOrCreateGroup(group, graphic);
    return group;
}

} // namespace

QMGraphic::Ptr graphicBySettingPhotoshopBlendMode(const QMGraphic::Ptr &graphic, const QString &key)
{
    const int mode = blendModeByPhotoshopBlendMode(key);
    // Mode 0 changes nothing, so a group passed in keeps the mode it already has.
    if (!graphic || mode == 0)
        return graphic;
    auto group = carrierGroup(graphic);
    group->setBlendMode(mode);
    return group;
}

QMGraphic::Ptr graphicBySettingAlpha(const QMGraphic::Ptr &graphic, double alpha)
{
    // An alpha of 0.9995 makes no group; 0.998 does.
    if (!graphic || std::abs(alpha - 1) < 0.001)
        return graphic;
    auto group = carrierGroup(graphic);
    group->setAlpha(alpha);
    return group;
}

QMGraphic::Ptr addGraphicToGroupOrCreateGroup(const QMGraphic::Ptr &receiver, const QMGraphic::Ptr &graphic)
{
    if (!receiver || !graphic)
        return receiver;
    if (auto group = std::dynamic_pointer_cast<QMGroup>(receiver)) {
        group->addGraphic(graphic);
        return group;
    }
    QMGraphicCanvas *canvas = receiver->canvas();
    auto group = QMGroup::groupWithCanvas(canvas);
    // The name comes from the canvas's document; without a canvas or document the receiver keeps
    // its own.
    if (canvas && canvas->document())
        receiver->setName(canvas->document()->firstAvailableNameForProposedName(receiver->name(),
                                                                              QStringLiteral("Graphic"), canvas));
    group->addGraphic(receiver);
    group->addGraphic(graphic);
    return group;
}
