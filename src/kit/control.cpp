/*
 * Implements the base Control shared by the kit's widgets. It creates the child window and binds
 * the handle to the Control in a program-wide map, which control_from_hwnd looks up during
 * dispatch. It also gives default text, value, geometry, visibility, font and repaint handling,
 * which subclasses override in part.
 */
#include "kit/control.h"

#include <unordered_map>

#include "kit/window.h"
#include "rt/failure.h"
#include "rt/text.h"

namespace kit {

namespace {
// The controls by the handles of their windows, kept in the program (the kit's windows live on
// one thread): the kit looks a control up for nearly every message it dispatches, paints or is
// notified of, and under Wine a window property costs a round trip to the window server each
// time it is read.
std::unordered_map<HWND, Control*>& bindings() {
  // A function-local static, built on first use; it holds raw pointers and owns none of the
  // controls.
  static std::unordered_map<HWND, Control*> by_hwnd;
  return by_hwnd;
}
}  // namespace

Control::Control(Window& window, std::string name) : window_(window), name_(std::move(name)) {}

Control::~Control() {
  // The binding goes before the window, so messages sent while it is destroyed no longer lead to
  // this object.
  unbind_control(hwnd_, this);
  if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
}

Control* control_from_hwnd(HWND hwnd) {
  if (!hwnd) return nullptr;
  auto& b = bindings();
  auto it = b.find(hwnd);
  return it == b.end() ? nullptr : it->second;
}

void bind_control(HWND hwnd, Control* control) {
  if (!hwnd) return;
  auto& b = bindings();
  // Binding a handle again overwrites its entry: the last control bound wins.
  b[hwnd] = control;
}

void unbind_control(HWND hwnd, const Control* control) {
  if (!hwnd) return;
  auto& b = bindings();
  auto it = b.find(hwnd);
  // Erases only when the entry still names this control, so a handle that another control has
  // since taken stays bound.
  if (it != b.end() && it->second == control) b.erase(it);
}

void unbind_controls_of(const Window& window) {
  auto& b = bindings();
  // Drops every handle bound to a control of this window, extra ones such as a ButtonBox's button
  // included.
  std::erase_if(b, [&](const auto& entry) { return &entry.second->window() == &window; });
}

void focus_as_tab(HWND target) {
  if (!target) return;
  // Edit-like controls that report DLGC_HASSETSEL get all their text selected, as tabbing into
  // them does.
  if (SendMessageW(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(target, EM_SETSEL, 0, -1);
  SetFocus(target);
}

HWND Control::create_child(const wchar_t* cls, std::string_view text, DWORD style, DWORD ex_style,
                           int x, int y, int w, int h) {
  // Ids start at 100 and grow with every child created in the program; none is reused.
  static int next_id = 100;
  HWND h_ = CreateWindowExW(ex_style, cls, rt::to_wide(text).c_str(), style | WS_CHILD | WS_CLIPSIBLINGS,
                            x, y, w, h, window_.hwnd(),
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(next_id++)),
                            GetModuleHandleW(nullptr), this);
  // Attaching binds the new handle and gives it the control's font.
  attach(h_);
  return h_;
}

void Control::attach(HWND hwnd) {
  // A different handle replaces the old one in the map, so the old one is not left bound to this
  // control.
  if (hwnd_ != hwnd) unbind_control(hwnd_, this);
  hwnd_ = hwnd;
  if (hwnd_) {
    bind_control(hwnd_, this);
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font()), FALSE);
  }
}

std::string Control::text() const {
  int n = GetWindowTextLengthW(hwnd_);
  std::wstring w(static_cast<std::size_t>(n) + 1, L'\0');
  // GetWindowTextW reports how many characters it copied, which may be fewer than the length asked
  // first; the string keeps only those.
  n = GetWindowTextW(hwnd_, w.data(), n + 1);
  w.resize(static_cast<std::size_t>(n));
  return rt::from_wide(w);
}

void Control::set_text(std::string_view text) { SetWindowTextW(hwnd_, rt::to_wide(text).c_str()); }

rt::Value Control::value() const { return text(); }

void Control::set_value(const rt::Value& v) {
  if (rt::is_absent(v))
    set_text("");
  else if (auto* s = std::get_if<std::string>(&v))
    set_text(*s);
  else
    refuse(v);
}

void Control::focus_and_select() { set_focus(); }

void Control::refuse(const rt::Value& v) const {
  // Indexed by v.index(), so the order of these names has to match the order of rt::Value's
  // alternatives.
  static const char* const kinds[] = {"no value", "a text", "a number", "a date", "a logical value"};
  throw rt::Failure("Control " + window_.name() + "." + name_ + " cannot take " + kinds[v.index()]);
}

RECT Control::rect_in_window() const {
  RECT r{};
  GetWindowRect(hwnd_, &r);
  // Both corners go from screen to the parent window's client coordinates, so col and row are
  // relative to the window's client area.
  MapWindowPoints(HWND_DESKTOP, window_.hwnd(), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

int Control::col() const { return rect_in_window().left; }
int Control::row() const { return rect_in_window().top; }
int Control::width() const {
  RECT r = rect_in_window();
  return r.right - r.left;
}
int Control::height() const {
  RECT r = rect_in_window();
  return r.bottom - r.top;
}

void Control::move(int x, int y, int w, int h) {
  SetWindowPos(hwnd_, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}
void Control::set_width(int w) {
  // SWP_NOMOVE ignores the 0, 0 position; the height is read back so only the width changes.
  SetWindowPos(hwnd_, nullptr, 0, 0, w, height(), SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
}
void Control::set_height(int h) {
  SetWindowPos(hwnd_, nullptr, 0, 0, width(), h, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
}

bool Control::visible() const { return (GetWindowLongW(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0; }
// SW_SHOWNA shows the control without activating it or taking the focus.
void Control::set_visible(bool v) { ShowWindow(hwnd_, v ? SW_SHOWNA : SW_HIDE); }
bool Control::enabled() const { return IsWindowEnabled(hwnd_) != FALSE; }
void Control::set_enabled(bool e) { EnableWindow(hwnd_, e); }
void Control::set_focus() { SetFocus(hwnd_); }

HFONT Control::font() const {
  // A default font spec falls back to the window's font.
  return font_spec_.is_default() ? window_.font() : font_handle(font_spec_);
}

void Control::set_font(const Font& f) {
  font_spec_ = f;
  // TRUE makes the control redraw at once with the new font.
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font()), TRUE);
}

// The base refresh only repaints; Browse overrides it to read its rows again.
void Control::refresh() { InvalidateRect(hwnd_, nullptr, TRUE); }

}  // namespace kit
