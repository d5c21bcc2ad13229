// A text box with a small button marked "..." at its right end. Pressing the button runs
// `on_button`; the text is the box's (only characters that code page 1251 holds; it starts
// without trailing blanks). The button follows the box in the tab order; Enter in the box moves
// past it to the next control and does not press it, Enter or Space on the focused button
// presses it.
#pragma once
#include <functional>

#include "kit/control.h"

namespace kit {

struct ButtonBoxSpec {
  std::string name;
  int x = 0, y = 0, width = 200, height = 24;
  std::string text;
  int limit = 255;
  Font font;
  std::function<void()> on_button;
};

class ButtonBox : public Control {
 public:
  ButtonBox(Window& window, const ButtonBoxSpec& def);
  void create() override;
  bool enter_moves_focus() const override { return true; }
  bool on_command(WORD id, WORD code) override;
  bool pretranslate(MSG& msg) override;
  void focus_and_select() override;
  HWND button() const { return button_; }
  // Presses the small button as the user does.
  void press();

 private:
  static LRESULT CALLBACK subclass_proc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  void place_button();
  void press_from_button();

  ButtonBoxSpec spec_;
  HWND button_ = nullptr;
  bool placing_ = false;
};

}  // namespace kit
