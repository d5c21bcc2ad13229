// The documents' text: file names, sums, the built-in register templates, the registers of a
// period and of one organisation, and the payment order, made from small tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dbf/dbf.h"
#include "documents/docfile.h"
#include "rt/os.h"
#include "documents/documents.h"
#include "documents/template.h"
#include "rt/sysbox.h"
#include "rt/text.h"
#include "tools/sample_layout.h"

namespace {

using rt::Date;
using rt::Decimal;

#define EXPECT_TEXT(a, b) EXPECT_EQ(rt::to_utf8(a), rt::to_utf8(b))

std::size_t count(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t p = text.find(what); p != std::string_view::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

TEST(DocumentFileName, TypedTextBecomesAFileNameInItsFolder) {
  const std::pair<std::string, std::string> cases[] = {
      {"Pay-125", "Pay-125.rtf"},
      {"Pay-12/3:4", "Pay-12_3_4.rtf"},
      {"ООО \"Ромашка\"", "ООО _Ромашка_.rtf"},
      {"a\\b*c?d<e>f|g", "a_b_c_d_e_f_g.rtf"},
      {std::string("tab\there\x01"), "tab_here_.rtf"},
      {"", ".rtf"},
      // Names that Windows keeps for devices get a "_" so that a file is really written.
      {"NUL", "NUL_.rtf"},
      {"con", "con_.rtf"},
      {"Aux", "Aux_.rtf"},
      {"PRN", "PRN_.rtf"},
      {"COM1", "COM1_.rtf"},
      {"lpt9", "lpt9_.rtf"},
      {"NUL.txt", "NUL_.txt.rtf"},
      {"CON ", "CON _.rtf"},
      {"CONIN$", "CONIN$_.rtf"},
      {"conout$", "conout$_.rtf"},
      {"CONOUT$.txt", "CONOUT$_.txt.rtf"},
      // Not device names.
      {"COM0", "COM0.rtf"},
      {"COM10", "COM10.rtf"},
      {"CONSOLE", "CONSOLE.rtf"},
      {"Pay-CON", "Pay-CON.rtf"},
      {"ANUL", "ANUL.rtf"},
      {"CONIN", "CONIN.rtf"},
      {"CONOUT$$", "CONOUT$$.rtf"},
  };
  for (const auto& [base, name] : cases) EXPECT_TEXT(documents::document_file_name(base, ".rtf"), name) << base;
}

TEST(DocumentSums, PaymentOrderAndRegisterForms) {
  const std::tuple<std::int64_t, const char*, const char*> cases[] = {
      {123450, "1234-50", "1234.50"}, {123400, "1234=", "1234.00"}, {50, "0-50", "0.50"},
      {0, "0=", "0.00"},              {10000, "100=", "100.00"},    {100001, "1000-01", "1000.01"},
      {12345678901, "123456789-01", "123456789.01"},
  };
  for (const auto& [k, pay, reg] : cases) {
    EXPECT_EQ(documents::pay_sum_text(Decimal::kopecks(k)), pay);
    EXPECT_EQ(documents::register_sum_text(Decimal::kopecks(k)), reg);
  }
}

TEST(InitRowRtft, RowDefinitionWithEachColumnsRightEdge) {
  const std::string cell =
      "\\clvertalc\\clbrdrl\\brdrw5\\brdrs\\brdrcf1\\clbrdrt\\brdrw5\\brdrs\\brdrcf1\\clbrdrr\\brdrw5"
      "\\brdrs\\brdrcf1\\clbrdrb\\brdrw5\\brdrs\\brdrcf1 \\cellx";
  const std::vector<std::pair<std::string, int>> cols = {{"№", 600}, {"Номер", 1600}, {"x", 10000}};
  EXPECT_EQ(INITROWRTFT(cols, "350"),
            "\\trowd\\trgaph10\\trleft-10\\trrh350\\trpaddl100\\trpaddr100\\trpaddfl3\\trpaddfr3\r\n" +
                cell + "600\r\n" + cell + "1600\r\n" + cell + "10000\r\n\\pard\\intbl\\nowidctlpar");
  // A colour word: its text after the backslash takes the place of every "cf1".
  const std::string coloured = INITROWRTFT({{"a", 5}}, "250", "\\cf6");
  EXPECT_EQ(count(coloured, "\\brdrcf6"), 4u);
  EXPECT_EQ(count(coloured, "cf1"), 0u);
  EXPECT_NE(coloured.find("\\trrh250\\"), std::string::npos);
}

TEST(DocumentFiles, WrittenWholeOrReportedAsNotWritten) {
  const auto dir = std::filesystem::path(KORVELL_BINARY_DIR) / "test-work" / "docfiles";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "Pay-1.rtf").string();
  std::string text = "{\\rtf1 \xd0\xe5\xe5\xf1\xf2\xf0";
  text += std::string(1, '\0') + "\r\n}";
  ASSERT_TRUE(documents::write_file_text(path, text));
  EXPECT_EQ(documents::read_file_text(path), text);
  ASSERT_TRUE(documents::write_file_text(path, "{}"));  // replaces, shorter
  EXPECT_EQ(documents::read_file_text(path), "{}");
  EXPECT_FALSE(documents::write_file_text((dir / "missing" / "x.rtf").string(), "{}"));
  EXPECT_EQ(documents::read_file_text((dir / "none.rtf").string()), "");
}

// A document written piece by piece: whole when committed, nothing left behind otherwise.
TEST(DocumentFiles, WrittenAsMadeIntoATemporaryFilePutInPlaceAtTheEnd) {
  const auto dir = std::filesystem::path(KORVELL_BINARY_DIR) / "test-work" / "docfile-stream";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "RSTR1.rtf").string(), temp = path + ".tmp";
  ASSERT_TRUE(documents::write_file_text(path, "{old}"));
  // Pieces small and large, past the writer's buffer, in order.
  std::string expected;
  {
    documents::DocumentFile doc(path);
    for (int i = 0; i < 3000; ++i) {
      const std::string piece = std::to_string(i) + std::string(static_cast<std::size_t>(i % 500), 'x') + "\r\n";
      doc.write(piece);
      expected += piece;
      if (i == 1000) {
        const std::string big(1 << 20, 'B');
        doc.write(big);
        expected += big;
      }
    }
    EXPECT_EQ(documents::read_file_text(path), "{old}") << "the earlier document stays until the end";
    ASSERT_TRUE(doc.commit());
  }
  EXPECT_EQ(documents::read_file_text(path), expected);
  EXPECT_FALSE(std::filesystem::exists(temp));
  // Abandoned (a failure while the rows were made): the earlier document stays, nothing is left.
  {
    documents::DocumentFile doc(path);
    doc.write(std::string(1 << 19, 'y'));
  }
  EXPECT_EQ(documents::read_file_text(path), expected);
  EXPECT_FALSE(std::filesystem::exists(temp));
  // The disk full half-way: not written, the earlier document kept, nothing left.
  {
    rt::os::set_write_fault([](const std::string&, std::uint64_t offset, std::size_t) -> std::optional<std::size_t> {
      if (offset > 0) return std::size_t{100};
      return std::nullopt;
    });
    documents::DocumentFile doc(path);
    for (int i = 0; i < 1000; ++i) doc.write(std::string(1000, 'z'));
    EXPECT_FALSE(doc.commit());
    rt::os::set_write_fault({});
  }
  EXPECT_EQ(documents::read_file_text(path), expected);
  EXPECT_FALSE(std::filesystem::exists(temp));
  // Its folder missing: not written, and said so at the end.
  {
    documents::DocumentFile doc((dir / "missing" / "x.rtf").string());
    doc.write("{}");
    EXPECT_FALSE(doc.commit());
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

// ---------------------------------------------------------------------------------------------
// The built-in register templates, as the program file stores them.

std::string builtin(const char* name) {
  return documents::read_file_text(std::string(KORVELL_SOURCE_DIR) + "/resources/" + name + ".rtf");
}

class NoBoxes : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = rt::set_sysbox_handler([this](rt::SysBox, const std::string& title, const std::string& text) {
      boxes.push_back(title + ": " + text);
      return false;
    });
  }
  void TearDown() override { rt::set_sysbox_handler(previous_); }
  std::vector<std::string> boxes;

