// The table engine on order tables of the register's shape, 100,000 and 1,000,000 orders:
// open + pack (about 1% deleted), a full pass reading every field, a search for a late record,
// a temporary order on the 210-character purpose and browse pages drawn in a temporary order;
// and a save of one order (append, overwrite) with its flushes beside the same writes without them.
//
//   dbf_bench generate <folder> <orders>...   writes <folder>/regpay<orders>.dbf once
//   dbf_bench [benchmark flags]               runs over the tables in $KORVELL_BENCH_DATA
//   dbf_bench sort <table> <field> [runs]     prints the median milliseconds of one temporary order
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "dbf/dbf.h"
#include "rt/os.h"
#include "rt/text.h"
#include "tools/sample_layout.h"

namespace {

// The sample data's order table.
const std::vector<dbf::FieldSpec> kRegpay = sample::layout::orders();

std::string data_folder() {
  const char* d = std::getenv("KORVELL_BENCH_DATA");
  return d && *d ? d : "bench-data";
}
std::string table_file(std::uint32_t orders) {
  return data_folder() + "/regpay" + std::to_string(orders) + ".dbf";
}

// Writes the records straight into the file: a million appends through the engine would time the
// generator, not the engine.
void generate(const std::string& folder, std::uint32_t orders) {
  std::string path = folder + "/regpay" + std::to_string(orders);
  dbf::create_table(path, kRegpay);
  std::vector<dbf::Field> fields;
  {
    dbf::Workspace ws;
    fields = ws.open(path, "PLT", dbf::Access::ReadOnly).fields();
  }
  std::size_t header = 32 + 32 * kRegpay.size() + 1, length = 1;
  for (const auto& f : fields) length += static_cast<std::size_t>(f.width);
  auto at = [&](std::string& rec, const char* name) -> char* {
    for (const auto& f : fields)
      if (f.name == name) return rec.data() + 1 + f.offset;
    std::abort();
  };
  auto put = [&](std::string& rec, const char* name, const std::string& v) {
    for (const auto& f : fields)
      if (f.name == name) {
        std::string p = rt::pad_right(v, static_cast<std::size_t>(f.width));
        std::copy(p.begin(), p.end(), rec.data() + 1 + f.offset);
      }
  };
  const char* words[] = {"Оплата", "по", "счёту", "договору", "за", "услуги", "связи", "аренду",
                         "НДС", "20%", "в", "т.ч.", "поставку", "товара", "Ёлка", "ремонт",
                         "электроэнергию", "январь", "февраль", "2024", "№", "от"};
  std::mt19937 rng(2024);
  std::ofstream out(path + ".dbf", std::ios::binary | std::ios::in | std::ios::out);
  out.seekp(static_cast<std::streamoff>(header));
  std::string rec(length, ' ');
  for (std::uint32_t i = 1; i <= orders; ++i) {
    std::fill(rec.begin(), rec.end(), ' ');
    if (i % 100 == 37) rec[0] = '*';  // about 1% deleted
    char id[16];
    std::snprintf(id, sizeof id, "%06u", static_cast<unsigned>(1 + rng() % 5000));
    put(rec, "ID_PAYER", id);
    std::snprintf(id, sizeof id, "%06u", static_cast<unsigned>(1 + rng() % 5000));
    put(rec, "ID_RECIP", id);
    put(rec, "PAYER_", "ООО Плательщик " + std::to_string(rng() % 5000));
    put(rec, "RECIP_", "АО Получатель " + std::to_string(rng() % 5000));
    put(rec, "N_POR", std::to_string(i));
    rt::Date d = rt::Date::from_ymd(2020, 1, 1).plus_days(static_cast<int>(rng() % 1800));
    put(rec, "D_POR", d.dtos());
    put(rec, "V_POR", "электронно");
    std::string sum = rt::Decimal::kopecks(rng() % 1000000000).str(15, 2);
    std::copy(sum.begin(), sum.end(), at(rec, "S_POR"));
    put(rec, "ST_N", "01");
    put(rec, "VID_OP", "01");
    put(rec, "OCH_PL", "5");
    put(rec, "KBK_", "18210102010011000110");
    put(rec, "OKTMO_", "45382000");
    put(rec, "OSN_PL", "ТП");
    put(rec, "N_PER", "МС.01.2024");
    std::string text;
    while (text.size() < 150) text += std::string(words[rng() % std::size(words)]) + " ";
    put(rec, "NAZNACH_", text);
    out.write(rec.data(), static_cast<std::streamsize>(rec.size()));
  }
  out.put('\x1A');
  out.seekp(4);
  for (int b = 0; b < 4; ++b) out.put(static_cast<char>(orders >> (8 * b)));
}

void report_memory(benchmark::State& state) {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  state.counters["peak_rss_MB"] = static_cast<double>(u.ru_maxrss) / 1024.0;
}

void BM_OpenPack(benchmark::State& state, std::uint32_t orders) {
  std::string source = table_file(orders);
  std::string work = data_folder() + "/packwork.dbf";
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::copy_file(source, work, std::filesystem::copy_options::overwrite_existing);
    state.ResumeTiming();
    dbf::Workspace ws;
    dbf::Table& t = ws.open(work, "PLT", dbf::Access::ReadWrite);
    t.pack();
    benchmark::DoNotOptimize(t.count());
    ws.close_all();
  }
  std::filesystem::remove(work);
  report_memory(state);
}

