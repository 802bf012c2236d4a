/*
 * Supplies the empty answers that writers inherit unless they override them, so a caller can ask
 * for any part without testing the kind.
 */
#include "codegen/web/QMCodeHTMLCSS_Graphic.h"

#include "codegen/web/QMCodeHTMLCSS.h"

QString QMCodeHTMLCSS_Graphic::openTagForGraphic(QMGraphic &graphic, QMCodeHTMLCSS &code) const
{
    // The warning belongs to the opening tag because the page walk requests that once for a
    // graphic it writes, so the style sheet pass adds no duplicate.
    code.addWarning(QStringLiteral("This shape is not supported in HTML + CSS target."), graphic);
    return {};
}

QString QMCodeHTMLCSS_Graphic::contentTextForGraphic(QMGraphic &, QMCodeHTMLCSS &) const
{
    return {};
}

QString QMCodeHTMLCSS_Graphic::closeTagForGraphic(QMGraphic &, QMCodeHTMLCSS &) const
{
    return {};
}

QString QMCodeHTMLCSS_Graphic::classAttributeForGraphic(QMGraphic &, QMCodeHTMLCSS &) const
{
    return {};
}

QString QMCodeHTMLCSS_Graphic::cssForGraphic(QMGraphic &, QMCodeHTMLCSS &) const
{
    return {};
}

QString QMCodeHTMLCSS_Graphic::highResCssForGraphic(QMGraphic &, QMCodeHTMLCSS &) const
{
    return {};
}

double QMCodeHTMLCSS_Graphic::strokeCompensationForGraphic(const QMGraphic &) const
{
    return 0;
}
