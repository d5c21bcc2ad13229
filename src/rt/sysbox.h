// Plain system message boxes (not the program's own message box): a stop box with one OK button
// and a yes/no question. Texts are Windows-1251. On Windows they are MessageBoxW boxes,
// system-modal and topmost; a handler set for tests or tools takes their place.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace rt {

enum class SysBox { Stop, YesNo };

// Shows the box and returns the answer: true for Yes (always true for a stop box).
using SysBoxHandler = std::function<bool(SysBox kind, const std::string& title, const std::string& text)>;

// Stop icon, OK, system-modal, topmost.
void stop_box(std::string_view title, std::string_view text);
// Question icon, Yes and No, system-modal, topmost; only Yes or No closes it. True for Yes.
bool ask_yes_no(std::string_view title, std::string_view text);

// Replaces the handler and returns the previous one; an empty handler restores the platform's
// boxes (on Windows the real boxes; elsewhere the box goes to stderr and a question answers No).
SysBoxHandler set_sysbox_handler(SysBoxHandler handler);

// The platform's own boxes (sysbox_win32.cpp on Windows).
bool platform_sysbox(SysBox kind, const std::string& title, const std::string& text);

}  // namespace rt
