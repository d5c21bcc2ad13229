#include "kit/listview.h"

#include "kit/app.h"
#include "kit/text.h"

namespace kit::detail {

void set_list_look(HWND list) {
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
               LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_DOUBLEBUFFER);
}

void insert_list_column(HWND list, int index, const std::string& header, int width, Align align) {
  std::wstring text = wide(header);
  LVCOLUMNW col{};
  col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
  col.fmt = align == Align::Centre ? LVCFMT_CENTER : align == Align::Right ? LVCFMT_RIGHT : LVCFMT_LEFT;
  col.cx = width;
  col.pszText = text.data();
  col.iSubItem = index;
  SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&col));
}

int list_row_count(HWND list) { return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }

std::string list_cell(HWND list, int row, int sub_item) {
  wchar_t buf[1024] = {};
  LVITEMW it{};
  it.iSubItem = sub_item;
  it.pszText = buf;
  it.cchTextMax = 1024;
  SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it));
  return narrow(buf);
}

std::string list_header(HWND list, int column) {
  wchar_t buf[256] = {};
  LVCOLUMNW col{};
  col.mask = LVCF_TEXT;
  col.pszText = buf;
  col.cchTextMax = 256;
  SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&col));
  return narrow(buf);
}

int list_column_width(HWND list, int column) {
  return static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
}

bool from_list_header(HWND list, const NMHDR* hdr) {
  return hdr->hwndFrom == reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
}

bool take_enter(const MSG& msg, const std::function<void()>& on_enter) {
  if (msg.message != WM_KEYDOWN || msg.wParam != VK_RETURN) return false;
  if (on_enter) guarded(on_enter);
  return true;
}

void take_double_click(const std::function<void()>& on_double_click, LRESULT& result) {
  if (on_double_click) on_double_click();
  result = 0;
}

}  // namespace kit::detail
