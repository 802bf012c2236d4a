#pragma once

#include <QStringList>

#include "graphics/QMGraphic.h"
#include "graphics/QMGroup.h"

// "name" for a graphic, "name(h)" when hidden, "name~20" for a blend mode, "[…]" for members.
inline QString describeTree(const QMGraphic &graphic)
{
    QString text = graphic.name();
    if (graphic.isHidden())
        text += QStringLiteral("(h)");
    if (const QMGroup *group = const_cast<QMGraphic &>(graphic).asGroup()) {
        if (group->blendMode() != 0)
            text += QStringLiteral("~%1").arg(group->blendMode());
        QStringList members;
        for (const auto &member : group->shapesAndGroups())
            members << describeTree(*member);
        text += QStringLiteral("[%1]").arg(members.join(QLatin1Char(' ')));
    }
    return text;
}
