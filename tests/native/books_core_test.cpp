// The reference books' table work: new organisation identifiers, the bank directory's
// settlements and banks, the VAT text of a purpose template.
#include <gtest/gtest.h>

#include "dbf_support.h"
#include "refbooks/core/books_core.h"
#include "rt/text.h"
#include "tools/sample_layout.h"

using refbooks::lowest_free_org_id;
using rt::Decimal;

namespace {

class BooksCore : public dbftest::DbfFolder {
 protected:
  // Makes a fresh payer table with one record per id, in the given order. It then marks the listed
  // record numbers (counted from 1) deleted, and SetUp's hiding makes those ids free.
  dbf::Table& orgs(const std::vector<std::string>& ids, const std::vector<int>& deleted = {}) {
    dbf::create_table(folder + "payer", {{"ID_ORG", dbf::FieldType::Character, 6},
                                         {"NAME_S", dbf::FieldType::Character, 20}});
    dbf::Table& t = ws.open(folder + "payer", "PAYER", dbf::Access::ReadWrite);
    std::vector<dbf::Record> records;
    for (const std::string& id : ids) records.push_back(t.blank_record().set("ID_ORG", id));
    t.append(records);
    for (int r : deleted) {
      t.go_to(static_cast<std::uint32_t>(r));
      t.mark_deleted();
    }
    return t;
  }
  dbf::Table& banks(const std::vector<std::array<std::string, 4>>& rows) {
    // Settlements 12 wide: they are listed as stored.
    dbf::create_table(folder + "banks", sample::resized(sample::layout::banks(), {{"GOR_", 12}}));
    dbf::Table& t = ws.open(folder + "banks", "BANKS", dbf::Access::ReadWrite);
    std::vector<dbf::Record> records;
    for (const auto& r : rows)
      records.push_back(t.blank_record().set("GOR_", r[0]).set("NAI_", r[1]).set("SCH_", r[2]).set("BIC_", r[3]));
    t.append(records);
    return t;
  }
  void SetUp() override {
    DbfFolder::SetUp();
    // Every table in these tests sees only live records, which the deleted-record cases rely on.
    ws.set_hide_deleted(true);
  }
};

TEST_F(BooksCore, TheLowestNumberThatNoVisibleRecordHolds) {
  struct Case {
    std::vector<std::string> ids;
    std::vector<int> deleted;
    std::string expected;
  };
  // Each case gives the ids stored and the record numbers then deleted. The third case shows the
  // answer does not depend on record order, and the fifth shows that a duplicated 000002 still
  // leaves 000001 free.
  const std::vector<Case> cases = {
      {{}, {}, "000001"},
      {{"000001", "000002", "000004"}, {}, "000003"},
      {{"000004", "000002", "000001"}, {}, "000003"},   // any record order
      {{"000001", "000002", "000003"}, {2}, "000002"},  // a deleted record's number is free again
      {{"000002", "000002"}, {}, "000001"},
      // What no candidate equals takes no number: a leading blank, a short text, letters, 000000,
      // and 100000 (beyond the sequence).
      {{" 00001", "00001", "0000A1", "000000", "100000", "000001"}, {}, "000002"},
  };
  for (const Case& c : cases) {
    // Each case recreates the payer file, so the previous case's table is closed first.
    ws.close_all();
    EXPECT_EQ(lowest_free_org_id(orgs(c.ids, c.deleted)), c.expected) << testing::PrintToString(c.ids);
  }
}

TEST_F(BooksCore, NoIdentifierWhenAllAreTakenAndTheLastOneWhenOneIsLeft) {
  std::vector<std::string> ids;
  // Stores every number from kMaxOrgNumber down to 1, so record 1 holds the highest identifier,
  // 099999.
  for (int n = refbooks::kMaxOrgNumber; n >= 1; --n) ids.push_back(refbooks::org_id(n));
  dbf::Table& t = orgs(ids);
  EXPECT_EQ(lowest_free_org_id(t), std::nullopt);
  t.go_to(1);  // 099999
  // Freeing only the top number shows that the search reaches the last identifier.
  t.mark_deleted();
  EXPECT_EQ(lowest_free_org_id(t), "099999");
  // org_id pads the number with leading zeros to six digits.
  EXPECT_EQ(refbooks::org_id(7), "000007");
}

TEST_F(BooksCore, SettlementsAreDistinctInByteOrderAndBanksComeInRecordOrder) {
  dbf::Table& t = banks({{"Москва", "Банк А", "30101810000000000001", "044525001"},
                         {"Тверь", " Банк Т ", "30101810000000000002", "042809002"},
                         {"Москва", "Банк Б", "30101810000000000003", "044525003"},
                         {"москва", "Банк в", "30101810000000000004", "044525004"},
                         {" Москва", "Банк Г", "30101810000000000005", "044525005"},
                         {"", "Без города", "30101810000000000006", "044525006"},
                         {"Abakan", "Банк Л", "30101810000000000007", "049514007"},
                         {"Ёлкино", "Банк Ё", "30101810000000000008", "044525008"},
                         {"Москва", "Удален", "30101810000000000009", "044525009"}});
  // Record 9 is a Москва row; deleting it checks that banks_of, like settlements, skips hidden
  // records.
  t.go_to(9);
  t.mark_deleted();
  std::vector<std::string> list = refbooks::settlements(t);
  std::vector<std::string> trimmed;
  for (auto& s : list) {
    // Each settlement comes back at the field's full width of 12, padding included; the comparison
    // below uses trimmed copies.
    EXPECT_EQ(s.size(), 12u) << "as stored";
    trimmed.push_back(rt::rtrim(s));
  }
  // The blank settlement first, a leading blank before letters, Latin, Ё, upper case, lower case.
  EXPECT_EQ(trimmed, (std::vector<std::string>{"", " Москва", "Abakan", "Ёлкино", "Москва", "Тверь", "москва"}));

  // Only the two live records whose settlement is exactly Москва match, in record order.
  auto rows = refbooks::banks_of(t, "Москва");
  ASSERT_EQ(rows.size(), 2u) << "case and a leading blank make other settlements; deleted records are not seen";
  EXPECT_EQ(rows[0].name, "Банк А");
  EXPECT_EQ(rows[1].name, "Банк Б");
  EXPECT_EQ(rows[1].account, "30101810000000000003");
  EXPECT_EQ(rows[1].bik, "044525003");
  // A query padded with trailing blanks still finds the stored Тверь.
  auto tver = refbooks::banks_of(t, "Тверь       ");
  ASSERT_EQ(tver.size(), 1u);
  EXPECT_EQ(tver[0].name, "Банк Т") << "the name without surrounding blanks";
  // A settlement with no bank gives an empty list, not a failure.
  EXPECT_TRUE(refbooks::banks_of(t, "Казань").empty());
}

TEST(Vat, TheWorkedExamples) {
  struct Case {
    const char* sum;
    const char* rate;
    const char* text;
  };
  // The text writes whole roubles, then "-" and two kopeck digits, or "=" when there are no
  // kopecks. For example, 1200.00 at 20 is 1200*20/120 = 200, shown as 200=. 1000.00 at 10 is
  // 90.909..., rounded to 90.91 and shown as 90-91.
  const Case cases[] = {
      {"1180.00", "18", "180="},  {"1200.00", "20", "200="},   {"1000.00", "20", "166-67"},
      {"1000.00", "10", "90-91"}, {"500.50", "18", "76-35"},   {"10.50", "5", "0-50"},
      {"0.00", "18", "0="},       {"1234.56", "0", "0="},      {"99999999.99", "99.9", "49974987-49"},
      {"1.00", "99.9", "0-50"},   {"0.01", "18", "0="},        {"100.00", "12.5", "11-11"},
  };
  for (const Case& c : cases) {
    // Every rate here keeps 100 plus the rate above zero, so each optional must hold a value.
    auto vat = refbooks::vat_of(*Decimal::parse(c.sum), *Decimal::parse(c.rate));
    ASSERT_TRUE(vat) << c.sum << " " << c.rate;
    EXPECT_EQ(refbooks::vat_text(*vat), c.text) << c.sum << " at " << c.rate;
  }
}

TEST(Vat, HalfAKopeckRoundsAwayFromZeroOnTheExactValue) {
  // 17.99 at 100% is 8.995 exactly.
  EXPECT_EQ(refbooks::vat_text(*refbooks::vat_of(*Decimal::parse("17.99"), Decimal::integer(100))), "9=");
  // 0.01 at 100% is 0.005: one kopeck.
  EXPECT_EQ(refbooks::vat_text(*refbooks::vat_of(*Decimal::parse("0.01"), Decimal::integer(100))), "0-01");
  // A negative rate read from the file: the formula still holds while 100 + rate is above 0.
  EXPECT_EQ(refbooks::vat_text(*refbooks::vat_of(*Decimal::parse("95.00"), Decimal::integer(-5))), "-5=");
  // 100 + rate at or below 0 gives no VAT.
  EXPECT_EQ(refbooks::vat_of(*Decimal::parse("100.00"), Decimal::integer(-100)), std::nullopt);
  EXPECT_EQ(refbooks::vat_of(*Decimal::parse("100.00"), *Decimal::parse("-150.5")), std::nullopt);
}

TEST(Vat, ThePurposeTextGetsTheVatAfterEveryUpperCaseNds) {
  struct Case {
    const char* text;
    const char* sum;
    const char* rate;
    const char* expected;
  };
  // The VAT text goes after every exact upper-case НДС, even inside a word or before a sum already
  // written. Lower and mixed case are left alone, and with no VAT (rate -100) the text is
  // unchanged.
  const Case cases[] = {
      {"Оплата за услуги, в том числе НДС", "1200.00", "20", "Оплата за услуги, в том числе НДС 200="},
      {"НДС по счету, сумма с НДС", "1000.00", "10", "НДС 90-91 по счету, сумма с НДС 90-91"},
      {"Оплата без налога", "1000.00", "20", "Оплата без налога"},
      {"в т.ч. ндс и Ндс", "1000.00", "20", "в т.ч. ндс и Ндс"},
      {"сНДСом", "1200.00", "20", "сНДС 200=ом"},
      {"НДС 18% - 180=", "1180.00", "18", "НДС 180= 18% - 180="},
      {"", "1000.00", "20", ""},
      {"Сумма с НДС", "1000.00", "-100", "Сумма с НДС"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(rt::to_utf8(refbooks::purpose_with_vat(c.text, *Decimal::parse(c.sum), *Decimal::parse(c.rate))),
              rt::to_utf8(c.expected));
}

}  // namespace
