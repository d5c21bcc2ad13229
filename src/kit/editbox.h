// An edit box of several lines: Enter starts a new line, line breaks are kept as CR LF; at most
// `limit` characters, only characters that code page 1251 holds (what it cannot hold whole is
// refused with the beep, a paste keeps its line breaks: guard_typed_text, text.h); it starts with
// its text without trailing blanks. Either a horizontal scroll bar (lines do not wrap) or a
// vertical one (long lines wrap), or none.
#pragma once
#include "kit/control.h"

namespace kit {

enum class EditScroll { None, Horizontal, Vertical };

// The most characters an edit box takes unless told fewer: the kit's limit for every edit box.
inline constexpr int kEditBoxLimit = 64738;

struct EditBoxSpec {
  std::string name;
  int x = 0, y = 0, width = 200, height = 60;
  std::string text;
  int limit = kEditBoxLimit;
  EditScroll scroll = EditScroll::Vertical;
  Font font;
  // Tab (Shift+Tab) moves to the next (previous) control instead of being typed.
  bool tab_moves_focus = false;
};

class EditBox : public Control {
 public:
  EditBox(Window& window, const EditBoxSpec& def);
  void create() override;
  bool pretranslate(MSG& msg) override;
  int limit() const;

 private:
  EditBoxSpec spec_;
};

}  // namespace kit
