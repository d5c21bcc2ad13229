/*
 * Runs a function on a later turn of the message loop: later appends it to a process-wide queue
 * and posts one message to a message-only window, created with its class on the first call; each
 * such message taken pops the oldest function and runs it through guarded, or drops it unrun once
 * run_ended() holds.
 */
#include "kit/later.h"

#include <deque>

#include "kit/app.h"
#include "kit/win.h"

namespace kit {

namespace {

constexpr UINT kMsgLater = WM_APP + 0x3B0;

std::deque<std::function<void()>>& queue() {
  static std::deque<std::function<void()>> q;
  return q;
}

LRESULT CALLBACK later_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kMsgLater) {
    if (!queue().empty()) {
      // Moved out and popped before it runs, so a function that itself calls later queues behind.
      std::function<void()> fn = std::move(queue().front());
      queue().pop_front();
      if (!run_ended()) guarded(fn);
    }
    return 0;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

HWND later_window() {
  static HWND h = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = later_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"Korvell.Later";
    RegisterClassExW(&wc);
    return CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           wc.hInstance, nullptr);
  }();
  return h;
}

}  // namespace

void later(std::function<void()> fn) {
  queue().push_back(std::move(fn));
  PostMessageW(later_window(), kMsgLater, 0, 0);
}

}  // namespace kit
