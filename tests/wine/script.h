// Scripted steps for tests of the program's windows (linked by the test programs only). A step is
// registered for a window name (or for the title of a system message box) and runs when such a
// window becomes active, inside that window's own message loop: through the kit's window-message
// hook the driver sees the activation, posts the window a message of its own and runs one
// waiting step when that message arrives. No sleeps, no timers of the test's own.
//
//   kit::script::when_active("MainWin", [](kit::Window& w) { kit::script::choose_menu(w, "Men81"); });
//
// Steps of one window run in the order they were registered, one per activation.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/win.h"

namespace kit {
class Window;
}

namespace kit::script {

using WindowStep = std::function<void(Window&)>;
using BoxStep = std::function<void(HWND box)>;

void when_active(std::string window_name, WindowStep step);
// A system message box (a dialog of class "#32770") whose title is `title`, exactly.
void when_box(std::string title, BoxStep step);
// Runs `step` in the window's message loop as soon as the loop next takes a message.
void post(Window& w, WindowStep step);
// Runs the steps one after the other in the window's loop: each after everything the previous
// one posted has been handled.
void sequence(Window& w, std::vector<WindowStep> steps);
std::size_t pending();  // steps registered but not run yet
void reset();

// Driving the windows as the user does, through the window messages; each posts its messages
// and returns, and what they cause runs in the message loop.
void choose_menu(Window& w, std::string_view item_name);
void press_tool_button(Window& w, std::string_view toolbar, std::string_view button);
void click_header(Window& w, std::string_view browse, int column);  // column from 1
void close(Window& w);  // the close box: WM_CLOSE

std::string box_text(HWND box);   // the text of a system message box
std::string box_title(HWND box);
void press_box_button(HWND box, int id);  // IDOK, IDYES...

}  // namespace kit::script
