#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "dbf/dbf.h"
#include "documents/macroexpr.h"
#include "documents/rtfutil.h"

namespace fs = std::filesystem;

namespace {

// An order table PLT with one record open in the program's workspace, in a folder of its own.
class Macro : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> n{0};
    dir_ = fs::temp_directory_path() /
           ("korvell-rtfutil-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000007) +
            "-" + std::to_string(n++));
    fs::create_directories(dir_);
    std::string path = (dir_ / "regpay").string();
    dbf::create_table(path, {{"N_POR", dbf::FieldType::Character, 6},
                             {"D_POR", dbf::FieldType::Date, 8},
                             {"S_POR", dbf::FieldType::Numeric, 15, 2},
                             {"NAZNACH_", dbf::FieldType::Character, 20}});
    dbf::Table& t = dbf::workspace().open(path, "PLT", dbf::Access::ReadWrite);
    t.append(t.blank_record()
        .set("N_POR", "17")
        .set("D_POR", rt::Date::from_ymd(2026, 2, 14))
        .set("S_POR", rt::Decimal::kopecks(123456))
        .set("NAZNACH_", "#UPPER('a')^"));
  }
  void TearDown() override {
    dbf::workspace().close_all();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
};

}  // namespace

TEST_F(Macro, ValuesOfFieldsFunctionsAndLiteralsInTheirTextForms) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"No #ALLTRIM(PLT->N_POR)^ of #DTOC(PLT->D_POR)^.", "No 17 of 14.02.2026."},
      {"#CTOD(\"01.03.2026\")^", "01.03.2026"},             // a function that gives a date
      {"#(PLT->D_POR + 20)^", "06.03.2026"},                // date arithmetic
      {"#VAL(\"12\")^|", "        12|"},                    // a number right-aligned in ten
      {"#ROUND(PLT->S_POR * 20 / 120, 2)^", "    205.76"},  // exact decimal arithmetic
      {"#(VAL(\"123456789012\") + 0.5)^", "123456789012.5"},  // every digit stays
      {"#SPEELING(PLT->S_POR)^", "Одна тысяча двести тридцать четыре рубля 56 копеек"},
      {"#UPPERR(\"счет\")^ #PADL(ALLTRIM(PLT->N_POR), 8, \"0\")^", "СЧЕТ 00000017"},
      {"#IIF(PLT->S_POR > 1000, 'big', 'small')^", "big"},
      {"#STRZERO(VAL(ALLTRIM(PLT->N_POR)), 6)^", "000017"},
      {"#SUBSTR(DTOS(0d20260214), 5)^", "0214"},
      // The font switches, paragraph marks and line breaks an editor puts in go.
      {"#ALL\\f12 TRIM(PLT->N_\\f3 POR)\\par\r\n^", "17"},
      {"#\r\n  ALLTRIM(PLT->N_POR) \\par ^", "17"},
  };
  for (const auto& c : cases) EXPECT_EQ(MACRORTF(c.in), c.out) << c.in;
}

TEST_F(Macro, WhatCannotBeCompiledOrDoesNotExistGivesError) {
  const char* errors[] = {
      "PLT->N_POR",                  // does not end with ")"
      "ALLTRIM(XXX->N_POR)",         // a table that is not open
      "ALLTRIM(PLT->NO_SUCH)",       // a field that does not exist
      "ALLTRIM(PLT->N_POR",          // unbalanced
      "FERASE(\"C:\\x.dbf\")",       // functions that touch files, processes, tables or windows
      "MEMOWRIT(\"x\", \"y\")",
      "RECNO()",
      "DBSKIP(1)",
      "__RUN(\"cmd\")",
      "PAYABOUT()",
      "NOSUCHFUNCTION(1)",
      "ALLTRIM(1)",                  // a value of the wrong kind
      "EMPTY(PLT->N_POR)",           // a truth value is no text
      "(1 / 0)",
      "REPLICATE(\"x\", 1000000)",   // beyond the longest text
      "ALLTRIM(PLT->N_POR) x ()",
      "\\pard ALLTRIM(PLT->N_POR)",  // \pard is a control word of its own and stays
      "ALL\\f21 TRIM(PLT->N_POR)",   // only the fonts 0 to 20 are removed
      "(VAL(\"999999999999999999\") * 100)",  // overflow
  };
  for (const char* e : errors) EXPECT_EQ(MACRORTF(std::string("[#") + e + "^]"), "[ERROR]") << e;
}

