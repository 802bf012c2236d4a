#pragma once

#include "bytecode/INKCompiler_RoundedRectangle.h"

// Rectangles compile as rounded rectangles.
class INKCompiler_Rectangle : public INKCompiler_RoundedRectangle {};
