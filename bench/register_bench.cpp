// The registers over order tables of 1,000, 10,000 and 100,000 orders (the sample tables): the
// register of a period from the built-in template RSTR1 and the register of one payer. Both must
// grow linearly with the number of orders; a year of 25,000 orders should take well under 0.2 s.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <unistd.h>

#include "dbf/dbf.h"
#include "documents/docfile.h"
#include "documents/documents.h"
#include "documents/template.h"
#include "tools/sample_data.h"

namespace {

const rt::Date kStart = rt::Date::from_ymd(2026, 1, 1), kEnd = rt::Date::from_ymd(2026, 12, 31);

// The sample tables with n orders, made once per size and opened as the program has them.
void open_orders(int n) {
  static std::map<int, std::filesystem::path> made;
  auto& dir = made[n];
  if (dir.empty()) {
    dir = std::filesystem::temp_directory_path() /
          ("register_bench_" + std::to_string(::getpid()) + "_" + std::to_string(n));
    std::filesystem::create_directories(dir);
    sample::write_data(dir.string() + "/", sample::Options{.banks = 1, .orders = n});
  }
  auto& ws = dbf::workspace();
  ws.close_all();
  ws.set_hide_deleted(true);
  ws.open((dir / "payer").string(), "PAYER", dbf::Access::ReadWrite);
  ws.open((dir / "recip").string(), "RECIP", dbf::Access::ReadWrite);
  ws.open((dir / "regpay").string(), "PLT", dbf::Access::ReadWrite).go_top();
}

void BM_RegisterOfAPeriod(benchmark::State& state) {
  documents::RegisterTemplate tpl;
  documents::split_register(
      CREATEBLANK(documents::read_file_text(KORVELL_SOURCE_DIR "/resources/rstr1.rtf")), tpl);
  open_orders(static_cast<int>(state.range(0)));
  std::size_t size = 0;
  for (auto _ : state) size = documents::register_document(tpl, kStart, kEnd).size();
  state.counters["bytes"] = static_cast<double>(size);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RegisterOfAPeriod)->Arg(1000)->Arg(10000)->Arg(25000)->Arg(100000)
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_RegisterOfOnePayer(benchmark::State& state) {
  open_orders(static_cast<int>(state.range(0)));
  dbf::workspace().get("PAYER").go_top();
  for (auto _ : state) benchmark::DoNotOptimize(documents::organisation_register("PAYER", kStart, kEnd));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RegisterOfOnePayer)->Arg(1000)->Arg(10000)->Arg(100000)
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
