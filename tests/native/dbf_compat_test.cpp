// Two-way compatibility with independent dBASE readers and writers: what the engine writes is
// read back identically by Python's dbfread, and a table made by python-dbf reads correctly here.
#include <cstdio>
#include <cstdlib>

#include "dbf_support.h"
#include "rt/failure.h"
#include "rt/text.h"
#include "tools/sample_data.h"

using dbf::Access;
using dbf::FieldType;
using rt::Date;
using rt::Decimal;

namespace {

#ifndef _WIN32
// Runs the helper script; its output lines, converted to Windows-1251.
std::vector<std::string> run_script(const std::string& verb, const std::string& table) {
  // The interpreter comes from the environment variable when it is set and non-empty, else
  // /usr/bin/python3. The 2>&1 merges Python's errors into the output the test prints.
  const char* py = std::getenv("KORVELL_PYTHON");
  std::string cmd = std::string(py && *py ? py : "/usr/bin/python3") + " '" KORVELL_SOURCE_DIR
                    "/tests/tools/dbf_compat.py' " + verb + " '" + table + "' 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) {
    ADD_FAILURE() << "cannot run " << cmd;
    return {};
  }
  std::string out;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  int rc = ::pclose(p);
  // A missing module is a failure of the set-up, not a reason to skip.
  EXPECT_EQ(rc, 0) << cmd << "\n" << out;
  return rt::split_lines(rt::from_utf8(out));
}
#endif

class DbfCompat : public dbftest::DbfFolder {};

// Covers each field type the tables use: character, numeric with two and with one decimal, date,
// logical, and a 210-wide character field.
const std::vector<dbf::FieldSpec> kFields = {
    {"ID_ORG", FieldType::Character, 6},   {"NAME_S", FieldType::Character, 20},
    {"S_POR", FieldType::Numeric, 11, 2},  {"NDS_", FieldType::Numeric, 4, 1},
    {"D_POR", FieldType::Date, 8},         {"OK_", FieldType::Logical, 1},
    {"NAZNACH_", FieldType::Character, 210},
};

TEST_F(DbfCompat, WrittenHereReadByDbfread) {
#ifdef _WIN32
  GTEST_SKIP() << "the Python readers run natively only";
#else
  dbf::create_table(folder + "regpay", kFields);
  dbf::Table& t = ws.open(folder + "regpay", "PLT", Access::ReadWrite);
  std::string purpose = "Оплата по счёту №15 «Ёлка», НДС 20%\r\nвторая строка";
  // The first record fills every field: NAME_S exactly at its 20-character width, a leap-day date,
  // and a purpose with a line break and non-ASCII characters.
  t.append(t.blank_record()
      .set("ID_ORG", "000001")
      .set("NAME_S", "ООО Ромашка и партнё")  // the whole width
      .set("S_POR", Decimal::kopecks(123450))
      .set("NDS_", Decimal(200, 1))
      .set("D_POR", Date::from_ymd(2024, 2, 29))
      .set("OK_", rt::Value(true))
      .set("NAZNACH_", purpose));
  t.append(t.blank_record()
      .set("ID_ORG", "000002")
      .set("S_POR", Decimal::kopecks(-1)));
  // mark_deleted acts on the current record, the one just appended; dbfread lists it as del after
  // the live records.
  t.mark_deleted();
  // Holds the largest value an 11.2 field fits, 99999999.99 (eleven characters with the point),
  // and fills all 210 characters of NAZNACH_.
  t.append(t.blank_record()
      .set("ID_ORG", "000010")
      .set("S_POR", Decimal::kopecks(9999999999))
      .set("NAZNACH_", std::string(210, 'x')));
  ws.close_all();  // the date of last update goes out with the close

  std::vector<std::string> lines = run_script("read", folder + "regpay.dbf");
  Date today = Date::today();
  std::vector<std::string> expect = {
      "version|3",
      "count|3",
      "date|" + today.dtos(),
      "field|ID_ORG|C|6|0",
      "field|NAME_S|C|20|0",
      "field|S_POR|N|11|2",
      "field|NDS_|N|4|1",
      "field|D_POR|D|8|0",
      "field|OK_|L|1|0",
      "field|NAZNACH_|C|210|0",
      "rec|000001|ООО Ромашка и партнё|1234.5|20.0|20240229|T|" +
          rt::replace_all(rt::replace_all(purpose, "\r", "\\r"), "\n", "\\n"),
      "rec|000010||99999999.99|<none>|<none>|<none>|" + std::string(210, 'x'),
      "del|000002||-0.01|<none>|<none>|<none>|",
  };
  EXPECT_EQ(lines, expect);
#endif
}

