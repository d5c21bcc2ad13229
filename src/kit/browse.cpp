#include "kit/browse.h"

#include "dbf/dbf.h"
#include "kit/app.h"
#include "kit/later.h"
#include "kit/listview.h"
#include "kit/window.h"
#include "rt/text.h"

namespace kit {

namespace {
constexpr std::size_t kCacheRows = 512;
}

Browse::Browse(Window& window, const BrowseSpec& def) : Control(window, def.name), spec_(def) {
  font_spec_ = def.font;
}

dbf::Table* Browse::table() const { return dbf::workspace().find(spec_.alias); }

void Browse::create() {
  HWND h = create_child(WC_LISTVIEWW, "",
                        WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA |
                            LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                        0, spec_.x, spec_.y, spec_.width, spec_.height);
  detail::set_list_look(h);
  SetWindowSubclass(h, subclass_proc, 1, reinterpret_cast<DWORD_PTR>(this));
  // Column 0 of a list view is always left-aligned: it is a zero-width column that the user
  // cannot widen, and the browse's columns are the list view's columns 1 to n.
  {
    LVCOLUMNW col{};
    col.mask = LVCF_WIDTH;
    col.cx = 0;
    SendMessageW(h, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
  }
  for (std::size_t i = 0; i < spec_.columns.size(); ++i) {
    const BrowseColumn& c = spec_.columns[i];
    detail::insert_list_column(h, static_cast<int>(i + 1), c.header, c.width, c.align);
  }
  // A new browse starts on its first row.
  if (dbf::Table* t = table()) t->go_top();
  refresh();
}

std::string Browse::cell_text(dbf::Table& t, const std::string& field) {
  rt::Value v = t.get(field);
  if (auto* s = std::get_if<std::string>(&v)) {
    std::string text = rt::rtrim(*s);
    // Line breaks of a long text show as blanks in a row.
    for (char& ch : text)
      if (ch == '\r' || ch == '\n' || ch == '\t') ch = ' ';
    return text;
  }
  if (auto* d = std::get_if<rt::Decimal>(&v)) {
    const dbf::Field* f = t.field(field);
    int decimals = f ? f->decimals : d->scale();
    return d->text(decimals);
  }
  if (auto* dt = std::get_if<rt::Date>(&v)) return dt->dmy();
  if (auto* b = std::get_if<bool>(&v)) return *b ? "T" : "F";
  return {};
}

const std::vector<std::wstring>& Browse::row_texts(int row) {
  auto it = cache_.find(row);
  if (it != cache_.end()) return it->second;
  if (cache_.size() >= kCacheRows) cache_.clear();
  std::vector<std::wstring> texts(spec_.columns.size());
  if (dbf::Table* t = table()) {
    // Reading a row moves the table; it goes back to the current record afterwards.
    std::uint32_t current = t->recno();
    t->go_visible(static_cast<std::uint32_t>(row) + 1);
    if (!t->eof())
      for (std::size_t i = 0; i < spec_.columns.size(); ++i)
        texts[i] = rt::to_wide(cell_text(*t, spec_.columns[i].field));
    t->go_to(current);
  }
  return cache_.emplace(row, std::move(texts)).first->second;
}

int Browse::selected_row() const {
  HWND h = hwnd();
  if (SendMessageW(h, LVM_GETSELECTEDCOUNT, 0, 0) == 0) return -1;
  auto selected = [h](int row) {
    return row >= 0 && (SendMessageW(h, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) &
                        LVIS_SELECTED) != 0;
  };
  // The row highlighted last, by the browse or by the list view itself, or the focused row.
  if (selected(last_)) return last_;
  int focused = static_cast<int>(SendMessageW(h, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
  if (selected(focused)) return focused;
  // Neither: the list view searches its rows.
  return static_cast<int>(SendMessageW(h, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void Browse::highlight(int row) {
  // Only the row that loses the highlight and the row that gets it change: a change of every
  // row's state costs the list view a pass over all of them.
  syncing_ = true;
  HWND h = hwnd();
  LVITEMW it{};
  it.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  const int old = selected_row();
  if (old >= 0 && old != row) {
    it.state = 0;
    SendMessageW(h, LVM_SETITEMSTATE, static_cast<WPARAM>(old), reinterpret_cast<LPARAM>(&it));
  }
  if (row >= 0) {
    // The focus leaves its old row by itself.
    it.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(h, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it));
    SendMessageW(h, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
  } else {
    int focused = static_cast<int>(SendMessageW(h, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    if (focused >= 0) {
      it.state = 0;
      SendMessageW(h, LVM_SETITEMSTATE, static_cast<WPARAM>(focused), reinterpret_cast<LPARAM>(&it));
    }
  }
  last_ = row;
  syncing_ = false;
}

LRESULT Browse::unhighlight_around(const std::function<LRESULT()>& move) {
  HWND h = hwnd();
  const int old = selected_row();
  LVITEMW it{};
  it.stateMask = LVIS_SELECTED;
  // The browse's own changes: the table stays where it is.
  auto set_selected = [&](bool on) {
    const bool was = syncing_;
    syncing_ = true;
    it.state = on ? LVIS_SELECTED : 0;
    SendMessageW(h, LVM_SETITEMSTATE, static_cast<WPARAM>(old), reinterpret_cast<LPARAM>(&it));
    syncing_ = was;
  };
  if (old >= 0) set_selected(false);
  const LRESULT result = move();
  // The list view may have run a loop of its own (a right click waits for the button to be
  // released) in which the browse went away.
  if (old >= 0 && control_from_hwnd(h) == this && SendMessageW(h, LVM_GETSELECTEDCOUNT, 0, 0) == 0)
    set_selected(true);
  return result;
}

LRESULT CALLBACK Browse::subclass_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
  auto* self = reinterpret_cast<Browse*>(ref);
  auto own = [&] { return DefSubclassProc(h, msg, wp, lp); };
  switch (msg) {
    case WM_KEYDOWN:
      // The keys that move the highlight, with or without Ctrl, and their repeats.
      switch (wp) {
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_HOME:
        case VK_END:
          return self->unhighlight_around(own);
        default:
          break;
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      // A click on a row other than the highlighted one (a right click with Shift or Ctrl only
      // moves the focus). A click below the rows is left to the list view and to the check that
      // follows it.
      if (msg == WM_RBUTTONDOWN && (wp & (MK_SHIFT | MK_CONTROL))) break;
      LVHITTESTINFO hit{};
      hit.pt = POINT{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      const int row = static_cast<int>(SendMessageW(h, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
      if (row >= 0 && row != self->selected_row()) return self->unhighlight_around(own);
      break;
    }
    case WM_NCDESTROY:
      RemoveWindowSubclass(h, subclass_proc, 1);
      break;
    default:
      break;
  }
  return own();
}

void Browse::rehighlight() {
  dbf::Table* t = table();
  if (!t) return;
  std::uint32_t pos = t->visible_position();
  if (pos == 0) {
    // At the end: the first row becomes current, as after a refresh.
    if (t->visible_count() == 0) return;
    t->go_visible(1);
    pos = 1;
  }
  highlight(static_cast<int>(pos) - 1);
}

void Browse::refresh() {
  cache_.clear();
  dbf::Table* t = table();
  int count = 0, row = -1;
  if (t) {
    count = static_cast<int>(t->visible_count());
    std::uint32_t pos = t->visible_position();
    if (pos == 0 && count > 0) {
      t->go_visible(1);
      pos = 1;
    }
    row = static_cast<int>(pos) - 1;
  }
  SendMessageW(hwnd(), LVM_SETITEMCOUNT, static_cast<WPARAM>(count), LVSICF_NOINVALIDATEALL);
  highlight(row);
  InvalidateRect(hwnd(), nullptr, TRUE);
}

bool Browse::on_notify(NMHDR* hdr, LRESULT& result) {
  switch (hdr->code) {
    case LVN_GETDISPINFOW: {
      auto* di = reinterpret_cast<NMLVDISPINFOW*>(hdr);
      if (di->item.mask & LVIF_TEXT) {
        const auto& texts = row_texts(di->item.iItem);
        static const std::wstring none;
        auto sub = static_cast<std::size_t>(di->item.iSubItem);
        const std::wstring& s = sub >= 1 && sub <= texts.size() ? texts[sub - 1] : none;
        if (di->item.cchTextMax > 0) {
          std::size_t n = std::min<std::size_t>(s.size(), static_cast<std::size_t>(di->item.cchTextMax - 1));
          s.copy(di->item.pszText, n);
          di->item.pszText[n] = L'\0';
        }
      }
      result = 0;
      return true;
    }
    case LVN_ITEMCHANGED: {
      auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
      if (nm->iItem >= 0 && (nm->uNewState & LVIS_SELECTED)) last_ = nm->iItem;
      if (!syncing_ && settings().browse_moves_record && nm->iItem >= 0 &&
          (nm->uNewState & LVIS_SELECTED) && !(nm->uOldState & LVIS_SELECTED)) {
        if (dbf::Table* t = table()) t->go_visible(static_cast<std::uint32_t>(nm->iItem) + 1);
      }
      // A click below the rows (or Ctrl with a click or Space) leaves no row highlighted while
      // the table stays on its record. Once the list view has finished, a browse without a
      // highlighted row highlights the current record's row again.
      if (!syncing_ && !(nm->uNewState & LVIS_SELECTED))
        later([window = window().name(), control = name()] {
          Window* w = find_window(window);
          auto* b = w ? dynamic_cast<Browse*>(w->find(control)) : nullptr;
          if (b && b->highlighted_row() == 0) b->rehighlight();
        });
      result = 0;
      return true;
    }
    case LVN_COLUMNCLICK: {
      auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
      auto col = static_cast<std::size_t>(nm->iSubItem);  // from 1
      if (col >= 1 && col <= spec_.on_header_click.size() && spec_.on_header_click[col - 1])
        spec_.on_header_click[col - 1]();
      result = 0;
      return true;
    }
    default:
      // The hidden column 0 keeps its zero width.
      return detail::take_list_notify(
          hwnd(), hdr, [](int column) { return column == 0; }, spec_.on_double_click, result);
  }
}

bool Browse::pretranslate(MSG& msg) { return detail::take_enter(msg, spec_.on_enter); }

int Browse::row_count() const { return detail::list_row_count(hwnd()); }

int Browse::highlighted_row() const { return selected_row() + 1; }

std::string Browse::cell(int row, int column) {
  // Through the list view, as it asks for the text it paints.
  return detail::list_cell(hwnd(), row - 1, column);
}

std::string Browse::header(int column) const { return detail::list_header(hwnd(), column); }

int Browse::column_width(int column) const { return detail::list_column_width(hwnd(), column); }

}  // namespace kit
