/*
 * Adapts the mask box to dates: the spec becomes a mask spec whose text is the date as
 * day.month.year, and date() parses whatever text the box holds back into a date.
 */
#include "kit/datebox.h"

namespace kit {

namespace {
MaskEditSpec mask_spec(const DateBoxSpec& s) {
  return MaskEditSpec{.name = s.name, .x = s.x, .y = s.y, .width = s.width, .height = s.height,
                      .mask = DateBox::kMask, .text = s.value.empty() ? std::string() : s.value.dmy(),
                      .font = s.font, .border = s.border};
}
}  // namespace

DateBox::DateBox(Window& window, const DateBoxSpec& def) : MaskEdit(window, mask_spec(def)) {}

rt::Date DateBox::date() const { return rt::Date::parse_dmy(text()); }

bool DateBox::spells_no_date() const {
  const std::string t = text();
  // Text made only of spaces and dots counts as blank, so only text with some other character and
  // no valid date answers true.
  const bool blank = t.find_first_not_of(" .") == std::string::npos;
  return !blank && date().empty();
}

void DateBox::set_date(const rt::Date& d) { set_text(d.empty() ? std::string() : d.dmy()); }

void DateBox::set_value(const rt::Value& v) {
  if (auto* d = std::get_if<rt::Date>(&v))
    set_date(*d);
  else
    MaskEdit::set_value(v);
}

}  // namespace kit
