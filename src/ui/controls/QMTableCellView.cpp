#include "ui/controls/QMTableCellView.h"
