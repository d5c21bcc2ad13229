/*
 * Tests of the runtime library: text comparison, trimming, splitting, wrapping and code-page
 * conversion; dates read and written as dd.mm.yyyy and yyyymmdd, with day-number arithmetic;
 * fixed-point decimals with half-away-from-zero rounding, exact quotients and checked mul_div; and
 * the procedure chain a thrown Failure carries. On Windows, the runtime's own code-page table is
 * also checked against the system converter. The FailureTest relies on each Proc staying in the
 * chain only while it exists.
 */
#ifdef _WIN32
#include <windows.h>
#endif
#include <gtest/gtest.h>

#include "rt/date.h"
#include "rt/decimal.h"
#include "rt/failure.h"
#include "rt/text.h"
#include "rt/value.h"

using rt::Date;
using rt::Decimal;

TEST(Text, ComparisonIgnoresTrailingBlanksOnly) {
  // Only trailing blanks are ignored: a leading blank makes texts differ, and an empty text equals
  // one of blanks.
  EXPECT_TRUE(rt::equal("000001", "000001    "));
  EXPECT_TRUE(rt::equal("ТП  ", "ТП"));
  EXPECT_FALSE(rt::equal(" 000001", "000001"));
  EXPECT_FALSE(rt::equal("ab", "abc"));
  EXPECT_TRUE(rt::equal("", "   "));
}

TEST(Text, Windows1251ByteOrder) {
  // digits, Latin, Ё, ё, А-Я, а-я
  const char* ordered[] = {"9", "Z", "z", "Ё", "ё", "А", "Я", "а", "я"};
  // Each neighbouring pair must compare strictly less; streaming i names the pair that fails.
  for (std::size_t i = 0; i + 1 < std::size(ordered); ++i)
    EXPECT_LT(rt::compare_bytes(ordered[i], ordered[i + 1]), 0) << i;
  // The comparison is by bytes, not by number: '1' sorts before '9', so "10" comes first, and a
  // proper prefix sorts before the longer text.
  EXPECT_LT(rt::compare_bytes("10", "9"), 0);
  EXPECT_LT(rt::compare_bytes("ab", "abc"), 0);
}

TEST(Text, Trims) {
  EXPECT_EQ(rt::alltrim("  a b  "), "a b");
  // Tabs, CR and LF are trimmed at both ends, but a line break inside the text stays.
  EXPECT_EQ(rt::trim_text("\r\n\t  текст\r\nещё  "), "текст\r\nещё");
  EXPECT_EQ(rt::trim_text(" \t\r\n "), "");
  // pad_right cuts a longer text to the width as well as padding a shorter one.
  EXPECT_EQ(rt::pad_right("123456789012", 10), "1234567890");
  EXPECT_EQ(rt::pad_right("ab", 4), "ab  ");
}

TEST(Text, ReplaceAllNeverOverlapsAndSplitLines) {
  // Matches are taken left to right without overlap: "aaaa" holds two "aa", not three. An empty
  // pattern leaves the text as it is.
  EXPECT_EQ(rt::replace_all("aaaa", "aa", "b"), "bb");
  EXPECT_EQ(rt::replace_all("abc", "", "x"), "abc");
  // Any run of CR and LF separates lines and empty pieces are not kept, so only the three words
  // remain.
  auto lines = rt::split_lines("\r\nодин\r\n\r\nдва\n\rтри\r");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "два");
}

TEST(Text, CodePageRoundTrip) {
  // Every byte, 0x98 (unassigned in the code page) included, comes back unchanged.
  std::string all;
  // Every byte but zero is tried.
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(rt::from_utf8(rt::to_utf8(all)), all);
  EXPECT_EQ(rt::from_utf16(rt::to_utf16(all)), all);
  // In UTF-8, Ё and ё take two bytes each and № takes three.
  EXPECT_EQ(rt::to_utf8("Ёё№"), "\xD0\x81\xD1\x91\xE2\x84\x96");
  // Each character with no byte in the code page becomes one "?".
  EXPECT_EQ(rt::from_utf16(std::u16string{0x00E9, 0x4E2D}), "??");  // outside the code page
#ifdef _WIN32
  // The program's own table agrees with Windows' code page 1251 on every byte.
  for (int b = 1; b < 256; ++b) {
    char c = static_cast<char>(b);
    wchar_t w = 0;
    // Exactly one UTF-16 unit is expected for each byte; streaming b names the byte that differs.
    ASSERT_EQ(MultiByteToWideChar(1251, 0, &c, 1, &w, 1), 1);
    EXPECT_EQ(static_cast<char16_t>(w), rt::to_utf16(std::string(1, c))[0]) << b;
  }
#endif
}

