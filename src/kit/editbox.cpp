#include "kit/editbox.h"

namespace kit {

EditBox::EditBox(Window& window, const EditBoxSpec& def) : Control(window, def.name), spec_(def) {
  font_spec_ = def.font;
}

void EditBox::create() {
  DWORD style = WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN;
  switch (spec_.scroll) {
    case EditScroll::Horizontal: style |= WS_HSCROLL | ES_AUTOHSCROLL | ES_AUTOVSCROLL; break;
    case EditScroll::Vertical: style |= WS_VSCROLL | ES_AUTOVSCROLL; break;
    case EditScroll::None: style |= ES_AUTOVSCROLL; break;
  }
  HWND h = create_child(L"EDIT", spec_.text, style, WS_EX_CLIENTEDGE, spec_.x, spec_.y, spec_.width,
                        spec_.height);
  SendMessageW(h, EM_SETLIMITTEXT, static_cast<WPARAM>(spec_.limit), 0);
}

int EditBox::limit() const { return static_cast<int>(SendMessageW(hwnd(), EM_GETLIMITTEXT, 0, 0)); }

}  // namespace kit
