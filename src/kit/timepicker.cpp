/*
 * Wraps the system's date and time picker in time mode. create sets the display picture from the
 * spec and then the start time; set_time and set_value write a time, and time reads the control's
 * time back as "hh:mm:ss". The text is read by fixed position, never split at its separators, so
 * "9:05:00" reads wrong where "09:05:00" reads right.
 */
#include "kit/timepicker.h"

#include <cstdio>

#include "rt/text.h"

namespace kit {

namespace {
// Two characters at `at` as a number: a character that is not a digit counts as 0 ("1x" gives 10),
// and a text too short for both gives 0.
int two_digits(std::string_view s, std::size_t at) {
  if (at + 2 > s.size()) return 0;
  int v = 0;
  for (std::size_t i = at; i < at + 2; ++i) {
    char c = s[i];
    v = v * 10 + (c >= '0' && c <= '9' ? c - '0' : 0);
  }
  return v;
}
}  // namespace

TimePicker::TimePicker(Window& window, const TimePickerSpec& def)
    : Control(window, def.name), spec_(def) {
  font_spec_ = def.font;
}

void TimePicker::create() {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_DATE_CLASSES};
  InitCommonControlsEx(&icc);
  HWND h = create_child(DATETIMEPICK_CLASSW, "", WS_VISIBLE | WS_TABSTOP | DTS_TIMEFORMAT, 0,
                        spec_.x, spec_.y, spec_.width, spec_.height);
  SendMessageW(h, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(rt::to_wide(spec_.format).c_str()));
  set_time(spec_.time);
}

void TimePicker::set_value(const rt::Value& v) {
  if (rt::is_absent(v))
    set_time("");
  else if (auto* s = std::get_if<std::string>(&v))
    set_time(*s);
  else
    refuse(v);
}

void TimePicker::set_time(std::string_view time) {
  SYSTEMTIME st{};
  GetLocalTime(&st);
  // An hour of 24 or more, or a minute or second of 60 or more, becomes 0: "25:61:07" sets
  // 00:00:07. The date stays today's, from GetLocalTime.
  if (!time.empty()) {
    int h = two_digits(time, 0), m = two_digits(time, 3), s = two_digits(time, 6);
    st.wHour = static_cast<WORD>(h < 24 ? h : 0);
    st.wMinute = static_cast<WORD>(m < 60 ? m : 0);
    st.wSecond = static_cast<WORD>(s < 60 ? s : 0);
    st.wMilliseconds = 0;
  }
  SendMessageW(hwnd(), DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
}

std::string TimePicker::time() const {
  SYSTEMTIME st{};
  SendMessageW(hwnd(), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st));
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", static_cast<unsigned>(st.wHour),
                static_cast<unsigned>(st.wMinute), static_cast<unsigned>(st.wSecond));
  return buf;
}

}  // namespace kit
