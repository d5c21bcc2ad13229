/*
 * Wraps a drop-down-list combo box whose items are numbered from 1 in the kit and from 0 in the
 * window. Create fills the items and then chooses the spec's value. Values turn into that number
 * and back, and text values are matched against item texts.
 */
#include "kit/combo.h"

#include "rt/text.h"

namespace kit {

Combo::Combo(Window& window, const ComboSpec& def) : Control(window, def.name), spec_(def) {
  font_spec_ = def.font;
}

void Combo::create() {
  // A combo box's window height includes its dropped-down list, so the height given here is
  // drop_height.
  create_child(L"COMBOBOX", "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, spec_.x,
               spec_.y, spec_.width, spec_.drop_height);
  set_items(spec_.items);
  // Items have to be in place first: set_chosen checks the number against item_count.
  set_chosen(spec_.value);
}

void Combo::set_items(const std::vector<std::string>& items) {
  // Clearing first makes a second call replace the list rather than extend it; the choice is lost
  // with the old items.
  SendMessageW(hwnd(), CB_RESETCONTENT, 0, 0);
  for (const auto& s : items)
    SendMessageW(hwnd(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(rt::to_wide(s).c_str()));
}

bool Combo::on_command(WORD, WORD code) {
  if (code == CBN_SELCHANGE && spec_.on_change) {
    spec_.on_change();
    return true;
  }
  return false;
}

bool Combo::enter_moves_focus() const { return !dropped(); }
bool Combo::dropped() const { return SendMessageW(hwnd(), CB_GETDROPPEDSTATE, 0, 0) != FALSE; }

int Combo::chosen() const {
  LRESULT i = SendMessageW(hwnd(), CB_GETCURSEL, 0, 0);
  // CB_ERR means nothing is chosen and becomes 0; index 2 becomes item 3.
  return i == CB_ERR ? 0 : static_cast<int>(i) + 1;
}

void Combo::set_chosen(int n) {
  // Any number outside 1..count, 0 included, becomes index -1, which clears the choice; with 3
  // items, n = 5 chooses none.
  WPARAM index = (n >= 1 && n <= item_count()) ? static_cast<WPARAM>(n - 1) : static_cast<WPARAM>(-1);
  SendMessageW(hwnd(), CB_SETCURSEL, index, 0);
}

rt::Value Combo::value() const { return rt::Decimal::integer(chosen()); }

void Combo::set_value(const rt::Value& v) {
  if (rt::is_absent(v)) {
    set_chosen(0);
  } else if (auto* d = std::get_if<rt::Decimal>(&v)) {
    // A number that is no item's (0, negative, beyond the list, however large) chooses none.
    const auto n = d->rescaled(0).units();
    set_chosen(n >= 1 && n <= item_count() ? static_cast<int>(n) : 0);
  } else if (auto* s = std::get_if<std::string>(&v)) {
    int found = 0;
    // The loop stops at the first exact match, so duplicate texts choose the lowest number.
    for (int n = 1; n <= item_count() && !found; ++n)
      if (item(n) == *s) found = n;
    set_chosen(found);
  } else {
    refuse(v);
  }
}

int Combo::item_count() const { return static_cast<int>(SendMessageW(hwnd(), CB_GETCOUNT, 0, 0)); }

std::string Combo::item(int n) const {
  if (n < 1 || n > item_count()) return {};
  auto len = SendMessageW(hwnd(), CB_GETLBTEXTLEN, static_cast<WPARAM>(n - 1), 0);
  // One extra character leaves room for the terminating null that CB_GETLBTEXT writes; resize
  // trims it off.
  std::wstring w(static_cast<std::size_t>(len) + 1, L'\0');
  SendMessageW(hwnd(), CB_GETLBTEXT, static_cast<WPARAM>(n - 1), reinterpret_cast<LPARAM>(w.data()));
  w.resize(static_cast<std::size_t>(len));
  return rt::from_wide(w);
}

}  // namespace kit
