// What the kit's own files share and the program does not see: the list of windows and the
// message loop (app.cpp), which the windows (window.cpp) use.
#pragma once
#include <memory>

#include "kit/win.h"

namespace kit {
class Window;
}

namespace kit::detail {

// The kit's list of defined windows, by name; a Main window also becomes the main window.
void register_window(std::shared_ptr<Window> w);
void unregister_window(Window* w);
// Runs the thread's message loop until `done` becomes true (a window's activation).
void run_loop(const bool& done);
// Whether a test driver took the window's message (set_window_message_hook).
bool driver_takes(Window& w, UINT msg, WPARAM wp, LPARAM lp);

}  // namespace kit::detail
