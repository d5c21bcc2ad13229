// A grid over a list: a list view of rows of texts held by the grid itself (not bound to a
// table), one column per text, single selection of whole rows, no editing. Redrawing can be
// suspended while many rows are added. A double-click and Enter run handlers.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "kit/control.h"
#include "kit/label.h"

namespace kit {

struct GridColumn {
  std::string header;
  int width = 100;  // 0: a hidden column, which the user cannot widen
  Align align = Align::Left;
};

struct GridSpec {
  std::string name;
  int x = 0, y = 0, width = 0, height = 0;
  std::vector<GridColumn> columns;
  Font font;
  std::function<void()> on_double_click;
  std::function<void()> on_enter;
};

class Grid : public Control {
 public:
  Grid(Window& window, const GridSpec& def);
  void create() override;
  bool on_notify(NMHDR* hdr, LRESULT& result) override;
  bool pretranslate(MSG& msg) override;

  void clear();
  // A row at the end; texts beyond the columns are ignored, missing ones are empty.
  void add_row(const std::vector<std::string>& texts);
  // Suspends (false) or resumes (true) the redrawing of the grid; resuming repaints it.
  void set_redraw(bool on);
  int row_count() const;
  int selected_row() const;  // from 1; 0 when none
  void select(int row);      // from 1; 0 selects none
  std::string cell(int row, int column) const;  // from 1
  std::string header(int column) const;         // from 1
  int column_width(int column) const;           // from 1

 private:
  GridSpec spec_;
};

}  // namespace kit
