// Benchmark, run by hand under Wine (not a test): the register's browse over order tables of 6,
// 10,000, 100,000 and 1,000,000 orders made by the sample-data tool. For each size it times, each
// figure the median of several runs and each one until the list view has painted:
//   - highlight: the table moved to a far row and the browse refreshed (the highlight moves);
//   - refresh: the browse refreshed with the table where it stands (the highlight stays);
//   - the list view's own moves of the highlight: one Up or Down key, the same as an auto-repeat,
//     PgUp or PgDn, Home or End, Ctrl+Home or Ctrl+End, and a click on another row of the page;
//   - beside them, a bare owner-data list view of as many items, made like the browse's (its size,
//     look, font and columns, every row showing the texts of the browse's highlighted row, so that
//     a page of it costs as much to paint): its clearing of every item's state
//     (what the browse used to do on every highlight), the same moves on it alone, and the same
//     moves with its highlighted row cleared by the program just before (the floor);
//   - at the end, each move's time at the largest table beside the same at 6 orders;
//   - saving a new order and deleting it, as the payment-order window and the register do;
//   - a header click on "Номер" and on "Назначение платежа": the temporary order alone, and the order
//     with the refresh.
// Usage (bench/run_browse_bench.sh makes the tables, copies them and runs this beside the native
// sort of the same keys):
//   browse_bench.exe <folder> [n]   with the sample tables of n orders in <folder>\<n>\regpay.dbf
//                                   (only n orders when it is given)
//   browse_bench.exe keys [rows]    only a bare list view's Up and Down keys, for a profiler
//   browse_bench.exe click <folder> <field> [runs]   only header clicks on one field: the median
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_clock.h"
#include "dbf/dbf.h"
#include "kit/browse.h"
#include "kit/kit.h"
#include "kit/listview.h"
#include "rt/os.h"
#include "rt/text.h"

namespace {

using timing::median;
using timing::now_ms;

constexpr int kRuns = 7;

// Median time of `runs` calls of f(i), each followed by a paint of `paint`.
template <typename F>
double timed(HWND paint, F f, int runs = kRuns) {
  std::vector<double> t;
  for (int i = 0; i < runs; ++i) {
    const double t0 = now_ms();
    f(i);
    UpdateWindow(paint);
    t.push_back(now_ms() - t0);
  }
  return median(t);
}

// A key on the list, as the keyboard gives it: with Ctrl held when `ctrl`, and as an auto-repeat
// (the key held down) when `repeat`.
void key(HWND list, WPARAM vk, bool ctrl = false, bool repeat = false) {
  BYTE state[256] = {};
  GetKeyboardState(state);
  const BYTE was = state[VK_CONTROL];
  if (ctrl) {
    state[VK_CONTROL] = 0x80;
    SetKeyboardState(state);
  }
  SendMessageW(list, WM_KEYDOWN, vk, repeat ? 0x40000001 : 1);
  if (!repeat) SendMessageW(list, WM_KEYUP, vk, 0xC0000001);
  if (ctrl) {
    state[VK_CONTROL] = was;
    SetKeyboardState(state);
  }
}

// A click of the left button on the list's row (from 0) at the given place on its page, the
// second row of the page or the fifth by turns, so that every click moves the highlight.
void click_row(HWND list, int i) {
  const int top = static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
  RECT r{};
  r.left = LVIR_BOUNDS;
  SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(top + (i % 2 ? 4 : 1)), reinterpret_cast<LPARAM>(&r));
  const LPARAM at = MAKELPARAM(120, (r.top + r.bottom) / 2);
  SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(list, WM_LBUTTONUP, 0, at);
}

// The moves of the highlight that the list view makes itself; run i of each goes one way and
// run i + 1 the other.
struct Move {
  const char* name;
  void (*run)(HWND list, int i);
};
const Move kMoves[] = {
    {"Up/Down", [](HWND l, int i) { key(l, i % 2 ? VK_DOWN : VK_UP); }},
    {"held Up/Down", [](HWND l, int i) { key(l, i % 2 ? VK_DOWN : VK_UP, false, true); }},
    {"PgUp/PgDn", [](HWND l, int i) { key(l, i % 2 ? VK_NEXT : VK_PRIOR); }},
    {"Home/End", [](HWND l, int i) { key(l, i % 2 ? VK_HOME : VK_END); }},
    {"Ctrl+Home/End", [](HWND l, int i) { key(l, i % 2 ? VK_HOME : VK_END, true); }},
    {"click on a row", click_row},
};
constexpr std::size_t kMoveCount = sizeof kMoves / sizeof kMoves[0];

// Each move's time at each size, for the comparison at the end: the browse's, then the bare
// list view's with its row cleared first.
std::vector<std::pair<int, std::vector<double>>>& move_times() {
  static std::vector<std::pair<int, std::vector<double>>> t;
  return t;
}

