// The GUI kit's core: the run and its windows, the control base, labels, browses, tool bars,
// menus, colours, fonts and text. A window with input controls includes their headers too
// (kit/textbox.h, kit/datebox.h...).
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
