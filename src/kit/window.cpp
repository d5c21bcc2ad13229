/*
 * Creates top-level windows, one window class per window name, and routes their messages.
 * window_proc finds the Window object stored in the window's user data and hands each message to
 * handle, which passes commands, notifications, owner drawing and colour requests to the control
 * whose window sent them, or to the menu. activate shows a window and runs a message loop until
 * the window is destroyed; a modal window disables the program's other windows first, and they are
 * enabled again when it is released or destroyed. WM_NCDESTROY comes last: it unbinds the
 * controls, clears hwnd_, unregisters the window and, for the main window, ends the run.
 */
#include "kit/window.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "kit/menu.h"
#include "kit/internal.h"
#include "rt/failure.h"
#include "rt/text.h"

namespace kit {

LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = nullptr;
  // WM_NCCREATE carries the last argument of CreateWindowExW (the Window, from create); storing it
  // in the user data lets every later message find the object. Messages that come before it, such
  // as WM_GETMINMAXINFO, and those after the user data is cleared go to DefWindowProcW.
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
    w = static_cast<Window*>(cs->lpCreateParams);
    w->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(w));
  } else {
    w = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  }
  if (!w) return DefWindowProcW(hwnd, msg, wp, lp);
  // Keeps the window object alive while one of its handlers releases it.
  std::shared_ptr<Window> keep = w->weak_from_this().lock();
  return w->handle(msg, wp, lp);
}

namespace {

// Window names are upper-cased, so "Main" and "MAIN" share one class. A class is registered once
// per run and reused when a window of that name is defined again.
std::wstring class_name_for(const std::string& window_name) {
  // Each window name has a class of its own, so a class setting (the cursor) touches one form.
  std::wstring cls = L"Korvell." + rt::to_wide(rt::upper_ascii(window_name));
  static std::set<std::wstring> registered;
  if (!registered.count(cls)) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = window_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
    wc.lpszClassName = cls.c_str();
    RegisterClassExW(&wc);
    registered.insert(cls);
  }
  return cls;
}

// A window's icons, loaded once per resource and kept for the run: a window does not own the
// icons it is given, so icons loaded for each window would be two handles more at every opening.
struct WindowIcons {
  HANDLE big = nullptr, small = nullptr;
};
// The result is cached even when a load fails and gives null, so a missing icon is not looked for
// again.
WindowIcons window_icons(const std::string& resource) {
  static std::map<std::string, WindowIcons> loaded;
  if (auto it = loaded.find(resource); it != loaded.end()) return it->second;
  HINSTANCE inst = GetModuleHandleW(nullptr);
  const std::wstring name = rt::to_wide(resource);
  WindowIcons icons;
  icons.big = LoadImageW(inst, name.c_str(), IMAGE_ICON, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0);
  icons.small =
      LoadImageW(inst, name.c_str(), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0);
  loaded.emplace(resource, icons);
  return icons;
}
}  // namespace

Window::Window(const WindowSpec& def) : spec_(def) {}