 private:
  rt::SysBoxHandler previous_;
};

using BuiltinTemplates = NoBoxes;

TEST_F(BuiltinTemplates, PassTheCheckAndSplitAtTheirMarkers) {
  struct Expect {
    const char* name;
    std::vector<std::string> row_names, not_in_row;
  };
  const Expect expects[] = {
      {"rstr1", {"NPP", "NOMER", "DATA", "NAIM_B", "NAZNACH", "SUM_N"}, {"NAIM_A"}},
      {"rstr2", {"NPP", "NOMER", "DATA", "NAIM_A", "NAIM_B", "SUM_N"}, {"NAZNACH"}},
  };
  for (const Expect& e : expects) {
    SCOPED_TRACE(e.name);
    const std::string raw = builtin(e.name);
    ASSERT_FALSE(raw.empty());
    // Plain RTF: Cyrillic words as hex escapes, no NUL (the program file adds it), CR LF lines.
    for (char c : raw) ASSERT_TRUE(c >= 9 && static_cast<unsigned char>(c) < 128) << int(c);
    EXPECT_EQ(count(raw, "[TABLEA]"), 2u);
    EXPECT_NE(raw.find("\\ansicpg1251"), std::string::npos);
    EXPECT_TRUE(raw.ends_with("}\r\n"));
    const std::string checked = CREATEBLANK(raw);
    ASSERT_FALSE(checked.empty());
    EXPECT_EQ(checked.find('['), std::string::npos);
    documents::RegisterTemplate t;
    ASSERT_TRUE(documents::split_register(checked, t));
    EXPECT_EQ(count(t.head, "PERIOD"), 1u);
    EXPECT_EQ(count(t.foot, "ITSUM"), 1u);
    EXPECT_TRUE(t.foot.starts_with("\\par")) << "the second marker's paragraph mark";
    EXPECT_EQ(t.row.find("TABLEA"), std::string::npos);
    // The first marker's paragraph mark is gone: the row starts with its definition.
    EXPECT_TRUE(t.row.starts_with("\r\n\\trowd")) << t.row.substr(0, 20);
    EXPECT_EQ(count(t.row, "\\row"), 1u);
    for (const auto& n : e.row_names) EXPECT_EQ(count(t.row, n), 1u) << n;
    for (const auto& n : e.not_in_row) EXPECT_EQ(count(t.row, n), 0u) << n;
  }
  EXPECT_TRUE(boxes.empty());
}

