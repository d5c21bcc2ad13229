/*
 * Wraps a report-mode list view whose rows are plain texts. create() makes it, applies the shared
 * list look and inserts the spec's columns. add_row inserts an item for column 0 and sets the
 * other columns as sub-item texts. Public row and column numbers start at 1, and each call
 * converts them to the list view's 0-based indexes. Notifications and Enter go to the shared list
 * helpers with the spec's handlers.
 */
#include "kit/grid.h"

#include "kit/listview.h"
#include "rt/text.h"

namespace kit {

Grid::Grid(Window& window, const GridSpec& def) : Control(window, def.name), spec_(def) {
  font_spec_ = def.font;
}

void Grid::create() {
  HWND h = create_child(WC_LISTVIEWW, "",
                        WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL |
                            LVS_SHOWSELALWAYS | LVS_NOSORTHEADER,
                        0, spec_.x, spec_.y, spec_.width, spec_.height);
  detail::set_list_look(h);
  for (std::size_t i = 0; i < spec_.columns.size(); ++i) {
    const GridColumn& c = spec_.columns[i];
    detail::insert_list_column(h, static_cast<int>(i), c.header, c.width, c.align);
  }
}

void Grid::clear() { SendMessageW(hwnd(), LVM_DELETEALLITEMS, 0, 0); }

void Grid::add_row(const std::vector<std::string>& texts) {
  // The new row's index is the current count, so it lands after the last row: with 3 rows it gets
  // index 3, shown as row 4.
  const int row = row_count();
  for (std::size_t i = 0; i < spec_.columns.size(); ++i) {
    std::wstring text = i < texts.size() ? rt::to_wide(texts[i]) : std::wstring();
    LVITEMW it{};
    it.mask = LVIF_TEXT;
    it.iItem = row;
    it.iSubItem = static_cast<int>(i);
    it.pszText = text.data();
    // The first column inserts the item. Later columns set sub-item texts on that same index,
    // which needs the item to exist first.
    SendMessageW(hwnd(), i == 0 ? LVM_INSERTITEMW : LVM_SETITEMTEXTW, i == 0 ? 0 : static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&it));
  }
}

void Grid::set_redraw(bool on) {
  SendMessageW(hwnd(), WM_SETREDRAW, on ? TRUE : FALSE, 0);
  if (on) InvalidateRect(hwnd(), nullptr, TRUE);
}

int Grid::row_count() const { return detail::list_row_count(hwnd()); }

int Grid::selected_row() const {
  // Searching from -1 finds the first selected item, or gives -1 when none is selected. Adding 1
  // turns this into the 1-based row or 0.
  return static_cast<int>(SendMessageW(hwnd(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)) + 1;
}

void Grid::select(int row) {
  LVITEMW clear{};
  clear.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  // Index -1 applies the zero state to every item, clearing all selection and focus first. An
  // out-of-range row then leaves nothing selected.
  SendMessageW(hwnd(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&clear));
  if (row < 1 || row > row_count()) return;
  LVITEMW it{};
  it.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  it.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(hwnd(), LVM_SETITEMSTATE, static_cast<WPARAM>(row - 1), reinterpret_cast<LPARAM>(&it));
  SendMessageW(hwnd(), LVM_ENSUREVISIBLE, static_cast<WPARAM>(row - 1), FALSE);
}

std::string Grid::cell(int row, int column) const { return detail::list_cell(hwnd(), row - 1, column - 1); }

std::string Grid::header(int column) const { return detail::list_header(hwnd(), column - 1); }

int Grid::column_width(int column) const { return detail::list_column_width(hwnd(), column - 1); }

bool Grid::on_notify(NMHDR* hdr, LRESULT& result) {
  // A column defined with no width stays hidden.
  auto hidden = [this](int column) {
    return column >= 0 && column < static_cast<int>(spec_.columns.size()) &&
           spec_.columns[static_cast<std::size_t>(column)].width == 0;
  };
  return detail::take_list_notify(hwnd(), hdr, hidden, spec_.on_double_click, result);
}

bool Grid::pretranslate(MSG& msg) { return detail::take_enter(msg, spec_.on_enter); }

}  // namespace kit
