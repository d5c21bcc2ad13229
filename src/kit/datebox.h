// A date box: a character-mask box in date mode, its mask "99.99.9999" after the program's date
// format day.month.four-digit year. Its value is the date the text spells; a blank text or one
// that spells no valid date gives the empty date. A window that must not take a typing slip for
// "no date" asks spells_no_date() before it takes the value.
#pragma once
#include "kit/maskedit.h"
#include "rt/date.h"

namespace kit {

struct DateBoxSpec {
  std::string name;
  int x = 0, y = 0, width = 90, height = 24;
  rt::Date value;  // the empty date shows a blank box
  Font font;
  bool border = true;
};

class DateBox : public MaskEdit {
 public:
  static constexpr const char* kMask = "99.99.9999";
  DateBox(Window& window, const DateBoxSpec& def);
  rt::Date date() const;
  // True when something is typed into the box but it is not a valid date ("31.02.2026",
  // "12.03.20"); a blank box (a cleared date) is not.
  bool spells_no_date() const;
  void set_date(const rt::Date& d);
  // A date; set_value also takes a text, typed into the mask as it stands.
  rt::Value value() const override { return date(); }
  void set_value(const rt::Value& v) override;
};

}  // namespace kit
