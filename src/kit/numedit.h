// A numeric box with a numeric mask ("99.9", "99999999.99"): it takes digits and one decimal
// point, no more integer digits and decimals than the mask has nines before and after its
// point; it shows its number with the mask's decimals and yields that number.
#pragma once
#include "kit/control.h"
#include "rt/decimal.h"

namespace kit {

struct NumericBoxSpec {
  std::string name;
  int x = 0, y = 0, width = 100, height = 24;
  std::string mask = "99999999.99";
  rt::Decimal value;
  Font font;
};

class NumericBox : public Control {
 public:
  NumericBox(Window& window, const NumericBoxSpec& def);
  void create() override;
  bool enter_moves_focus() const override { return true; }
  // The number shown, with the mask's decimals (a blank box is 0).
  rt::Decimal number() const;
  void set_number(const rt::Decimal& v);
  rt::Value value() const override { return number(); }
  void set_value(const rt::Value& v) override;  // a number; absent: 0
  void focus_and_select() override;
  int integer_digits() const { return int_digits_; }
  int decimals() const { return decimals_; }
  // Whether a text may stand in a box of this mask while it is typed.
  bool admissible(std::string_view text) const;

 private:
  static LRESULT CALLBACK subclass_proc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  void replace_selection(std::string_view with);
  void reformat();

  NumericBoxSpec spec_;
  int int_digits_ = 0, decimals_ = 0;
};

}  // namespace kit