TEST(DateTest, TextBothWaysAndValidity) {
  struct Case { const char* text; bool valid; } cases[] = {
      {"29.02.2024", true}, {"29.02.2023", false}, {"31.04.2025", false},
      {"01.01.0001", true}, {"31.12.9999", true},  {"00.01.2020", false},
      {"  .  .    ", false}, {"1.1.2020", false},  {"", false}};
  for (auto& c : cases) {
    // For a valid date, dmy() must give back the input exactly, which is why the unpadded
    // "1.1.2020" is not accepted.
    Date d = Date::parse_dmy(c.text);
    EXPECT_EQ(!d.empty(), c.valid) << c.text;
    if (c.valid) {
      EXPECT_EQ(d.dmy(), c.text);
    }
  }
  // An empty date prints as the blank mask.
  EXPECT_EQ(Date().dmy(), "  .  .    ");
  EXPECT_EQ(Date::from_ymd(2026, 12, 14).dtos(), "20261214");
  EXPECT_EQ(Date::from_dtos("20261214"), Date::from_ymd(2026, 12, 14));
  EXPECT_TRUE(Date::from_dtos("        ").empty());
}

TEST(DateTest, OrderArithmeticAndDayOfYear) {
  // The empty date sorts before the earliest valid one.
  EXPECT_LT(Date(), Date::from_ymd(1, 1, 1));
  Date d = Date::from_ymd(2024, 2, 28);
  EXPECT_EQ(d.plus_days(1).dmy(), "29.02.2024");
  EXPECT_EQ(d.plus_days(2).dmy(), "01.03.2024");
  // 31 days of January plus 14 gives 45.
  EXPECT_EQ(Date::from_ymd(2026, 2, 14).day_of_year(), 45);
  EXPECT_EQ(Date::from_ymd(2024, 12, 31).day_of_year(), 366);
  // Every day number maps back to itself across four centuries.
  for (int n = 1; n < 146097 * 2; n += 97) {
    Date x = Date::from_number(n);
    EXPECT_EQ(Date::from_ymd(x.year(), x.month(), x.day()).number(), n);
  }
}

TEST(DecimalTest, ParseAndRoundHalfAwayFromZero) {
  struct Case { const char* in; int dec; const char* out; } cases[] = {
      {"2.675", 2, "2.68"},    {"-2.675", 2, "-2.68"}, {"1.005", 2, "1.01"},
      {"0.125", 2, "0.13"},    {"0.124", 2, "0.12"},   {".5", 0, "1"},
      {"-0.5", 0, "-1"},       {"12", 2, "12.00"},     {"  7.1 ", 1, "7.1"},
      {"-0.001", 2, "0.00"},   {"", 2, "0.00"},        {"99999999.99", 2, "99999999.99"}};
  for (auto& c : cases) {
    auto d = Decimal::parse(c.in);
    ASSERT_TRUE(d) << c.in;
    EXPECT_EQ(d->text(c.dec), c.out) << c.in;
  }
  for (const char* bad : {"1.2.3", "abc", "1 2", "-", "."}) EXPECT_FALSE(Decimal::parse(bad)) << bad;
}

TEST(DecimalTest, FixedWidthAndArithmetic) {
  // str(width, decimals) right-aligns in the width, and a number that does not fit fills it with
  // asterisks.
  EXPECT_EQ(Decimal::kopecks(12345).str(11, 2), "     123.45");
  EXPECT_EQ(Decimal::kopecks(-5).str(6, 2), " -0.05");
  EXPECT_EQ(Decimal::integer(123456).str(5, 0), "*****");
  // Scales are aligned before adding: 0.10 + 0.5 = 0.60.
  EXPECT_EQ((Decimal::kopecks(10) + Decimal(5, 1)).text(2), "0.60");
  // The product 1000.00 * 20.0 is brought back to two decimals by rescaled.
  EXPECT_EQ((Decimal::kopecks(100000) * Decimal(200, 1)).rescaled(2).text(2), "20000.00");
  EXPECT_LT(Decimal(15, 1), Decimal::kopecks(151));
  // Equality goes by value, not by scale.
  EXPECT_EQ(Decimal(150, 2), Decimal(15, 1));
}

