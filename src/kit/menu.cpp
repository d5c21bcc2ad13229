/*
 * Builds a window's menu bar from a MenuSpec with every item owner-drawn. Each item's Item, owned
 * by items_, is the menu item's data, so measuring and drawing find it from the message alone, and
 * command IDs lead back to actions. Painting takes its colours from one table shared by all menus,
 * which set_menu_colors replaces for every later paint.
 */
#include "kit/menu.h"

#include "kit/window.h"
#include "rt/failure.h"
#include "rt/text.h"

namespace kit {

namespace {

// Entries are addressed 1 to 28 through col, as the numbers beside them show.
MenuColors& theme() {
  static MenuColors c = {
      RGB(255, 255, 255), RGB(240, 240, 240),  // 1, 2
      RGB(0, 0, 0),       RGB(255, 255, 255),  // 3, 4
      RGB(164, 164, 164),                      // 5
      RGB(49, 106, 197),  RGB(49, 106, 197),   // 6, 7
      RGB(0, 0, 0),       RGB(255, 255, 255),  // 8, 9
      RGB(164, 164, 164),                      // 10
      RGB(255, 255, 255), RGB(255, 255, 255),  // 11, 12
      RGB(49, 106, 197),  RGB(49, 106, 197),   // 13, 14
      RGB(255, 255, 255), RGB(255, 255, 255),  // 15, 16
      RGB(224, 224, 224), RGB(255, 255, 255),  // 17, 18
      RGB(168, 169, 163), RGB(255, 255, 255),  // 19, 20
      RGB(10, 36, 106),   RGB(10, 36, 106),   RGB(10, 36, 106), RGB(10, 36, 106),  // 21-24
      RGB(0, 0, 0),       RGB(255, 255, 255), RGB(0, 0, 0),     RGB(255, 255, 255),  // 25-28
  };
  return c;
}

COLORREF col(int n) { return theme()[static_cast<std::size_t>(n - 1)]; }

// Linear blend per channel: step i of n runs from a at i = 0 to b at i = n - 1; red 0 to 200 over
// n = 5 gives 100 at i = 2. An n of 1 or less returns a, which avoids dividing by zero.
COLORREF mix(COLORREF a, COLORREF b, int i, int n) {
  if (n <= 1) return a;
  auto m = [&](int x, int y) { return x + (y - x) * i / (n - 1); };
  return RGB(m(GetRValue(a), GetRValue(b)), m(GetGValue(a), GetGValue(b)),
             m(GetBValue(a), GetBValue(b)));
}

// ETO_OPAQUE with no text fills the rectangle in the background colour without a brush; it leaves
// that colour set on the DC, which on_draw_item undoes with RestoreDC.
void fill(HDC dc, const RECT& r, COLORREF c) {
  SetBkColor(dc, c);
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

// A gradient from a to b, left to right (horizontal) or top to bottom.
void gradient(HDC dc, const RECT& r, COLORREF a, COLORREF b, bool horizontal) {
  if (a == b) {
    fill(dc, r, a);
    return;
  }
  // One strip one pixel wide or high per step, each a single fill; an empty rectangle draws
  // nothing.
  int n = horizontal ? r.right - r.left : r.bottom - r.top;
  for (int i = 0; i < n; ++i) {
    RECT s = horizontal ? RECT{r.left + i, r.top, r.left + i + 1, r.bottom}
                        : RECT{r.left, r.top + i, r.right, r.top + i + 1};
    fill(dc, s, mix(a, b, i, n));
  }
}

// A one-pixel border drawn edge by edge in colours 21 to 24; the corners are painted twice, the
// later edge winning.
void frame(HDC dc, const RECT& r) {
  fill(dc, RECT{r.left, r.top, r.right, r.top + 1}, col(21));
  fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, col(22));
  fill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, col(23));
  fill(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, col(24));
}

// Created once from the system's menu font and shared by measuring and drawing for the rest of the
// run.
HFONT menu_font() {
  static HFONT f = [] {
    NONCLIENTMETRICSW m{};
    m.cbSize = sizeof m;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0);
    return CreateFontIndirectW(&m.lfMenuFont);
  }();
  return f;
}

}  // namespace

