// A drop-down date picker (the system's date and time picker in date mode, shown as day.month.
// four-digit year). It always holds a valid date. `on_change` runs each time its calendar
// closes, whether or not a date was picked, and each time its date is changed from the keyboard
// while the calendar is closed.
#pragma once
#include <functional>
#include <optional>

#include "kit/control.h"
#include "rt/date.h"

namespace kit {

struct DatePickerSpec {
  std::string name;
  int x = 0, y = 0, width = 100, height = 24;
  rt::Date value;  // the empty date: today
  Font font;
  // The calendar's colours: its title background and title text, and its text.
  std::optional<Color> title_back, title_fore, text;
  std::function<void()> on_change;
};

class DatePicker : public Control {
 public:
  DatePicker(Window& window, const DatePickerSpec& def);
  void create() override;
  bool on_notify(NMHDR* hdr, LRESULT& result) override;
  bool enter_moves_focus() const override { return true; }
  rt::Date date() const;
  void set_date(const rt::Date& d);  // the empty date: today
  rt::Value value() const override { return date(); }
  void set_value(const rt::Value& v) override;  // a date; absent: today
  bool dropped() const { return dropped_; }
  // The calendar that drops down, while it is shown.
  HWND calendar() const;

 private:
  DatePickerSpec spec_;
  bool dropped_ = false;
};

}  // namespace kit