// A bare owner-data list view in report view. By itself it has one column, its rows "row n";
// made like a browse's list view, it has the same size, look, font and columns, and every row shows
// the texts of the browse's highlighted row (the first column with the row's number after it), so
// that it paints as much as the browse does.
std::vector<std::wstring>& bare_texts() {
  static std::vector<std::wstring> texts;
  return texts;
}

LRESULT CALLBACK bare_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NOTIFY) {
    auto* hdr = reinterpret_cast<NMHDR*>(lp);
    if (hdr->code == LVN_GETDISPINFOW) {
      auto* di = reinterpret_cast<NMLVDISPINFOW*>(hdr);
      if ((di->item.mask & LVIF_TEXT) && di->item.cchTextMax > 0) {
        const auto sub = static_cast<std::size_t>(di->item.iSubItem);
        const auto max = static_cast<std::size_t>(di->item.cchTextMax);
        if (bare_texts().empty())
          _snwprintf(di->item.pszText, max, L"row %d", di->item.iItem + 1);
        else if (sub == 1)
          _snwprintf(di->item.pszText, max, L"%ls %d", bare_texts()[0].c_str(), di->item.iItem + 1);
        else if (sub > 1 && sub <= bare_texts().size())
          _snwprintf(di->item.pszText, max, L"%ls", bare_texts()[sub - 1].c_str());
        else
          di->item.pszText[0] = L'\0';
        di->item.pszText[max - 1] = L'\0';
      }
      return 0;
    }
  }
  return DefWindowProcW(h, msg, wp, lp);
}

struct BareList {
  HWND frame = nullptr, list = nullptr;
  // like: a browse's list view to copy, showing `items` rows with one of them highlighted.
  explicit BareList(int items, HWND like = nullptr) {
    static bool registered = false;
    if (!registered) {
      WNDCLASSW wc{};
      wc.lpfnWndProc = bare_proc;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = L"BareListFrame";
      RegisterClassW(&wc);
      registered = true;
    }
    RECT size{0, 0, 880, 460};
    if (like) GetClientRect(like, &size);
    frame = CreateWindowExW(0, L"BareListFrame", L"bare", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, size.right + 40,
                            size.bottom + 60, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    list = CreateWindowExW(0, WC_LISTVIEWW, L"",
                           WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL |
                               LVS_SHOWSELALWAYS,
                           0, 0, size.right + 2, size.bottom + 2, frame, nullptr, GetModuleHandleW(nullptr), nullptr);
    bare_texts().clear();
    if (!like) {
      SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
      LVCOLUMNW col{};
      col.mask = LVCF_WIDTH | LVCF_TEXT;
      col.cx = 300;
      wchar_t name[] = L"rows";
      col.pszText = name;
      SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
    } else {
      SendMessageW(list, WM_SETFONT, static_cast<WPARAM>(SendMessageW(like, WM_GETFONT, 0, 0)), FALSE);
      SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, SendMessageW(like, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
      const int shown = static_cast<int>(SendMessageW(like, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
      const HWND header = reinterpret_cast<HWND>(SendMessageW(like, LVM_GETHEADER, 0, 0));
      const int columns = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
      for (int c = 0; c < columns; ++c) {
        wchar_t caption[128] = {};
        LVCOLUMNW col{};
        col.mask = LVCF_WIDTH | LVCF_TEXT | LVCF_FMT | LVCF_SUBITEM;
        col.pszText = caption;
        col.cchTextMax = 128;
        SendMessageW(like, LVM_GETCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col));
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col));
        if (c > 0) bare_texts().push_back(rt::to_wide(kit::detail::list_cell(like, shown, c)));
      }
    }
    SendMessageW(list, LVM_SETITEMCOUNT, static_cast<WPARAM>(items), 0);
    select(items / 2);
    UpdateWindow(frame);
    SetFocus(list);
  }
  ~BareList() { DestroyWindow(frame); }
  void select(int row) const {
    LVITEMW it{};
    it.stateMask = it.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it));
    SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
  }
  void clear_all() const {
    LVITEMW it{};
    it.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&it));
  }
};

// The values of the current order, to save as a new one.
std::vector<std::pair<std::string, rt::Value>> values_of(dbf::Table& t) {
  std::vector<std::pair<std::string, rt::Value>> v;
  for (const auto& f : t.fields()) v.emplace_back(f.name, t.get(f.name));
  return v;
}

