// A numeric box with a numeric mask ("99.9", "99999999.99"): it takes digits and one decimal
// point, no more integer digits and decimals than the mask has nines before and after its
// point; it shows its number with the mask's decimals and yields that number.
//
// It takes a number as a calculator does. When it gets the focus, by a click or by a key, its
// whole text is selected, so the first digit typed replaces the number; digits then fill the
// whole part until the point is typed (a point already there takes the caret past it, with the
// decimals selected), then the decimals; leading zeros go. Backspace and Delete edit the digits;
// they step over the point rather than join the decimals to the whole part, and deleting or
// typing over a selection that holds the point with decimals after it removes the selected
// digits and keeps the point; Delete, Backspace or a cut of the point alone removes nothing, with
// the system's beep (a cut then copies nothing either). A key or a paste the mask cannot take
// changes nothing, with the system's beep. A paste first drops the blanks, no-break spaces, tabs
// and line breaks around the number and the blanks or no-break spaces between its groups of three
// digits, and takes a comma as the point ("15 234,00" is 15234.00). As in every edit box,
// Shift+Delete cuts, Shift+Insert pastes, Ctrl+Z, Alt+Backspace and the context menu's undo undo
// the box's last change (the menu offers it only when there is one), and a second undo takes the
// first back. A number given to the box that has more whole digits than the mask (one stored
// before) stays editable digit by digit: the box takes as many whole digits as that number has.
#pragma once
#include <optional>
#include <string>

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
  // Whether a text may stand in the box while it is typed.
  bool admissible(std::string_view text) const;

 private:
  // A text the box shows and its selection: what it showed before its last change (an undo puts
  // it back), or what it would show after one.
  struct Shown {
    std::string text;
    std::size_t from = 0, to = 0;
  };
  static LRESULT CALLBACK subclass_proc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  // The text and caret (`from`) with the selection replaced by `with`, before the box's mask
  // judges it; nothing when it would remove nothing (the kept point alone selected).
  std::optional<Shown> replaced(std::string_view with) const;
  void selection(std::size_t& from, std::size_t& to) const;
  // Puts `candidate` in place with the caret at `caret` (leading zeros dropped); false, with
  // nothing changed, when the box cannot hold it.
  bool commit(std::string candidate, std::size_t caret);
  // Shows a text through the edit control's own replace (see there).
  void show(const std::string& text);
  bool replace_selection(std::string_view with);
  void type_digit(char digit);
  void type_point();
  void erase(bool backward);
  void undo();
  void take_width_of(std::string_view shown);
  void reformat();

  NumericBoxSpec spec_;
  int int_digits_ = 0, decimals_ = 0;
  int whole_cap_ = 0;  // whole digits the box takes: the mask's, or those of a wider number given
  std::optional<Shown> undo_;  // what the box showed before its last change
};

}  // namespace kit
