// The program-wide values moved to common/globals.h; this header forwards to it for code not yet
// moved over, and keeps the colour type's old name.
#pragma once
#include "common/globals.h"

using RGBColor = rt::Color;
