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

// Characters the box has room for: its limit less what it holds outside the selection.
std::size_t room_left(HWND h) {
  const auto limit = static_cast<std::size_t>(SendMessageW(h, EM_GETLIMITTEXT, 0, 0));
  DWORD from = 0, to = 0;
  SendMessageW(h, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  const auto held = static_cast<std::size_t>(GetWindowTextLengthW(h)) - (to > from ? to - from : from - to);
  return limit > held ? limit - held : 0;
}

bool several_lines(HWND h) { return (GetWindowLongW(h, GWL_STYLE) & ES_MULTILINE) != 0; }

// How many characters a typed character puts into the box.
std::size_t typed_width(HWND h, wchar_t w) {
  if (w >= 0x20 && w != 0x7F) return 1;
  if (!several_lines(h)) return 0;  // a box of one line types no control character
  return w == L'\r' || w == L'\n' ? 2 : w == L'\t' ? 1 : 0;  // a line break is CR LF
}

// Pastes the clipboard by the guard's rules (text.h).
void paste(HWND h) {
  std::wstring t = clipboard_unicode(h);
  for (wchar_t ch : t) {
    if (!in_code_page(ch)) {
      beep();
      return;
    }
  }
  if (!several_lines(h)) {
    const wchar_t* around = L" \t\r\n";
    const std::size_t first = t.find_first_not_of(around);
    t = first == std::wstring::npos ? std::wstring() : t.substr(first, t.find_last_not_of(around) - first + 1);
    if (t.find_first_of(L"\r\n") != std::wstring::npos) {
      beep();
      return;
    }
  }
  if (t.empty()) return;
  if (t.size() > room_left(h)) {
    beep();
    return;
  }
  DefSubclassProc(h, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(t.c_str()));
}

LRESULT CALLBACK typed_text_guard(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR) {
  switch (msg) {
    case WM_CHAR: {
      auto w = static_cast<wchar_t>(wp);
      // A character beyond the basic plane comes as two halves: the first beeps, both are dropped.
      if (w >= 0xDC00 && w <= 0xDFFF) return 0;
      if (!in_code_page(w)) {
        beep();
        return 0;
      }
      const std::size_t width = typed_width(h, w);
      if (width > 0 && room_left(h) < width) {
        beep();
        return 0;
      }
      break;
    }
    case WM_KEYDOWN:
      if (wp == VK_INSERT && clipboard_key(h, VK_INSERT)) return 0;
      break;
    case WM_PASTE:
      paste(h);
      return 0;
    case WM_NCDESTROY:
      RemoveWindowSubclass(h, typed_text_guard, id);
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

std::wstring clipboard_unicode(void* owner) { return clipboard_wide(static_cast<HWND>(owner)); }

bool clipboard_key(void* edit, unsigned vk) {
  if ((vk != VK_INSERT && vk != VK_DELETE) || !(GetKeyState(VK_SHIFT) & 0x8000) || (GetKeyState(VK_CONTROL) & 0x8000))
    return false;
  SendMessageW(static_cast<HWND>(edit), vk == VK_INSERT ? WM_PASTE : WM_CUT, 0, 0);
  return true;
}

void guard_typed_text(void* edit) {
  SetWindowSubclass(static_cast<HWND>(edit), typed_text_guard, 0x1251, 0);
}

std::string clipboard_text(void* owner) { return rt::from_wide(clipboard_wide(static_cast<HWND>(owner))); }

}  // namespace kit
