// The clipboard's text and the guard that keeps edit controls within code page 1251. What the user
// sees goes through the W functions of Windows, the program's Windows-1251 text converted by
// rt::to_wide and rt::from_wide (rt/text.h), so Russian reads right on any Windows locale.
#pragma once
#include <string>
#include <string_view>

namespace kit {

// The clipboard's text as Windows-1251, or empty when it holds none. `owner` is the window asking.
std::string clipboard_text(void* owner);

// Whether code page 1251 holds the character (the tables store nothing else).
bool in_code_page(wchar_t ch);
// Whether every character of the clipboard's text is one that code page 1251 holds.
bool clipboard_in_code_page(void* owner);

// Makes an edit control refuse, with the system's beep, a typed character that code page 1251
// cannot hold, and a paste that holds any such character (whole, so that nothing changes behind
// the user's back). The program's plain text boxes and edit boxes take this guard.
void guard_code_page(void* edit);

}  // namespace kit
