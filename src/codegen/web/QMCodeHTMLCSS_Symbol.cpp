#include "codegen/web/QMCodeHTMLCSS_Symbol.h"