// Every field of every visible record read by name, as the program reads a record: text as the
// stored bytes, numbers and dates as values.
void BM_FullPass(benchmark::State& state, std::uint32_t orders) {
  dbf::Workspace ws;
  dbf::Table& t = ws.open(table_file(orders), "PLT", dbf::Access::ReadOnly);
  std::vector<std::pair<std::string, dbf::FieldType>> fields;
  for (const auto& f : t.fields()) fields.emplace_back(f.name, f.type);
  for (auto _ : state) {
    std::size_t n = 0;
    t.for_each([&](dbf::Table& r) {
      for (const auto& [name, type] : fields) {
        switch (type) {
          case dbf::FieldType::Numeric: benchmark::DoNotOptimize(r.get_number(name)); break;
          case dbf::FieldType::Date: benchmark::DoNotOptimize(r.get_date(name)); break;
          default: benchmark::DoNotOptimize(r.text(name)); break;
        }
      }
      ++n;
    });
    benchmark::DoNotOptimize(n);
  }
  state.counters["records_per_s"] =
      benchmark::Counter(static_cast<double>(t.visible_count()), benchmark::Counter::kIsIterationInvariantRate);
  report_memory(state);
}

// The same pass through the dynamic value (rt::Value): text copied into a std::string.
void BM_FullPassValues(benchmark::State& state, std::uint32_t orders) {
  dbf::Workspace ws;
  dbf::Table& t = ws.open(table_file(orders), "PLT", dbf::Access::ReadOnly);
  std::vector<std::string> names;
  for (const auto& f : t.fields()) names.push_back(f.name);
  for (auto _ : state) {
    std::size_t n = 0;
    t.for_each([&](dbf::Table& r) {
      for (const auto& name : names) benchmark::DoNotOptimize(r.get(name));
      ++n;
    });
    benchmark::DoNotOptimize(n);
  }
  report_memory(state);
}

void BM_LocateLate(benchmark::State& state, std::uint32_t orders) {
  dbf::Workspace ws;
  dbf::Table& t = ws.open(table_file(orders), "PLT", dbf::Access::ReadOnly);
  std::string wanted = std::to_string(orders - 3);
  for (auto _ : state) {
    bool found = t.locate([&](dbf::Table& r) { return rt::equal(r.get_text("N_POR"), wanted); });
    if (!found) state.SkipWithError("not found");
  }
  report_memory(state);
}

void BM_TemporaryOrder(benchmark::State& state, std::uint32_t orders) {
  dbf::Workspace ws;
  dbf::Table& t = ws.open(table_file(orders), "PLT", dbf::Access::ReadOnly);
  for (auto _ : state) {
    t.set_order("NAZNACH_");
    t.go_top();
    benchmark::DoNotOptimize(t.recno());
  }
  report_memory(state);
}

// A browse drawing pages of 30 rows at spread positions, in the temporary order, with the
// table's 1% of deleted records hidden.
void BM_BrowsePages(benchmark::State& state, std::uint32_t orders) {
  dbf::Workspace ws;
  dbf::Table& t = ws.open(table_file(orders), "PLT", dbf::Access::ReadOnly);
  t.set_order("N_POR");
  std::uint32_t visible = t.visible_count();
  std::mt19937 rng(5);
  for (auto _ : state) {
    std::uint32_t top = 1 + rng() % (visible - 30);
    for (std::uint32_t row = 0; row < 30; ++row) {
      t.go_visible(top + row);
      benchmark::DoNotOptimize(t.get_text("NAZNACH_"));
      benchmark::DoNotOptimize(t.visible_position());
    }
  }
  report_memory(state);
}

// A save as the order window makes it, on a table of 1,000 orders: a new order appended (its
// record put on the disk, then its count put on the disk: two flushes) or an order written over
// itself (one flush). Beside them the same writes through the platform's files without the
// flushes: the difference is what the flushes cost a save.
enum class Save { Append, Overwrite, AppendWritesOnly, OverwriteWritesOnly };