TEST_F(Macro, TheScanEndsWhenThereIsNoMacroLeftOrAValueHoldsOneAgain) {
  EXPECT_EQ(MACRORTF("no caret # here"), "no caret # here");
  EXPECT_EQ(MACRORTF("no hash ^ here"), "no hash ^ here");
  // A "^" before the first "#" is passed over.
  EXPECT_EQ(MACRORTF("2^3 #ALLTRIM(PLT->N_POR)^"), "2^3 17");
  // Every occurrence of the same macro text is replaced at once.
  EXPECT_EQ(MACRORTF("#LEN('ab')^/#LEN('ab')^"), std::string(9, ' ') + "2/" + std::string(9, ' ') + "2");
  // A value that holds "#" and "^" is put in and the scan stops there.
  EXPECT_EQ(MACRORTF("#RTRIM(PLT->NAZNACH_)^ #UPPER('b')^"), "#UPPER('a')^ #UPPER('b')^");
}

// Long flat chains of operators are evaluated and freed in bounded stack: each gives its value,
// or "ERROR" where a limit of the evaluator is passed, and the process goes on.
TEST_F(Macro, LongFlatChainsGiveTheirValueOrErrorWithoutExhaustingTheStack) {
  // 200,000 terms for the plain sum; 20,000 (far past where the stack of a nested tree ran
  // out under Wine) for the other kinds of chain.
  auto chain = [](std::string_view first, std::string_view link, int terms = 20000) {
    std::string e(first);
    e.reserve(first.size() + link.size() * terms);
    for (int i = 1; i < terms; ++i) e += link;
    return e;
  };
  struct Case {
    std::string text, expected;
  } cases[] = {
      {"#(" + chain("1", "+1", 200000) + ")^", "    200000"},
      {"#(" + chain("PLT->S_POR", "+PLT->S_POR") + ")^", "24691200.00"},
      {"#(" + chain("5", "-1+1") + ")^", "         5"},
      {"#(" + chain("3", "*1") + ")^", "         3"},
      {"#(" + chain("8", "/1") + ")^", "      8.00"},
      {"#IIF(" + chain(".T.", " .AND. .T.") + ", 'all', 'not')^", "all"},
      {"#IIF(" + chain(".F.", " .OR. .F.") + ", 'one', 'none')^", "none"},
      {"#IIF(" + chain(".F.", " .AND. PLT->N_POR") + ", 'y', 'n')^", "n"},  // the rest is not evaluated
      {"#(" + chain("'abcd'", "+'abcd'") + ")^", "ERROR"},  // longer than a text may be
      {"#(" + chain("1", "+'a'") + ")^", "ERROR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    std::string out = MACRORTF(c.text);
    EXPECT_EQ(out.size() > 20 ? out.substr(out.size() - 20) : out, c.expected);
  }
  // A short text chain is joined as it was.
  EXPECT_EQ(MACRORTF("#('a'+'b'+RTRIM(PLT->N_POR)+'c')^"), "ab17c");
  // Chains inside parentheses keep their operators' precedence.
  EXPECT_EQ(MACRORTF("#STR((1+2)*3-4/2+2*(5-1),6,2)^"), " 15.00");
}

// Parentheses, calls and unary operators nest up to 64 levels, in any mix: one level more makes
// the expression fail.
TEST(TemplateExpression, NestsSixtyFourLevelsDeep) {
  using documents::evaluate_template_expression;
  using rt::Decimal;
  using rt::Value;
  struct Kind {
    const char* name;
    std::string (*make)(int levels);
    Value value;
  } kinds[] = {
      {"parentheses", [](int n) { return std::string(n, '(') + "1" + std::string(n, ')'); },
       Value(Decimal::integer(1))},
      {"calls",
       [](int n) {
         std::string e;
         for (int i = 0; i < n; ++i) e += "UPPER(";
         return e + "'a'" + std::string(n, ')');
       },
       Value(std::string("A"))},
      {"minus signs", [](int n) { return std::string(n, '-') + "7"; }, Value(Decimal::integer(7))},
      {"plus signs", [](int n) { return std::string(n, '+') + "7"; }, Value(Decimal::integer(7))},
      {".NOT.",
       [](int n) {
         std::string e;
         for (int i = 0; i < n; ++i) e += i % 2 ? "!" : ".NOT. ";
         return e + ".T.";
       },
       Value(true)},
      {"a mix, with operators and chains at every level",
       [](int n) {
         std::string open, close;
         for (int i = 0; i < n; ++i) {
           switch (i % 4) {
             case 0: open += "1 + ("; close = ")" + close; break;
             case 1: open += "ABS("; close = ") * 1" + close; break;
             case 2: open += "-"; break;
             default: open += "MAX(0, "; close = ")" + close; break;
           }
         }
         return open + "2" + close;
       },
       Value(Decimal::integer(18))},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(evaluate_template_expression(k.make(64)), std::optional<Value>(k.value));
    EXPECT_EQ(evaluate_template_expression(k.make(65)), std::nullopt);
    EXPECT_EQ(evaluate_template_expression(k.make(500)), std::nullopt);
  }
  // In a template: 63 calls inside the parentheses that end the expression.
  std::string e = "#(";
  for (int i = 0; i < 63; ++i) e += "LOWER(";
  EXPECT_EQ(MACRORTF("[" + e + "'B'" + std::string(64, ')') + "^]"), "[b]");
  EXPECT_EQ(MACRORTF("[" + e + "LOWER('B')" + std::string(64, ')') + "^]"), "[ERROR]");
}

TEST(Rtf2Txt, CyrillicLetterAndNumeroEscapesBecomeCharacters) {
  EXPECT_EQ(RTF2TXT("\\'d0\\'e5\\'e5\\'f1\\'f2\\'f0 \\'b9 5"), "Реестр № 5");
  // Upper-case hexadecimal digits, Ё and ё, and other escapes stay.
  EXPECT_EQ(RTF2TXT("\\'D0\\'a8\\'b8\\'41\\'bf\\'c"), "\\'D0\\'a8\\'b8\\'41\\'bf\\'c");
  EXPECT_EQ(RTF2TXT("{\\rtf1 \\'c0\\'ff}"), "{\\rtf1 Ая}");
}

TEST(InitRtfFromFile, TheDocumentWithoutItsClosingBraceAndAnOptionalTitle) {
  fs::path dir = fs::temp_directory_path() / "korvell-initrtf";
  fs::create_directories(dir);
  std::string file = (dir / "doc.rtf").string();
  const char* title_par = "\r\n\\fs28\\b Реестр\\b0\\par ";
  const struct {
    const char* contents;
    const char* without_brace;
  } cases[] = {
      {"{\\rtf1 text}", "{\\rtf1 text"},
      {"{\\rtf1 text}\r\n", "{\\rtf1 text"},  // line breaks after the brace
      {"{\\rtf1 text} \r\n\r\n  ", "{\\rtf1 text"},
      {"{\\rtf1 text", "{\\rtf1 text"},       // no closing brace: nothing of the text is lost
      {"", ""},
  };
  for (const auto& c : cases) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.contents;
    EXPECT_EQ(INITRTFFROMFILE(file), c.without_brace) << c.contents;
    EXPECT_EQ(INITRTFFROMFILE(file, "Реестр"), std::string(c.without_brace) + title_par) << c.contents;
  }
  fs::remove_all(dir);
  EXPECT_EQ(INITRTFFROMFILE(file), "");
  EXPECT_EQ(INITRTFFROMFILE(file, "Реестр"), title_par);
}
