// The table engine: storage rules, deletion marks, pack, the end of a table, searches and passes,
// the temporary order, names, aliases and exclusive opening.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <random>

#include "dbf/internal.h"
#include "dbf_support.h"
#include "rt/failure.h"
#include "rt/text.h"

using dbf::Access;
using dbf::FieldType;
using rt::Date;
using rt::Decimal;

namespace {

const std::vector<dbf::FieldSpec> kOrgFields = {
    {"ID_ORG", FieldType::Character, 6},
    {"NAME_S", FieldType::Character, 10},
    {"SUM_", FieldType::Numeric, 11, 2},
    {"D_", FieldType::Date, 8},
    {"OK_", FieldType::Logical, 1},
};

class DbfTable : public dbftest::DbfFolder {
 protected:
  // A table "org" with the given short names, ids 000001.. in record order.
  dbf::Table& make(const std::vector<std::string>& names, const std::string& name = "org") {
    dbf::create_table(folder + name, kOrgFields);
    dbf::Table& t = ws.open(folder + name, rt::upper_ascii(name), Access::ReadWrite);
    std::vector<dbf::Record> records;
    int i = 0;
    for (const auto& n : names) {
      std::string id = std::to_string(++i);
      records.push_back(t.blank_record().set("ID_ORG", id.insert(0, 6 - id.size(), '0')).set("NAME_S", n));
    }
    t.append(records);
    t.go_top();
    return t;
  }
  static std::vector<std::string> walk(dbf::Table& t, const char* field = "NAME_S") {
    std::vector<std::string> seen;
    t.for_each([&](dbf::Table& r) { seen.push_back(rt::rtrim(r.get_text(field))); });
    return seen;
  }
  static std::vector<std::uint32_t> recnos(dbf::Table& t) {
    std::vector<std::uint32_t> seen;
    t.for_each([&](dbf::Table& r) { seen.push_back(r.recno()); });
    return seen;
  }
};

TEST_F(DbfTable, CharacterFieldsArePaddedAndNeverCut) {
  dbf::Table& t = make({"a"});
  // A text longer than its field is refused whole, not cut: the record stays as it was.
  EXPECT_THROW(t.write(t.current_record().set("name_s", "123456789012")), rt::Failure);
  EXPECT_EQ(t.get_text("NAME_S"), "a         ");
  t.write(t.current_record().set("NAME_S", "ТП"));
  EXPECT_EQ(t.get_text("NAME_S"), "ТП        ");
  // Comparison of a padded value with the trimmed text it came from; a leading blank counts.
  t.write(t.current_record().set("ID_ORG", "000001"));
  EXPECT_TRUE(rt::equal("000001", t.get_text("ID_ORG")));
  EXPECT_FALSE(rt::equal(" 000001", t.get_text("ID_ORG")));
  // What was written is what another open of the file reads.
  ws.close_all();
  dbf::Table& again = ws.open(folder + "org", "ORG", Access::ReadOnly);
  EXPECT_EQ(again.get_text("NAME_S"), "ТП        ");
}

TEST_F(DbfTable, NumbersDatesAndLogicals) {
  dbf::Table& t = make({"a"});
  t.write(t.current_record().set("SUM_", Decimal(12350, 3)));  // zeros past the field's decimals
  EXPECT_EQ(t.get_text("SUM_"), "      12.35");
  EXPECT_EQ(t.get_number("SUM_"), Decimal::kopecks(1235));
  EXPECT_EQ(t.get_number("SUM_").scale(), 2);
  t.write(t.current_record().set("SUM_", Decimal::kopecks(-1)));
  EXPECT_EQ(t.get_number("SUM_"), Decimal::kopecks(-1));
  // More decimals than the field keeps, or too wide: a failure, and the field keeps its value.
  EXPECT_THROW(t.write(t.current_record().set("SUM_", Decimal(12345, 3))), rt::Failure);
  EXPECT_THROW(t.write(t.current_record().set("SUM_", Decimal::integer(123456789))), rt::Failure);
  EXPECT_EQ(t.get_number("SUM_"), Decimal::kopecks(-1));
  t.write(t.current_record().set("SUM_", Decimal::kopecks(9999999999)));
  EXPECT_EQ(t.get_text("SUM_"), "99999999.99");

  EXPECT_TRUE(t.get_date("D_").empty());
  t.write(t.current_record().set("D_", Date::from_ymd(2024, 2, 29)));
  EXPECT_EQ(t.get_text("D_"), "20240229");
  EXPECT_EQ(std::get<Date>(t.get("D_")), Date::from_ymd(2024, 2, 29));
  t.write(t.current_record().set("D_", Date()));
  EXPECT_EQ(t.get_text("D_"), "        ");
  EXPECT_TRUE(t.get_date("D_").empty());

  t.write(t.current_record().set("OK_", rt::Value(true)));
  EXPECT_EQ(std::get<bool>(t.get("OK_")), true);
  t.write(t.current_record().set("SUM_", rt::Value(Decimal::kopecks(150))));
  EXPECT_EQ(std::get<Decimal>(t.get("SUM_")), Decimal::kopecks(150));
  EXPECT_EQ(std::get<std::string>(t.get("NAME_S")), "a         ");

  // Wrong kinds and unknown fields are failures naming the file; nothing is written.
  EXPECT_THROW(t.write(t.current_record().set("SUM_", "12")), rt::Failure);
  EXPECT_THROW(t.write(t.current_record().set("NAME_S", Decimal::integer(1))), rt::Failure);
  EXPECT_THROW(t.write(t.current_record().set("NAME_S", rt::Value())), rt::Failure);
  EXPECT_THROW(t.write(t.current_record().set("NOSUCH", rt::Value(true))), rt::Failure);
  EXPECT_THROW(t.get_date("NAME_S"), rt::Failure);
  try {
    t.get_text("NOSUCH");
    FAIL() << "no failure";
  } catch (const rt::Failure& e) {
    EXPECT_NE(std::string(e.what()).find("org.dbf"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("NOSUCH"), std::string::npos) << e.what();
  }
  EXPECT_EQ(t.field_index("sum_"), 2);
  EXPECT_EQ(t.field_index("nosuch"), -1);
  const dbf::Field* sum = t.field("sum_");
  ASSERT_NE(sum, nullptr);
  EXPECT_EQ(sum->name, "SUM_");
  EXPECT_EQ(sum->type, FieldType::Numeric);
  EXPECT_EQ(sum->width, 11);
  EXPECT_EQ(sum->decimals, 2);
  EXPECT_EQ(t.field("nosuch"), nullptr);
}

TEST_F(DbfTable, GarbageInFieldsReadsEmpty) {
  dbf::Table& t = make({"a"});
  ws.close_all();
  std::string bytes = dbftest::read_file(folder + "org.dbf");
  std::size_t rec = 32 + 32 * 5 + 1;
  bytes.replace(rec + 1 + 16, 11, "  12abc.x  ");  // SUM_
  bytes.replace(rec + 1 + 27, 8, "20241399");     // D_
  dbftest::write_file(folder + "org.dbf", bytes);
  dbf::Table& r = ws.open(folder + "org", "ORG", Access::ReadOnly);
  EXPECT_EQ(r.get_number("SUM_"), Decimal());
  EXPECT_TRUE(r.get_date("D_").empty());
  (void)t;
}

TEST_F(DbfTable, DeletedRecordsAreHiddenButReachableByNumber) {
  dbf::Table& t = make({"a", "b", "c", "d", "e"});
  t.go_to(3);
  t.mark_deleted();
  EXPECT_TRUE(t.deleted());
  EXPECT_EQ(t.recno(), 3u);  // stays on it until moved
  EXPECT_EQ(walk(t), (std::vector<std::string>{"a", "b", "d", "e"}));
  EXPECT_EQ(t.visible_count(), 4u);
  EXPECT_FALSE(t.locate([](dbf::Table& r) { return rt::equal(r.get_text("NAME_S"), "c"); }));
  EXPECT_FALSE(t.found());
  EXPECT_TRUE(t.eof());
  t.go_top();
  t.skip(2);
  EXPECT_EQ(t.recno(), 4u);
  t.skip(-1);
  EXPECT_EQ(t.recno(), 2u);
  t.go_to(3);
  EXPECT_EQ(rt::rtrim(t.get_text("NAME_S")), "c");
  EXPECT_TRUE(t.deleted());
  // A deleted last record: hidden from go_bottom, reached with hiding switched off.
  t.go_to(5);
  t.mark_deleted();
  t.go_bottom();
  EXPECT_EQ(t.recno(), 4u);
  ws.set_hide_deleted(false);
  t.go_bottom();
  EXPECT_EQ(t.recno(), 5u);
  EXPECT_EQ(t.visible_count(), 5u);
  ws.set_hide_deleted(true);
  t.go_to(5);
  t.recall();
  EXPECT_EQ(walk(t), (std::vector<std::string>{"a", "b", "d", "e"}));
}

TEST_F(DbfTable, OpeningStandsOnTheFirstRecordThatIsNotHidden) {
  // Read-only tables are never packed, so a table may open with deleted records at its top.
  struct Case {
    std::vector<int> deleted;  // record numbers marked before the table is opened again
    std::uint32_t first;       // where the opening stands; 4 is the end
  };
  const Case cases[] = {{{}, 1}, {{1}, 2}, {{1, 2}, 3}, {{2}, 1}, {{1, 2, 3}, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.deleted));
    dbf::Table& made = make({"a", "b", "c"});
    for (int r : c.deleted) {
      made.go_to(static_cast<std::uint32_t>(r));
      made.mark_deleted();
    }
    ws.close_all();
    for (Access access : {Access::ReadOnly, Access::ReadWrite}) {
      dbf::Table& t = ws.open(folder + "org", "ORG", access);
      EXPECT_EQ(t.recno(), c.first);
      EXPECT_FALSE(t.deleted());
      EXPECT_EQ(t.eof(), c.first == 4);
      EXPECT_EQ(t.visible_position(), c.first == 4 ? 0u : 1u);
      ws.close_all();
    }
    std::filesystem::remove(dir_ / "org.dbf");
  }
}

TEST_F(DbfTable, PackRemovesMarkedRecordsAndRenumbers) {
  dbf::Table& t = make({"a", "b", "c", "d"});
  t.go_to(3);
  t.mark_deleted();
  t.pack();
  EXPECT_EQ(t.count(), 3u);
  t.go_to(3);
  EXPECT_EQ(rt::rtrim(t.get_text("NAME_S")), "d");  // former record 4
  EXPECT_FALSE(t.deleted());
  EXPECT_EQ(walk(t), (std::vector<std::string>{"a", "b", "d"}));
  // Still exclusive after the replacement, and still writable.
  dbf::Workspace other;
  EXPECT_THROW(other.open(folder + "org", "X", Access::ReadOnly), rt::Failure);
  t.append(t.blank_record()
      .set("NAME_S", "new"));
  EXPECT_EQ(t.recno(), 4u);
  t.go_to(4);
  t.mark_deleted();
  t.pack();
  ws.close_all();
  // The packed file is whole on disk, and nothing is left beside it.
  EXPECT_EQ(files(), std::vector<std::string>{"org.dbf"});
  std::string bytes = dbftest::read_file(folder + "org.dbf");
  std::size_t header = 32 + 32 * 5 + 1, reclen = 1 + 6 + 10 + 11 + 8 + 1;
  EXPECT_EQ(dbftest::le32_at(bytes, 4), 3u);
  ASSERT_EQ(bytes.size(), header + 3 * reclen + 1);
  EXPECT_EQ(bytes.back(), '\x1A');
  EXPECT_EQ(bytes.substr(header + 2 * reclen, 7), " 000004");
}

TEST_F(DbfTable, TheLanguageDriverByteStaysThroughWritesPackAndZap) {
  for (std::uint8_t driver : {dbf::kLanguageDriver1251, std::uint8_t{0x65}, std::uint8_t{0}}) {
    SCOPED_TRACE(int{driver});
    dbf::create_table(folder + "org", kOrgFields, driver);
    // Read with the table closed: an open table is held exclusively.
    auto byte29 = [&] {
      ws.close_all();
      std::string bytes = dbftest::read_file(folder + "org.dbf");
      return bytes.size() > 29 ? static_cast<std::uint8_t>(bytes[29]) : std::uint8_t{0xEE};
    };
    auto open = [&]() -> dbf::Table& { return ws.open(folder + "org", "ORG", Access::ReadWrite); };
    EXPECT_EQ(byte29(), driver);
    dbf::Table& t = open();
    for (const char* name : {"a", "b", "c"}) {
      t.append(t.blank_record()
          .set("NAME_S", std::string(name)));
    }
    t.go_to(2);
    t.mark_deleted();
    EXPECT_EQ(byte29(), driver);
    open().pack();
    EXPECT_EQ(byte29(), driver);
    open().zap();
    EXPECT_EQ(byte29(), driver);
  }
}

TEST_F(DbfTable, OpeningRemovesTheLeftoversOfItsOwnKilledPacks) {
  make({"a", "b"});
  ws.close_all();
  const std::vector<std::string> leftovers = {"org.pack1a2b3c0.tmp", "ORG.PACK00FF1.TMP"};
  const std::vector<std::string> others = {"other.pack1a2b3c0.tmp", "org.packing.tmp", "org.pack.tmp",
                                           "org.pack12.tmp.bak", "org1.pack12.tmp"};
  for (Access access : {Access::ReadWrite, Access::ReadOnly}) {
    for (const auto& f : leftovers) dbftest::write_file(folder + f, std::string(1000, 'x'));
    for (const auto& f : others) dbftest::write_file(folder + f, "keep");
    ws.open(folder + "org", "ORG", access);
    auto left = files();
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected = others;
    expected.push_back("org.dbf");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
    ws.close_all();
  }
}

TEST_F(DbfTable, PackWithoutDeletionsLeavesTheFileAlone) {
  make({"a", "b", "c"});
  ws.close_all();
  std::string before = dbftest::read_file(folder + "org.dbf");
  auto stamp = std::filesystem::last_write_time(dir_ / "org.dbf");
  dbf::Table& t = ws.open(folder + "org", "ORG", Access::ReadWrite);
  t.go_to(2);
  t.pack();
  EXPECT_EQ(recnos(t), (std::vector<std::uint32_t>{1, 2, 3}));
  ws.close_all();
  EXPECT_EQ(dbftest::read_file(folder + "org.dbf"), before);
  EXPECT_EQ(std::filesystem::last_write_time(dir_ / "org.dbf"), stamp);
}

TEST_F(DbfTable, EmptyTableAndTheEnd) {
  dbf::Table& t = make({});
  EXPECT_TRUE(t.eof());
  EXPECT_TRUE(t.bof());
  EXPECT_EQ(t.count(), 0u);
  EXPECT_EQ(t.recno(), 1u);
  EXPECT_EQ(t.get_text("NAME_S"), std::string(10, ' '));
  EXPECT_EQ(t.get_number("SUM_"), Decimal());
  EXPECT_TRUE(t.get_date("D_").empty());
  t.write(t.current_record().set("NAME_S", "lost"));  // lost, no failure
  t.mark_deleted();
  EXPECT_EQ(t.count(), 0u);
  EXPECT_EQ(t.get_text("NAME_S"), std::string(10, ' '));
  EXPECT_EQ(t.visible_count(), 0u);
  EXPECT_FALSE(t.locate([](dbf::Table&) { return true; }));
  t.pack();
  EXPECT_EQ(t.count(), 0u);
  t.set_order("NAME_S");
  t.go_top();
  EXPECT_TRUE(t.eof());

  // Past the last record of a table with records.
  dbf::Table& u = make({"a", "b"}, "two");
  u.go_bottom();
  u.skip();
  EXPECT_TRUE(u.eof());
  EXPECT_EQ(u.recno(), 3u);
  EXPECT_EQ(u.get_text("NAME_S"), std::string(10, ' '));
  u.write(u.current_record().set("NAME_S", "lost"));
  u.write(u.current_record().set("SUM_", Decimal::integer(5)));
  for (std::uint32_t r = 1; r <= 2; ++r) {
    u.go_to(r);
    EXPECT_NE(rt::rtrim(u.get_text("NAME_S")), "lost");
    EXPECT_EQ(u.get_number("SUM_"), Decimal());
  }
  EXPECT_EQ(u.count(), 2u);
  u.go_bottom();
  u.skip();
  u.skip(-1);
  EXPECT_EQ(u.recno(), 2u);
  u.go_to(0);
  EXPECT_TRUE(u.eof());
  u.go_to(99);
  EXPECT_TRUE(u.eof());
  EXPECT_EQ(u.recno(), 3u);
}

TEST_F(DbfTable, SkipBackwardStopsAtTheTop) {
  dbf::Table& t = make({"a", "b", "c"});
  t.go_to(1);
  t.mark_deleted();
  t.go_top();
  EXPECT_EQ(t.recno(), 2u);
  EXPECT_FALSE(t.bof());
  t.skip(-1);
  EXPECT_TRUE(t.bof());
  EXPECT_EQ(t.recno(), 2u);
  t.skip(5);
  EXPECT_TRUE(t.eof());
}

TEST_F(DbfTable, LocateAndPassWithCondition) {
  dbf::Table& t = make({"x", "y", "x", "z"});
  EXPECT_TRUE(t.locate([](dbf::Table& r) { return rt::equal(r.get_text("NAME_S"), "x"); }));
  EXPECT_TRUE(t.found());
  EXPECT_EQ(t.recno(), 1u);
  EXPECT_TRUE(t.locate([](dbf::Table& r) { return rt::equal(r.get_text("NAME_S"), "z"); }));
  EXPECT_EQ(t.recno(), 4u);
  std::vector<std::uint32_t> hit;
  t.for_each([&](dbf::Table& r) { hit.push_back(r.recno()); },
             [](dbf::Table& r) { return rt::equal(r.get_text("NAME_S"), "x"); });
  EXPECT_EQ(hit, (std::vector<std::uint32_t>{1, 3}));
  EXPECT_TRUE(t.eof());
  // A pass that writes every record.
  t.for_each([](dbf::Table& r) { r.write(r.current_record().set("SUM_", Decimal::integer(r.recno()))); });
  t.go_to(4);
  EXPECT_EQ(t.get_number("SUM_"), Decimal::integer(4));
}

TEST_F(DbfTable, BrowsePositionsSkipHiddenRecords) {
  dbf::Table& t = make({"a", "b", "c", "d", "e", "f"});
  for (std::uint32_t r : {2u, 5u}) {
    t.go_to(r);
    t.mark_deleted();
  }
  EXPECT_EQ(t.visible_count(), 4u);
  std::vector<std::uint32_t> at;
  for (std::uint32_t p = 1; p <= 4; ++p) {
    t.go_visible(p);
    at.push_back(t.recno());
    EXPECT_EQ(t.visible_position(), p);
  }
  EXPECT_EQ(at, (std::vector<std::uint32_t>{1, 3, 4, 6}));
  t.go_visible(5);
  EXPECT_TRUE(t.eof());
  EXPECT_EQ(t.visible_position(), 0u);
  t.go_to(2);
  EXPECT_EQ(t.visible_position(), 0u);
  // Kept up to date by later marks and appends.
  t.go_to(2);
  t.recall();
  t.go_to(1);
  t.mark_deleted();
  t.append(t.blank_record());
  EXPECT_EQ(t.visible_count(), 5u);
  EXPECT_EQ(t.visible_position(), 5u);
  t.go_visible(1);
  EXPECT_EQ(t.recno(), 2u);
}

TEST_F(DbfTable, ADeletionLeavesTheNextRecordCurrentElseTheOneBefore) {
  // In record order: the next; at the last, the one before; the only one left: the end.
  dbf::Table& t = make({"a", "b", "c"});
  t.go_to(2);
  t.mark_deleted_and_step();
  EXPECT_EQ(t.recno(), 3u);
  t.mark_deleted_and_step();
  EXPECT_EQ(t.recno(), 1u);
  t.mark_deleted_and_step();
  EXPECT_TRUE(t.eof());
  EXPECT_EQ(t.visible_count(), 0u);
  t.mark_deleted_and_step();  // at the end: nothing
  EXPECT_TRUE(t.eof());
  // In a temporary order, the neighbours in that order.
  dbf::Table& o = make({"d", "b", "a", "c"}, "ord");
  o.set_order("NAME_S");
  o.go_to(2);  // "b": then "c"
  o.mark_deleted_and_step();
  EXPECT_EQ(o.recno(), 4u);
  o.go_to(1);  // "d", the last in the order: "c" before it
  o.mark_deleted_and_step();
  EXPECT_EQ(o.recno(), 4u);
  EXPECT_EQ(walk(o), (std::vector<std::string>{"a", "c"}));
}

TEST_F(DbfTable, ZapEmptiesTheTable) {
  dbf::Table& t = make({"a", "b"});
  t.set_order("NAME_S");
  t.zap();
  EXPECT_EQ(t.count(), 0u);
  EXPECT_TRUE(t.eof());
  t.append(t.blank_record()
      .set("NAME_S", "c"));
  EXPECT_EQ(walk(t), std::vector<std::string>{"c"});
  t.zap();
  ws.close_all();
  std::string bytes = dbftest::read_file(folder + "org.dbf");
  EXPECT_EQ(bytes.size(), 32u + 32 * 5 + 1 + 1);
  EXPECT_EQ(bytes.back(), '\x1A');
  EXPECT_EQ(dbftest::le32_at(bytes, 4), 0u);
}

TEST_F(DbfTable, HeaderCountDateAndEndByteAfterWrites) {
  make({"a", "b"});
  std::size_t header = 32 + 32 * 5 + 1, reclen = 37;
  std::string bytes;
#ifndef _WIN32
  // Every append and write is on disk at once: record, count and end-of-file byte. (Only here:
  // on Windows nobody else can read the file while the table is open.)
  bytes = dbftest::read_file(folder + "org.dbf");
  EXPECT_EQ(dbftest::le32_at(bytes, 4), 2u);
  ASSERT_EQ(bytes.size(), header + 2 * reclen + 1);
  EXPECT_EQ(bytes.back(), '\x1A');
  EXPECT_EQ(bytes.substr(header + reclen + 1, 16), "000002b         ");
#endif
  ws.close_all();
  bytes = dbftest::read_file(folder + "org.dbf");
  EXPECT_EQ(dbftest::le32_at(bytes, 4), 2u);
  ASSERT_EQ(bytes.size(), header + 2 * reclen + 1);
  EXPECT_EQ(bytes.back(), '\x1A');
  Date today = Date::today();
  EXPECT_EQ(static_cast<unsigned char>(bytes[1]), today.year() - 1900);
  EXPECT_EQ(bytes[2], today.month());
  EXPECT_EQ(bytes[3], today.day());
  EXPECT_EQ(bytes[0], '\x03');
}

TEST_F(DbfTable, SlackAfterTheCountAndMissingEndByte) {
  dbf::Table& t = make({"a", "b", "c"});
  ws.close_all();
  std::string bytes = dbftest::read_file(folder + "org.dbf");
  bytes[4] = 2;      // count 2, three records in the file
  bytes.pop_back();  // no end-of-file byte
  dbftest::write_file(folder + "org.dbf", bytes);
  dbf::Table& r = ws.open(folder + "org", "ORG", Access::ReadWrite);
  EXPECT_EQ(r.count(), 2u);
  EXPECT_EQ(walk(r), (std::vector<std::string>{"a", "b"}));
  r.append(r.blank_record()
      .set("NAME_S", "n"));
  EXPECT_EQ(walk(r), (std::vector<std::string>{"a", "b", "n"}));
  (void)t;
}

// ---------------------------------------------------------------------------------------------
// Temporary order

class DbfOrder : public DbfTable {
 protected:
  std::string order_file(dbf::Table& t) {
    return dbf::detail::order_file(t);
  }
};

TEST_F(DbfOrder, TextSortsByWholePaddedValueInCodePageOrder) {
  dbf::Table& t = make({"9", "10", "а", "Я", "ё", "Ё", "z", "Z", "A b", "A", "10"});
  t.set_order("NAME_S");
  EXPECT_TRUE(t.has_order());
  EXPECT_EQ(walk(t), (std::vector<std::string>{"10", "10", "9", "A", "A b", "Z", "z", "Ё", "ё",
                                               "Я", "а"}));
  // Equal keys keep record order.
  std::vector<std::uint32_t> r = recnos(t);
  EXPECT_EQ(r[0], 2u);
  EXPECT_EQ(r[1], 11u);
}

TEST_F(DbfOrder, DatesEmptyFirstAndNumbersByValue) {
  dbf::Table& t = make({"a", "b", "c", "d"});
  const Date dates[] = {Date::from_ymd(2024, 3, 1), Date(), Date::from_ymd(1999, 12, 31),
                        Date::from_ymd(2024, 2, 29)};
  const Decimal sums[] = {Decimal::kopecks(1000), Decimal::kopecks(-250), Decimal::kopecks(99),
                          Decimal::kopecks(0)};
  for (std::uint32_t i = 0; i < 4; ++i) {
    t.go_to(i + 1);
    t.write(t.current_record().set("D_", dates[i]));
    t.write(t.current_record().set("SUM_", sums[i]));
  }
  t.set_order("D_");
  EXPECT_EQ(recnos(t), (std::vector<std::uint32_t>{2, 3, 4, 1}));
  t.set_order("SUM_");  // replaces the earlier order
  EXPECT_EQ(recnos(t), (std::vector<std::uint32_t>{2, 4, 3, 1}));
  t.go_bottom();
  EXPECT_EQ(t.recno(), 1u);
  t.skip(-1);
  EXPECT_EQ(t.recno(), 3u);
}

TEST_F(DbfOrder, KeptUpToDateByAppendsAndKeyWrites) {
  dbf::Table& t = make({"m", "c", "x"});
  t.set_order("NAME_S");
  t.append(t.blank_record());  // a blank key sorts first
  EXPECT_EQ(t.visible_position(), 1u);
  t.write(t.current_record().set("NAME_S", "d"));
  EXPECT_EQ(walk(t), (std::vector<std::string>{"c", "d", "m", "x"}));
  // Write a key of the record in the middle: it moves, and stays current.
  t.go_to(1);  // "m"
  t.write(t.current_record().set("NAME_S", "a"));
  EXPECT_EQ(t.recno(), 1u);
  EXPECT_EQ(t.visible_position(), 1u);
  t.skip();
  EXPECT_EQ(rt::rtrim(t.get_text("NAME_S")), "c");
  t.go_to(2);  // "c" -> "z"
  t.write(t.current_record().set("NAME_S", "z"));
  EXPECT_EQ(walk(t), (std::vector<std::string>{"a", "d", "x", "z"}));
  t.go_to(4);
  t.write(t.current_record().set("SUM_", Decimal::integer(7)));  // not the key: nothing moves
  EXPECT_EQ(walk(t), (std::vector<std::string>{"a", "d", "x", "z"}));
  // Deleted records are hidden in the order too.
  t.go_to(3);
  t.mark_deleted();
  EXPECT_EQ(walk(t), (std::vector<std::string>{"a", "d", "z"}));
  EXPECT_EQ(t.visible_count(), 3u);
  t.go_visible(3);
  EXPECT_EQ(rt::rtrim(t.get_text("NAME_S")), "z");
  EXPECT_EQ(t.visible_position(), 3u);
  // Pack keeps the order, on the new numbers.
  t.pack();
  EXPECT_TRUE(t.has_order());
  EXPECT_EQ(walk(t), (std::vector<std::string>{"a", "d", "z"}));
  EXPECT_EQ(recnos(t), (std::vector<std::uint32_t>{1, 3, 2}));
}

TEST_F(DbfOrder, HeldInATemporaryFileDroppedOnClose) {
  dbf::Table& t = make({"b", "a"});
  t.set_order("NAME_S");
  std::string file = order_file(t);
  ASSERT_FALSE(file.empty());
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(file)));
  EXPECT_EQ(file.rfind(std::filesystem::temp_directory_path().string(), 0), 0u) << file;
  EXPECT_EQ(files(), std::vector<std::string>{"org.dbf"});  // nothing in the base
  t.clear_order();
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(file)));
  EXPECT_EQ(walk(t), (std::vector<std::string>{"b", "a"}));
  t.set_order("NAME_S");
  file = order_file(t);
  ws.close("ORG");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(file)));
  dbf::Table& again = ws.open(folder + "org", "ORG", Access::ReadWrite);
  EXPECT_FALSE(again.has_order());
  EXPECT_EQ(walk(again), (std::vector<std::string>{"b", "a"}));
}

