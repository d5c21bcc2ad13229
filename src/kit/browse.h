// A browse over a table: a virtual list view that reads only the rows it shows. Rows are the
// table's visible records in its current order; the highlighted row is the table's current
// record. The table is found by its alias at every use, so the browse follows a table that was
// closed and opened again (another base).
#pragma once
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "kit/control.h"
#include "kit/label.h"

namespace dbf {
class Table;
}

namespace kit {

struct BrowseColumn {
  std::string header;
  int width = 100;
  std::string field;
  Align align = Align::Left;
};

struct BrowseSpec {
  std::string name;
  int x = 0, y = 0, width = 0, height = 0;
  std::string alias;
  std::vector<BrowseColumn> columns;
  Font font;
  std::vector<std::function<void()>> on_header_click;  // per column; may be shorter
  std::function<void()> on_double_click;
  std::function<void()> on_enter;
};

class Browse : public Control {
 public:
  Browse(Window& window, const BrowseSpec& def);
  void create() override;
  // Reads the rows again from the table as it now stands, in its current order, and highlights
  // the row of the table's current record (the first row when the table stands on no visible
  // record, which then becomes current).
  void refresh() override;
  bool on_notify(NMHDR* hdr, LRESULT& result) override;
  bool pretranslate(MSG& msg) override;

  int row_count() const;
  int highlighted_row() const;  // from 1; 0 when none
  // The text of a cell as shown (row and column from 1).
  std::string cell(int row, int column);
  const std::vector<BrowseColumn>& columns() const { return spec_.columns; }
  std::string header(int column) const;  // from 1, as the list view holds it
  int column_width(int column) const;    // from 1

  // A field's value as a cell shows it.
  static std::string cell_text(dbf::Table& table, const std::string& field);

 private:
  dbf::Table* table() const;
  const std::vector<std::wstring>& row_texts(int row);  // row from 0
  void highlight(int row);                             // row from 0
  int selected_row() const;                            // from 0; -1 when none
  void rehighlight();  // the row of the table's current record, when it is a visible one
  // Before the list view moves the highlight itself (a key, a click on another row), the row that
  // has it loses it, so that the list view finds no row to clear: in owner-data mode it would
  // look at every row for one. `move` is the list view's own handling of the message; when it
  // moved nothing (Up on the first row), the row gets its highlight back.
  LRESULT unhighlight_around(const std::function<LRESULT()>& move);
  static LRESULT CALLBACK subclass_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR ref);

  BrowseSpec spec_;
  std::unordered_map<int, std::vector<std::wstring>> cache_;
  bool syncing_ = false;
  int last_ = -1;  // the row highlighted last (from 0), where the highlight is looked for first
};

}  // namespace kit
