// The amount in words, the template check and the filling of a template. The check and the filling
// run over register-sized texts of 1x, 4x and 16x: both must grow linearly with the text. The
// check also runs over templates of 250 KB, 2.5 MB and 25 MB whose bracket structure is
// irregular (a stray "]" before the first "["), where it takes its general way, among them runs
// of spans that repeat and climb the rules one by one: it must grow linearly there too.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <string>
#include <vector>

#include "dbf/dbf.h"
#include "documents/speeling.h"
#include "documents/template.h"
#include "rt/decimal.h"
#include "rt/sysbox.h"
#include "tools/sample_layout.h"

namespace {

void BM_Speeling(benchmark::State& state) {
  const rt::Decimal sums[] = {rt::Decimal::kopecks(0), rt::Decimal::kopecks(1701),
                              rt::Decimal::kopecks(1234522), rt::Decimal::kopecks(9999999999),
                              rt::Decimal::kopecks(99999999999999)};
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(SPEELING(sums[i++ % 5]));
}
BENCHMARK(BM_Speeling);

void no_boxes() {
  rt::set_sysbox_handler([](rt::SysBox, const std::string&, const std::string&) {
    std::fputs("unexpected system box\n", stderr);
    std::abort();
    return false;
  });
}

// A register-like RTF text: `rows` copies of a row that holds every order name once, bracketed
// the way an editor leaves them (distinct revision marks split the names, so every span differs).
std::string register_text(int rows, bool bracketed) {
  std::string t = "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset0 Arial;}}\n";
  for (int r = 0; r < rows; ++r) {
    t += "\\trowd\\cellx1000 ";
    for (std::size_t n = kFirstOrderName; n < kBlankNames.size(); ++n) {
      std::string name(kBlankNames[n]);
      if (bracketed)
        t += "{[" + name.substr(0, 2) + "}{\\insrsid" + std::to_string(r * 100 + n) + " " +
             name.substr(2) + "]}\\cell ";
      else
        t += name + "\\cell ";
    }
    t += "\\row\n";
  }
  return t + "}";
}

void BM_CheckTemplate(benchmark::State& state) {
  no_boxes();
  const std::string text = register_text(static_cast<int>(state.range(0)), true);
  for (auto _ : state) benchmark::DoNotOptimize(CREATEBLANK(text));
  state.SetComplexityN(static_cast<benchmark::IterationCount>(text.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_CheckTemplate)->Arg(64)->Arg(256)->Arg(1024)->Complexity(benchmark::oN);

// An irregular template of about `bytes` bytes: a stray "]" first and a "[" last (so the counts
// agree), between them RTF rows of placeholders, bracketed as an editor leaves them.
//   distinct: every span differs ("[NOMER17]", "[NOMER18]", ...), each its own round;
//   repeated: the same few spans again and again, split by an editor's groups, so that every
//             round replaces occurrences further on;
//   nested:   spans inside spans ("[x[NOMER]", "[DATA]]"), where replacements join pieces.
// And beside them, for the floor, the distinct spans without the stray brackets (regular).
enum class Irregular { Regular, Distinct, Repeated, Nested };
std::string irregular_text(std::size_t bytes, Irregular kind) {
  std::string t = kind == Irregular::Regular ? "{\\rtf1\\ansi " : "{\\rtf1\\ansi ] ";
  for (std::size_t i = 0; t.size() < bytes; ++i) {
    const std::string name(kBlankNames[kFirstOrderName + i % (kBlankNames.size() - kFirstOrderName)]);
    switch (kind) {
      case Irregular::Regular:
      case Irregular::Distinct:
        t += "\\cell [" + name + std::to_string(i) + "]";
        break;
      case Irregular::Repeated:
        t += "\\cell {[" + name.substr(0, 2) + "}{\\f2 " + name.substr(2) + "]}";
        break;
      case Irregular::Nested:  // a "[" more, then a "]" more: the counts agree after each
        t += "\\cell [x[" + name + "] \\cell [" + name + "]]";
        break;
    }
    if (i % 8 == 7) t += "\\row\n";
  }
  return t + (kind == Irregular::Regular ? "}" : " [}");
}

// The check over a text of `state.range(0)` thousand bytes that `make` lays out.
template <class Kind>
void check_kilobytes(benchmark::State& state, std::string (*make)(std::size_t, Kind), Kind kind) {
  no_boxes();
  const std::string text = make(static_cast<std::size_t>(state.range(0)) * 1000, kind);
  for (auto _ : state) benchmark::DoNotOptimize(CREATEBLANK(text));
  state.SetComplexityN(static_cast<benchmark::IterationCount>(text.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_CheckIrregularTemplate(benchmark::State& state, Irregular kind) {
  check_kilobytes(state, irregular_text, kind);
}

// A template whose second run of spans climbs the rules: a stray "]", one span holding a long text
// (half the template), then a run of short spans ("[NOMER1]", "[NOMER2]", ...) and the same run
// again. Each span of the second run joins the text that the spans before it left, one rule
// higher each time, so the joined text grows with the run while every step adds a few bytes.
//   climbing: the second run in the order of the first;
//   opened:   the same with a "[" of text before each span of the second run (and as many stray
//             "]" at the front), so that the joined text is full of "[";
//   falling:  the second run in the reverse order, every span one rule lower than the last;
//   split:    the spans split by an editor's groups ("{[NO}{\f2 MER7]}"), in the first order.
enum class Climbing { Climbing, Opened, Falling, Split };
std::string climbing_text(std::size_t bytes, Climbing kind) {
  std::vector<std::string> spans;
  for (std::size_t k = 1, run = 0; run < bytes / 4; ++k) {
    const std::string n = std::to_string(k);
    spans.push_back(kind == Climbing::Split ? "\\cell {[NO}{\\f2 MER" + n + "]}" : "\\cell [NOMER" + n + "]");
    run += spans.back().size();
  }
  std::string t = "{\\rtf1\\ansi ";
  if (kind == Climbing::Opened) t += std::string(spans.size(), ']');
  t += "] {\\b [";
  while (t.size() < bytes / 2) t += "\\par long text of the first span, with no bracket in it. ";
  t += "NOMER]}\n";
  for (const std::string& s : spans) t += s;
  t += "\\row\n";
  for (std::size_t i = 0; i < spans.size(); ++i) {
    if (kind == Climbing::Opened) t += " [";
    t += spans[kind == Climbing::Falling ? spans.size() - 1 - i : i];
  }
  return t + "\\row\n [}";
}

void BM_CheckClimbingTemplate(benchmark::State& state, Climbing kind) {
  check_kilobytes(state, climbing_text, kind);
}

BENCHMARK_CAPTURE(BM_CheckIrregularTemplate, regular, Irregular::Regular)
    ->Arg(250)->Arg(2500)->Arg(25000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(BM_CheckIrregularTemplate, distinct, Irregular::Distinct)
    ->Arg(250)->Arg(2500)->Arg(25000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(BM_CheckIrregularTemplate, repeated, Irregular::Repeated)
    ->Arg(250)->Arg(2500)->Arg(25000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(BM_CheckIrregularTemplate, nested, Irregular::Nested)
    ->Arg(250)->Arg(2500)->Arg(25000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

BENCHMARK_CAPTURE(BM_CheckClimbingTemplate, climbing, Climbing::Climbing)
    ->Arg(250)->Arg(2500)->Arg(25000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(BM_CheckClimbingTemplate, opened, Climbing::Opened)
    ->Arg(250)->Arg(2500)->Arg(25000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(BM_CheckClimbingTemplate, falling, Climbing::Falling)
    ->Arg(250)->Arg(2500)->Arg(25000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(BM_CheckClimbingTemplate, split, Climbing::Split)
    ->Arg(250)->Arg(2500)->Arg(25000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// One order with its two parties, in tables of a temporary folder.
struct Tables {
  std::filesystem::path dir;
  Tables() {
    dir = std::filesystem::temp_directory_path() / ("documents_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    dbf::create_table((dir / "regpay").string(), sample::layout::orders());
    dbf::create_table((dir / "payer").string(), sample::layout::parties());
    dbf::create_table((dir / "recip").string(), sample::layout::parties());
    auto& ws = dbf::workspace();
    auto& plt = ws.open((dir / "regpay").string(), "PLT", dbf::Access::ReadWrite);
    plt.append(plt.blank_record()
        .set("N_POR", std::string_view("125"))
        .set("D_POR", rt::Date::from_ymd(2024, 6, 11))
        .set("S_POR", rt::Decimal::kopecks(1234522))
        .set("KBK_", std::string_view("18210102010011000110"))
        .set("NAZNACH_", std::string_view("Оплата по счету {12}\r\nв т.ч. НДС 20%")));
    for (const char* alias : {"PAYER", "RECIP"}) {
      auto& t = ws.open((dir / (alias == std::string("PAYER") ? "payer" : "recip")).string(), alias,
                        dbf::Access::ReadWrite);
      t.append(t.blank_record()
          .set("ID_ORG", std::string_view("000001"))
          .set("NAME_F", std::string_view("ООО \"Ромашка\""))
          .set("INN_", std::string_view("7701234567")));
    }
  }
  ~Tables() {
    dbf::workspace().close_all();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

void BM_FillTemplate(benchmark::State& state) {
  static Tables tables;
  const std::string text = register_text(static_cast<int>(state.range(0)), false);
  for (auto _ : state) benchmark::DoNotOptimize(TRANBLANK(text, "12345-22"));
  state.SetComplexityN(static_cast<benchmark::IterationCount>(text.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FillTemplate)->Arg(64)->Arg(256)->Arg(1024)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
