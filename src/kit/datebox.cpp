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

rt::Date DateBox::value() const { return rt::Date::parse_dmy(text()); }

void DateBox::set_value(const rt::Date& d) { set_text(d.empty() ? std::string() : d.dmy()); }

}  // namespace kit
