// The list-view plumbing that the browse (browse.h) and the grid (grid.h) share; the program does
// not see it. Rows, columns and sub-items are counted from 0 here, as the list view counts them.
#pragma once
#include <functional>
#include <string>

#include "kit/label.h"
#include "kit/win.h"

namespace kit::detail {

// The look of every list of the program: whole rows highlighted, grid lines, drawn without flicker.
void set_list_look(HWND list);
// A column at `index`, which is also its sub-item, with its header, width and alignment.
void insert_list_column(HWND list, int index, const std::string& header, int width, Align align);

int list_row_count(HWND list);
// A cell's text as the list view gives it, as it does for painting (up to 1023 characters).
std::string list_cell(HWND list, int row, int sub_item);
std::string list_header(HWND list, int column);
int list_column_width(HWND list, int column);
// Enter on a list runs the list's action (guarded, as a click's would be) and goes no further, so
// that the dialog around the list does not take it as its default button; any other message is
// left to the list (false).
bool take_enter(const MSG& msg, const std::function<void()>& on_enter);
// The notifications that a browse and a grid answer alike. A drag of a hidden column's divider in
// the column header, or a double click on it, is refused, so that the column keeps its zero width
// (`hidden` says which columns, counted from 0, are hidden); a double click on the list runs the
// list's action. True when `hdr` was one of these and `result` holds the answer.
bool take_list_notify(HWND list, NMHDR* hdr, const std::function<bool(int column)>& hidden,
                      const std::function<void()>& on_double_click, LRESULT& result);

}  // namespace kit::detail
