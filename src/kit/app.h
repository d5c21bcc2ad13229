// The kit's run: starting, the registry of windows by name, the run-time error box, the end of
// the run, and the few points where tests replace the system (ending the process, the shell's
// "open" verb, the screen's size, the program's folder).
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kit/win.h"

namespace kit {

class Window;

// Thrown by the kit's message loops once the run has ended, so that every handler still waiting
// in a nested loop unwinds to `run`. The program never catches it.
struct RunEnded {};

// Runs the program's start procedure and everything it opens. Every failure that reaches the
// kit (from `start` itself or from any handler) shows the error box and ends the run; releasing
// the main window ends it too. Returns the exit code when the end-of-process hook returns.
int run(const std::function<void()>& start);

// Ends the run: releases every window, closes all tables and calls the end-of-process hook.
void end_run(int exit_code);
bool run_ended();

// Shows the stop box "Program Error" with the failure and the chain of the program's procedures,
// then ends the run with exit code 1.
void fail(const std::exception& e);
// Runs fn; a failure inside it is the run-time error (for dispatching events).
void guarded(const std::function<void()>& fn);

// Text of the error box: the error, then the procedures that were running, innermost first.
std::string error_text(const std::exception& e);

// Windows of the kit.
Window* find_window(std::string_view name);  // names match without regard to case
Window& window(std::string_view name);       // a failure when none is defined under the name
std::vector<std::string> window_names();
Window* main_window();

// A system message box with the program's text (Windows-1251); returns what MessageBoxW returns.
int message_box(std::string_view text, std::string_view title, UINT flags);

// Replaceable points. Each setter returns the previous one.
using EndHook = std::function<void(int exit_code)>;
EndHook set_end_hook(EndHook);  // default: ExitProcess
using ShellOpenHook = std::function<void(HWND parent, const std::string& file)>;
ShellOpenHook set_shell_open_hook(ShellOpenHook);  // default: ShellExecuteW "open"
struct Size { int width = 0, height = 0; };
using ScreenHook = std::function<Size()>;
ScreenHook set_screen_hook(ScreenHook);  // default: the primary screen
using WorkAreaHook = std::function<RECT()>;
WorkAreaHook set_work_area_hook(WorkAreaHook);  // default: the screen without the task bar
using FolderHook = std::function<std::string()>;
FolderHook set_program_folder_hook(FolderHook);  // default: the program file's folder
// A test driver's view of the kit's windows: sees every message of a window before the window
// handles it, and takes it (the window then does nothing more) by returning true. Used to run
// scripted steps when a window becomes active (messages from kMsgDriverFirst on are the driver's
// own). None in the program.
using WindowMessageHook = std::function<bool(Window& w, UINT msg, WPARAM wp, LPARAM lp)>;
WindowMessageHook set_window_message_hook(WindowMessageHook);
using BeepHook = std::function<void()>;
BeepHook set_beep_hook(BeepHook);  // default: the system's beep

// The system's beep with which an input box refuses a key or a paste.
void beep();

// The shell's "open" verb on a file or address, with no parameters and no working folder, shown
// with `show` (a normal window unless told); the result is not examined.
void shell_open(HWND parent, const std::string& file, int show = SW_SHOWNORMAL);
Size screen_size();
RECT work_area();
// The folder of the program file, without a trailing backslash.
std::string program_folder();
// The program file's full path.
std::string program_file();

// The single-instance mark: a named mutex made from the program file's full path with every
// "\" replaced by "_"; created (not owned) and kept open for the rest of the process. True when
// a mutex of that name existed already, that is another copy of this program file runs.
// Called once while the program starts, before its start procedure.
bool mark_single_instance();
// What mark_single_instance found; false when it was not called (tests).
bool another_copy_was_running();

// One press and release of a key, as if typed (the Insert toggle at start-up).
void tap_key(unsigned short virtual_key);
std::string instance_mutex_name(std::string_view program_path);

// Settings of the kit, set by the program at start-up.
struct Settings {
  bool enter_moves_focus = false;   // Enter in an input control moves to the next control
  bool browse_moves_record = true;  // a browse's highlighted row is its table's current record
};
Settings& settings();

}  // namespace kit
