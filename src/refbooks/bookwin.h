// What the book windows "WinOrg" and "WinKBKSHN" share: the tool bar, the white title strip,
// the browse over the book's table and, in pick mode, the hint; the editors' text limits.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "kit/kit.h"

namespace dbf {
class Table;
}

namespace refbooks {

struct BookDef {
  std::string window;  // "WinOrg", "WinKBKSHN"
  int width = 0, height = 0;
  int browse_height = 0;
  std::string title;  // the title strip's text
  std::string alias;  // the browse's table
  std::vector<kit::BrowseColumn> columns;
  std::vector<kit::ToolButtonSpec> buttons;
  bool pick = false;               // pick mode: the hint, and a double-click or Enter picks
  std::function<void()> on_pick;   // runs in pick mode, before the window closes
};

// Builds the book's window, centres it on the screen and runs it until it is closed.
void show_book(const BookDef& def);

// Reads the book's browse again, when the window is open.
void refresh_book(const std::string& window);

// Once the record-input dialog is up, caps the text its rows take: (row, characters).
void limit_dialog_rows(std::vector<std::pair<int, int>> limits);
// A character field's width.
int field_width(dbf::Table& t, const std::string& field);

}  // namespace refbooks
