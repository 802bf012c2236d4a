#pragma once

#include "codegen/web/QMCodeHTMLCSS_RectangularGraphic.h"

// A symbol instance: an empty positioned box.
class QMCodeHTMLCSS_Symbol : public QMCodeHTMLCSS_RectangularGraphic {};
