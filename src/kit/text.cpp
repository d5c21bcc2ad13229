#include "kit/text.h"

#include "kit/win.h"
#include "rt/text.h"

namespace kit {

// The program's one converter (rt/text.h, its own table of the code page): the same bytes on every
// Windows, whatever code pages it has installed.
std::wstring wide(std::string_view s) { return rt::to_wide(s); }

std::string narrow(std::wstring_view w) { return rt::from_wide(w); }

std::string clipboard_text(void* owner) {
  std::string text;
  if (OpenClipboard(static_cast<HWND>(owner))) {
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
      if (auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
        text = narrow(p);
        GlobalUnlock(data);
      }
    }
    CloseClipboard();
  }
  return text;
}

}  // namespace kit