TEST(DecimalTest, ExactQuotientRoundsHalfAwayFromZero) {
  struct Case {
    Decimal a, b;
    int decimals;
    const char* want;  // nullptr: no result
  };
  const Case cases[] = {
      {Decimal::integer(1), Decimal::integer(3), 2, "0.33"},
      {Decimal::integer(2), Decimal::integer(3), 2, "0.67"},
      {Decimal::integer(1), Decimal::integer(8), 2, "0.13"},
      {Decimal::integer(-1), Decimal::integer(8), 2, "-0.13"},
      {Decimal::integer(1), Decimal::integer(-8), 2, "-0.13"},
      {Decimal::integer(-1), Decimal::integer(-8), 2, "0.13"},
      {Decimal::kopecks(1000), Decimal(3, 3), 0, "3333"},   // the divisor has more decimals
      {Decimal(1500000000, 9), Decimal::integer(1), 0, "2"},  // the dividend has more decimals
      {Decimal(-1500000000, 9), Decimal::integer(1), 0, "-2"},
      {Decimal(1, 9), Decimal::integer(1000000000000), 0, "0"},
      // The dividend widened to two decimals passes 64 bits; the quotient is still exact.
      {Decimal::integer(9000000000000000000), Decimal::integer(3000000000000000000), 2, "3.00"},
      {Decimal::integer(100000000000000000), Decimal::kopecks(1), 2, nullptr},  // too large
      {Decimal::integer(1), Decimal::kopecks(0), 2, nullptr},                    // zero divisor
  };
  for (const Case& c : cases) {
    auto q = Decimal::quotient(c.a, c.b, c.decimals);
    // Each operand is printed at its own scale, to name the case that fails.
    std::string where = c.a.text(c.a.scale()) + " / " + c.b.text(c.b.scale());
    if (!c.want) {
      EXPECT_FALSE(q) << where;
      continue;
    }
    ASSERT_TRUE(q) << where;
    EXPECT_EQ(q->scale(), c.decimals) << where;
    EXPECT_EQ(q->text(c.decimals), c.want) << where;
  }
  constexpr std::int64_t kMax = INT64_MAX;
  // 35 / 2 = 17.5 rounds away from zero to 18 whatever the signs; 35 / 3 = 11.67 gives 12.
  EXPECT_EQ(Decimal::mul_div(7, 5, 2), 18);
  EXPECT_EQ(Decimal::mul_div(-7, 5, 2), -18);
  EXPECT_EQ(Decimal::mul_div(7, 5, -2), -18);
  EXPECT_EQ(Decimal::mul_div(7, 5, 3), 12);
  EXPECT_EQ(Decimal::mul_div(kMax, kMax, kMax), kMax);  // the product needs 126 bits
  EXPECT_EQ(Decimal::mul_div(kMax, kMax - 1, kMax), kMax - 1);
  // A result beyond 64 bits or a zero divisor gives no value.
  EXPECT_EQ(Decimal::mul_div(kMax, 2, 1), std::nullopt);
  EXPECT_EQ(Decimal::mul_div(7, 5, 0), std::nullopt);
}

TEST(DecimalTest, SumTextWritesDashOrEquals) {
  // Rubles, then "-" and two kopeck digits, or "=" when there are no kopecks.
  EXPECT_EQ(rt::sum_text(Decimal::kopecks(123450)), "1234-50");
  EXPECT_EQ(rt::sum_text(Decimal::kopecks(123400)), "1234=");
  EXPECT_EQ(rt::sum_text(Decimal::kopecks(5)), "0-05");
  EXPECT_EQ(rt::sum_text(Decimal::kopecks(-500)), "-5=");
  EXPECT_EQ(rt::sum_text(Decimal::kopecks(1000)), "10=");
  EXPECT_EQ(rt::sum_text(Decimal(12345, 1)), "1234-50");
  // 0.005 rounds to one kopeck, giving "0-01".
  EXPECT_EQ(rt::sum_text(Decimal(5, 3)), "0-01");
}

TEST(ValueTest, TextOrEmptyGivesOnlyText) {
  // Text comes back unchanged with its trailing blank; every other kind of value gives "".
  EXPECT_EQ(rt::text_or_empty(rt::Value(std::string("abc "))), "abc ");
  for (const rt::Value& v :
       {rt::Value(), rt::Value(Decimal::integer(5)), rt::Value(Date::from_ymd(2026, 1, 2)), rt::Value(true)})
    EXPECT_EQ(rt::text_or_empty(v), "");
}

TEST(FailureTest, CarriesTheRunningProcedures) {
  // Failure records the running procedures innermost first; once inner is destroyed only MAIN
  // remains in the chain.
  rt::Proc outer("MAIN");
  try {
    rt::Proc inner("OPENDATA");
    throw rt::Failure("Open error: x.dbf");
  } catch (const rt::Failure& f) {
    ASSERT_EQ(f.procedures().size(), 2u);
    EXPECT_EQ(f.procedures()[0], "OPENDATA");
    EXPECT_EQ(f.procedures()[1], "MAIN");
  }
  EXPECT_EQ(rt::procedure_chain().size(), 1u);
}

TEST(Text, WrapToWidthBreaksBetweenWordsAndInsideAWordTooWideAlone) {
  // The measure counts one unit a character, so room is a count of characters here.
  auto chars = [](std::string_view s) { return static_cast<int>(s.size()); };  // one pixel a character
  const struct {
    std::string line;
    int room;
    std::vector<std::string> pieces;
  } cases[] = {
      {"short", 10, {"short"}},
      {"one two three four", 9, {"one two", "three", "four"}},
      {"one   two", 4, {"one", "two"}},                     // the blanks at a break are dropped
      {"abcdefghijklmnop", 5, {"abcde", "fghij", "klmno", "p"}},
      {"ab cdefghijkl mn", 4, {"ab", "cdef", "ghij", "kl", "mn"}},
      {"x", 0, {"x"}},                                      // at least one character a piece
      {"", 5, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(rt::wrap_to_width(c.line, c.room, chars), c.pieces) << c.line;
}