TEST_F(DbfOrder, LargeTableSortsThroughSeveralRuns) {
  // Keys of 250 bytes: 30000 records are more than one sorted run in memory.
  dbf::create_table(folder + "big", {{"KEY_", FieldType::Character, 250}, {"N_", FieldType::Numeric, 6}});
  dbf::Table& t = ws.open(folder + "big", "BIG", Access::ReadWrite);
  std::mt19937 rng(7);
  std::vector<std::pair<std::string, std::uint32_t>> expect;
  std::vector<dbf::Record> records;
  for (std::uint32_t i = 1; i <= 30000; ++i) {
    std::string k = std::to_string(rng() % 5000);  // many equal keys
    records.push_back(t.blank_record().set("KEY_", k));
    expect.emplace_back(rt::pad_right(k, 250), i);
  }
  t.append(records);
  std::sort(expect.begin(), expect.end());
  t.set_order("KEY_");
  std::vector<std::uint32_t> got = recnos(t);
  ASSERT_EQ(got.size(), expect.size());
  for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], expect[i].second) << i;
  // Browse positions in the order.
  t.go_visible(12345);
  EXPECT_EQ(t.recno(), expect[12344].second);
  EXPECT_EQ(t.visible_position(), 12345u);
}

TEST_F(DbfOrder, KeysSortAsUnsignedBytesWhereverTheyDiffer) {
  // Keys that part at the first byte, within the first eight, after a long common prefix and in
  // the last bytes of the field, with bytes above 0x7F (the Cyrillic letters of cp1251) against
  // ASCII: the order is that of the bytes as unsigned values, the record number breaking ties.
  const std::string cyr = "\xCE\xEF\xEB\xE0\xF2\xE0 \xEF\xEE \xF1\xF7";  // a Cyrillic prefix
  const std::vector<std::string> keys = {
      cyr + " 1",        cyr + " \xFF",   cyr + " a",    cyr,           "\xFF",
      "a",               "A",              "\x80",        cyr + " 1",    cyr.substr(0, 9) + "\xE0",
      std::string(29, 'x') + "y", std::string(29, 'x') + "\xC0", std::string(30, 'x'), "",
      cyr + "\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE1", cyr + "\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0",
  };
  dbf::create_table(folder + "bytes", {{"KEY_", FieldType::Character, 30}});
  dbf::Table& t = ws.open(folder + "bytes", "BYTES", Access::ReadWrite);
  std::vector<std::pair<std::string, std::uint32_t>> expect;
  for (std::uint32_t i = 1; i <= keys.size(); ++i) {
    t.append(t.blank_record()
        .set("KEY_", keys[i - 1]));
    expect.emplace_back(rt::pad_right(keys[i - 1], 30), i);
  }
  // std::string compares its characters as unsigned char.
  std::sort(expect.begin(), expect.end());
  t.set_order("KEY_");
  std::vector<std::uint32_t> want;
  for (const auto& e : expect) want.push_back(e.second);
  EXPECT_EQ(recnos(t), want);
}

