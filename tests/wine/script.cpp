/*
 * Drives a window test by running scripted steps from inside the program's own message loops.
 * Steps for kit windows are queued by upper-cased name and run when a window with that name
 * becomes active. Steps for system message boxes are queued by title and run once a matching box
 * opens. A CBT hook on the current thread catches the box, and a zero timer runs the step. Both
 * kinds of step, plus steps posted to a specific window, live in one shared Steps record and run
 * through guarded. The rest of the file posts menu commands, clicks and closes as messages, so
 * they take effect when the target's loop handles them.
 */
#include "script.h"

#include <deque>
#include <map>
#include <utility>

#include "kit/app.h"
#include "kit/browse.h"
#include "kit/menu.h"
#include "kit/toolbar.h"
#include "kit/window.h"
#include "rt/failure.h"
#include "rt/text.h"

namespace kit::script {

namespace {

// Queues are searched from the front, so two steps for the same name or title run in the order
// they were added. posted and box_ready hold one step per handle.
struct Steps {
  std::deque<std::pair<std::string, WindowStep>> windows;  // (upper-case name, step)
  std::deque<std::pair<std::string, BoxStep>> boxes;       // (title, step)
  std::map<HWND, WindowStep> posted;
  std::map<HWND, BoxStep> box_ready;
  std::map<HWND, bool> step_waiting;  // a run message is on its way to the window
  HHOOK cbt = nullptr;
};

Steps& steps() {
  static Steps s;
  return s;
}

constexpr UINT_PTR kBoxTimer = 0x5EED;
// run_window_step does not read wParam; it tells a posted step from an activation step by looking
// in posted first.
constexpr UINT kMsgRunStep = kMsgDriverFirst;  // a scripted step for the window

void window_activated(Window& w);
void run_window_step(Window& w);

// The kit's windows report to the driver through this hook.
bool on_window_message(Window& w, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_ACTIVATE && LOWORD(wp) != WA_INACTIVE) {
    window_activated(w);
    return false;  // the window goes on with its own activation
  }
  if (msg == kMsgRunStep) {
    run_window_step(w);
    return true;
  }
  return false;
}

void watch_windows() { set_window_message_hook(on_window_message); }

void CALLBACK box_timer(HWND box, UINT, UINT_PTR id, DWORD) {
  KillTimer(box, id);
  auto& ready = steps().box_ready;
  auto it = ready.find(box);
  if (it == ready.end()) return;
  BoxStep step = std::move(it->second);
  ready.erase(it);
  guarded([&] { step(box); });
}

LRESULT CALLBACK cbt_proc(int code, WPARAM wp, LPARAM lp) {
  if (code == HCBT_ACTIVATE) {
    HWND h = reinterpret_cast<HWND>(wp);
    wchar_t cls[32] = {};
    GetClassNameW(h, cls, 32);
    auto& s = steps();
    // The box_ready check keeps a box that is activated again from taking a second step before its
    // first has run. Titles match exactly, with no case folding.
    if (std::wstring(cls) == L"#32770" && !s.box_ready.count(h)) {
      std::string title = box_title(h);
      for (auto it = s.boxes.begin(); it != s.boxes.end(); ++it) {
        if (it->first == title) {
          s.box_ready[h] = std::move(it->second);
          s.boxes.erase(it);
          // The step runs from the box's own message loop, once the box is up.
          SetTimer(h, kBoxTimer, 0, box_timer);
          break;
        }
      }
    }
  }
  // Every code is passed on, whether or not a step was found.
  return CallNextHookEx(steps().cbt, code, wp, lp);
}

}  // namespace

// Names match case-insensitively for ASCII. The immediate check compares against the entry just
// added, so only that step can fire here.
void when_active(std::string window_name, WindowStep step) {
  watch_windows();
  steps().windows.emplace_back(rt::upper_ascii(window_name), std::move(step));
  // A window that is active already takes its step now.
  HWND active = GetActiveWindow();
  for (const std::string& n : window_names()) {
    Window* w = find_window(n);
    if (w && w->hwnd() == active && rt::upper_ascii(n) == steps().windows.back().first)
      window_activated(*w);
  }
}

void when_box(std::string title, BoxStep step) {
  auto& s = steps();
  s.boxes.emplace_back(std::move(title), std::move(step));
  // One hook serves the current thread until reset removes it, so boxes on other threads are never
  // seen.
  if (!s.cbt) s.cbt = SetWindowsHookExW(WH_CBT, cbt_proc, nullptr, GetCurrentThreadId());
}

