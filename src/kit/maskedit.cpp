#include "kit/maskedit.h"

#include "kit/app.h"
#include "kit/text.h"
#include "kit/window.h"
#include "rt/text.h"

namespace kit {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_letter(char c) {
  auto u = static_cast<unsigned char>(c);
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || u >= 0xC0 || u == 0xA8 || u == 0xB8;
}

// Upper case of the program's text: Latin a-z and the 32 pairs а-я / А-Я (ё has no pair).
char upper(char c) {
  auto u = static_cast<unsigned char>(c);
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
  if (u >= 0xE0) return static_cast<char>(u - 32);
  return c;
}

// The character of a typed UTF-16 unit in Windows-1251, or 0 when the code page lacks it.
char to_1251(wchar_t w) {
  char out = 0;
  BOOL lost = FALSE;
  int n = WideCharToMultiByte(1251, WC_NO_BEST_FIT_CHARS, &w, 1, &out, 1, nullptr, &lost);
  return n == 1 && !lost ? out : 0;
}

}  // namespace

// A blank of the mask holds only a blank: it stands fixed like the other characters.
bool MaskEdit::is_input(char m) { return m == '9' || m == 'A' || m == 'N' || m == '!'; }

bool MaskEdit::accepts(char m, char ch) {
  switch (m) {
    case '9': return is_digit(ch) || ch == ' ';
    case 'A': return is_letter(ch);
    case 'N':
    case '!': return is_letter(ch) || is_digit(ch);
    default: return false;
  }
}

char MaskEdit::stored(char m, char ch) { return m == '!' ? upper(ch) : ch; }

std::string MaskEdit::fit(std::string_view mask, std::string_view text) {
  std::string out(mask);
  for (std::size_t i = 0; i < mask.size(); ++i) {
    if (!is_input(mask[i])) continue;
    char ch = i < text.size() ? text[i] : ' ';
    out[i] = accepts(mask[i], ch) ? stored(mask[i], ch) : ' ';
  }
  return out;
}

MaskEdit::MaskEdit(Window& window, const MaskEditSpec& def)
    : Control(window, def.name), spec_(def), mask_(def.mask) {
  font_spec_ = def.font;
}

void MaskEdit::create() {
  HWND h = create_child(L"EDIT", fit(mask_, spec_.text), WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
                        spec_.border ? WS_EX_CLIENTEDGE : 0, spec_.x, spec_.y, spec_.width, spec_.height);
  SetWindowSubclass(h, subclass_proc, 1, reinterpret_cast<DWORD_PTR>(this));
}

void MaskEdit::set_text(std::string_view text) {
  SetWindowTextW(hwnd(), rt::to_wide(fit(mask_, text)).c_str());
}

std::string MaskEdit::current() const { return Control::text(); }