// ---------------------------------------------------------------------------------------------
// Documents made from tables.

struct Order {
  const char* payer;
  const char* recip;
  const char* number;
  Date date;
  std::int64_t kopecks;
  const char* purpose = "Оплата";
  bool deleted = false;
};

class Documents : public NoBoxes {
 protected:
  std::filesystem::path dir;

  void SetUp() override {
    NoBoxes::SetUp();
    dir = std::filesystem::path(KORVELL_BINARY_DIR) / "test-work" /
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The sample data's layout; the full names as wide as the blanks expected below.
    dbf::create_table((dir / "regpay").string(), sample::layout::orders());
    const auto org = sample::resized(sample::layout::parties(), {{"NAME_F", 60}});
    dbf::create_table((dir / "payer").string(), org);
    dbf::create_table((dir / "recip").string(), org);
    auto& ws = dbf::workspace();
    ws.set_hide_deleted(true);
    ws.open((dir / "payer").string(), "PAYER", dbf::Access::ReadWrite);
    ws.open((dir / "recip").string(), "RECIP", dbf::Access::ReadWrite);
    ws.open((dir / "regpay").string(), "PLT", dbf::Access::ReadWrite);
    add_org("PAYER", "000001", "Ромашка", "ООО \"Ромашка {Юг}\"", "7701234567");
    add_org("PAYER", "000002", "Лютик", "АО \"Лютик\"", "7702000000");
    add_org("RECIP", "000001", "УФК", "УФК по г. Москве", "7703000000");
    add_org("RECIP", "000002", "Энерго", "ПАО \"Энергосбыт\"", "7704000000");
  }
  void TearDown() override {
    dbf::workspace().close_all();
    NoBoxes::TearDown();
  }

