#ifdef _WIN32
#include <windows.h>

#include <string>

#include "rt/sysbox.h"
#include "rt/text.h"

namespace rt {

namespace {
// Windows-1251 to UTF-16 through the program's own table, so Russian shows on any Windows locale.
std::wstring wide_1251(const std::string& s) {
  std::u16string u = to_utf16(s);
  return std::wstring(u.begin(), u.end());
}
}  // namespace

bool platform_sysbox(SysBox kind, const std::string& title, const std::string& text) {
  const std::wstring wtitle = wide_1251(title), wtext = wide_1251(text);
  if (kind == SysBox::Stop) {
    MessageBoxW(nullptr, wtext.c_str(), wtitle.c_str(),
                MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL | MB_TOPMOST);
    return true;
  }
  return MessageBoxW(nullptr, wtext.c_str(), wtitle.c_str(),
                     MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL | MB_TOPMOST) == IDYES;
}

}  // namespace rt
#endif
