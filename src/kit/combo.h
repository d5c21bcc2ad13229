// A drop-down list: the user can only choose one of its items. Its value is the chosen item's
// number, 1 for the first, 0 when none is chosen; its text is the chosen item's text.
#pragma once
#include <functional>
#include <vector>

#include "kit/control.h"

namespace kit {

struct ComboSpec {
  std::string name;
  int x = 0, y = 0, width = 120;
  int drop_height = 300;  // the height of the dropped-down list
  std::vector<std::string> items;
  int value = 0;  // the item chosen at first; 0 or a number beyond the list: none
  Font font;
  std::function<void()> on_change;  // the user chose another item
};

class Combo : public Control {
 public:
  Combo(Window& window, const ComboSpec& def);
  void create() override;
  bool on_command(WORD id, WORD code) override;
  // Enter moves on unless the list is dropped down (then it takes the highlighted item).
  bool enter_moves_focus() const override;
  // The chosen item's number, from 1; 0: none.
  int chosen() const;
  void set_chosen(int item);
  // The chosen item's number as a number; set_value also takes an item's text, which chooses the
  // first item of exactly that text (none when the list has no such item).
  rt::Value value() const override;
  void set_value(const rt::Value& v) override;
  int item_count() const;
  std::string item(int n) const;  // from 1
  void set_items(const std::vector<std::string>& items);
  bool dropped() const;

 private:
  ComboSpec spec_;
};

}  // namespace kit
