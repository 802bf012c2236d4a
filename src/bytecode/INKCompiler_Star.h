#pragma once

#include "bytecode/INKCompiler_Polygon.h"

// Stars compile as polygons.
class INKCompiler_Star : public INKCompiler_Polygon {};
