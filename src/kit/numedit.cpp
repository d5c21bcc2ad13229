#include "kit/numedit.h"

#include "kit/text.h"
#include "kit/window.h"

namespace kit {

NumericBox::NumericBox(Window& window, const NumericBoxSpec& def)
    : Control(window, def.name), spec_(def) {
  font_spec_ = def.font;
  auto point = def.mask.find('.');
  std::string whole = def.mask.substr(0, point);
  for (char c : whole)
    if (c == '9') ++int_digits_;
  if (point != std::string::npos)
    for (char c : def.mask.substr(point + 1))
      if (c == '9') ++decimals_;
}

void NumericBox::create() {
  HWND h = create_child(L"EDIT", spec_.value.text(decimals_), WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | ES_RIGHT,
                        WS_EX_CLIENTEDGE, spec_.x, spec_.y, spec_.width, spec_.height);
  SetWindowSubclass(h, subclass_proc, 1, reinterpret_cast<DWORD_PTR>(this));
}

bool NumericBox::admissible(std::string_view t) const {
  int before = 0, after = 0;
  bool point = false;
  for (char c : t) {
    if (c == '.') {
      if (point || decimals_ == 0) return false;
      point = true;
    } else if (c >= '0' && c <= '9') {
      (point ? after : before)++;
    } else {
      return false;
    }
  }
  return before <= int_digits_ && after <= decimals_;
}

rt::Decimal NumericBox::number() const {
  auto d = rt::Decimal::parse(text());
  return (d ? *d : rt::Decimal()).rescaled(decimals_);
}

void NumericBox::set_value(const rt::Value& v) {
  if (rt::is_absent(v))
    set_number(rt::Decimal{});
  else if (auto* d = std::get_if<rt::Decimal>(&v))
    set_number(*d);
  else
    refuse(v);
}

void NumericBox::set_number(const rt::Decimal& v) { set_text(v.rescaled(decimals_).text(decimals_)); }

void NumericBox::reformat() {
  std::string shown = number().text(decimals_);
  if (shown != text()) DefSubclassProc(hwnd(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide(shown).c_str()));
}

void NumericBox::focus_and_select() {
  set_focus();
  SendMessageW(hwnd(), EM_SETSEL, 0, -1);
}

void NumericBox::replace_selection(std::string_view with) {
  DWORD a = 0, b = 0;
  SendMessageW(hwnd(), EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  std::string t = text();
  std::string candidate = t.substr(0, a) + std::string(with) + t.substr(b);
  if (!admissible(candidate)) return;  // refused: nothing changes
  DefSubclassProc(hwnd(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide(candidate).c_str()));
  auto caret = static_cast<WPARAM>(a + with.size());
  SendMessageW(hwnd(), EM_SETSEL, caret, static_cast<LPARAM>(caret));
}

LRESULT CALLBACK NumericBox::subclass_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
  auto* self = reinterpret_cast<NumericBox*>(ref);
  switch (msg) {
    case WM_CHAR: {
      auto w = static_cast<wchar_t>(wp);
      if (w == L'\b') {
        DWORD a = 0, b = 0;
        SendMessageW(h, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
        if (a == b && a > 0) SendMessageW(h, EM_SETSEL, a - 1, b);
        self->replace_selection("");
        return 0;
      }
      if (w == 0x03 || w == 0x16 || w == 0x18) return DefSubclassProc(h, msg, wp, lp);
      if (w == L',') w = L'.';
      if ((w >= L'0' && w <= L'9') || w == L'.') {
        char c = static_cast<char>(w);
        self->replace_selection(std::string_view(&c, 1));
      }
      return 0;
    }
    case WM_KEYDOWN:
      if (wp == VK_DELETE) {
        DWORD a = 0, b = 0;
        SendMessageW(h, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
        if (a == b) SendMessageW(h, EM_SETSEL, a, b + 1);
        self->replace_selection("");
        return 0;
      }
      break;
    case WM_PASTE: {
      std::string t = clipboard_text(h);
      for (char& c : t)
        if (c == ',') c = '.';
      self->replace_selection(t);
      return 0;
    }
    case WM_CUT:
      SendMessageW(h, WM_COPY, 0, 0);
      [[fallthrough]];
    case WM_CLEAR:
      self->replace_selection("");
      return 0;
    case WM_UNDO:
    case EM_UNDO:
      return 0;
    case WM_SETTEXT: {
      // A text set from outside is shown as the number it spells, with the mask's decimals.
      std::string t = narrow(lp ? reinterpret_cast<const wchar_t*>(lp) : L"");
      auto d = rt::Decimal::parse(t);
      std::string shown = (d ? *d : rt::Decimal()).rescaled(self->decimals_).text(self->decimals_);
      return DefSubclassProc(h, msg, wp, reinterpret_cast<LPARAM>(wide(shown).c_str()));
    }
    case WM_KILLFOCUS:
      self->reformat();
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(h, subclass_proc, 1);
      break;
    default:
      break;
  }
  return DefSubclassProc(h, msg, wp, lp);
}

}  // namespace kit
