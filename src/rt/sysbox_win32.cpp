#ifdef _WIN32
#include <windows.h>

#include <string>

#include "rt/sysbox.h"
#include "rt/text.h"

namespace rt {

bool platform_sysbox(SysBox kind, const std::string& title, const std::string& text) {
  const std::wstring wtitle = to_wide(title), wtext = to_wide(text);
  if (kind == SysBox::Stop) {
    MessageBoxW(nullptr, wtext.c_str(), wtitle.c_str(), MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL | MB_TOPMOST);
    return true;
  }
  return MessageBoxW(nullptr, wtext.c_str(), wtitle.c_str(),
                     MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL | MB_TOPMOST) == IDYES;
}

}  // namespace rt
#endif