TEST_F(DbfOrder, MergesInSeveralPassesWhenMemoryIsSmall) {
  // 1 KB runs of 12-byte entries (8-byte key, record number): 85 records a run, 118 runs, more
  // than one merge pass.
  std::size_t old = dbf::detail::set_sort_memory(1024);
  dbf::create_table(folder + "pass", {{"KEY_", FieldType::Character, 30}, {"S_", FieldType::Numeric, 9, 2}});
  dbf::Table& t = ws.open(folder + "pass", "PASS", Access::ReadWrite);
  std::mt19937 rng(11);
  std::vector<std::pair<Decimal, std::uint32_t>> expect;
  std::vector<dbf::Record> records;
  for (std::uint32_t i = 1; i <= 10000; ++i) {
    Decimal v = Decimal::kopecks(static_cast<std::int64_t>(rng() % 2000) - 1000);
    records.push_back(t.blank_record().set("S_", v));
    expect.emplace_back(v, i);
  }
  t.append(records);
  std::stable_sort(expect.begin(), expect.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  try {
    t.set_order("S_");
  } catch (...) {
    dbf::detail::set_sort_memory(old);
    throw;
  }
  dbf::detail::set_sort_memory(old);
  std::vector<std::uint32_t> got = recnos(t);
  ASSERT_EQ(got.size(), expect.size());
  for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], expect[i].second) << i;
}