// What the payment-order window's save does to the table: a new record image with its fields,
// appended in one piece.
void save_new(dbf::Table& t, const std::vector<std::pair<std::string, rt::Value>>& values) {
  dbf::Record rec = t.blank_record();
  for (const auto& [name, value] : values) {
    if (auto* s = std::get_if<std::string>(&value)) rec.set(name, *s);
    if (auto* d = std::get_if<rt::Decimal>(&value)) rec.set(name, *d);
    if (auto* dt = std::get_if<rt::Date>(&value)) rec.set(name, *dt);
  }
  t.append(rec);
}

// What the register's delete does: the neighbour after (or before) becomes current.
void delete_current(dbf::Table& t) {
  const std::uint32_t gone = t.recno();
  t.skip(1);
  std::uint32_t neighbour = t.eof() ? 0 : t.recno();
  if (neighbour == 0) {
    t.go_to(gone);
    t.skip(-1);
    if (!t.bof() && t.recno() != gone) neighbour = t.recno();
  }
  t.go_to(gone);
  t.mark_deleted();
  if (neighbour != 0)
    t.go_to(neighbour);
  else
    t.go_top();
}

// The register's window and browse over the table "PLT", as the main window has them.
std::pair<kit::Window&, kit::Browse&> register_window() {
  kit::Window& w = kit::define_window(kit::WindowSpec{.name = "MainWin", .width = 1200, .height = 700});
  kit::BrowseSpec def;
  def.name = "BrwSP";
  def.y = 60;
  def.width = 1180;
  def.height = 585;
  def.alias = "PLT";
  def.columns = {{" Номер", 70, "N_POR", kit::Align::Centre},
                  {"Дата", 80, "D_POR", kit::Align::Centre},
                  {"Плательщик", 200, "PAYER_", kit::Align::Left},
                  {"  Получатель", 200, "RECIP_", kit::Align::Left},
                  {"Сумма  ", 100, "S_POR", kit::Align::Right},
                  {"Назначение платежа", 500, "NAZNACH_", kit::Align::Left}};
  auto& brw = w.add<kit::Browse>(def);
  ShowWindow(w.hwnd(), SW_SHOW);
  UpdateWindow(w.hwnd());
  return {w, brw};
}

