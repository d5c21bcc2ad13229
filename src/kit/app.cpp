/*
 * Keeps the kit's whole run state in one static State: the windows by upper-case name, a weak link
 * to the main window, the ended flag and exit code, the replaceable hooks and the settings. run
 * calls the start procedure and ends the run with code 0 if it returns normally. Failures reaching
 * run or guarded go to fail, which shows the error box and calls end_run. end_run acts only once:
 * it destroys the windows, closes the tables, then calls the end hook or ExitProcess. Once ended,
 * every run_loop throws RunEnded so that nested loops unwind to run.
 */
#include "kit/app.h"

#include <map>
#include <shellapi.h>

#include "dbf/dbf.h"
#include "kit/internal.h"
#include "kit/window.h"
#include "rt/failure.h"
#include "rt/text.h"

namespace kit {

namespace {

struct State {
  // The shared pointer keeps each registered Window alive. The upper-case key makes lookups ignore
  // ASCII case.
  std::map<std::string, std::shared_ptr<Window>> windows;  // by upper-case name
  // Weak, so main_window gives null once the main window is gone or no longer alive.
  std::weak_ptr<Window> main;
  bool ended = false;
  int exit_code = 0;
  EndHook end_hook;
  ShellOpenHook shell_open_hook;
  ScreenHook screen_hook;
  WorkAreaHook work_area_hook;
  FolderHook folder_hook;
  WindowMessageHook window_message_hook;
  BeepHook beep_hook;
  Settings settings;
};

State& state() {
  static State s;
  return s;
}

// Moves the old value out before storing the new one, so a setter can hand back the previous hook
// for a test to restore.
template <class T>
T exchange(T& slot, T value) {
  T old = std::move(slot);
  slot = std::move(value);
  return old;
}

}  // namespace

namespace detail {

bool driver_takes(Window& w, UINT msg, WPARAM wp, LPARAM lp) {
  const WindowMessageHook& hook = state().window_message_hook;
  return hook && hook(w, msg, wp, lp);
}

// A window registered under a name already taken, in any case, replaces the earlier entry. The
// main link is set before w is moved into the map.
void register_window(std::shared_ptr<Window> w) {
  if (w->kind() == WindowKind::Main) state().main = w;
  state().windows[rt::upper_ascii(w->name())] = std::move(w);
}

void unregister_window(Window* w) {
  auto& ws = state().windows;
  auto it = ws.find(rt::upper_ascii(w->name()));
  // Erases only when the entry is this very window, so an older window whose name was taken over
  // leaves the newer one registered.
  if (it != ws.end() && it->second.get() == w) ws.erase(it);
}

bool pretranslate(MSG& m) {
  // Messages other than keys go only to the kit control of their own window handle.
  if (m.message < WM_KEYFIRST || m.message > WM_KEYLAST) {
    if (Control* c = control_from_hwnd(m.hwnd)) return c->pretranslate(m);
    return false;
  }
  HWND focus = m.hwnd;
  Control* c = control_from_hwnd(focus);
  if (!c) c = control_from_hwnd(GetParent(focus));  // the edit inside a combo box
  if (c && c->pretranslate(m)) return true;
  // Enter moves to the next tab stop only when both the kit setting and the control allow it.
  if (m.message == WM_KEYDOWN && m.wParam == VK_RETURN && state().settings.enter_moves_focus && c &&
      c->enter_moves_focus()) {
    HWND top = c->window().hwnd();
    focus_as_tab(GetNextDlgTabItem(top, c->hwnd(), FALSE));
    return true;
  }
  // Tab is handed to IsDialogMessageW of the control's window, so Tab moves focus there as in a
  // dialog.
  if (c && (m.wParam == VK_TAB) && (m.message == WM_KEYDOWN || m.message == WM_CHAR)) {
    return IsDialogMessageW(c->window().hwnd(), &m) != FALSE;
  }
  return false;
}

// done is read before each message, so a handler that sets it ends the loop after that message.
void run_loop(const bool& done) {
  MSG m;
  while (!done) {
    if (state().ended) throw RunEnded{};
    BOOL r = GetMessageW(&m, nullptr, 0, 0);
    if (r == 0) {  // WM_QUIT: nothing of the program posts it; treat it as the end of the run
      end_run(static_cast<int>(m.wParam));
      break;
    }
    // A GetMessageW error leaves the loop without ending the run.
    if (r < 0) break;
    if (!pretranslate(m)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }
  if (state().ended) throw RunEnded{};
}

}  // namespace detail

int run(const std::function<void()>& start) {
  State& s = state();
  // Both are reset, so run can be called again after an earlier run ended.
  s.ended = false;
  s.exit_code = 0;
  try {
    start();
    if (!s.ended) end_run(0);
  } catch (const RunEnded&) {
  } catch (const std::exception& e) {
    if (!s.ended) fail(e);
  }
  return s.exit_code;
}

bool run_ended() { return state().ended; }

void end_run(int exit_code) {
  State& s = state();
  // Later calls return at once, so a failure raised while ending does not end the run twice.
  if (s.ended) return;
  s.ended = true;
  s.exit_code = exit_code;
  // Every window goes, the owned ones first, then the main window.
  std::vector<std::shared_ptr<Window>> all;
  // The pointers are copied first; the copies keep each Window alive through both passes.
  for (auto& [name, w] : s.windows) all.push_back(w);
  for (auto& w : all)
    if (w->kind() != WindowKind::Main && w->hwnd()) DestroyWindow(w->hwnd());
  for (auto& w : all)
    if (w->hwnd()) DestroyWindow(w->hwnd());
  s.windows.clear();
  // A failure while closing the tables is swallowed, so the process still ends.
  try {
    dbf::workspace().close_all();
  } catch (...) {
  }
  if (s.end_hook) {
    s.end_hook(exit_code);
  } else {
    ExitProcess(static_cast<UINT>(exit_code));
  }
}

std::string error_text(const std::exception& e) {
  std::string text = "Error: ";
  text += e.what();
  std::vector<std::string> chain;
  // An rt::Failure supplies its own procedure list; other exceptions use the current chain. For
  // example, procedures {"TRANBLANK","CREATEPAY"} give "Error: …", a blank line, "Called from:",
  // then each name on its own indented line.
  if (auto* f = dynamic_cast<const rt::Failure*>(&e))
    chain = f->procedures();
  else
    chain = rt::procedure_chain();
  if (!chain.empty()) {
    text += "\r\n\r\nCalled from:";
    for (const auto& p : chain) text += "\r\n    " + p;
  }
  return text;
}

void fail(const std::exception& e) {
  if (state().ended) return;
  HWND owner = GetActiveWindow();
  MessageBoxW(owner, rt::to_wide(error_text(e)).c_str(), L"Program Error",
              MB_OK | MB_ICONSTOP | MB_TASKMODAL);
  end_run(1);
}

void guarded(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const RunEnded&) {
    // The run has ended; the message loops below unwind to `run`.
  } catch (const std::exception& e) {
    fail(e);
  } catch (...) {
    fail(std::runtime_error("Unknown failure"));
  }
}

Window* find_window(std::string_view name) {
  auto& ws = state().windows;
  // The key is upper-cased as in register_window, so "main" finds a window named "Main".
  auto it = ws.find(rt::upper_ascii(name));
  return it == ws.end() ? nullptr : it->second.get();
}

Window& window(std::string_view name) {
  Window* w = find_window(name);
  if (!w) throw rt::Failure("Window \"" + std::string(name) + "\" is not defined");
  return *w;
}

std::vector<std::string> window_names() {
  std::vector<std::string> names;
  for (auto& [key, w] : state().windows) names.push_back(w->name());
  return names;
}

Window* main_window() {
  auto m = state().main.lock();
  return m && m->alive() ? m.get() : nullptr;
}

int message_box(std::string_view text, std::string_view title, UINT flags) {
  return MessageBoxW(GetActiveWindow(), rt::to_wide(text).c_str(), rt::to_wide(title).c_str(), flags);
}

EndHook set_end_hook(EndHook h) { return exchange(state().end_hook, std::move(h)); }
ShellOpenHook set_shell_open_hook(ShellOpenHook h) {
  return exchange(state().shell_open_hook, std::move(h));
}
ScreenHook set_screen_hook(ScreenHook h) { return exchange(state().screen_hook, std::move(h)); }
WorkAreaHook set_work_area_hook(WorkAreaHook h) {
  return exchange(state().work_area_hook, std::move(h));
}
WindowMessageHook set_window_message_hook(WindowMessageHook h) {
  return exchange(state().window_message_hook, std::move(h));
}
BeepHook set_beep_hook(BeepHook h) { return exchange(state().beep_hook, std::move(h)); }

void beep() {
  if (state().beep_hook)
    state().beep_hook();
  else
    MessageBeep(MB_OK);
}

FolderHook set_program_folder_hook(FolderHook h) {
  return exchange(state().folder_hook, std::move(h));
}

void shell_open(HWND parent, const std::string& file, int show) {
  if (state().shell_open_hook) {
    state().shell_open_hook(parent, file);
    return;
  }
  ShellExecuteW(parent, L"open", rt::to_wide(file).c_str(), nullptr, nullptr, show);
}

Size screen_size() {
  if (state().screen_hook) return state().screen_hook();
  return Size{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

RECT work_area() {
  if (state().work_area_hook) return state().work_area_hook();
  RECT r{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
  return r;
}

std::string program_file() {
  // Sized to the longest wide path; n is the number of characters copied, so a failed call (n = 0)
  // gives the empty text.
  std::wstring buf(32768, L'\0');
  DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
  buf.resize(n);
  return rt::from_wide(buf);
}

std::string program_folder() {
  if (state().folder_hook) return state().folder_hook();
  std::string path = program_file();
  auto slash = path.find_last_of("\\/");
  // A path with no slash gives ".".
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string instance_mutex_name(std::string_view program_path) {
  std::string name(program_path);
  // For example, "C:\App\p.exe" becomes "C:_App_p.exe": a mutex name may not use backslashes
  // except in its namespace prefix.
  for (char& ch : name)
    if (ch == '\\') ch = '_';
  return name;
}

namespace {
bool g_another_copy = false;
}

bool mark_single_instance() {
  std::wstring name = rt::to_wide(instance_mutex_name(program_file()));
  // The handle is kept open until the process ends: it marks the running copy.
  HANDLE m = CreateMutexW(nullptr, FALSE, name.c_str());
  // GetLastError is read straight after CreateMutexW. A failed creation (null handle) counts as no
  // other copy.
  g_another_copy = m && GetLastError() == ERROR_ALREADY_EXISTS;
  return g_another_copy;
}

bool another_copy_was_running() { return g_another_copy; }

void tap_key(unsigned short virtual_key) {
  INPUT keys[2] = {};
  keys[0].type = INPUT_KEYBOARD;
  keys[0].ki.wVk = virtual_key;
  // The second input is the same key with the key-up flag.
  keys[1] = keys[0];
  keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, keys, sizeof(INPUT));
}

Settings& settings() { return state().settings; }

}  // namespace kit
