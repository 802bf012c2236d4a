#pragma once

#include <QChar>
#include <QString>

class QMCodeSVG;
class QMPathGraphic;

// The text element of a path graphic: one span per line of the project's text layout.
class QMCodeSVGText {
public:
    // A line feed, the indent and the text element (inside a group that carries the outer
    // shadow when the text has both shadows); empty when the text has no room.
    static QString declarationOfText(const QMPathGraphic &graphic, const QMCodeSVG &code);
    // White space a line may end in, line and paragraph separators included.
    static bool isTrailingSpace(QChar c);
};
