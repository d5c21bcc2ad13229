#include "kit/listview.h"

#include "kit/app.h"
#include "kit/control.h"
#include "kit/later.h"
#include "rt/text.h"

namespace kit::detail {

void set_list_look(HWND list) {
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
               LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_DOUBLEBUFFER);
}

void insert_list_column(HWND list, int index, const std::string& header, int width, Align align) {
  std::wstring text = rt::to_wide(header);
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
  return rt::from_wide(buf);
}

std::string list_header(HWND list, int column) {
  wchar_t buf[256] = {};
  LVCOLUMNW col{};
  col.mask = LVCF_TEXT;
  col.pszText = buf;
  col.cchTextMax = 256;
  SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&col));
  return rt::from_wide(buf);
}

int list_column_width(HWND list, int column) {
  return static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
}

bool take_enter(const MSG& msg, const std::function<void()>& on_enter) {
  if (msg.message != WM_KEYDOWN || msg.wParam != VK_RETURN) return false;
  if (on_enter) guarded(on_enter);
  return true;
}

bool take_list_notify(HWND list, NMHDR* hdr, const std::function<bool(int column)>& hidden,
                      const std::function<void()>& on_double_click, LRESULT& result) {
  switch (hdr->code) {
    case HDN_BEGINTRACKW:
    case HDN_BEGINTRACKA:
    case HDN_ENDTRACKW:
    case HDN_ENDTRACKA:
    case HDN_DIVIDERDBLCLICKW:
    case HDN_DIVIDERDBLCLICKA: {
      const bool from_header = hdr->hwndFrom == reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
      const int column = reinterpret_cast<NMHEADERW*>(hdr)->iItem;
      if (!from_header || !hidden(column)) return false;
      const bool begin = hdr->code == HDN_BEGINTRACKW || hdr->code == HDN_BEGINTRACKA;
      const bool end = hdr->code == HDN_ENDTRACKW || hdr->code == HDN_ENDTRACKA;
      // Some list views widen the column whatever the answer (Wine's does not pass the start of a
      // drag on, and fits the column to its texts before it passes a double click on): once the
      // list has done, the column is made hidden again.
      if (!begin)
        later([list, column] {
          if (control_from_hwnd(list)) SendMessageW(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), 0);
        });
      // The start of a drag and a double click are refused; the end of a drag is only noted.
      if (end) return false;
      result = TRUE;
      return true;
    }
    case NM_DBLCLK:
      if (on_double_click) on_double_click();
      result = 0;
      return true;
    default:
      return false;
  }
}

}  // namespace kit::detail
