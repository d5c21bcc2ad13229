// A time picker (the system's date and time picker in time mode) showing the time in a picture
// of hours, minutes and seconds ("HH:mm:ss"). Its value is the time as "hh:mm:ss".
#pragma once
#include "kit/control.h"

namespace kit {

struct TimePickerSpec {
  std::string name;
  int x = 0, y = 0, width = 100, height = 24;
  std::string format = "HH:mm:ss";
  // Read by position: hours, minutes and seconds as two digits each at 1, 4 and 7 (counted from
  // 1). An empty text: the current time.
  std::string time;
  Font font;
};

class TimePicker : public Control {
 public:
  TimePicker(Window& window, const TimePickerSpec& def);
  void create() override;
  bool enter_moves_focus() const override { return true; }
  std::string time() const;  // "hh:mm:ss"
  void set_time(std::string_view time);  // an empty text: the current time
  // The time as a text "hh:mm:ss"; set_value takes such a text, absent: the current time.
  rt::Value value() const override { return time(); }
  void set_value(const rt::Value& v) override;

 private:
  TimePickerSpec spec_;
};

}  // namespace kit
