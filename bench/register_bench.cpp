// The registers over order tables of 1,000 to 1,000,000 orders (the sample tables): the register
// of a period from the built-in template RSTR1 and the register of one payer, each written to its
// file as the program writes it (row by row into a temporary file, put in place at the end).
// Beside them, the floor: writing a file of the same size through the same writer. Both registers
// must grow linearly with the number of orders and stay within a few times the floor; their
// memory must not grow with it. Reported per case:
//   bytes         the size of the document
//   heap_peak_MB  the most heap the document held at once above what was live before it began
//   peak_rss_MB   the peak resident memory of the whole process so far (as the engine's
//                 benchmarks report it; it includes the tables' generation and the earlier cases)
// A year of 25,000 orders should take well under 0.2 s.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <new>
#include <unistd.h>

#include "dbf/dbf.h"
#include "documents/docfile.h"
#include "documents/documents.h"
#include "documents/template.h"
#include "tools/sample_data.h"

// The heap of the process, counted: every allocation carries its size in front of it.
namespace {
std::size_t live_bytes = 0, peak_bytes = 0;
constexpr std::size_t kHeader = 16;
void* counted_alloc(std::size_t n) {
  void* p = std::malloc(n + kHeader);
  if (!p) throw std::bad_alloc();
  *static_cast<std::size_t*>(p) = n;
  live_bytes += n;
  if (live_bytes > peak_bytes) peak_bytes = live_bytes;
  return static_cast<char*>(p) + kHeader;
}
void counted_free(void* p) {
  if (!p) return;
  char* base = static_cast<char*>(p) - kHeader;
  live_bytes -= *reinterpret_cast<std::size_t*>(base);
  std::free(base);
}
}  // namespace
void* operator new(std::size_t n) { return counted_alloc(n); }
void* operator new[](std::size_t n) { return counted_alloc(n); }
void operator delete(void* p) noexcept { counted_free(p); }
void operator delete[](void* p) noexcept { counted_free(p); }
void operator delete(void* p, std::size_t) noexcept { counted_free(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_free(p); }

namespace {

const rt::Date kStart = rt::Date::from_ymd(2026, 1, 1), kEnd = rt::Date::from_ymd(2026, 12, 31);

std::filesystem::path work_folder() {
  static const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("register_bench_" + std::to_string(::getpid()));
  return dir;
}

// The sample tables with n orders, made once per size and opened as the program has them.
void open_orders(int n) {
  static std::map<int, std::filesystem::path> made;
  auto& dir = made[n];
  if (dir.empty()) {
    dir = work_folder() / std::to_string(n);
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

// The size of each register written, for the floor of the same size.
std::map<std::int64_t, std::uintmax_t>& register_bytes() {
  static std::map<std::int64_t, std::uintmax_t> sizes;
  return sizes;
}

void report(benchmark::State& state, const std::string& file, std::size_t heap_peak) {
  const std::uintmax_t bytes = std::filesystem::file_size(file);
  register_bytes()[state.range(0)] = std::max(register_bytes()[state.range(0)], bytes);
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["heap_peak_MB"] = static_cast<double>(heap_peak) / (1024.0 * 1024.0);
  state.counters["peak_rss_MB"] = static_cast<double>(u.ru_maxrss) / 1024.0;
  state.SetComplexityN(state.range(0));
  std::filesystem::remove(file);
}

// Runs `make` into a document file as the program does and returns the most heap it held at once
// above what was live when it began.
template <class Make>
std::size_t write_document(const std::string& file, Make make) {
  const std::size_t before = live_bytes;
  peak_bytes = live_bytes;
  documents::DocumentFile out(file);
  make(out);
  if (!out.commit()) std::abort();
  return peak_bytes - before;
}

void BM_RegisterOfAPeriod(benchmark::State& state) {
  documents::RegisterTemplate tpl;
  documents::split_register(
      CREATEBLANK(documents::read_file_text(KORVELL_SOURCE_DIR "/resources/rstr1.rtf")), tpl);
  open_orders(static_cast<int>(state.range(0)));
  const std::string file = (work_folder() / "RSTR1.rtf").string();
  std::size_t heap = 0;
  for (auto _ : state)
    heap = std::max(heap, write_document(file, [&](documents::TextSink& out) {
                      documents::register_document(tpl, kStart, kEnd, out);
                    }));
  report(state, file, heap);
}
BENCHMARK(BM_RegisterOfAPeriod)->Arg(1000)->Arg(10000)->Arg(25000)->Arg(100000)->Arg(1000000)
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_RegisterOfOnePayer(benchmark::State& state) {
  open_orders(static_cast<int>(state.range(0)));
  dbf::workspace().get("PAYER").go_top();
  const std::string file = (work_folder() / "payer.rtf").string();
  std::size_t heap = 0;
  for (auto _ : state)
    heap = std::max(heap, write_document(file, [&](documents::TextSink& out) {
                      documents::organisation_register("PAYER", kStart, kEnd, out);
                    }));
  report(state, file, heap);
}
BENCHMARK(BM_RegisterOfOnePayer)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// The floor: a file of the size of the register of a period of as many orders, written through
// the same writer in pieces of a register row's size.
void BM_WriteFileOfTheRegistersSize(benchmark::State& state) {
  const std::uintmax_t bytes = register_bytes()[state.range(0)];
  const std::string piece(1500, 'x');
  const std::string file = (work_folder() / "floor.rtf").string();
  std::size_t heap = 0;
  for (auto _ : state)
    heap = std::max(heap, write_document(file, [&](documents::TextSink& out) {
                      for (std::uintmax_t done = 0; done < bytes; done += piece.size()) out.write(piece);
                    }));
  report(state, file, heap);
}
BENCHMARK(BM_WriteFileOfTheRegistersSize)->Arg(1000)->Arg(10000)->Arg(25000)->Arg(100000)
    ->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The tables go when the run ends.
  dbf::workspace().close_all();
  std::error_code ec;
  std::filesystem::remove_all(work_folder(), ec);
  return 0;
}
