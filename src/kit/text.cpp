#include "kit/text.h"

#include "kit/app.h"
#include "kit/win.h"
#include "rt/text.h"

namespace kit {

namespace {

std::wstring clipboard_wide(HWND owner) {
  std::wstring text;
  if (OpenClipboard(owner)) {
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
      if (auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
        text = p;
        GlobalUnlock(data);
      }
    }
    CloseClipboard();
  }
  return text;
}

LRESULT CALLBACK code_page_guard(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR) {
  switch (msg) {
    case WM_CHAR: {
      auto w = static_cast<wchar_t>(wp);
      // A character beyond the basic plane comes as two halves: the first beeps, both are dropped.
      if (w >= 0xDC00 && w <= 0xDFFF) return 0;
      if (!in_code_page(w)) {
        beep();
        return 0;
      }
      break;
    }
    case WM_PASTE:
      if (!clipboard_in_code_page(h)) {
        beep();
        return 0;
      }
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(h, code_page_guard, id);
      break;
    default:
      break;
  }
  return DefSubclassProc(h, msg, wp, lp);
}

}  // namespace

bool in_code_page(wchar_t ch) {
  const char16_t u = static_cast<char16_t>(ch);
  const std::string b = rt::from_utf16(std::u16string_view(&u, 1));
  const std::u16string back = rt::to_utf16(b);
  return back.size() == 1 && back[0] == u;
}

bool clipboard_in_code_page(void* owner) {
  for (wchar_t ch : clipboard_wide(static_cast<HWND>(owner)))
    if (!in_code_page(ch)) return false;
  return true;
}

void guard_code_page(void* edit) {
  SetWindowSubclass(static_cast<HWND>(edit), code_page_guard, 0x1251, 0);
}

std::string clipboard_text(void* owner) {
  std::string text;
  if (OpenClipboard(static_cast<HWND>(owner))) {
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
      if (auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
        text = rt::from_wide(p);
        GlobalUnlock(data);
      }
    }
    CloseClipboard();
  }
  return text;
}

}  // namespace kit
