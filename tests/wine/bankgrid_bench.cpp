// Benchmark, run by hand under Wine (not a test): refilling the bank chooser's grid for the
// busiest settlement of sample directories of 3,000 and 30,000 banks, as the chooser does it (the
// directory pass, the rows added with the grid's redrawing suspended), beside the same rows added
// while the grid redraws row by row. Prints the median of several refills in milliseconds.
//   scripts/wine-run.sh build/windows/tests/wine/bankgrid_bench.exe
#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "bench_clock.h"
#include "dbf/dbf.h"
#include "kit/grid.h"
#include "kit/kit.h"
#include "refbooks/core/books_core.h"
#include "rt/text.h"
#include "tools/sample_data.h"

namespace {

using timing::median;
using timing::now_ms;

}  // namespace

int main() {
  kit::set_end_hook([](int) {});
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  const std::string base = rt::from_wide(std::wstring(tmp) + L"korvell-bankgrid-bench");
  CreateDirectoryW(rt::to_wide(base).c_str(), nullptr);
  kit::run([&] {
    for (int count : {3000, 30000}) {
      const std::string dir = base + "\\" + std::to_string(count);
      CreateDirectoryW(rt::to_wide(dir).c_str(), nullptr);
      sample::write_data(dir, sample::Options{.banks = count, .orders = 0});
      dbf::Workspace ws;
      dbf::Table& banks = ws.open(dir + "\\banks", "BANKS", dbf::Access::ReadOnly);
      std::map<std::string, int> per_town;
      banks.for_each([&](dbf::Table& r) { ++per_town[rt::rtrim(r.get_text("GOR_"))]; });
      auto busiest = std::max_element(per_town.begin(), per_town.end(),
                                      [](auto& a, auto& b) { return a.second < b.second; });
      kit::Window& w = kit::define_window(kit::WindowSpec{.name = "frmBank", .width = 450, .height = 520});
      auto& grid = w.add<kit::Grid>(kit::GridSpec{.name = "Grid1", .x = 0, .y = 30, .width = 440, .height = 440,
                                                  .columns = {{"Наименование", 320}, {"", 0}, {"БИК", 100}},
                                                  .font = kit::Font{"Arial", 8}});
      ShowWindow(w.hwnd(), SW_SHOW);
      std::vector<double> suspended, redrawing;
      std::size_t rows = 0;
      for (int i = 0; i < 7; ++i) {
        for (bool suspend : {true, false}) {
          const double t0 = now_ms();
          auto found = refbooks::banks_of(banks, busiest->first);
          grid.clear();
          if (suspend) grid.set_redraw(false);
          for (const auto& r : found) {
            grid.add_row({r.name, r.account, r.bik});
            if (!suspend) UpdateWindow(grid.hwnd());
          }
          if (suspend) grid.set_redraw(true);
          grid.select(1);
          UpdateWindow(grid.hwnd());
          (suspend ? suspended : redrawing).push_back(now_ms() - t0);
          rows = found.size();
        }
      }
      std::printf("directory %6d banks, settlement of %4zu banks: refill %8.2f ms with redrawing suspended, "
                  "%8.2f ms redrawing row by row\n",
                  count, rows, median(suspended), median(redrawing));
      w.release();
    }
  });
  return 0;
}
