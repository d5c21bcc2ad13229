#include "kit/numedit.h"

#include <algorithm>

#include "kit/app.h"
#include "kit/text.h"
#include "kit/window.h"
#include "rt/text.h"

namespace kit {

namespace {

std::size_t whole_digits(std::string_view t) {
  std::size_t n = 0;
  for (char c : t) {
    if (c == '.') break;
    if (c >= '0' && c <= '9') ++n;
  }
  return n;
}

// A number pasted as a bank statement or a spreadsheet writes it: the blanks, no-break spaces,
// tabs and line breaks around it dropped (pasted_line), a blank or a no-break space between groups
// of three digits of the whole part dropped, a comma taken as the point. A separator anywhere else stays, so that the
// box refuses the text. The result is Windows-1251, for the box's own rules to judge.
std::string pasted_number(std::wstring_view clip) {
  const std::wstring t = pasted_line(clip);  // no-break spaces made blanks
  const auto separator = [](wchar_t c) { return c == L' '; };
  const auto digit = [](wchar_t c) { return c >= L'0' && c <= L'9'; };
  const std::size_t whole_end = std::min(t.find_first_of(L".,"), t.size());
  // The whole part in groups: the first of one to three digits, each after a separator of three.
  bool grouped = false, groups_ok = true;
  std::size_t run = 0, groups = 1;
  for (std::size_t i = 0; i < whole_end; ++i) {
    if (separator(t[i])) {
      grouped = true;
      if (run == 0 || run > 3 || (groups > 1 && run != 3)) groups_ok = false;
      ++groups;
      run = 0;
    } else if (digit(t[i])) {
      ++run;
    } else {
      groups_ok = false;
    }
  }
  if (grouped && (run != 3 || !groups_ok)) groups_ok = false;
  std::wstring out;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (i < whole_end && grouped && groups_ok && separator(t[i])) continue;
    out += t[i] == L',' ? L'.' : t[i];
  }
  return rt::from_wide(out);
}

}  // namespace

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
  take_width_of(spec_.value.rescaled(decimals_).text(decimals_));
}

void NumericBox::create() {
  HWND h = create_child(L"EDIT", spec_.value.rescaled(decimals_).text(decimals_),
                        WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | ES_RIGHT, WS_EX_CLIENTEDGE, spec_.x, spec_.y,
                        spec_.width, spec_.height);
  SetWindowSubclass(h, subclass_proc, 1, reinterpret_cast<DWORD_PTR>(this));
}

void NumericBox::take_width_of(std::string_view shown) {
  whole_cap_ = std::max(int_digits_, static_cast<int>(whole_digits(shown)));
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
  return before <= whole_cap_ && after <= decimals_;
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
  if (shown != text()) show(shown);
}

void NumericBox::focus_and_select() {
  set_focus();
  SendMessageW(hwnd(), EM_SETSEL, 0, -1);
}