// order_ goes first because it holds raw pointers into controls_. The user data is cleared before
// DestroyWindow so that the messages sent during destruction reach DefWindowProcW and not an
// object being torn down.
Window::~Window() {
  order_.clear();
  controls_.clear();
  if (hwnd_ && IsWindow(hwnd_)) {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

// The Window is made with new because its constructor is private; define_window is its friend, but
// make_shared is not.
Window& define_window(const WindowSpec& def) {
  if (find_window(def.name)) throw rt::Failure("Window \"" + def.name + "\" is already defined");
  std::shared_ptr<Window> w(new Window(def));
  detail::register_window(w);
  w->create();
  return *w;
}

void Window::create() {
  DWORD style = WS_CLIPCHILDREN;
  DWORD ex = WS_EX_CONTROLPARENT;
  if (spec_.caption_bar) {
    style |= WS_CAPTION;
    if (spec_.system_menu) style |= WS_SYSMENU;
    // The minimise and maximise boxes show only with a system menu, so either of them brings
    // WS_SYSMENU. Without a caption bar, the three button settings are ignored.
    if (spec_.minimize_button) style |= WS_MINIMIZEBOX | WS_SYSMENU;
    if (spec_.maximize_button) style |= WS_MAXIMIZEBOX | WS_SYSMENU;
  } else {
    style |= WS_POPUP;
  }
  if (spec_.resizable) style |= WS_THICKFRAME;
  HWND owner = nullptr;
  // A child window is owned by the main window. A modal one is owned by the active window when
  // that window runs window_proc (one of the kit's), otherwise by the main window. The main window
  // has no owner.
  if (spec_.kind == WindowKind::Child) {
    if (Window* m = main_window()) owner = m->hwnd();
  } else if (spec_.kind == WindowKind::Modal) {
    HWND active = GetActiveWindow();
    if (active && GetWindowLongPtrW(active, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(window_proc))
      owner = active;
    else if (Window* m = main_window())
      owner = m->hwnd();
  }
  std::wstring cls = class_name_for(spec_.name);
  HWND h = CreateWindowExW(ex, cls.c_str(), rt::to_wide(spec_.caption).c_str(), style, spec_.x, spec_.y,
                           spec_.width, spec_.height, owner, nullptr, GetModuleHandleW(nullptr),
                           this);
  if (!h) throw rt::Failure("Cannot create the window \"" + spec_.name + "\"");
  if (!spec_.icon.empty()) {
    const WindowIcons icons = window_icons(spec_.icon);
    if (icons.big) SendMessageW(h, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icons.big));
    if (icons.small) SendMessageW(h, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icons.small));
  }
}

// A duplicate name, compared upper-cased, throws, and the control is destroyed with `c`. order_
// keeps the order of adding, used for the first focus and for notifications from helper windows.
void Window::adopt(std::unique_ptr<Control> c) {
  std::string key = rt::upper_ascii(c->name());
  if (controls_.count(key))
    throw rt::Failure("Control \"" + c->name() + "\" of window \"" + name() + "\" is already defined");
  order_.push_back(c.get());
  controls_.emplace(std::move(key), std::move(c));
}

Control* Window::find(std::string_view control_name) const {
  auto it = controls_.find(rt::upper_ascii(control_name));
  return it == controls_.end() ? nullptr : it->second.get();
}

Control& Window::control(std::string_view control_name) const {
  Control* c = find(control_name);
  if (!c)
    throw rt::Failure("Control \"" + std::string(control_name) + "\" of window \"" + name() +
                      "\" is not defined");
  return *c;
}

void Window::wrong_kind(std::string_view control_name) const {
  throw rt::Failure("Control \"" + std::string(control_name) + "\" of window \"" + name() +
                    "\" is of another kind");
}

Control& control(std::string_view window_name, std::string_view control_name) {
  return window(window_name).control(control_name);
}

// A handle bound to another window's control gives null, so that control never handles this
// window's messages.
Control* Window::control_of(HWND child) const {
  Control* c = control_from_hwnd(child);
  if (c && &c->window() == this) return c;
  return nullptr;
}

std::string Window::caption() const {
  int n = GetWindowTextLengthW(hwnd_);
  std::wstring w(static_cast<std::size_t>(n) + 1, L'\0');
  // The buffer has room for the terminator; the string is cut to the count actually copied.
  n = GetWindowTextW(hwnd_, w.data(), n + 1);
  w.resize(static_cast<std::size_t>(n));
  return rt::from_wide(w);
}
void Window::set_caption(std::string_view text) { SetWindowTextW(hwnd_, rt::to_wide(text).c_str()); }

static RECT outer(HWND h) {
  RECT r{};
  GetWindowRect(h, &r);
  return r;
}
int Window::col() const { return outer(hwnd_).left; }
int Window::row() const { return outer(hwnd_).top; }
int Window::width() const {
  RECT r = outer(hwnd_);
  return r.right - r.left;
}
int Window::height() const {
  RECT r = outer(hwnd_);
  return r.bottom - r.top;
}
// A client rectangle always starts at 0,0, so right and bottom are its width and height.
int Window::client_width() const {
  RECT r{};
  GetClientRect(hwnd_, &r);
  return r.right;
}
int Window::client_height() const {
  RECT r{};
  GetClientRect(hwnd_, &r);
  return r.bottom;
}
void Window::move(int x, int y) {
  SetWindowPos(hwnd_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
void Window::resize(int w, int h) {
  SetWindowPos(hwnd_, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

Color Window::background() const {
  if (spec_.background) return *spec_.background;
  COLORREF c = GetSysColor(COLOR_BTNFACE);
  return Color{GetRValue(c), GetGValue(c), GetBValue(c)};
}

HFONT Window::font() const { return font_handle(spec_.font); }

void Window::paint_background(HDC dc, const RECT& r) { FillRect(dc, &r, solid_brush(background())); }

// For a 1920×1080 screen, a work area of 0,0,1920,1040 and a 400×300 window: Screen gives 760,390;
// WorkArea gives 760,370; ScreenAcrossWorkAreaDown takes x from the screen and y from the work
// area, 760,370. A window larger than the area gets a negative offset.
void Window::centre(Centre where) {
  RECT area{};
  Size s = screen_size();
  RECT screen{0, 0, s.width, s.height};
  RECT work = work_area();
  int w = width(), h = height();
  int x = 0, y = 0;
  switch (where) {
    case Centre::Screen:
      area = screen;
      x = area.left + (area.right - area.left - w) / 2;
      y = area.top + (area.bottom - area.top - h) / 2;
      break;
    case Centre::WorkArea:
      area = work;
      x = area.left + (area.right - area.left - w) / 2;
      y = area.top + (area.bottom - area.top - h) / 2;
      break;
    case Centre::ScreenAcrossWorkAreaDown:
      x = (screen.right - w) / 2;
      y = work.top + (work.bottom - work.top - h) / 2;
      break;
  }
  move(x, y);
}

void Window::activate() {
  // Holds the object for the whole message loop, as releasing the window unregisters it meanwhile.
  // A window already released returns at once.
  std::shared_ptr<Window> keep = shared_from_this();
  if (!hwnd_) return;
  HWND previous = GetActiveWindow();
  if (spec_.kind == WindowKind::Modal) {
    for (const std::string& n : window_names()) {
      Window* other = find_window(n);
      if (!other || other == this || !other->hwnd_) continue;
      // Disabling a window may take the focus away before it is deactivated.
      other->remember_focus();
      // Only windows enabled now are disabled and recorded, so enable_others_again never enables
      // one that an outer modal window had disabled.
      if (IsWindowEnabled(other->hwnd_)) {
        EnableWindow(other->hwnd_, FALSE);
        disabled_.push_back(other->hwnd_);
      }
    }
  }
  ShowWindow(hwnd_, SW_SHOW);
  shown_ = true;
  SetForegroundWindow(hwnd_);
  SetActiveWindow(hwnd_);
  UpdateWindow(hwnd_);
  // The focus starts on the first control that takes it, as in a dialog.
  HWND focus = GetFocus();
  // When no control of this window has the focus, it goes to the first control in order_ with
  // WS_TABSTOP.
  if (!focus || focus == hwnd_ || !IsChild(hwnd_, focus)) {
    for (Control* c : order_) {
      if (GetWindowLongW(c->hwnd(), GWL_STYLE) & WS_TABSTOP) {
        focus_as_tab(c->hwnd());
        break;
      }
    }
  }
  // Blocks until WM_NCDESTROY sets destroyed_.
  detail::run_loop(destroyed_);
  // By now release or WM_DESTROY has enabled the other windows again; activation goes back to the
  // previous window only when this one was modal, that window still exists and is enabled, and the
  // run has not ended.
  if (previous && IsWindow(previous) && IsWindowEnabled(previous) && !run_ended() &&
      spec_.kind == WindowKind::Modal) {
    SetForegroundWindow(previous);
    SetActiveWindow(previous);
  }
}

// IsWindow skips a disabled window that was destroyed meanwhile. The list is cleared, so the
// second call (release, then WM_DESTROY) does nothing.
void Window::enable_others_again() {
  for (HWND h : disabled_)
    if (IsWindow(h)) EnableWindow(h, TRUE);
  disabled_.clear();
}

void Window::remember_focus() {
  HWND f = GetFocus();
  if (f && hwnd_ && IsChild(hwnd_, f)) focus_ = f;
}

// False when the remembered control is gone, no longer a child, hidden or disabled; the caller
// then takes the default handling.
bool Window::restore_focus() {
  if (!focus_ || !hwnd_ || !IsWindow(focus_) || !IsChild(hwnd_, focus_) || !IsWindowVisible(focus_) ||
      !IsWindowEnabled(focus_))
    return false;
  SetFocus(focus_);
  return true;
}

void Window::release() {
  if (!hwnd_) return;
  // The others are enabled before this window is destroyed, so one of them can take the activation
  // when it goes.
  enable_others_again();
  DestroyWindow(hwnd_);
}

LRESULT Window::handle(UINT msg, WPARAM wp, LPARAM lp) {
  // A message the test driver takes ends here with 0, with no default handling.
  if (detail::driver_takes(*this, msg, wp, lp)) return 0;
  switch (msg) {
    case WM_ERASEBKGND: {
      RECT r{};
      GetClientRect(hwnd_, &r);
      paint_background(reinterpret_cast<HDC>(wp), r);
      return 1;
    }
    case WM_PRINTCLIENT: {
      RECT r{};
      GetClientRect(hwnd_, &r);
      paint_background(reinterpret_cast<HDC>(wp), r);
      return 0;
    }
    case WM_COMMAND: {
      WORD id = LOWORD(wp), code = HIWORD(wp);
      HWND from = reinterpret_cast<HWND>(lp);
      bool handled = false;
      guarded([&] {
        if (from) {
          if (Control* c = control_of(from)) handled = c->on_command(id, code);
        } else if (code == 0 && menu_) {
          handled = menu_->on_command(id);
        }
      });
      if (handled) return 0;
      break;
    }
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lp);
      LRESULT result = 0;
      bool handled = false;
      guarded([&] {
        if (Control* c = control_of(hdr->hwndFrom)) {
          handled = c->on_notify(hdr, result);
        } else {
          // Notifications from helper windows (tool tips of a tool bar): offered to every control.
          for (Control* c : std::vector<Control*>(order_))
            if ((handled = c->on_notify(hdr, result))) break;
        }
      });
      if (handled) return result;
      break;
    }
    case WM_DRAWITEM: {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
      bool handled = false;
      guarded([&] {
        if (dis->CtlType == ODT_MENU) {
          if (menu_) handled = menu_->on_draw_item(dis);
        } else if (Control* c = control_of(dis->hwndItem)) {
          handled = c->on_draw_item(dis);
        }
      });
      if (handled) return TRUE;
      break;
    }
    case WM_MEASUREITEM: {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
      bool handled = false;
      guarded([&] {
        if (mis->CtlType == ODT_MENU) {
          if (menu_) handled = menu_->on_measure_item(mis);
        } else if (Control* c = control_of(GetDlgItem(hwnd_, static_cast<int>(mis->CtlID)))) {
          handled = c->on_measure_item(mis);
        }
      });
      if (handled) return TRUE;
      break;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX: {
      HDC dc = reinterpret_cast<HDC>(wp);
      // A control's own brush comes first. Otherwise static and button controls are painted in the
      // window's background; edit and list boxes keep the system's colours.
      if (Control* c = control_of(reinterpret_cast<HWND>(lp)))
        if (HBRUSH b = c->on_ctl_color(dc)) return reinterpret_cast<LRESULT>(b);
      if (msg == WM_CTLCOLORSTATIC || msg == WM_CTLCOLORBTN) {
        SetBkColor(dc, colorref(background()));
        return reinterpret_cast<LRESULT>(solid_brush(background()));
      }
      break;
    }
    case WM_GETMINMAXINFO: {
      auto* mm = reinterpret_cast<MINMAXINFO*>(lp);
      // A bound of 0 is none. ptMaxSize caps the maximised width too: with max_width 800 a window
      // maximises 800 wide on any screen.
      if (spec_.min_width > 0) mm->ptMinTrackSize.x = spec_.min_width;
      if (spec_.max_width > 0) {
        mm->ptMaxTrackSize.x = spec_.max_width;
        if (mm->ptMaxSize.x > spec_.max_width) mm->ptMaxSize.x = spec_.max_width;
      }
      return 0;
    }
    case WM_WINDOWPOSCHANGING: {
      // The width bounds hold for every change of size, not only for dragging a border.
      auto* wpos = reinterpret_cast<WINDOWPOS*>(lp);
      // Minimised and maximised sizes are left to the system. Example: SetWindowPos to a width of
      // 200 with min_width 300 gives 300.
      if (!(wpos->flags & SWP_NOSIZE) && !IsIconic(hwnd_) && !IsZoomed(hwnd_)) {
        if (spec_.min_width > 0 && wpos->cx < spec_.min_width) wpos->cx = spec_.min_width;
        if (spec_.max_width > 0 && wpos->cx > spec_.max_width) wpos->cx = spec_.max_width;
      }
      break;
    }
    case WM_SIZE:
      // Only restored sizes after the first show call on_size: the sizing during creation and the
      // sizes of a minimised or maximised window do not.
      if (wp == SIZE_RESTORED && shown_ && spec_.on_size) guarded(spec_.on_size);
      return 0;
    case WM_CLOSE:
      // The close box goes through release, so the other windows are enabled before this one is
      // destroyed.
      release();
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wp) == WA_INACTIVE) {
        remember_focus();
        break;
      }
      // The default would focus the window itself, leaving the keyboard to no control.
      if (!HIWORD(wp) && restore_focus()) return 0;
      break;
    case WM_SETFOCUS:
      if (restore_focus()) return 0;
      break;
    // Only wakes the message loop; nothing to do.
    case kMsgWake:
      return 0;
    case WM_ENDSESSION:
      // A nonzero wp means the session is really ending.
      if (wp) end_run(0);
      return 0;
    case WM_DESTROY:
      // Also covers a DestroyWindow that did not go through release; on_release runs while the
      // controls' windows still exist.
      enable_others_again();
      if (spec_.on_release) guarded(spec_.on_release);
      break;
    case WM_NCDESTROY: {
      LRESULT r = DefWindowProcW(hwnd_, msg, wp, lp);
      // The controls' windows went before this one; their handles may now be given to others.
      unbind_controls_of(*this);
      SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
      hwnd_ = nullptr;
      destroyed_ = true;
      bool was_main = spec_.kind == WindowKind::Main;
      // was_main is read before, and keep holds the object until this returns, since
      // unregister_window may drop its last other owner.
      auto keep = shared_from_this();
      detail::unregister_window(this);
      // Releasing the main window is the end of the run.
      if (was_main && !run_ended()) end_run(0);
      return r;
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd_, msg, wp, lp);
}

}  // namespace kit

namespace kit {
// The window takes the new menu's handle before menu_ is replaced, so the old Menu object goes
// only once the window no longer shows it.
Menu& Window::set_menu(const MenuSpec& def) {
  auto m = std::make_unique<Menu>(*this, def);
  SetMenu(hwnd_, m->handle());
  menu_ = std::move(m);
  return *menu_;
}
}  // namespace kit
