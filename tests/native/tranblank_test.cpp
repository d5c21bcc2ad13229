// Filling a checked template from small order, payer and recipient tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dbf/dbf.h"
#include "documents/speeling.h"
#include "documents/template.h"
#include "rt/failure.h"
#include "rt/text.h"
#include "tools/sample_layout.h"

namespace {

// Writes one field of the order or party row now current: set gives the changed record and write
// stores it back, so the table must already stand on that record.
void put(dbf::Table& t, std::string_view field, std::string_view text) { t.write(t.current_record().set(field, text)); }

// Each test gets a fresh folder holding one order, two payers and one recipient; PAYER and RECIP
// are left on record 1, which the order's IDs name.
class Tranblank : public ::testing::Test {
 protected:
  std::filesystem::path dir;

  void SetUp() override {
    dir = std::filesystem::path(KORVELL_BINARY_DIR) / "test-work" /
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Removing first means no table left by an earlier run of the same test carries over.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The sample data's layout, with the widths the padded values expected below are written for.
    dbf::create_table((dir / "regpay").string(),
                      sample::resized(sample::layout::orders(),
                                      {{"KOD_", 20}, {"OCH_PL", 1}, {"OSN_PL", 2}, {"N_PER", 12}}));
    // One layout serves payer and recipient; the padded expectations count from these widths, e.g.
    // the bank name's 18 stored bytes plus 40 - 18 spaces.
    const auto org = sample::resized(sample::layout::parties(), {{"NAME_F", 60}, {"BANK_", 40}});
    dbf::create_table((dir / "payer").string(), org);
    dbf::create_table((dir / "recip").string(), org);
    // TRANBLANK reads the tables through these aliases; closing RECIP makes it throw rt::Failure.
    auto& ws = dbf::workspace();
    ws.open((dir / "payer").string(), "PAYER", dbf::Access::ReadWrite);
    ws.open((dir / "recip").string(), "RECIP", dbf::Access::ReadWrite);
    dbf::Table& plt = ws.open((dir / "regpay").string(), "PLT", dbf::Access::ReadWrite);

    // Quotes and braces here come out with braces escaped as \{ and \}.
    add_org("PAYER", "000001", "ООО \"Ромашка {Юг}\"", "7701234567", "770101001", "40702810000000000001",
            "ПАО Банк г. Москва", "044525225", "30101810400000000225");
    // This name holds the template names KOD and NOMER, so ValuesAreNotFilledAgain can show that a
    // filled value is not scanned again.
    add_org("PAYER", "000002", "KBK-Trade KOD NOMER", "7702000000", "770201001", "40702810000000000002",
            "Банк", "044525000", "30101810000000000000");
    // The backslash comes out doubled.
    add_org("RECIP", "000001", "УФК по г. Москве (ИФНС \\ 1)", "7703000000", "770301001",
            "03100643000000017300", "ГУ Банка России", "004525988", "40102810545370000003");

    // append moves the table to the new blank record, so every put below fills it.
    plt.append(plt.blank_record());
    put(plt, "ID_PAYER", "000001");
    put(plt, "ID_RECIP", "000001");
    put(plt, "N_POR", "125");
    plt.write(plt.current_record().set("D_POR", rt::Date::from_ymd(2024, 6, 11)));
    put(plt, "V_POR", "электронно");
    // 1234522 kopecks is 12345.22, which the amount in words spells out.
    plt.write(plt.current_record().set("S_POR", rt::Decimal::kopecks(1234522)));
    put(plt, "ST_N", "01");
    put(plt, "VID_OP", "01");
    put(plt, "NAZ_PL", "");
    put(plt, "KOD_", "0");
    put(plt, "OCH_PL", "5");
    put(plt, "REZ_POL", "RESERVE");
    put(plt, "KBK_", "18210102010011000110");
    put(plt, "OKTMO_", "45382000");
    put(plt, "OSN_PL", "ТП");
    put(plt, "N_PER", "МС.05.2024");
    put(plt, "N_DOK", "0");
    put(plt, "D_DOK", "0");
    put(plt, "T_PL", "");
    // A leading break, braces and a trailing CR LF: the leading break is dropped and the last one
    // becomes a paragraph mark.
    put(plt, "NAZNACH_", "\r\n  Налог {НДФЛ} за май\r\nв т.ч. НДС 20%\r\n");
    // add_org leaves PAYER on record 2, the last appended, so both parties are moved back to
    // record 1.
    position("PAYER", 1);
    position("RECIP", 1);
  }