// ---------------------------------------------------------------------------------------------
// Names, aliases, the current table, exclusive opening

TEST_F(DbfTable, EveryFieldIsFoundByItsNameAmongManyLookAlikes) {
  // Forty names of one length and the same first, second and last characters: one hash slot
  // for all of them, found by probing.
  std::vector<dbf::FieldSpec> specs;
  for (int i = 0; i < 40; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "AB%02dX", i);
    specs.push_back({name, dbf::FieldType::Character, 3});
  }
  specs.push_back({"N", dbf::FieldType::Numeric, 3});  // a one-letter name
  dbf::create_table(folder + "wide", specs);
  dbf::Table& t = ws.open(folder + "wide", "WIDE", Access::ReadWrite);
  dbf::Record r = t.blank_record();
  for (int i = 0; i < 40; ++i) r.set(specs[static_cast<std::size_t>(i)].name, std::to_string(i));
  t.append(r.set("n", Decimal::integer(7)));
  for (int i = 0; i < 40; ++i) {
    std::string name = specs[static_cast<std::size_t>(i)].name;
    SCOPED_TRACE(name);
    EXPECT_EQ(t.field_index(name), i);
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(t.field_index(lower), i);
    EXPECT_EQ(t.text(name), std::to_string(i).append(3 - std::to_string(i).size(), ' '));
    EXPECT_EQ(t.text(name), t.get_text(name));
  }
  EXPECT_EQ(t.get_number("N"), Decimal::integer(7));
  for (const char* absent : {"AB40X", "AB00Y", "ab0x", "", "NN", "AB00X "})
    EXPECT_EQ(t.field_index(absent), -1) << absent;
  EXPECT_THROW(t.text("AB40X"), rt::Failure);
}