void MaskEdit::put(const std::string& text, int caret) {
  DefSubclassProc(hwnd(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(rt::to_wide(text).c_str()));
  SendMessageW(hwnd(), EM_SETSEL, static_cast<WPARAM>(caret), caret);
}

void MaskEdit::selection(int& from, int& to) const {
  DWORD a = 0, b = 0;
  SendMessageW(hwnd(), EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  from = static_cast<int>(a);
  to = static_cast<int>(b);
}

int MaskEdit::next_input(int pos) const {
  int n = static_cast<int>(mask_.size());
  while (pos < n && !is_input(mask_[static_cast<std::size_t>(pos)])) ++pos;
  return pos < n ? pos : n;
}

std::string MaskEdit::blanked(int from, int to) const {
  std::string text = fit(mask_, current());
  for (int i = from; i < to && i < static_cast<int>(text.size()); ++i)
    if (is_input(mask_[static_cast<std::size_t>(i)])) text[static_cast<std::size_t>(i)] = ' ';
  return text;
}

void MaskEdit::clear_range(int from, int to) {
  put(blanked(from, to), from);
}

bool MaskEdit::type_char(char ch) {
  int from = 0, to = 0;
  selection(from, to);
  int n = static_cast<int>(mask_.size());
  // Typing the fixed character that stands at the caret steps over it.
  if (from == to && from < n && !is_input(mask_[static_cast<std::size_t>(from)]) &&
      ch == mask_[static_cast<std::size_t>(from)]) {
    SendMessageW(hwnd(), EM_SETSEL, static_cast<WPARAM>(from + 1), from + 1);
    return true;
  }
  int p = next_input(from);
  if (p >= n || !accepts(mask_[static_cast<std::size_t>(p)], ch)) return false;  // refused: nothing changes
  std::string text = blanked(from, to);
  text[static_cast<std::size_t>(p)] = stored(mask_[static_cast<std::size_t>(p)], ch);
  put(text, next_input(p + 1));
  return true;
}

bool MaskEdit::type_text(std::string_view text) {
  bool all = true;
  for (char ch : text) all = type_char(ch) && all;
  return all;
}

bool MaskEdit::paste(std::wstring_view clip) {
  std::wstring t = pasted_line(clip);
  // A code of digits alone is often written in groups ("45 382 000"): the blanks go.
  if (mask_.find_first_not_of('9') == std::string::npos) std::erase(t, L' ');
  if (t.empty()) return true;  // nothing to paste: what the box holds stays
  for (wchar_t w : t)
    if (is_control(w) || !in_code_page(w)) return false;
  int from = 0, to = 0;
  selection(from, to);
  const int n = static_cast<int>(mask_.size());
  std::string text = blanked(from, to);
  // Each character takes the next position from the selection on, as typed: a fixed character
  // of the mask written in its place ("01.02.2026") is stepped over. One that does not fit, or
  // one beyond the mask's end, refuses the whole paste.
  int pos = from;
  for (char ch : rt::from_wide(t)) {
    if (pos < n && !is_input(mask_[static_cast<std::size_t>(pos)]) && ch == mask_[static_cast<std::size_t>(pos)]) {
      ++pos;
      continue;
    }
    const int p = next_input(pos);
    if (p >= n || !accepts(mask_[static_cast<std::size_t>(p)], ch)) return false;
    text[static_cast<std::size_t>(p)] = stored(mask_[static_cast<std::size_t>(p)], ch);
    pos = p + 1;
  }
  put(text, next_input(pos));
  return true;
}

void MaskEdit::focus_and_select() {
  set_focus();
  std::size_t first = 0;
  while (first < mask_.size()) {
    char m = mask_[first];
    if (m == '9' || m == 'A' || m == 'N' || m == '!' || is_digit(m) || is_letter(m)) break;
    ++first;
  }
  SendMessageW(hwnd(), EM_SETSEL, first, static_cast<LPARAM>(mask_.size()));
}

LRESULT CALLBACK MaskEdit::subclass_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                         DWORD_PTR ref) {
  auto* self = reinterpret_cast<MaskEdit*>(ref);
  switch (msg) {
    case WM_CHAR: {
      auto w = static_cast<wchar_t>(wp);
      if (w == L'\b') {
        int from = 0, to = 0;
        self->selection(from, to);
        if (from != to) {
          self->clear_range(from, to);
        } else {
          int q = from - 1;
          while (q >= 0 && !is_input(self->mask_[static_cast<std::size_t>(q)])) --q;
          if (q >= 0) self->clear_range(q, q + 1);
        }
        return 0;
      }
      if (w < 0x20) {
        // Copy, cut, paste and undo come back as their own messages, handled below.
        if (w == 0x03 || w == 0x16 || w == 0x18) return DefSubclassProc(h, msg, wp, lp);
        return 0;
      }
      // A character the mask or the code page refuses changes nothing, with the system's beep.
      char ch = to_1251(w);
      if (!ch || !self->type_char(ch)) beep();
      return 0;
    }
    case WM_KEYDOWN:
      if (clipboard_key(h, static_cast<unsigned>(wp))) return 0;  // through the mask, as Ctrl+V and Ctrl+X
      if (wp == VK_DELETE) {
        int from = 0, to = 0;
        self->selection(from, to);
        if (from == to) {
          int p = self->next_input(from);
          if (p < static_cast<int>(self->mask_.size())) self->clear_range(p, p + 1);
          SendMessageW(h, EM_SETSEL, static_cast<WPARAM>(from), from);
        } else {
          self->clear_range(from, to);
        }
        return 0;
      }
      break;
    case WM_SETTEXT: {
      std::string text = rt::from_wide(lp ? reinterpret_cast<const wchar_t*>(lp) : L"");
      return DefSubclassProc(h, msg, wp,
                             reinterpret_cast<LPARAM>(rt::to_wide(fit(self->mask_, text)).c_str()));
    }
    case WM_PASTE:
      if (!self->paste(clipboard_unicode(h))) beep();  // refused whole, the box as it was
      return 0;
    case WM_CUT:
      SendMessageW(h, WM_COPY, 0, 0);
      [[fallthrough]];
    case WM_CLEAR: {
      int from = 0, to = 0;
      self->selection(from, to);
      if (from != to) self->clear_range(from, to);
      return 0;
    }
    case EM_REPLACESEL: {
      std::string text = rt::from_wide(lp ? reinterpret_cast<const wchar_t*>(lp) : L"");
      self->type_text(text);
      return 0;
    }
    case WM_UNDO:
    case EM_UNDO:
      return 0;
    case WM_NCDESTROY:
      RemoveWindowSubclass(h, subclass_proc, 1);
      break;
    default:
      break;
  }
  return DefSubclassProc(h, msg, wp, lp);
}

}  // namespace kit
