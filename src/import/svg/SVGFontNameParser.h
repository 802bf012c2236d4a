#pragma once

#include <QString>

// The font for a font-family list: the first entry that is a generic family ("sans-serif"
// Helvetica, "serif" Times, "monospace" Courier, "cursive" Comic Sans, "fantasy" Impact)
// or an installed family or PostScript name, as written; "Helvetica" when none is.
class SVGFontNameParser {
public:
    static QString parseFontFromFamily(const QString &family);
};