TEST_F(DbfTable, FileNamesMatchWithoutCaseAndEitherSeparator) {
  dbf::create_table(folder + "REGPAY.DBF", kOrgFields);
  dbf::Table& t = ws.open(folder + "regpay", "PLT", Access::ReadWrite);
  EXPECT_TRUE(rt::iequal_ascii(std::filesystem::path(t.path()).filename().string(), "regpay.dbf"));
  ws.close_all();
  std::string back = dir_.string() + "\\RegPay";
  dbf::Table& u = ws.open(back, "PLT", Access::ReadOnly);
  EXPECT_EQ(u.count(), 0u);
  ws.close_all();
  try {
    ws.open(folder + "missing", "M", Access::ReadWrite);
    FAIL() << "opened a missing table";
  } catch (const rt::Failure& e) {
    EXPECT_NE(std::string(e.what()).find("missing.dbf"), std::string::npos) << e.what();
  }
}

TEST_F(DbfTable, RussianFileNames) {
  // Names are the program's Windows-1251 text; on Windows they reach the file system as Unicode.
  dbf::create_table(folder + "Банки", kOrgFields);
  dbf::Table& t = ws.open(folder + "Банки", "BANKS", Access::ReadWrite);
  t.append(t.blank_record()
      .set("NAME_S", "Сбербанк"));
  ws.close_all();
#ifdef _WIN32
  EXPECT_TRUE(std::filesystem::exists(dir_ / std::filesystem::path(u8"Банки.dbf")));
#else
  EXPECT_TRUE(std::filesystem::exists(folder + "Банки.dbf"));
#endif
  dbf::Table& again = ws.open(folder + "Банки.DBF", "BANKS", Access::ReadOnly);
  EXPECT_EQ(walk(again), std::vector<std::string>{"Сбербанк"});
}

