// A one-line text box: the text exactly as typed (trailing blanks included), at most `limit`
// characters, only characters that code page 1251 holds (what it cannot hold whole is refused
// with the beep, a paste without the blanks around it: guard_typed_text, text.h); optionally a
// password box that shows every character as a dot, and optionally without a border. It starts
// with its text without trailing blanks.
#pragma once
#include <functional>

#include "kit/control.h"

namespace kit {

struct TextBoxSpec {
  std::string name;
  int x = 0, y = 0, width = 120, height = 24;
  std::string text;
  int limit = 255;
  bool password = false;
  Font font;
  bool border = true;
};

class TextBox : public Control {
 public:
  TextBox(Window& window, const TextBoxSpec& def);
  void create() override;
  bool enter_moves_focus() const override { return true; }
  // The focus with the whole text selected.
  void focus_and_select() override;

 private:
  TextBoxSpec spec_;
};

}  // namespace kit
