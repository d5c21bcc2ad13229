// The clipboard's text and the guard that keeps edit controls within code page 1251. What the user
// sees goes through the W functions of Windows, the program's Windows-1251 text converted by
// rt::to_wide and rt::from_wide (rt/text.h), so Russian reads right on any Windows locale.
#pragma once
#include <string>
#include <string_view>

namespace kit {

// The clipboard's text as Windows-1251, or empty when it holds none. `owner` is the window asking.
std::string clipboard_text(void* owner);
// The clipboard's text as it is (UTF-16), or empty when it holds none.
std::wstring clipboard_unicode(void* owner);

// Whether code page 1251 holds the character (the tables store nothing else).
bool in_code_page(wchar_t ch);
// Whether every character of the clipboard's text is one that code page 1251 holds.
bool clipboard_in_code_page(void* owner);
// Shift+Insert and Shift+Delete as the edit box's paste and cut messages, so that they go through
// the box's own rules (the edit control alone would paste and cut past them). True when the key
// pressed was one of them.
bool clipboard_key(void* edit, unsigned virtual_key);

// Makes an edit control take only what it can hold whole, so that nothing typed or pasted is cut
// behind the user's back. Refused with the system's beep, the box left as it was:
// - a typed character that code page 1251 cannot hold, or one for which the box has no room left
//   (it holds as many characters as its limit, the selection not counted; Enter in an edit box of
//   several lines takes two, its CR LF);
// - a paste holding a character that code page 1251 cannot hold, or longer than the room left:
//   refused whole. A box of one line first drops the blanks, tabs and line breaks around the
//   pasted text, and refuses one that still holds a line break (it has one line to show);
//   a box of several lines takes the text with its line breaks. A paste of nothing but blanks
//   pastes nothing into a box of one line.
// Shift+Insert pastes by the same rules. The program's plain text boxes, text boxes with a
// button and edit boxes take this guard.
void guard_typed_text(void* edit);

}  // namespace kit
