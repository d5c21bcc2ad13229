// A tool bar at the top of a window: flat buttons with a bitmap from the program's resources
// beside the caption, tooltips, separators. Each button is reachable by its name.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "kit/control.h"

namespace kit {

struct ToolButtonSpec {
  std::string name;
  std::string caption;
  std::string bitmap;   // bitmap resource; its top-left pixel's colour is transparent
  std::string tooltip;
  std::function<void()> action;
  bool separator_after = false;
};

struct ToolBarSpec {
  std::string name;
  int button_width = 85, button_height = 25;
  int bitmap_size = 24;
  Font font;
  std::vector<ToolButtonSpec> buttons;
};

class ToolBar : public Control {
 public:
  ToolBar(Window& window, const ToolBarSpec& def);
  ~ToolBar() override;
  void create() override;
  bool on_command(WORD id, WORD code) override;
  bool on_notify(NMHDR* hdr, LRESULT& result) override;

  // The button's rectangle in the tool bar's client area; a failure for an unknown name.
  RECT button_rect(std::string_view button) const;
  std::string caption(std::string_view button) const;
  std::string tooltip(std::string_view button) const;
  // Names of the buttons and of the separators, left to right ("" for a separator).
  std::vector<std::string> layout() const;

 private:
  int index_of(std::string_view button) const;

  ToolBarSpec spec_;
  HIMAGELIST images_ = nullptr;
  std::vector<UINT> ids_;
  std::wstring tip_;  // the text handed to the tool tip
};

}  // namespace kit