void bench(const std::string& dir, int n) {
  auto& ws = dbf::workspace();
  ws.close_all();
  ws.set_hide_deleted(true);
  dbf::Table& t = ws.open(dir + "\\regpay", "PLT", dbf::Access::ReadWrite);
  t.go_top();
  const int rows = static_cast<int>(t.visible_count());

  auto [w, brw] = register_window();
  HWND list = brw.hwnd();
  SetFocus(list);

  std::printf("%9d orders (%d shown)\n", n, rows);
  const std::uint32_t spots[] = {1, static_cast<std::uint32_t>(rows), static_cast<std::uint32_t>(rows / 2) + 1};
  double highlight = timed(list, [&](int i) {
    t.go_visible(spots[i % 3]);
    brw.refresh();
  });
  double refresh = timed(list, [&](int) { brw.refresh(); });
  t.go_visible(static_cast<std::uint32_t>(rows / 2) + 1);
  brw.refresh();
  UpdateWindow(list);
  std::printf("  browse: highlight %8.2f ms  refresh %8.2f ms\n", highlight, refresh);
  std::vector<double> browse_moves;
  for (const Move& m : kMoves) {
    t.go_visible(static_cast<std::uint32_t>(rows / 2) + 1);
    brw.refresh();
    UpdateWindow(list);
    browse_moves.push_back(timed(list, [&](int i) { m.run(list, i); }));
    if (static_cast<int>(t.visible_position()) != brw.highlighted_row())
      std::printf("  after %s the table and the highlight part: %u against %d\n", m.name, t.visible_position(),
                  brw.highlighted_row());
  }
  move_times().emplace_back(n, browse_moves);
  {
    BareList bare(rows, list);
    double clear = timed(bare.list, [&](int) {
      bare.clear_all();
      bare.select(rows / 2);
    });
    std::printf("  bare list view: every item's state cleared %8.2f ms\n", clear);
    std::printf("  %-15s %12s %12s %22s\n", "move (ms)", "browse", "bare", "bare, row cleared first");
    for (std::size_t k = 0; k < kMoveCount; ++k) {
      const Move& m = kMoves[k];
      bare.select(rows / 2);
      const double alone = timed(bare.list, [&](int i) { m.run(bare.list, i); });
      bare.select(rows / 2);
      const double cleared = timed(bare.list, [&](int i) {
        const int row = static_cast<int>(SendMessageW(bare.list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
        LVITEMW it{};
        it.stateMask = LVIS_SELECTED;
        SendMessageW(bare.list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it));
        m.run(bare.list, i);
      });
      std::printf("  %-15s %12.2f %12.2f %22.2f\n", m.name, browse_moves[k], alone, cleared);
      move_times().back().second.push_back(cleared);
    }
  }
  SetFocus(list);

  // Saving a new order and deleting it, in record order and then in the order of "Номер".
  auto save_delete = [&](const char* order) {
    t.go_visible(static_cast<std::uint32_t>(rows / 2) + 1);
    const auto values = values_of(t);
    std::vector<double> saves, deletes;
    for (int i = 0; i < kRuns; ++i) {
      double t0 = now_ms();
      save_new(t, values);
      brw.refresh();
      UpdateWindow(list);
      saves.push_back(now_ms() - t0);
      t0 = now_ms();
      delete_current(t);
      brw.refresh();
      UpdateWindow(list);
      deletes.push_back(now_ms() - t0);
    }
    std::printf("  %-18s save a new order %8.2f ms  delete it %8.2f ms\n", order, median(saves), median(deletes));
  };
  save_delete("in record order:");

  // The header clicks: the engine's order alone, and with the refresh as the register's click has it.
  for (const char* field : {"N_POR", "NAZNACH_"}) {
    const int runs = n >= 1000000 ? 5 : kRuns;
    double order = timed(list, [&](int) { t.set_order(field); }, runs);
    double click = timed(list, [&](int) {
      t.set_order(field);
      brw.refresh();
    }, runs);
    std::printf("  sort on %-9s order alone %8.2f ms  header click (order and refresh) %8.2f ms\n", field, order,
                click);
  }
  t.set_order("N_POR");
  brw.refresh();
  save_delete("in order of N_POR:");
  w.release();
  ws.close_all();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: browse_bench <folder> [orders]\n");
    return 2;
  }
  const std::string folder = argv[1];
  const int only = argc >= 3 ? std::atoi(argv[2]) : 0;
  kit::set_end_hook([](int) {});
  if (std::string(argv[1]) == "click" && argc >= 4) {
    // Only header clicks on one field: browse_bench click <folder of regpay.dbf> <field> [runs]
    const int runs = argc >= 5 ? std::atoi(argv[4]) : 5;
    kit::run([&] {
      auto& ws = dbf::workspace();
      ws.set_hide_deleted(true);
      dbf::Table& t = ws.open(std::string(argv[2]) + "\\regpay", "PLT", dbf::Access::ReadOnly);
      t.go_top();
      auto [w, brw] = register_window();
      double click = timed(brw.hwnd(), [&](int) {
        t.set_order(argv[3]);
        brw.refresh();
      }, runs);
      std::printf("%.2f\n", click);
      w.release();
    });
    return 0;
  }
  if (std::string(argv[1]) == "keys") {
    // Only the bare list view's own keys, for a profiler: browse_bench keys [rows]
    const int rows = argc >= 3 ? std::atoi(argv[2]) : 1000000;
    BareList bare(rows);
    double updown = timed(bare.list, [&](int i) { key(bare.list, i % 2 ? VK_DOWN : VK_UP); }, 41);
    std::printf("bare list view of %d rows: Up/Down key %.2f ms\n", rows, updown);
    return 0;
  }
  kit::run([&] {
    for (int n : {6, 10000, 100000, 1000000}) {
      if (only && n != only) continue;
      const std::string dir = folder + "\\" + std::to_string(n);
      if (!rt::os::exists(dir + "\\regpay.dbf")) continue;
      bench(dir, n);
      std::fflush(stdout);
    }
    // Each move at the largest table beside the same at the smallest.
    const auto& times = move_times();
    if (times.size() >= 2) {
      const auto& [small, at_small] = times.front();
      const auto& [large, at_large] = times.back();
      // Beside them the floor's own step: a move that shows another page repaints every row of
      // it, which a table of fewer rows than the page never does.
      std::printf("\nthe list view's moves at %d orders beside the same at %d (ms)\n", large, small);
      std::printf("  %-15s %28s %28s\n", "move", "browse", "bare, row cleared first");
      for (std::size_t k = 0; k < kMoveCount; ++k)
        std::printf("  %-15s %8.2f / %8.2f = %5.2f   %8.2f / %8.2f = %5.2f\n", kMoves[k].name, at_large[k],
                    at_small[k], at_large[k] / at_small[k], at_large[kMoveCount + k], at_small[kMoveCount + k],
                    at_large[kMoveCount + k] / at_small[kMoveCount + k]);
      if (times.size() >= 3) {
        const auto& [middle, at_middle] = times[1];
        std::printf("the same at %d orders beside %d, both more rows than a page\n", large, middle);
        for (std::size_t k = 0; k < kMoveCount; ++k)
          std::printf("  %-15s %8.2f / %8.2f = %5.2f\n", kMoves[k].name, at_large[k], at_middle[k],
                      at_large[k] / at_middle[k]);
      }
    }
  });
  return 0;
}