TEST_F(DbfCompat, SampleTablesSayTheirCodePage) {
#ifdef _WIN32
  GTEST_SKIP() << "the Python readers run natively only";
#else
  // Read with dbfread's defaults, as a user who opens them would: the header's language-driver
  // byte names Windows-1251, and the Russian text comes out as the engine reads it.
  sample::write_data(folder, sample::Options{.banks = 5, .orders = 3});
  // Each sample table is checked twice: by byte 29 of its file, and by the script's first line,
  // which reports the encoding dbfread chose.
  for (const char* table : {"regpay", "payer", "recip", "kbk", "shn", "banks"}) {
    SCOPED_TRACE(table);
    EXPECT_EQ(static_cast<unsigned char>(dbftest::read_file(folder + table + ".dbf")[29]), 0xC9);
    std::vector<std::string> lines = run_script("plain", folder + table + ".dbf");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "encoding|cp1251");
    dbf::Table& t = ws.open(folder + table, "T", Access::ReadOnly);
    // After the encoding line the script prints one line per record, so the line count must be one
    // more than the table's record count.
    ASSERT_EQ(lines.size(), 1 + t.count());
    for (std::uint32_t r = 1; r <= t.count(); ++r) {
      t.go_to(r);
      std::vector<std::string> shown;
      // Splits a record line on '|' starting at offset 4, after its four-character tag; the last
      // piece runs to the end of the line.
      for (std::size_t at = 4;;) {
        std::size_t bar = lines[r].find('|', at);
        shown.push_back(lines[r].substr(at, bar == std::string::npos ? bar : bar - at));
        if (bar == std::string::npos) break;
        at = bar + 1;
      }
      ASSERT_EQ(shown.size(), t.fields().size());
      // Every character field as dbfread shows it: trailing blanks stripped, line breaks escaped.
      for (std::size_t f = 0; f < shown.size(); ++f) {
        // Only character fields are compared; the others print in the script's own format.
        if (t.fields()[f].type != FieldType::Character) continue;
        EXPECT_EQ(shown[f], rt::replace_all(rt::replace_all(rt::rtrim(t.get_text(t.fields()[f].name)), "\r",
                                                              "\\r"),
                                              "\n", "\\n"));
      }
    }
    ws.close_all();
  }
#endif
}

TEST_F(DbfCompat, WrittenByPythonDbfReadHere) {
#ifdef _WIN32
  GTEST_SKIP() << "the Python writers run natively only";
#else
  // The script writes made.dbf and prints nothing on success, so any output line is an error to
  // report.
  std::vector<std::string> made = run_script("write", folder + "made.dbf");
  EXPECT_TRUE(made.empty()) << made.front();
  dbf::Table& t = ws.open(folder + "MADE", "M", Access::ReadWrite);
  // Three records, one of them deleted: count includes it and visible_count does not.
  EXPECT_EQ(t.count(), 3u);
  EXPECT_EQ(t.visible_count(), 2u);
  ASSERT_EQ(t.fields().size(), 7u);
  EXPECT_EQ(t.fields()[6].width, 210);
  EXPECT_EQ(t.fields()[3].decimals, 1);

  EXPECT_EQ(t.recno(), 1u);
  EXPECT_EQ(t.get_text("ID_ORG"), "000001");
  EXPECT_EQ(rt::rtrim(t.get_text("NAME_S")), "ООО «Ромашка» Ёё");
  EXPECT_EQ(t.get_number("S_POR"), Decimal::kopecks(123450));
  EXPECT_EQ(t.get_number("NDS_"), Decimal(200, 1));
  EXPECT_EQ(t.get_date("D_POR"), Date::from_ymd(2024, 2, 29));
  EXPECT_EQ(std::get<bool>(t.get("OK_")), true);
  EXPECT_EQ(rt::rtrim(t.get_text("NAZNACH_")), "Оплата по счёту №15 от 01.02.2024, в т.ч. НДС 20%");
  t.skip();
  EXPECT_EQ(t.recno(), 3u);  // record 2 is deleted
  EXPECT_EQ(t.get_number("S_POR"), Decimal::kopecks(9999999999));
  EXPECT_EQ(t.get_number("NDS_"), Decimal(999, 1));
  EXPECT_EQ(t.get_date("D_POR"), Date::from_ymd(1999, 12, 31));
  EXPECT_EQ(t.get_text("NAZNACH_"), std::string(210, 'x'));
  // go_to still reaches the deleted record, and its values read as written, including a blank
  // date.
  t.go_to(2);
  EXPECT_TRUE(t.deleted());
  EXPECT_EQ(t.get_number("S_POR"), Decimal::kopecks(-1));
  EXPECT_TRUE(t.get_date("D_POR").empty());

  // Packed and added to here, then read by dbfread.
  t.pack();
  t.append(t.blank_record()
      .set("ID_ORG", "000011")
      .set("NAME_S", "Новая")
      .set("S_POR", Decimal::kopecks(5)));
  ws.close_all();
  std::vector<std::string> lines = run_script("read", folder + "made.dbf");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1], "count|3");
  std::vector<std::string> recs;
  for (const auto& l : lines)
    if (l.rfind("rec|", 0) == 0 || l.rfind("del|", 0) == 0) recs.push_back(l);
  EXPECT_EQ(recs, (std::vector<std::string>{
                      "rec|000001|ООО «Ромашка» Ёё|1234.5|20.0|20240229|T|Оплата по счёту №15 от "
                      "01.02.2024, в т.ч. НДС 20%",
                      "rec|000010|Z|99999999.99|99.9|19991231|F|" + std::string(210, 'x'),
                      "rec|000011|Новая|0.05|<none>|<none>|<none>|"}));
#endif
}

}  // namespace
