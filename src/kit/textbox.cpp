#include "kit/textbox.h"

#include "kit/text.h"
#include "rt/text.h"

namespace kit {

TextBox::TextBox(Window& window, const TextBoxSpec& def) : Control(window, def.name), spec_(def) {
  font_spec_ = def.font;
}

void TextBox::create() {
  DWORD style = WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | (spec_.password ? ES_PASSWORD : 0);
  // A start value padded to its field's width would fill a box capped at that width: the box
  // shows it without trailing blanks, and the table pads it again when it is stored.
  HWND h = create_child(L"EDIT", rt::rtrim(spec_.text), style, spec_.border ? WS_EX_CLIENTEDGE : 0, spec_.x, spec_.y, spec_.width,
                        spec_.height);
  SendMessageW(h, EM_SETLIMITTEXT, static_cast<WPARAM>(spec_.limit), 0);
  guard_typed_text(h);
}

void TextBox::focus_and_select() {
  set_focus();
  SendMessageW(hwnd(), EM_SETSEL, 0, -1);
}

}  // namespace kit
