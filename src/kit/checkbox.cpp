/*
 * Builds a Windows auto check box from its spec, ticks it as the spec says, and turns kit values
 * into its checked state and back.
 */
#include "kit/checkbox.h"

namespace kit {

CheckBox::CheckBox(Window& window, const CheckBoxSpec& def) : Control(window, def.name), spec_(def) {
  font_spec_ = def.font;
}

void CheckBox::create() {
  create_child(L"BUTTON", spec_.caption, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, spec_.x, spec_.y,
               spec_.width, spec_.height);
  set_checked(spec_.value);
}

bool CheckBox::on_command(WORD, WORD code) {
  // With no on_change set the command is left unhandled, though the auto check box has already
  // toggled itself.
  if (code == BN_CLICKED && spec_.on_change) {
    spec_.on_change();
    return true;
  }
  return false;
}

bool CheckBox::checked() const { return SendMessageW(hwnd(), BM_GETCHECK, 0, 0) == BST_CHECKED; }
void CheckBox::set_checked(bool v) { SendMessageW(hwnd(), BM_SETCHECK, v ? BST_CHECKED : BST_UNCHECKED, 0); }

void CheckBox::set_value(const rt::Value& v) {
  // An absent value clears the tick; a number, date or text goes to refuse, which throws.
  if (rt::is_absent(v))
    set_checked(false);
  else if (auto* b = std::get_if<bool>(&v))
    set_checked(*b);
  else
    refuse(v);
}

}  // namespace kit
