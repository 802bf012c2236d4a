#include "import/QMImporterDelegate.h"

QMImporterDelegate::~QMImporterDelegate() = default;
