// A new organisation identifier with 1,000, 10,000 and 99,998 identifiers taken: the one pass that
// marks the numbers in use, beside a search of the table per candidate number (the table scanned
// from its first record for each candidate, as long as candidates are taken) on the 1,000 and
// 10,000 tables. The one pass should grow linearly; the search per candidate grows with the square.
//
// The bank chooser: the pass that lists the settlements when it opens and the pass that collects
// one settlement's banks when it is chosen, over directories of 3,000 and 30,000 banks (the
// sample directory's towns, so a settlement holds about a fiftieth of the banks).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

#include "dbf/dbf.h"
#include "refbooks/core/books_core.h"
#include "rt/text.h"
#include "tools/sample_data.h"

namespace {

std::string cat(std::string a, const std::string& b) {
  a += b;
  return a;
}

std::string folder() {
  static std::string dir = [] {
    auto d = std::filesystem::temp_directory_path() / cat("korvell-refbooks-bench-", std::to_string(getpid()));
    std::filesystem::create_directories(d);
    return cat(d.string(), "/");
  }();
  return dir;
}

// A payer table holding the identifiers 000001 to 0<taken>, in record order.
dbf::Table& payers(dbf::Workspace& ws, int taken) {
  const std::string alias = cat("P", std::to_string(taken));
  if (dbf::Table* t = ws.find(alias)) return *t;
  const std::string path = cat(folder(), cat("payer", std::to_string(taken)));
  dbf::create_table(path, {{"ID_ORG", dbf::FieldType::Character, 6}, {"NAME_S", dbf::FieldType::Character, 40}});
  dbf::Table& t = ws.open(path, alias, dbf::Access::ReadWrite);
  std::vector<dbf::Record> records;
  for (int n = 1; n <= taken; ++n)
    records.push_back(t.blank_record().set("ID_ORG", refbooks::org_id(n)).set("NAME_S", "Организация"));
  t.append(records);
  t.flush();
  return t;
}

dbf::Workspace& workspace() {
  static dbf::Workspace ws;
  return ws;
}

void BM_NewIdentifierOnePass(benchmark::State& state) {
  dbf::Table& t = payers(workspace(), static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(refbooks::lowest_free_org_id(t));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_NewIdentifierOnePass)->Arg(1000)->Arg(10000)->Arg(99998)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The search per candidate: for each number from 1, the table searched from its first record for
// a record holding that identifier; the first number that no record holds.
std::string search_per_candidate(dbf::Table& t) {
  for (int n = 1; n <= refbooks::kMaxOrgNumber; ++n) {
    const std::string candidate = refbooks::org_id(n);
    if (!t.locate([&](dbf::Table& r) { return rt::equal(r.get_text("ID_ORG"), candidate); })) return candidate;
  }
  return {};
}

void BM_NewIdentifierSearchPerCandidate(benchmark::State& state) {
  dbf::Table& t = payers(workspace(), static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(search_per_candidate(t));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_NewIdentifierSearchPerCandidate)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The sample bank directory of `count` banks, and its most frequent settlement.
struct Directory {
  dbf::Table* banks;
  std::string busiest;
};
Directory directory(int count) {
  static std::map<int, Directory> made;
  auto it = made.find(count);
  if (it != made.end()) return it->second;
  const std::string dir = cat(folder(), cat("banks", cat(std::to_string(count), "/")));
  std::filesystem::create_directories(dir);
  sample::write_data(dir, sample::Options{.banks = count, .orders = 0});
  dbf::Table& t = workspace().open(cat(dir, "banks"), cat("B", std::to_string(count)), dbf::Access::ReadOnly);
  std::map<std::string, int> per_town;
  t.for_each([&](dbf::Table& r) { ++per_town[rt::rtrim(r.get_text("GOR_"))]; });
  std::string busiest;
  int most = 0;
  for (auto& [town, n] : per_town)
    if (n > most) {
      most = n;
      busiest = town;
    }
  return made[count] = Directory{&t, busiest};
}

void BM_BankChooserSettlements(benchmark::State& state) {
  Directory d = directory(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(refbooks::settlements(*d.banks));
}
BENCHMARK(BM_BankChooserSettlements)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond);

void BM_BankChooserBanksOfASettlement(benchmark::State& state) {
  Directory d = directory(static_cast<int>(state.range(0)));
  std::size_t rows = 0;
  for (auto _ : state) {
    auto r = refbooks::banks_of(*d.banks, d.busiest);
    rows = r.size();
    benchmark::DoNotOptimize(r);
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_BankChooserBanksOfASettlement)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  workspace().close_all();
  std::error_code ec;
  std::filesystem::remove_all(folder(), ec);
  return 0;
}