  void add_org(const char* alias, const char* id, const char* name_s, const char* name_f, const char* inn) {
    dbf::Table& t = dbf::workspace().get(alias);
    t.append(t.blank_record()
        .set("ID_ORG", id)
        .set("NAME_S", name_s)
        .set("NAME_F", name_f)
        .set("INN_", inn));
  }
  void add(const Order& o) {
    dbf::Table& t = plt();
    t.append(t.blank_record()
        .set("ID_PAYER", o.payer)
        .set("ID_RECIP", o.recip)
        .set("PAYER_", std::string("Кратко-") + o.payer)
        .set("RECIP_", std::string("Получ-") + o.recip)
        .set("N_POR", o.number)
        .set("D_POR", o.date)
        .set("S_POR", Decimal::kopecks(o.kopecks))
        .set("NAZNACH_", o.purpose));
    if (o.deleted) t.mark_deleted();
  }
  dbf::Table& plt() { return dbf::workspace().get("PLT"); }
  dbf::Table& org(const char* alias) { return dbf::workspace().get(alias); }

  static documents::RegisterTemplate rstr(const char* name) {
    documents::RegisterTemplate t;
    EXPECT_TRUE(documents::split_register(CREATEBLANK(builtin(name)), t));
    return t;
  }
};

Date d(int day, int month) { return Date::from_ymd(2024, month, day); }

// The data rows of a register, each the text between "\trowd" and "\row".
std::vector<std::string> rows_of(const std::string& doc, std::size_t skip) {
  std::vector<std::string> rows;
  for (std::size_t p = doc.find("\\trowd"); p != std::string::npos; p = doc.find("\\trowd", p + 1))
    rows.push_back(doc.substr(p, doc.find("\\row\r\n", p) - p));
  rows.erase(rows.begin(), rows.begin() + static_cast<long>(std::min(skip, rows.size())));
  return rows;
}

TEST_F(Documents, RegisterOfAPeriodListsItsOrdersInTheTablesOrder) {
  add({"000001", "000002", "30", d(1, 1), 10025, "Первая\r\nстрока"});
  add({"000002", "000001", "20", d(15, 1), 20075});
  add({"000001", "000001", "99", d(20, 1), 99999, "удалено", true});
  add({"000002", "000009", "10", d(31, 1), 100});  // a recipient that is not in the book
  add({"000001", "000002", "40", d(1, 2), 5000});  // the day after the end
  plt().go_to(2);
  const auto tpl = rstr("rstr1");

  std::string doc = documents::register_document(tpl, d(1, 1), d(31, 1));
  EXPECT_EQ(plt().recno(), 2u) << "the order table is put back";
  EXPECT_NE(doc.find("01.01.2024 - 31.01.2024 года "), std::string::npos);
  auto rows = rows_of(doc, 1);
  ASSERT_EQ(rows.size(), 3u);
  const char* numbers[] = {"30", "20", "10"};
  const char* sums[] = {"100.25", "200.75", "1.00"};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NE(rows[i].find("\\fs16 " + std::to_string(i + 1) + "\\cell " + numbers[i]), std::string::npos) << rows[i];
    EXPECT_NE(rows[i].find(std::string("\\qr ") + sums[i] + "\\cell"), std::string::npos);
  }
  EXPECT_NE(rows[0].find("\\ql ПАО \"Энергосбыт\""), std::string::npos);
  EXPECT_NE(rows[0].find("Первая \\par строка"), std::string::npos) << "two paragraphs";
  EXPECT_NE(rows[2].find("\\ql " + std::string(60, ' ') + "    \\cell"), std::string::npos)
      << "a recipient not found gives blanks";
  EXPECT_NE(doc.find("\\ul 302.00\\ulnone"), std::string::npos) << "the total in kopecks";
  EXPECT_EQ(doc.find("удалено"), std::string::npos);
  EXPECT_EQ(count(doc, "NPP") + count(doc, "ITSUM") + count(doc, "PERIOD") + count(doc, "NAIM_B"), 0u);

  // Sorted by number: the rows come in that order, numbered 1, 2, 3.
  plt().set_order("N_POR");
  rows = rows_of(documents::register_document(tpl, d(1, 1), d(31, 1)), 1);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_NE(rows[0].find("1\\cell 10"), std::string::npos);
  EXPECT_NE(rows[1].find("2\\cell 20"), std::string::npos);
  EXPECT_NE(rows[2].find("3\\cell 30"), std::string::npos);

  // A period without orders: the header row only and the bare 0.
  doc = documents::register_document(tpl, d(1, 6), d(30, 6));
  EXPECT_TRUE(rows_of(doc, 1).empty());
  EXPECT_NE(doc.find("\\ul 0\\ulnone"), std::string::npos);
  // A cleared start date is earlier than every date.
  EXPECT_EQ(rows_of(documents::register_document(tpl, Date(), d(15, 1)), 1).size(), 2u);
}

