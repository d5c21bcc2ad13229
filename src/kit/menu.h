// The main menu of a window: named pop-ups and items with actions, owner-drawn in the colours of
// the menu theme (28 colours, as the program sets them at start-up).
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kit/style.h"
#include "kit/win.h"

namespace kit {

class Window;

struct MenuItemSpec {
  std::string caption;  // empty with separator
  std::string name;     // may be empty
  std::function<void()> action;
  bool separator = false;
};

struct PopupSpec {
  std::string caption;
  std::string name;
  std::vector<MenuItemSpec> items;
};

struct MenuSpec {
  std::vector<PopupSpec> popups;
};

// The colours of the owner-drawn menus, numbered from 1 as the program names them:
//  1, 2 menu-bar item background (top, bottom)     3 menu-bar item text
//  4 highlighted menu-bar item text                5 disabled menu-bar item text
//  6, 7 highlighted menu-bar item background       8 menu item text
//  9 highlighted menu item text                   10 disabled menu item text
// 11, 12 menu item background (left, right)       13, 14 highlighted menu item background
// 15, 16 disabled menu item background            17, 18 picture column (left, right)
// 19 separator line   20 second separator line    21-24 frame of the highlighted item
// 25-28 check marks.
using MenuColors = std::array<COLORREF, 28>;
MenuColors menu_colors();
void set_menu_colors(const MenuColors& colors);

constexpr int kMenuPictureColumn = 22;

class Menu {
 public:
  Menu(Window& window, const MenuSpec& def);
  ~Menu();
  HMENU handle() const { return bar_; }

  // The command of an item by its name, or by its caption when it has no name; a failure when
  // there is none.
  UINT command_id(std::string_view item_name) const;
  // Captions, for reading the menu: of a named pop-up or item.
  std::string caption(std::string_view name) const;
  // Every name (pop-ups and items) in menu order.
  std::vector<std::string> names() const;

  bool on_command(UINT id);
  bool on_measure_item(MEASUREITEMSTRUCT* mis);
  bool on_draw_item(DRAWITEMSTRUCT* dis);

 private:
  struct Item {
    std::string caption;
    std::string name;
    std::function<void()> action;
    bool separator = false;
    bool bar = false;
    UINT id = 0;
  };
  const Item* find(std::string_view name) const;

  Window& window_;
  HMENU bar_ = nullptr;
  std::vector<std::unique_ptr<Item>> items_;
};

// Paints the menu bar of the window with a solid colour, and also the background of all its
// pop-ups when `submenus` is true. The brush stays in use for the rest of the run.
void paint_menu_bar(HWND window, Color color, bool submenus);

}  // namespace kit
