#include "kit/buttonbox.h"

#include "kit/app.h"
#include "kit/text.h"
#include "kit/window.h"
#include "rt/text.h"

namespace kit {

ButtonBox::ButtonBox(Window& window, const ButtonBoxSpec& def) : Control(window, def.name), spec_(def) {
  font_spec_ = def.font;
}

void ButtonBox::create() {
  HWND h = create_child(L"EDIT", rt::rtrim(spec_.text), WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
                        WS_EX_CLIENTEDGE, spec_.x, spec_.y, spec_.width, spec_.height);
  SendMessageW(h, EM_SETLIMITTEXT, static_cast<WPARAM>(spec_.limit), 0);
  guard_typed_text(h);
  // The button is a sibling lying over the box's right end; its commands reach this control.
  // It stands right after the box among the window's controls, so that Tab reaches it after the
  // box; the box leaves out of itself the square that the button covers, so that the button,
  // below it in that order, shows.
  button_ = CreateWindowExW(0, L"BUTTON", L"...",
                            WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0,
                            window().hwnd(), nullptr, GetModuleHandleW(nullptr), nullptr);
  bind_control(button_, this);
  SendMessageW(button_, WM_SETFONT, reinterpret_cast<WPARAM>(font()), FALSE);
  SetWindowPos(button_, h, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetWindowSubclass(h, subclass_proc, 1, reinterpret_cast<DWORD_PTR>(this));
  place_button();
}

void ButtonBox::place_button() {
  // Giving the box its region moves it in place, which may report a change of size again.
  if (placing_) return;
  placing_ = true;
  // Inside the box's border, at its right end, as high as its text area.
  RECT r{};
  GetWindowRect(hwnd(), &r);
  MapWindowPoints(HWND_DESKTOP, window().hwnd(), reinterpret_cast<POINT*>(&r), 2);
  RECT c{};
  GetClientRect(hwnd(), &c);
  int border = ((r.right - r.left) - c.right) / 2;
  int size = c.bottom;
  MoveWindow(button_, r.right - border - size, r.top + border, size, size, TRUE);
  // The text stops short of the button.
  SendMessageW(hwnd(), EM_SETMARGINS, EC_RIGHTMARGIN, MAKELPARAM(0, size + 2));
  // The box is all of its rectangle but the button's square.
  const int w = r.right - r.left, h = r.bottom - r.top;
  HRGN shown = CreateRectRgn(0, 0, w, h);
  HRGN square = CreateRectRgn(w - border - size, border, w - border, border + size);
  CombineRgn(shown, shown, square, RGN_DIFF);
  DeleteObject(square);
  SetWindowRgn(hwnd(), shown, TRUE);  // the window owns the region from now on
  placing_ = false;
}

bool ButtonBox::pretranslate(MSG& msg) {
  if (msg.message != WM_KEYDOWN || msg.wParam != VK_RETURN) return false;
  if (msg.hwnd == button_) {
    press_from_button();
    return true;
  }
  // Enter in the box moves on past its own button, as it moves past no other control.
  if (msg.hwnd == hwnd() && settings().enter_moves_focus) {
    focus_as_tab(GetNextDlgTabItem(window().hwnd(), button_, FALSE));
    return true;
  }
  return false;
}

void ButtonBox::press_from_button() {
  // The handler may open windows of its own; the box has the focus, not the small button.
  SetFocus(hwnd());
  press();
}

bool ButtonBox::on_command(WORD, WORD code) {
  if (code != BN_CLICKED) return false;
  press_from_button();
  return true;
}

void ButtonBox::focus_and_select() {
  set_focus();
  SendMessageW(hwnd(), EM_SETSEL, 0, -1);
}

void ButtonBox::press() {
  if (spec_.on_button) spec_.on_button();
}

LRESULT CALLBACK ButtonBox::subclass_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
  auto* self = reinterpret_cast<ButtonBox*>(ref);
  switch (msg) {
    case WM_SIZE:
      self->place_button();
      break;
    case WM_DESTROY:
      if (self->button_ && IsWindow(self->button_)) {
        unbind_control(self->button_, self);
        DestroyWindow(self->button_);
      }
      self->button_ = nullptr;
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(h, subclass_proc, 1);
      break;
    default:
      break;
  }
  return DefSubclassProc(h, msg, wp, lp);
}

}  // namespace kit
