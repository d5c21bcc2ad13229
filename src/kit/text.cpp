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

bool is_blank(wchar_t c) { return c == L' ' || c == 0x00A0 || c == 0x202F; }
bool is_line_break(wchar_t c) { return c == L'\r' || c == L'\n' || c == L'\v'; }
// What a paste may bring around its text: blanks, no-break spaces, tabs, line breaks, form feeds.
bool is_space(wchar_t c) { return is_blank(c) || is_line_break(c) || c == L'\t' || c == L'\f'; }

// Pastes the clipboard by the guard's rules (text.h).
void paste(HWND h) {
  const bool lines = several_lines(h);
  const std::wstring t = lines ? pasted_lines(clipboard_unicode(h)) : pasted_line(clipboard_unicode(h));
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (lines && t[i] == L'\r' && i + 1 < t.size() && t[i + 1] == L'\n') {  // a line break, as Enter types it
      ++i;
      continue;
    }
    if (is_control(t[i]) || !in_code_page(t[i])) {
      beep();
      return;
    }
  }
  if (t.empty()) return;  // nothing but blanks: nothing to paste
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

bool is_control(wchar_t ch) { return ch < 0x20 || ch == 0x7F; }

std::wstring pasted_line(std::wstring_view clip) {
  std::size_t first = 0, last = clip.size();
  while (first < last && is_space(clip[first])) ++first;
  while (last > first && is_space(clip[last - 1])) --last;
  std::wstring t(clip.substr(first, last - first));
  for (wchar_t& c : t)
    if (is_blank(c)) c = L' ';
  return t;
}

std::wstring pasted_lines(std::wstring_view clip) {
  std::wstring t;
  t.reserve(clip.size());
  for (std::size_t i = 0; i < clip.size(); ++i) {
    const wchar_t c = clip[i];
    if (is_line_break(c)) {
      if (c == L'\r' && i + 1 < clip.size() && clip[i + 1] == L'\n') ++i;
      t += L"\r\n";
    } else {
      t += is_blank(c) ? L' ' : c;
    }
  }
  // The blanks and line breaks at the end, dropped when a line break is among them: a line copied
  // from a document ends with one, and the purpose would keep an empty line.
  std::size_t end = t.size();
  bool broken = false;
  while (end > 0 && is_space(t[end - 1])) broken = t[--end] == L'\n' || broken;
  if (broken) t.resize(end);
  return t;
}

bool in_code_page(wchar_t ch) {
  const char16_t u = static_cast<char16_t>(ch);
  const std::string b = rt::from_utf16(std::u16string_view(&u, 1));
  const std::u16string back = rt::to_utf16(b);
  return back.size() == 1 && back[0] == u;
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
