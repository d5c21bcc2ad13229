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
// Shift+Insert and Shift+Delete as the edit box's paste and cut messages, so that they go through
// the box's own rules (the edit control alone would paste and cut past them). True when the key
// pressed was one of them.
bool clipboard_key(void* edit, unsigned virtual_key);

// A pasted text as the boxes take it, so that a box stores what it shows. The blanks, no-break
// spaces (U+00A0, U+202F), tabs and line breaks around it are dropped; a no-break space inside it
// becomes a plain blank (the box and the printed order show a blank either way, but the bank's
// check and a search would see another byte).
std::wstring pasted_line(std::wstring_view clip);
// A pasted text as a box of several lines takes it: each line break (CR LF, a lone CR, a lone LF,
// or the vertical tab a word processor writes for a manual line break) becomes CR LF, as Enter
// types it; the blanks and line breaks at its end are dropped when a line break is among them; a
// no-break space becomes a plain blank.
std::wstring pasted_lines(std::wstring_view clip);
// Whether a character is a control character (below 0x20, or DEL), which no box shows.
bool is_control(wchar_t ch);

// Makes an edit control take only what it can hold whole, so that nothing typed or pasted is cut
// or changed behind the user's back. Refused with the system's beep, the box left as it was:
// - a typed character that code page 1251 cannot hold, or one for which the box has no room left
//   (it holds as many characters as its limit, the selection not counted; Enter in an edit box of
//   several lines takes two, its CR LF);
// - a paste (tidied by pasted_line, or pasted_lines in a box of several lines) that still holds a
//   control character other than its line breaks (a box of one line has no line for a break), a
//   character that code page 1251 cannot hold, or more than the room left: refused whole. A paste
//   of nothing but blanks pastes nothing into a box of one line.
// Shift+Insert pastes by the same rules. The program's plain text boxes, text boxes with a
// button and edit boxes take this guard.
void guard_typed_text(void* edit);

}  // namespace kit
