#include "codegen/web/QMCodeHTMLCSS_Rectangle.h"
