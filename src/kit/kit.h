// The GUI kit: everything a window of the program needs.
#pragma once
#include "kit/app.h"
#include "kit/browse.h"
#include "kit/control.h"
#include "kit/label.h"
#include "kit/menu.h"
#include "kit/style.h"
#include "kit/text.h"
#include "kit/toolbar.h"
#include "kit/window.h"