TEST_F(DbfTable, AliasesAndTheCurrentTable) {
  dbf::create_table(folder + "payer", kOrgFields);
  dbf::create_table(folder + "recip", kOrgFields);
  EXPECT_EQ(ws.current(), nullptr);
  dbf::Table& p = ws.open(folder + "payer", "PAYER", Access::ReadWrite);
  EXPECT_EQ(ws.current(), &p);
  dbf::Table& r = ws.open(folder + "recip", "RECIP", Access::ReadWrite);
  EXPECT_EQ(ws.current(), &r);  // opening selects
  EXPECT_EQ(ws.find("payer"), &p);
  EXPECT_EQ(&ws.get("Recip"), &r);
  EXPECT_EQ(ws.find("KBK"), nullptr);
  EXPECT_THROW(ws.get("KBK"), rt::Failure);
  EXPECT_THROW(ws.select("KBK"), rt::Failure);
  ws.select("payer");
  EXPECT_EQ(ws.current(), &p);
  EXPECT_EQ(ws.aliases(), (std::vector<std::string>{"PAYER", "RECIP"}));
  // An alias in use cannot be taken again, even for another file.
  dbf::create_table(folder + "kbk", kOrgFields);
  EXPECT_THROW(ws.open(folder + "kbk", "payer", Access::ReadWrite), rt::Failure);
  ws.close("PAYER");
  EXPECT_EQ(ws.current(), nullptr);
  EXPECT_EQ(ws.aliases(), std::vector<std::string>{"RECIP"});
  ws.close_all();
  EXPECT_TRUE(ws.aliases().empty());
  EXPECT_EQ(ws.current(), nullptr);
}

