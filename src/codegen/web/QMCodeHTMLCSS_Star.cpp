#include "codegen/web/QMCodeHTMLCSS_Star.h"
