// A flat owner-drawn push button, drawn in the classic (not themed) manner: a solid background,
// a thin frame, the caption centred (with an optional bitmap from the program's resources beside
// it). Space or Enter on the focused button presses it, as does a click.
#pragma once
#include <functional>
#include <optional>

#include "kit/control.h"

namespace kit {

struct FlatButtonSpec {
  std::string name;
  int x = 0, y = 0, width = 100, height = 25;
  std::string caption;
  std::optional<Color> back;  // none: the window's background colour
  std::optional<Color> fore;  // none: the system's button text colour
  std::string bitmap;         // bitmap resource left of the caption; its top-left pixel is transparent
  Font font;
  bool tab_stop = true;
  std::function<void()> on_click;
};

class FlatButton : public Control {
 public:
  FlatButton(Window& window, const FlatButtonSpec& def);
  void create() override;
  bool on_command(WORD id, WORD code) override;
  bool on_draw_item(DRAWITEMSTRUCT* dis) override;
  bool pretranslate(MSG& msg) override;
  std::string text() const override { return spec_.caption; }
  void set_text(std::string_view text) override;
  // Presses the button as the user does: its click handler runs.
  void click();

 private:
  FlatButtonSpec spec_;
  HBITMAP bitmap_ = nullptr;  // kept for the run (kept_resource_bitmap)
};

}  // namespace kit
