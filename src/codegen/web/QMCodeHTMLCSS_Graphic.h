#pragma once

#include <QString>

class QMCodeHTMLCSS;
class QMGraphic;

// The writer of a graphic kind the page cannot show: no element, no rule, one warning. Its
// subclasses write the kinds it can. Writers hold no state; one shared instance per class
// stands for the class, and calls a writer makes on itself dispatch on the graphic's writer.
class QMCodeHTMLCSS_Graphic {
public:
    virtual ~QMCodeHTMLCSS_Graphic() = default;

    virtual QString openTagForGraphic(QMGraphic &graphic, QMCodeHTMLCSS &code) const;
    virtual QString contentTextForGraphic(QMGraphic &graphic, QMCodeHTMLCSS &code) const;
    virtual QString closeTagForGraphic(QMGraphic &graphic, QMCodeHTMLCSS &code) const;
    // What follows the id attribute inside the opening tag.
    virtual QString classAttributeForGraphic(QMGraphic &graphic, QMCodeHTMLCSS &code) const;
    // The declarations of the graphic's rule, already emitted as lines.
    virtual QString cssForGraphic(QMGraphic &graphic, QMCodeHTMLCSS &code) const;
    virtual QString highResCssForGraphic(QMGraphic &graphic, QMCodeHTMLCSS &code) const;
    // Half the border the graphic draws: how far its edges move outward.
    virtual double strokeCompensationForGraphic(const QMGraphic &graphic) const;
};