MenuColors menu_colors() { return theme(); }
void set_menu_colors(const MenuColors& c) { theme() = c; }

// Command IDs run from 1000 upward in spec order across all popups; separators take 0 and use no
// ID. Items are held by unique_ptr, so the pointers stored as item data stay valid as items_
// grows. Each popup's items enter items_ before its bar head.
Menu::Menu(Window& window, const MenuSpec& def) : window_(window) {
  bar_ = CreateMenu();
  UINT next_id = 1000;
  for (const PopupSpec& p : def.popups) {
    HMENU popup = CreatePopupMenu();
    for (const MenuItemSpec& is : p.items) {
      auto item = std::make_unique<Item>();
      item->caption = is.caption;
      item->name = is.name;
      item->action = is.action;
      item->separator = is.separator;
      item->id = is.separator ? 0 : next_id++;
      MENUITEMINFOW mi{};
      mi.cbSize = sizeof mi;
      mi.fMask = MIIM_FTYPE | MIIM_ID | MIIM_DATA;
      mi.fType = MFT_OWNERDRAW | (is.separator ? MFT_SEPARATOR : 0);
      mi.wID = item->id;
      mi.dwItemData = reinterpret_cast<ULONG_PTR>(item.get());
      InsertMenuItemW(popup, GetMenuItemCount(popup), TRUE, &mi);
      items_.push_back(std::move(item));
    }
    auto head = std::make_unique<Item>();
    head->caption = p.caption;
    head->name = p.name;
    head->bar = true;
    MENUITEMINFOW mi{};
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_FTYPE | MIIM_SUBMENU | MIIM_DATA | MIIM_STRING;
    mi.fType = MFT_OWNERDRAW;
    mi.hSubMenu = popup;
    mi.dwItemData = reinterpret_cast<ULONG_PTR>(head.get());
    // The wide string must outlive InsertMenuItemW, which reads it during the call.
    std::wstring text = rt::to_wide(p.caption);
    mi.dwTypeData = text.data();
    InsertMenuItemW(bar_, GetMenuItemCount(bar_), TRUE, &mi);
    items_.push_back(std::move(head));
  }
}

Menu::~Menu() {
  if (bar_ && IsMenu(bar_)) {
    // The bar is detached from the window first, so the window is not left holding a destroyed
    // menu; destroying the bar also destroys its popups.
    if (window_.hwnd() && GetMenu(window_.hwnd()) == bar_) SetMenu(window_.hwnd(), nullptr);
    DestroyMenu(bar_);
  }
}

// Names are compared ignoring ASCII case and take precedence over captions, which must match
// exactly; the first match in items_ wins.
const Menu::Item* Menu::find(std::string_view name) const {
  for (auto& i : items_)
    if (!i->name.empty() && rt::iequal_ascii(i->name, name)) return i.get();
  // Items without a name are found by their caption.
  for (auto& i : items_)
    if (!i->separator && i->caption == name) return i.get();
  return nullptr;
}

UINT Menu::command_id(std::string_view item_name) const {
  const Item* i = find(item_name);
  // Bar heads and separators carry no command, so asking for their ID fails like an unknown name.
  if (!i || i->bar || i->separator)
    throw rt::Failure("Menu item \"" + std::string(item_name) + "\" is not defined");
  return i->id;
}

std::string Menu::caption(std::string_view name) const {
  const Item* i = find(name);
  if (!i) throw rt::Failure("Menu item \"" + std::string(name) + "\" is not defined");
  return i->caption;
}

std::vector<std::string> Menu::names() const {
  std::vector<std::string> n;
  for (auto& i : items_)
    if (!i->name.empty()) n.push_back(i->name);
  return n;
}

// True means the ID belongs to this menu even when its item has no action, so the command is taken
// either way.
bool Menu::on_command(UINT id) {
  for (auto& i : items_) {
    if (!i->bar && !i->separator && i->id == id) {
      if (i->action) i->action();
      return true;
    }
  }
  return false;
}

