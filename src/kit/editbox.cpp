/*
 * Builds a multi-line EDIT control from its spec. create() chooses the scroll styles, sets the
 * character limit, installs the typed-text guard and loads the trimmed text. pretranslate turns
 * Tab into focus movement when the spec asks.
 */
#include "kit/editbox.h"

#include "kit/text.h"
#include "rt/text.h"

#include "kit/window.h"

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
  HWND h = create_child(L"EDIT", "", style, WS_EX_CLIENTEDGE, spec_.x, spec_.y, spec_.width,
                        spec_.height);
  SendMessageW(h, EM_SETLIMITTEXT, static_cast<WPARAM>(spec_.limit), 0);
  guard_typed_text(h);
  set_text(rt::rtrim(spec_.text));  // without trailing blanks, as every box starts
}

bool EditBox::pretranslate(MSG& msg) {
  // Ctrl+Tab is left to the box. Every message passes through when the spec leaves Tab to be
  // typed.
  if (!spec_.tab_moves_focus || msg.wParam != VK_TAB || (GetKeyState(VK_CONTROL) & 0x8000)) return false;
  if (msg.message == WM_CHAR) return true;  // no tab character is typed
  if (msg.message != WM_KEYDOWN) return false;
  const bool back = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  // GetNextDlgTabItem walks the window's tab stops forward, or backward with Shift held.
  focus_as_tab(GetNextDlgTabItem(window().hwnd(), hwnd(), back ? TRUE : FALSE));
  return true;
}

int EditBox::limit() const { return static_cast<int>(SendMessageW(hwnd(), EM_GETLIMITTEXT, 0, 0)); }

}  // namespace kit