  // No table stays open into the next test, whose SetUp removes and rebuilds its folder.
  void TearDown() override { dbf::workspace().close_all(); }

  void add_org(const char* alias, const char* id, const char* name, const char* inn, const char* kpp,
               const char* sch, const char* bank, const char* bik, const char* sch_bank) {
    dbf::Table& t = dbf::workspace().get(alias);
    t.append(t.blank_record());
    put(t, "ID_ORG", id);
    put(t, "NAME_S", name);
    put(t, "NAME_F", name);
    put(t, "INN_", inn);
    put(t, "KPP_", kpp);
    put(t, "SCH_ORG", sch);
    put(t, "BANK_", bank);
    put(t, "BIK_BANK", bik);
    put(t, "SCH_BANK", sch_bank);
  }
  void position(const char* alias, std::uint32_t recno) { dbf::workspace().get(alias).go_to(recno); }
  dbf::Table& plt() { return dbf::workspace().get("PLT"); }

  // Each name between "|" and "|", filled; the values one by one.
  std::vector<std::string> fill_each(const std::vector<std::string_view>& names, std::string_view sum) {
    // Two names give "|NOMER|DATA|"; the filled text "|125       |11.06.2024|" splits into two
    // values. Scanning starts at 1 to skip the leading bar, and the value count matches the name
    // count only while no filled value holds "|".
    std::string text = "|";
    for (auto n : names) text += std::string(n) + "|";
    std::string filled = TRANBLANK(text, sum);
    std::vector<std::string> values;
    std::size_t from = 1, bar;
    while ((bar = filled.find('|', from)) != std::string::npos) {
      values.push_back(filled.substr(from, bar - from));
      from = bar + 1;
    }
    return values;
  }
};

#define EXPECT_TEXT(a, b) EXPECT_EQ(rt::to_utf8(a), rt::to_utf8(b))

TEST_F(Tranblank, EveryOrderNameFromTheCurrentRecords) {
  std::vector<std::string_view> names(kBlankNames.begin() + kFirstOrderName, kBlankNames.end());
  // The caller's text is copied as given; the words come from S_POR.
  const auto v = fill_each(names, "12345-22");
  // Every order name from kFirstOrderName on is checked, 33 of them.
  ASSERT_EQ(v.size(), 33u);
  const std::string expected[33] = {
      "125       ",  // character fields go in padded to their width
      "11.06.2024",
      "электронно",
      "01",
      "12345-22",  // the caller's text
      "Двенадцать тысяч триста сорок пять рублей 22 копейки",
      std::string("ООО \"Ромашка \\{Юг\\}\"").append(60 - 18, ' '),  // 18 bytes stored
      "7701234567  ",
      "770101001",
      std::string("ПАО Банк г. Москва").append(40 - 18, ' '),
      "40702810000000000001",
      "30101810400000000225",
      "044525225",
      std::string("УФК по г. Москве (ИФНС \\\\ 1)").append(60 - 27, ' '),
      "7703000000  ",
      "770301001",
      std::string("ГУ Банка России").append(40 - 15, ' '),
      "03100643000000017300",
      "40102810545370000003",
      "004525988",
      "01",
      "  ",
      std::string("0").append(19, ' '),
      "",  // empty payment term
      "5",
      "18210102010011000110",
      "45382000   ",
      "ТП",
      "МС.05.2024  ",
      std::string("0").append(14, ' '),
      "0         ",
      "  ",
      // trimmed, escaped, each CR LF a paragraph mark; the leading break goes, the last stays
      "Налог \\{НДФЛ\\} за май \\par в т.ч. НДС 20% \\par ",
  };
  // The name is streamed so a failure shows which one differs.
  for (std::size_t i = 0; i < 33; ++i) EXPECT_TEXT(v[i], expected[i]) << names[i];
}

TEST_F(Tranblank, RegisterNamesStayAndTablesDoNotMove) {
  const std::uint32_t payer = dbf::workspace().get("PAYER").recno();
  const std::string text = "{\\rtf1 TABLEA NPP PERIOD TODAY ITSUM REZ_POL} NOMER";
  // Only NOMER is filled; TABLEA, NPP, PERIOD, TODAY, ITSUM and REZ_POL stay as typed.
  EXPECT_EQ(TRANBLANK(text, "1"), "{\\rtf1 TABLEA NPP PERIOD TODAY ITSUM REZ_POL} 125       ");
  // Filling looks up the parties without leaving PAYER or PLT on another record.
  EXPECT_EQ(dbf::workspace().get("PAYER").recno(), payer);
  EXPECT_EQ(plt().recno(), 1u);
  // Empty input and text with no names come back unchanged.
  EXPECT_EQ(TRANBLANK("", "1"), "");
  EXPECT_EQ(TRANBLANK("no names here", "1"), "no names here");
}

TEST_F(Tranblank, EmptyPeriodDatesAndPartyNotFound) {
  // ".  ." counts as an empty period and gives "", while the empty D_POR reads as "  .  .    ".
  put(plt(), "N_PER", ".  .");
  plt().write(plt().current_record().set("D_POR", rt::Date()));
  plt().write(plt().current_record().set("SR_PL", rt::Date::from_ymd(2024, 6, 20)));
  put(plt(), "NAZNACH_", "Одна строка\rс CR\nи LF");
  dbf::Table& recip = dbf::workspace().get("RECIP");
  recip.go_to(0);  // not found: the table stands at its end and every field reads blank
  ASSERT_TRUE(recip.eof());
  const auto v = fill_each({"NALPER", "DATA", "SROK_PL", "NAZNACH", "NAIM_B", "BIK_B"}, "");
  ASSERT_EQ(v.size(), 6u);
  EXPECT_EQ(v[0], "");
  EXPECT_EQ(v[1], "  .  .    ");
  EXPECT_EQ(v[2], "20.06.2024");
  EXPECT_TEXT(v[3], "Одна строка\\line с CR\\line и LF");  // a lone CR or LF: a line break
  // With RECIP at its end, its fields come out as blanks of their full widths, 60 and 9.
  EXPECT_EQ(v[4], std::string(60, ' '));
  EXPECT_EQ(v[5], std::string(9, ' '));
}

TEST_F(Tranblank, ValuesAreNotFilledAgain) {
  position("PAYER", 2);  // "KBK-Trade KOD NOMER"
  EXPECT_TEXT(TRANBLANK("NAIM_A|KBK|KOD", "1"),
              "KBK-Trade KOD NOMER" + std::string(60 - 19, ' ') + "|18210102010011000110|0" +
                  std::string(19, ' '));
}

TEST_F(Tranblank, AMissingTableIsAFailure) {
  // With RECIP closed, TRANBLANK throws rt::Failure instead of leaving the recipient names blank.
  dbf::workspace().close("RECIP");
  EXPECT_THROW(TRANBLANK("NOMER", "1"), rt::Failure);
}

TEST_F(Tranblank, CheckedTemplateEndToEnd) {
  // The check and the filling together, as a payment order is made.
  const std::string tpl =
      "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0 Arial;}}\\f0 \\'b9 [NO}{\\f0 MER] "
      "[ DATA ] [SUMPROP]\\par [NAIM_A]}";
  // CREATEBLANK rejoins a bracketed name that RTF groups split, so "[NO}{\f0 MER]" is filled as
  // NOMER. The expected output also shows fcharset0 turned into fcharset204 and the brackets
  // dropped.
  const std::string checked = CREATEBLANK(tpl);
  ASSERT_FALSE(checked.empty());
  EXPECT_TEXT(TRANBLANK(checked, "12345-22"),
              "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset204 Arial;}}\\f0 \\'b9 125        11.06.2024 "
              "Двенадцать тысяч триста сорок пять рублей 22 копейки\\par ООО \"Ромашка "
              "\\{Юг\\}\"" + std::string(42, ' ') + "}");
}

}  // namespace