void NumericBox::selection(std::size_t& from, std::size_t& to) const {
  DWORD a = 0, b = 0;
  SendMessageW(hwnd(), EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  from = std::min<std::size_t>(a, b);
  to = std::max<std::size_t>(a, b);
}

bool NumericBox::commit(std::string candidate, std::size_t caret) {
  // A calculator shows no leading zeros: "05" is 5, "0" and "0.5" stay.
  std::size_t whole_end = std::min(candidate.find('.'), candidate.size());
  std::size_t zeros = 0;
  while (zeros + 1 < whole_end && candidate[zeros] == '0') ++zeros;
  candidate.erase(0, zeros);
  caret -= std::min(caret, zeros);
  if (!admissible(candidate)) return false;
  std::string before = text();
  if (candidate != before) {
    std::size_t a = 0, b = 0;
    selection(a, b);
    undo_ = Shown{std::move(before), a, b};
    show(candidate);
  }
  SendMessageW(hwnd(), EM_SETSEL, caret, static_cast<LPARAM>(caret));
  return true;
}

void NumericBox::show(const std::string& t) {
  // Through the edit control's own replace, so that the control knows there is a change to undo:
  // its context menu offers "undo" by that, and sends it back here as WM_UNDO.
  DefSubclassProc(hwnd(), EM_SETSEL, 0, -1);
  DefSubclassProc(hwnd(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(rt::to_wide(t).c_str()));
}

std::optional<NumericBox::Shown> NumericBox::replaced(std::string_view with) const {
  std::size_t a = 0, b = 0;
  selection(a, b);
  std::string t = text();
  a = std::min(a, t.size());
  b = std::min(b, t.size());
  std::string put(with);
  // A selection over the point with decimals after it: its digits go, the point stays, so that
  // the decimals are not joined to the whole part.
  const std::size_t point = t.find('.');
  std::string candidate = point != std::string::npos && a <= point && point < b && b < t.size() &&
                                  put.find('.') == std::string::npos
                              ? t.substr(0, a) + put + "." + t.substr(b)
                              : t.substr(0, a) + put + t.substr(b);
  // Deleting or cutting a selection of nothing but the kept point would remove nothing.
  if (a < b && put.empty() && candidate == t) return std::nullopt;
  return Shown{std::move(candidate), a + put.size(), a + put.size()};
}

bool NumericBox::replace_selection(std::string_view with) {
  auto r = replaced(with);
  return r && commit(std::move(r->text), r->from);
}

void NumericBox::undo() {
  if (!undo_) return;
  Shown back = std::move(*undo_);
  std::size_t a = 0, b = 0;
  selection(a, b);
  undo_ = Shown{text(), a, b};  // a second undo takes the change back again, as in every edit box
  show(back.text);
  SendMessageW(hwnd(), EM_SETSEL, back.from, static_cast<LPARAM>(back.to));
}

void NumericBox::type_digit(char digit) {
  std::size_t a = 0, b = 0;
  selection(a, b);
  std::string t = text();
  const std::size_t point = t.find('.');
  // The decimals all typed: a digit typed among them takes the place of the next one.
  if (a == b && point != std::string::npos && a > point && a < t.size() &&
      static_cast<int>(t.size() - point - 1) >= decimals_)
    SendMessageW(hwnd(), EM_SETSEL, a, static_cast<LPARAM>(a + 1));
  if (!replace_selection(std::string_view(&digit, 1))) beep();
}

void NumericBox::type_point() {
  std::size_t a = 0, b = 0;
  selection(a, b);
  std::string t = text();
  const std::size_t point = t.find('.');
  if (decimals_ > 0 && point != std::string::npos && !(point >= a && point < b)) {
    // The point is there already: the decimals come next, selected to be typed over.
    SendMessageW(hwnd(), EM_SETSEL, point + 1, static_cast<LPARAM>(t.size()));
    return;
  }
  if (!replace_selection(".")) beep();
}

void NumericBox::erase(bool backward) {
  std::size_t a = 0, b = 0;
  selection(a, b);
  std::string t = text();
  if (a == b) {
    if (backward ? a == 0 : a >= t.size()) return;  // nothing there to erase
    std::size_t at = backward ? a - 1 : a;
    // The point with decimals after it is stepped over: erasing it would multiply the number.
    if (t[at] == '.' && at + 1 < t.size()) {
      std::size_t caret = backward ? at : at + 1;
      SendMessageW(hwnd(), EM_SETSEL, caret, static_cast<LPARAM>(caret));
      return;
    }
    a = at;
    b = at + 1;
    if (!commit(t.substr(0, a) + t.substr(b), a)) beep();
    return;
  }
  if (!replace_selection("")) beep();
}

LRESULT CALLBACK NumericBox::subclass_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
  auto* self = reinterpret_cast<NumericBox*>(ref);
  switch (msg) {
    case WM_CHAR: {
      auto w = static_cast<wchar_t>(wp);
      if (w == L'\b') {
        self->erase(true);
        return 0;
      }
      if (w == 0x03 || w == 0x16 || w == 0x18) return DefSubclassProc(h, msg, wp, lp);
      if (w == 0x1A) {  // Ctrl+Z
        self->undo();
        return 0;
      }
      if (w < 0x20) return 0;  // other control keys type nothing
      if (w >= L'0' && w <= L'9')
        self->type_digit(static_cast<char>(w));
      else if (w == L'.' || w == L',')
        self->type_point();
      else
        beep();
      return 0;
    }
    case WM_KEYDOWN:
      if (clipboard_key(h, static_cast<unsigned>(wp))) return 0;  // by the box's own rules
      if (wp == VK_DELETE) {
        self->erase(false);
        return 0;
      }
      break;
    case WM_SYSKEYDOWN:
      if (wp == VK_BACK && (lp & (1 << 29))) {  // Alt+Backspace undoes, as in every edit box
        self->undo();
        return 0;
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // A click into the box from elsewhere selects the number, as a key does; a click into the
      // box that has the focus places the caret.
      if (GetFocus() != h) {
        SetFocus(h);
        return 0;
      }
      break;
    case WM_SETFOCUS: {
      LRESULT r = DefSubclassProc(h, msg, wp, lp);
      SendMessageW(h, EM_SETSEL, 0, -1);
      return r;
    }
    case WM_PASTE: {
      std::wstring pasted = clipboard_unicode(h);
      if (pasted.empty()) return 0;
      std::string t = pasted_number(pasted);
      if (t.empty() || !self->replace_selection(t)) beep();  // refused whole
      return 0;
    }
    case WM_CUT:
      // A cut that would remove nothing copies nothing either, with the beep, as Delete there.
      if (!self->replaced("")) {
        beep();
        return 0;
      }
      SendMessageW(h, WM_COPY, 0, 0);
      [[fallthrough]];
    case WM_CLEAR:
      if (!self->replace_selection("")) beep();
      return 0;
    case WM_UNDO:
    case EM_UNDO:
      self->undo();
      return 1;
    case EM_CANUNDO:
      return self->undo_ ? 1 : 0;
    case EM_EMPTYUNDOBUFFER:
      self->undo_.reset();
      return 0;
    case WM_SETTEXT: {
      // A text set from outside is shown as the number it spells, with the mask's decimals; a
      // number wider than the mask stays editable.
      std::string t = rt::from_wide(lp ? reinterpret_cast<const wchar_t*>(lp) : L"");
      auto d = rt::Decimal::parse(t);
      std::string shown = (d ? *d : rt::Decimal()).rescaled(self->decimals_).text(self->decimals_);
      self->take_width_of(shown);
      self->undo_.reset();  // as in every edit box, a text set from outside cannot be undone
      return DefSubclassProc(h, msg, wp, reinterpret_cast<LPARAM>(rt::to_wide(shown).c_str()));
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
