#pragma once

#include "codegen/web/QMCodeHTMLCSS_RoundedRectangle.h"

// A rectangle: written as a rounded rectangle.
class QMCodeHTMLCSS_Rectangle : public QMCodeHTMLCSS_RoundedRectangle {};
