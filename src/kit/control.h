// The base of every control of the kit. A control kind is one class derived from Control, with
// a Spec struct of its own, created by Window::add<Kind>(def). The window reflects to the
// control the messages that Windows sends to the parent about it (commands, notifications,
// owner drawing, colours), so that everything about a kind stays in its own file.
#pragma once
#include <string>
#include <string_view>

#include "kit/style.h"
#include "kit/win.h"
#include "rt/value.h"

namespace kit {

class Window;

class Control {
 public:
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& name() const { return name_; }
  Window& window() const { return window_; }
  HWND hwnd() const { return hwnd_; }

  // Properties common to every control.
  virtual std::string text() const;
  virtual void set_text(std::string_view text);
  // The control's value as the program's dynamic value, so that a caller that addresses controls
  // by name (the record-input dialog, the order window's save) reads and writes every kind the
  // same way. A kind answers its own: a check box a logical, a date box or picker a date, a
  // numeric box a number, a drop-down list the number of its chosen item (0: none); every other
  // control its text. set_value takes the same kind, a text where the control shows text, and
  // the absent value to blank it; any other kind is a fault of the program and throws.
  virtual rt::Value value() const;
  virtual void set_value(const rt::Value& v);
  // Gives the control the focus with its contents selected, ready to be typed over (an input
  // box); other controls only take the focus.
  virtual void focus_and_select();
  RECT rect_in_window() const;  // the control's place in the window's client area
  int col() const;              // position in the window's client area
  int row() const;
  int width() const;
  int height() const;
  void move(int x, int y, int width, int height);
  void set_width(int width);
  void set_height(int height);
  bool visible() const;
  void set_visible(bool visible);
  bool enabled() const;
  void set_enabled(bool enabled);
  void set_focus();
  virtual void set_font(const Font& font);
  HFONT font() const;
  virtual void refresh();

  // Called by Window::add once the object is in the window's list: creates the system window.
  virtual void create() = 0;

  // Reflected messages; return true when handled.
  virtual bool on_command(WORD /*id*/, WORD /*code*/) { return false; }
  virtual bool on_notify(NMHDR* /*hdr*/, LRESULT& /*result*/) { return false; }
  virtual bool on_draw_item(DRAWITEMSTRUCT* /*dis*/) { return false; }
  virtual bool on_measure_item(MEASUREITEMSTRUCT* /*mis*/) { return false; }
  virtual HBRUSH on_ctl_color(HDC /*dc*/) { return nullptr; }
  // Before the message loop dispatches a message for this control; true when consumed.
  virtual bool pretranslate(MSG& /*msg*/) { return false; }
  // An input control whose Enter moves the focus on when the kit's setting says so.
  virtual bool enter_moves_focus() const { return false; }
  // Paints the control's look into dc, with the window's client origin at `origin`, so that a
  // transparent control above it can show it. Controls that cannot do this paint nothing.
  virtual void paint_into(HDC /*dc*/, POINT /*origin*/) {}

 protected:
  Control(Window& window, std::string name);
  // Creates the system window of the control as a child of the window and attaches it.
  HWND create_child(const wchar_t* cls, std::string_view text, DWORD style, DWORD ex_style, int x,
                    int y, int w, int h);
  void attach(HWND hwnd);
  // Throws the failure of a set_value that the control cannot take.
  [[noreturn]] void refuse(const rt::Value& v) const;

  Font font_spec_;

 private:
  Window& window_;
  std::string name_;
  HWND hwnd_ = nullptr;
};

// The control a system window belongs to, or nullptr.
Control* control_from_hwnd(HWND hwnd);
// Makes `hwnd` one of the windows of `control` (its own window is bound when it is made), and
// takes such a window back: only while it still belongs to `control`.
void bind_control(HWND hwnd, Control* control);
void unbind_control(HWND hwnd, const Control* control);
// Takes back every window bound to a control of `window`: its children are gone.
void unbind_controls_of(const Window& window);

// Gives a control the focus as the dialog manager's Tab does: a box that takes a selection gets
// its whole text selected, so that what is typed replaces it. Enter moving on, a window opening
// and the edit boxes' own Tab all arrive this way.
void focus_as_tab(HWND target);

}  // namespace kit
