#ifdef _WIN32
#include <windows.h>

#include <string>

#include "rt/sysbox.h"

namespace rt {

namespace {
// Windows-1251 to UTF-16 with the code page named, so Russian shows on any Windows locale.
std::wstring wide_1251(const std::string& s) {
  if (s.empty()) return std::wstring();
  int n = MultiByteToWideChar(1251, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(1251, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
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