// The register fills its row template once per row from a plan made once: the same text as
// putting in the number and filling the whole row with TRANBLANK's filling, row by row, also
// where the number stands against names and names overlap.
TEST_F(Documents, RegisterRowsAreThoseOfTheRowTemplateFilledRowByRow) {
  add({"000001", "000002", "30", d(1, 1), 10025, "Первая\r\nстрока {x}"});
  add({"000002", "000001", "20", d(15, 1), 20075, "NOMER KBK"});
  add({"000002", "000009", "10", d(31, 1), 100});
  std::vector<documents::RegisterTemplate> templates = {rstr("rstr1"), rstr("rstr2")};
  documents::RegisterTemplate odd;
  odd.head = "{head PERIOD}";
  odd.row = "NPPNOMER|INN_NPP|INN_A|STNOMER|NNPPP|KBKOD|NPP NPP|SUM_NPP|NAZNACH|NAIM_A\\NAIM_B|DATA";
  odd.foot = "ITSUM}";
  templates.push_back(odd);
  for (const auto& tpl : templates) {
    std::string expected = rt::replace_all(tpl.head, "PERIOD", documents::period_text(d(1, 1), d(31, 1)));
    long n = 0;
    std::int64_t total = 0;
    for (plt().go_top(); !plt().eof(); plt().skip()) {
      dbf::Workspace& ws = dbf::workspace();
      ws.get("PAYER").locate([&](dbf::Table& t) { return rt::equal(t.get_text("ID_ORG"), plt().get_text("ID_PAYER")); });
      ws.get("RECIP").locate([&](dbf::Table& t) { return rt::equal(t.get_text("ID_ORG"), plt().get_text("ID_RECIP")); });
      expected += TRANBLANK(rt::replace_all(tpl.row, "NPP", std::to_string(++n)),
                            documents::register_sum_text(plt().get_number("S_POR")));
      expected += "\r\n";
      total += plt().get_number("S_POR").kopecks_value();
    }
    expected += rt::replace_all(tpl.foot, "ITSUM", documents::register_sum_text(Decimal::kopecks(total)));
    EXPECT_EQ(documents::register_document(tpl, d(1, 1), d(31, 1)), expected) << tpl.row;
  }
}

TEST_F(Documents, RegisterTwoNamesBothParties) {
  add({"000002", "000001", "7", d(5, 3), 123400});
  const std::string doc = documents::register_document(rstr("rstr2"), d(1, 3), d(31, 3));
  const auto rows = rows_of(doc, 1);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_NE(rows[0].find("АО \"Лютик\""), std::string::npos);
  EXPECT_NE(rows[0].find("УФК по г. Москве"), std::string::npos);
  EXPECT_NE(rows[0].find("1234.00"), std::string::npos) << "no '-' or '=' in a register";
  EXPECT_NE(doc.find("\\ul 1234.00\\ulnone"), std::string::npos);
}