bool Menu::on_measure_item(MEASUREITEMSTRUCT* mis) {
  auto* item = reinterpret_cast<Item*>(mis->itemData);
  // Item data that is null marks an item this menu did not create, which is left to the default
  // handling.
  if (!item) return false;
  if (item->separator) {
    mis->itemWidth = 10;
    mis->itemHeight = 5;
    return true;
  }
  // Text is measured with the menu font selected into the window's DC, then the DC is released.
  HDC dc = GetDC(window_.hwnd());
  HGDIOBJ old = SelectObject(dc, menu_font());
  std::wstring w = rt::to_wide(item->caption);
  SIZE sz{};
  GetTextExtentPoint32W(dc, w.c_str(), static_cast<int>(w.size()), &sz);
  SelectObject(dc, old);
  ReleaseDC(window_.hwnd(), dc);
  if (item->bar) {
    mis->itemWidth = static_cast<UINT>(sz.cx + 4);
    mis->itemHeight = static_cast<UINT>(GetSystemMetrics(SM_CYMENU));
  } else {
    mis->itemWidth = static_cast<UINT>(kMenuPictureColumn + 8 + sz.cx + 24);
    mis->itemHeight = static_cast<UINT>(std::max<LONG>(sz.cy + 6, 20));
  }
  return true;
}

bool Menu::on_draw_item(DRAWITEMSTRUCT* dis) {
  auto* item = reinterpret_cast<Item*>(dis->itemData);
  if (!item) return false;
  HDC dc = dis->hDC;
  RECT r = dis->rcItem;
  // A hot-tracked bar item is drawn as selected.
  bool selected = (dis->itemState & (ODS_SELECTED | ODS_HOTLIGHT)) != 0;
  bool disabled = (dis->itemState & (ODS_DISABLED | ODS_GRAYED)) != 0;
  // Font, background mode and colours changed below are all undone by RestoreDC.
  int saved = SaveDC(dc);
  SelectObject(dc, menu_font());
  SetBkMode(dc, TRANSPARENT);
  std::wstring text = rt::to_wide(item->caption);
  if (item->bar) {
    if (selected && !disabled) {
      gradient(dc, r, col(6), col(7), false);
      frame(dc, r);
      SetTextColor(dc, col(4));
    } else {
      gradient(dc, r, col(1), col(2), false);
      SetTextColor(dc, disabled ? col(5) : col(3));
    }
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  } else {
    RECT pic{r.left, r.top, r.left + kMenuPictureColumn, r.bottom};
    RECT rest{pic.right, r.top, r.right, r.bottom};
    if (item->separator) {
      gradient(dc, pic, col(17), col(18), true);
      gradient(dc, rest, col(11), col(12), true);
      // Two one-pixel lines at the middle: top 0, bottom 5 puts them on rows 1 and 2.
      int y = (r.top + r.bottom) / 2 - 1;
      fill(dc, RECT{rest.left + 4, y, r.right - 2, y + 1}, col(19));
      fill(dc, RECT{rest.left + 4, y + 1, r.right - 2, y + 2}, col(20));
    } else if (selected && !disabled) {
      gradient(dc, r, col(13), col(14), false);
      frame(dc, r);
      SetTextColor(dc, col(9));
    } else {
      gradient(dc, pic, col(17), col(18), true);
      gradient(dc, rest, disabled ? col(15) : col(11), disabled ? col(16) : col(12), true);
      SetTextColor(dc, disabled ? col(10) : col(8));
    }
    if (!item->separator) {
      // The text begins 8 pixels past the picture column, the gap that on_measure_item allows for.
      RECT tr{rest.left + 8, r.top, r.right - 4, r.bottom};
      DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &tr,
                DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
  }
  RestoreDC(dc, saved);
  return true;
}

// Sets the bar's background, and its popups' when submenus is true, then redraws the bar; a window
// without a menu is left alone.
void paint_menu_bar(HWND hwnd, Color color, bool submenus) {
  HMENU bar = GetMenu(hwnd);
  if (!bar) return;
  MENUINFO mi{};
  mi.cbSize = sizeof mi;
  mi.fMask = MIM_BACKGROUND | (submenus ? MIM_APPLYTOSUBMENUS : 0);
  mi.hbrBack = CreateSolidBrush(colorref(color));  // kept for the rest of the run
  SetMenuInfo(bar, &mi);
  DrawMenuBar(hwnd);
}

}  // namespace kit
