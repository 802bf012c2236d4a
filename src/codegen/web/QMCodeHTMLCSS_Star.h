#pragma once

#include "codegen/web/QMCodeHTMLCSS_Polygon.h"

// A star: written as a polygon.
class QMCodeHTMLCSS_Star : public QMCodeHTMLCSS_Polygon {};