// Posting again before the message is handled replaces the earlier step, and a posted step runs
// ahead of any activation step.
void post(Window& w, WindowStep step) {
  watch_windows();
  steps().posted[w.hwnd()] = std::move(step);
  PostMessageW(w.hwnd(), kMsgRunStep, 1, 0);
}

// For {a, b, c}, a runs at once, then a posted step runs b and posts c. Each later step therefore
// waits until messages already queued by the previous one are handled. The chain stops if the
// window is gone.
void sequence(Window& w, std::vector<WindowStep> list) {
  if (list.empty()) return;
  WindowStep first = std::move(list.front());
  list.erase(list.begin());
  first(w);
  if (!list.empty() && w.alive())
    post(w, [rest = std::move(list)](Window& w2) mutable { sequence(w2, std::move(rest)); });
}

// step_waiting is not counted, so this is zero once every queued step has run or been cleared.
std::size_t pending() {
  auto& s = steps();
  return s.windows.size() + s.boxes.size() + s.posted.size() + s.box_ready.size();
}

void reset() {
  auto& s = steps();
  s.windows.clear();
  s.boxes.clear();
  s.posted.clear();
  s.box_ready.clear();
  s.step_waiting.clear();
  if (s.cbt) UnhookWindowsHookEx(s.cbt);
  s.cbt = nullptr;
}

namespace {

void window_activated(Window& w) {
  auto& s = steps();
  // operator[] adds a false entry for windows seen the first time. The flag stops a second run
  // message while one is still queued.
  if (s.step_waiting[w.hwnd()]) return;
  std::string key = rt::upper_ascii(w.name());
  for (auto& [name, step] : s.windows) {
    if (name == key) {
      s.step_waiting[w.hwnd()] = true;
      PostMessageW(w.hwnd(), kMsgRunStep, 0, 0);
      return;
    }
  }
}

void run_window_step(Window& w) {
  auto& s = steps();
  auto p = s.posted.find(w.hwnd());
  if (p != s.posted.end()) {
    WindowStep step = std::move(p->second);
    s.posted.erase(p);
    guarded([&] { step(w); });
    return;
  }
  // The flag is cleared even when no step matches, so a later activation can post again.
  s.step_waiting[w.hwnd()] = false;
  std::string key = rt::upper_ascii(w.name());
  for (auto it = s.windows.begin(); it != s.windows.end(); ++it) {
    if (it->first == key) {
      WindowStep step = std::move(it->second);
      s.windows.erase(it);
      guarded([&] { step(w); });
      return;
    }
  }
}

}  // namespace

void choose_menu(Window& w, std::string_view item_name) {
  // The command is posted, so this returns before the window handles it.
  if (!w.menu()) throw rt::Failure("Window \"" + w.name() + "\" has no menu");
  UINT id = w.menu()->command_id(item_name);
  PostMessageW(w.hwnd(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

void press_tool_button(Window& w, std::string_view toolbar, std::string_view button) {
  auto& tb = w.get<ToolBar>(toolbar);
  RECT r = tb.button_rect(button);
  // Coordinates are client-relative to the toolbar: a button rect of 10,2 to 33,24 gives the point
  // 21,13.
  LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  PostMessageW(tb.hwnd(), WM_MOUSEMOVE, 0, at);
  PostMessageW(tb.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(tb.hwnd(), WM_LBUTTONUP, 0, at);
}

void click_header(Window& w, std::string_view browse, int column) {
  auto& b = w.get<Browse>(browse);
  // The header belongs to the list view behind the browse.
  HWND header = reinterpret_cast<HWND>(SendMessageW(b.hwnd(), LVM_GETHEADER, 0, 0));
  RECT r{};
  Header_GetItemRect(header, column, &r);  // the browse's columns are the header's 1 to n
  LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  PostMessageW(header, WM_MOUSEMOVE, 0, at);
  PostMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(header, WM_LBUTTONUP, 0, at);
}

void close(Window& w) { PostMessageW(w.hwnd(), WM_CLOSE, 0, 0); }

std::string box_title(HWND box) {
  wchar_t buf[512] = {};
  // Titles longer than 511 characters are cut.
  GetWindowTextW(box, buf, 512);
  return rt::from_wide(buf);
}

std::string box_text(HWND box) {
  // The text of a system message box is the static control 0xFFFF.
  wchar_t buf[4096] = {};
  GetDlgItemTextW(box, 0xFFFF, buf, 4096);
  return rt::from_wide(buf);
}

void press_box_button(HWND box, int id) {
  // The button's own handle goes in lParam, as a real click notification would carry it.
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(box, id)));
}

}  // namespace kit::script
