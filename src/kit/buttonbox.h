// A text box with a small button marked "..." at its right end. Pressing the button runs
// `on_button`; the text is the box's. The button takes no place in the tab order, and Enter in
// the box does not press it.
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
  void focus_and_select() override;
  HWND button() const { return button_; }
  // Presses the small button as the user does.
  void press();

 private:
  static LRESULT CALLBACK subclass_proc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  void place_button();

  ButtonBoxSpec spec_;
  HWND button_ = nullptr;
};

}  // namespace kit
