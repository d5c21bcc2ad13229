// What the user sees goes through the W functions of Windows: the program's Windows-1251 text is
// converted with code page 1251 named, so Russian reads right on any Windows locale.
#pragma once
#include <string>
#include <string_view>

namespace kit {

std::wstring wide(std::string_view cp1251);
std::string narrow(std::wstring_view utf16);

// The clipboard's text as Windows-1251, or empty when it holds none. `owner` is the window asking.
std::string clipboard_text(void* owner);

}  // namespace kit
