// A check box; its value is true when ticked.
#pragma once
#include <functional>

#include "kit/control.h"

namespace kit {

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
  bool value() const;
  void set_value(bool v);

 private:
  CheckBoxSpec spec_;
};

}  // namespace kit