void BM_Save(benchmark::State& state, Save kind) {
  const std::string path = data_folder() + "/save.dbf";
  std::filesystem::create_directories(data_folder());
  dbf::create_table(path, kRegpay);
  dbf::Workspace ws;
  dbf::Table& t = ws.open(path, "PLT", dbf::Access::ReadWrite);
  auto order = [&](std::uint32_t n) {
    return t.blank_record()
        .set("ID_PAYER", "000001")
        .set("ID_RECIP", "000002")
        .set("N_POR", std::to_string(n))
        .set("D_POR", rt::Date::from_ymd(2026, 3, 1))
        .set("S_POR", rt::Decimal::kopecks(4816050))
        .set("NAZNACH_", "Оплата по счету № 117 от 10.01.2026 за электроэнергию");
  };
  std::vector<dbf::Record> orders;
  for (std::uint32_t n = 1; n <= 1000; ++n) orders.push_back(order(n));
  t.append(orders);
  const dbf::Record rec = order(1001);
  if (kind == Save::Append || kind == Save::Overwrite) {
    t.go_to(500);
    for (auto _ : state) {
      if (kind == Save::Append)
        t.append(rec);
      else
        t.write(t.current_record().set("N_POR", "500"));
    }
  } else {
    // The same bytes at the same places, through a file of the platform layer, never flushed.
    ws.close_all();
    rt::os::File f = rt::os::File::open_exclusive(path, rt::os::Mode::ReadWrite);
    const std::uint64_t header = 32 + 32 * kRegpay.size() + 1, length = rec.bytes().size();
    std::uint64_t end = f.size() - 1;
    std::string image = rec.bytes() + '\x1A';
    const char state7[7] = {};
    for (auto _ : state) {
      if (kind == Save::AppendWritesOnly) {
        f.write_at(end, image.data(), image.size());
        f.write_at(1, state7, sizeof state7);
        end += length;
      } else {
        f.write_at(header + 499 * length, rec.bytes().data(), length);
      }
    }
  }
  std::filesystem::remove(path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "generate") {
    std::filesystem::create_directories(argv[2]);
    for (int i = 3; i < argc; ++i) generate(argv[2], static_cast<std::uint32_t>(std::stoul(argv[i])));
    return 0;
  }
  if (argc >= 4 && std::string(argv[1]) == "sort") {
    // The temporary order alone on one table, for a comparison under Wine: median of the runs.
    dbf::Workspace ws;
    ws.set_hide_deleted(true);
    dbf::Table& t = ws.open(argv[2], "PLT", dbf::Access::ReadOnly);
    int runs = argc >= 5 ? std::stoi(argv[4]) : 5;
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
      auto t0 = std::chrono::steady_clock::now();
      t.set_order(argv[3]);
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%.2f\n", ms[ms.size() / 2]);
    return 0;
  }
  benchmark::RegisterBenchmark("save/append", BM_Save, Save::Append)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("save/append_writes_only", BM_Save, Save::AppendWritesOnly)
      ->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("save/overwrite", BM_Save, Save::Overwrite)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("save/overwrite_writes_only", BM_Save, Save::OverwriteWritesOnly)
      ->Unit(benchmark::kMillisecond)->UseRealTime();
  for (std::uint32_t orders : {100000u, 1000000u}) {
    if (!std::filesystem::exists(table_file(orders))) continue;
    std::string n = std::to_string(orders);
    int iterations = orders > 100000 ? 2 : 5;
    benchmark::RegisterBenchmark(("open_pack/" + n).c_str(), BM_OpenPack, orders)
        ->Unit(benchmark::kMillisecond)->Iterations(iterations)->UseRealTime();
    benchmark::RegisterBenchmark(("full_pass/" + n).c_str(), BM_FullPass, orders)
        ->Unit(benchmark::kMillisecond)->Iterations(iterations)->UseRealTime();
    benchmark::RegisterBenchmark(("full_pass_values/" + n).c_str(), BM_FullPassValues, orders)
        ->Unit(benchmark::kMillisecond)->Iterations(iterations)->UseRealTime();
    benchmark::RegisterBenchmark(("locate_late/" + n).c_str(), BM_LocateLate, orders)
        ->Unit(benchmark::kMillisecond)->Iterations(iterations)->UseRealTime();
    benchmark::RegisterBenchmark(("temporary_order/" + n).c_str(), BM_TemporaryOrder, orders)
        ->Unit(benchmark::kMillisecond)->Iterations(iterations)->UseRealTime();
    benchmark::RegisterBenchmark(("browse_page_of_30/" + n).c_str(), BM_BrowsePages, orders)
        ->Unit(benchmark::kMicrosecond)->UseRealTime();
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
