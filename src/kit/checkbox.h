// A check box; its value is true when ticked.
#pragma once
#include <functional>

#include "kit/control.h"

namespace kit {

// Layout, caption, font and starting tick of a check box, read by the constructor and by create.
struct CheckBoxSpec {
  std::string name;
  int x = 0, y = 0, width = 100, height = 28;
  std::string caption;
  bool value = false;
  Font font;
  std::function<void()> on_change;
};

class CheckBox : public Control {
 public:
  CheckBox(Window& window, const CheckBoxSpec& def);
  void create() override;
  bool on_command(WORD id, WORD code) override;
  bool enter_moves_focus() const override { return true; }
  bool checked() const;
  void set_checked(bool v);
  // The value is read from the window each time, so it follows the user's clicks, not spec.value.
  rt::Value value() const override { return checked(); }
  void set_value(const rt::Value& v) override;

 private:
  CheckBoxSpec spec_;
};

}  // namespace kit