TEST_F(DbfTable, ExclusiveOpeningKeepsOthersOut) {
  dbf::create_table(folder + "regpay", kOrgFields);
  dbf::Table& t = ws.open(folder + "regpay", "PLT", Access::ReadWrite);
  dbf::Workspace other;
  EXPECT_THROW(other.open(folder + "regpay", "PLT", Access::ReadWrite), rt::Failure);
  EXPECT_THROW(other.open(folder + "REGPAY", "PLT", Access::ReadOnly), rt::Failure);
  // The same file under a second alias of the same workspace too.
  EXPECT_THROW(ws.open(folder + "regpay", "PLT2", Access::ReadWrite), rt::Failure);
  EXPECT_EQ(ws.aliases(), std::vector<std::string>{"PLT"});
  t.append(t.blank_record());
  ws.close_all();
  // Read-only is exclusive as well, and refuses writes.
  dbf::Table& ro = ws.open(folder + "regpay", "BANKS", Access::ReadOnly);
  EXPECT_THROW(other.open(folder + "regpay", "X", Access::ReadWrite), rt::Failure);
  EXPECT_THROW(ro.write(ro.current_record().set("NAME_S", "x")), rt::Failure);
  EXPECT_THROW(ro.append(ro.blank_record()), rt::Failure);
  EXPECT_THROW(ro.pack(), rt::Failure);
  EXPECT_THROW(ro.zap(), rt::Failure);
  EXPECT_EQ(ro.count(), 1u);
  ws.close_all();
  EXPECT_NO_THROW(other.open(folder + "regpay", "PLT", Access::ReadWrite));
}

}  // namespace

TEST_F(DbfTable, APositionComesBackToItsRecordOrToTheEnd) {
  dbf::Table& t = make({"a", "b", "c"});
  t.go_to(2);
  {
    dbf::KeepPosition keep(t);
    t.mark_deleted();  // a record deleted meanwhile is still where the table goes back
    t.go_top();
  }
  EXPECT_EQ(t.recno(), 2u);
  EXPECT_TRUE(t.deleted());

  t.go_to(t.count() + 1);
  const dbf::Position at_end(t);
  EXPECT_TRUE(at_end.at_end());
  t.append(t.blank_record()
      .set("NAME_S", "d"));
  t.go_top();
  at_end.back();
  EXPECT_TRUE(t.eof());
  EXPECT_EQ(t.recno(), 5u);

  // Put back also when the scope is left by a failure.
  t.go_to(3);
  try {
    dbf::KeepPosition keep(t);
    t.go_top();
    throw rt::Failure("stop");
  } catch (const rt::Failure&) {
  }
  EXPECT_EQ(t.recno(), 3u);
  EXPECT_FALSE(dbf::Position(t).at_end());
}