TEST_F(Documents, RegisterOfOneOrganisation) {
  add({"000001", "000001", "1", d(1, 1), 100, "Налог {НДФЛ} \\ май\r\nвторая"});
  add({"000002", "000001", "2", d(15, 1), 200});  // another payer's
  add({"000001", "000002", "x", d(20, 1), 999, "удалено", true});
  add({"000001", "000002", " 3 ", d(1, 2), 250});
  add({"000001 ", "000001", "4", d(1, 3), 300});
  org("PAYER").go_to(1);
  plt().go_to(3);

  // Positions among all the payer's orders: the only order in the period is the second.
  std::string doc = documents::organisation_register("PAYER", d(15, 1), d(15, 2));
  EXPECT_EQ(plt().recno(), 3u);
  EXPECT_EQ(org("PAYER").recno(), 1u);
  auto rows = rows_of(doc, 1);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_NE(rows[0].find("\\qc 2\\cell\\qc 3\\cell\\qc 01.02.2024\\cell\\ql Получ-000002\\cell\\qc 2.50\\cell"),
            std::string::npos)
      << rows[0];
  EXPECT_NE(doc.find("\\fs24Плательщик: ООО \"Ромашка \\{Юг\\}\"\\par \\par "), std::string::npos);
  EXPECT_NE(doc.find("\\fs20За период с 15.01.2024 по 15.02.2024 года\\par \\par "), std::string::npos);
  EXPECT_NE(doc.find("\\qc Получатель\\cell"), std::string::npos);
  EXPECT_TRUE(doc.ends_with("\\pard\\nowidctlpar\\par\\fs24\\qc Итого:   \\ul 2.50 \\ulnone\\par}"));

  // The whole year: all three, numbered 1 to 3, the purpose escaped with its line break, the total.
  rows = rows_of(documents::organisation_register("PAYER", d(1, 1), d(31, 12)), 1);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_NE(rows[0].find("\\ql Налог \\{НДФЛ\\} \\\\ май\\line вторая\\cell"), std::string::npos);
  EXPECT_NE(rows[2].find("\\qc 3\\cell\\qc 4\\cell"), std::string::npos);

  // The recipient's register: its own caption and the payers' short names.
  org("RECIP").go_to(1);
  doc = documents::organisation_register("RECIP", d(1, 1), d(31, 12));
  EXPECT_NE(doc.find("\\qc Плательщик\\cell"), std::string::npos);
  EXPECT_NE(doc.find("Получатель: УФК по г. Москве"), std::string::npos);
  rows = rows_of(doc, 1);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_NE(rows[1].find("\\ql Кратко-000002\\cell"), std::string::npos);
  EXPECT_NE(doc.find("\\ul 6.00 \\ulnone"), std::string::npos);

  // No order in the period: no rows and the bare 0.
  doc = documents::organisation_register("PAYER", d(1, 6), d(30, 6));
  EXPECT_TRUE(rows_of(doc, 1).empty());
  EXPECT_TRUE(doc.ends_with("\\ul 0 \\ulnone\\par}"));
}

TEST_F(Documents, PaymentOrderFindsItsPartiesByIdentifier) {
  add({"000002", "000002", "125", d(11, 6), 123400});
  add({"000007", "000001", "126", d(12, 6), 50});
  const std::string tpl = CREATEBLANK("{\\rtf1 [NOMER]|[SUM_N]|[NAIM_A]|[INN_A]|[NAIM_B]|[SUMPROP]}");
  ASSERT_FALSE(tpl.empty());
  plt().go_to(1);
  EXPECT_TEXT(rt::rtrim(documents::pay_document(tpl)),
              "{\\rtf1 125       |1234=|АО \"Лютик\"" + std::string(60 - 10, ' ') + "|7702000000  |ПАО \"Энергосбыт\"" +
                  std::string(60 - 16, ' ') + "|Одна тысяча двести тридцать четыре рубля 00 копеек}");
  EXPECT_EQ(org("PAYER").recno(), 2u);
  // A payer that is not in the book: blank payer details, the recipient's filled.
  plt().go_to(2);
  EXPECT_TEXT(documents::pay_document(tpl).substr(0, 40), "{\\rtf1 126       |0-50|" + std::string(17, ' '));
  EXPECT_TRUE(org("PAYER").eof());
  EXPECT_EQ(org("RECIP").recno(), 1u);
  // At the end of the order table (as with an empty register): blank values and a zero sum.
  plt().go_to(0);
  EXPECT_NE(documents::pay_document(tpl).find("|0=|"), std::string::npos);
}

}  // namespace
