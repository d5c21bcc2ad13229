// The documents under Wine: the payment order from "BlankPay.rtf", the registers of a period
// through the period dialog, the register of one organisation, each written into DOCUM of a
// scratch program folder holding the sample tables and opened through the shell's real "open"
// verb. The RTF association of the test prefix points at the recorder program, which writes down
// the file, the show command and the folder it was given. Every document written is also kept in
// the build folder with the texts its reader must show, for the LibreOffice check.
#include <algorithm>
#include <fstream>
#include <sstream>

#include "dbf/dbf.h"
#include "documents/docfile.h"
#include "documents/speeling.h"
#include "documents/win/documents_win.h"
#include "harness.h"
#include "refbooks/refbooks.h"
#include "shell/shell.h"
#include "rt/text.h"
#include "common/globals.h"
#include "store/opendata.h"
#include "tools/sample_data.h"

using kit::script::when_active;
using kit::script::when_box;
using rt::Date;

using harness::windows_path;

namespace {

void set_default(HKEY root, const std::wstring& key, const std::wstring& value) {
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr), ERROR_SUCCESS);
  RegSetValueExW(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(k);
}

void type(HWND h, const std::string& text) {
  for (wchar_t w : rt::to_wide(text)) SendMessageW(h, WM_CHAR, w, 1);
}
void press(kit::Control& button) { PostMessageW(button.hwnd(), BM_CLICK, 0, 0); }

// Types both dates of the period dialog ("ddmmyyyy" each) and applies them.
kit::script::WindowStep period(const std::string& start, const std::string& end) {
  return [start, end](kit::Window& w) {
    for (auto [row, text] : {std::pair{"Control_01", start}, std::pair{"Control_02", end}}) {
      SendMessageW(w.control(row).hwnd(), EM_SETSEL, 0, 0);
      type(w.control(row).hwnd(), text);
    }
    press(w.control("BUTTON_1"));
  };
}

struct Opened {
  std::string file, folder;
  int show = 0;
};

class DocumentsTest : public harness::KitTest {
 protected:
  static void SetUpTestSuite() {
    // Only the documents of this run are handed to the LibreOffice check.
    const std::string kept = KORVELL_BINARY_DIR "/documents";
    for (const char* pattern : {"/*.rtf", "/*.expect"}) {
      WIN32_FIND_DATAA fd;
      HANDLE h = FindFirstFileA((kept + pattern).c_str(), &fd);
      if (h == INVALID_HANDLE_VALUE) continue;
      do DeleteFileA((kept + "/" + fd.cFileName).c_str());
      while (FindNextFileA(h, &fd));
      FindClose(h);
    }
    // The test prefix opens RTF files with the recorder (Wine reads the association from the
    // classes of the machine, not from the user's).
    set_default(HKEY_CLASSES_ROOT, L".rtf", L"Korvell.TestRtf");
    set_default(HKEY_CLASSES_ROOT, L"Korvell.TestRtf\\shell\\open\\command",
                L"\"" + windows_path(KORVELL_RECORDER) + L"\" \"%1\"");
  }

  void SetUp() override {
    KitTest::SetUp();
    kit::set_shell_open_hook({});  // the real verb
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    app = harness::scratch_folder("doc-" + name);
    CreateDirectoryW(rt::to_wide(app + "\\DATA").c_str(), nullptr);
    CreateDirectoryW(rt::to_wide(app + "\\DOCUM").c_str(), nullptr);
    sample::write_data(app + "\\DATA", sample::Options{.banks = 5, .orders = 6});
    ASSERT_TRUE(CopyFileW(windows_path(KORVELL_BLANKPAY).c_str(), rt::to_wide(app + "\\BlankPay.rtf").c_str(),
                          FALSE));
    CNAMEAPP = "Korvell-DV";
    ACLR = {rt::Color{250, 255, 255}, rt::Color{225, 238, 238}, rt::Color{196, 215, 215}};
    PATHAPP = app;
    PATHDATA = app + "\\DATA\\";
    PATHDOC = app + "\\DOCUM\\";
    log = app + "\\open-log.txt";
    SetEnvironmentVariableW(L"KORVELL_OPEN_LOG", rt::to_wide(log).c_str());
  }
  void TearDown() override {
    dbf::workspace().close_all();
    KitTest::TearDown();
  }

  // Runs `body` in a run of the kit with the base open, as the program has it.
  void with_base(const std::function<void()>& body) {
    kit::run([&] {
      dbf::workspace().set_hide_deleted(true);
      OPENDATA(PATHDATA);
      body();
    });
  }

  // Waits until the recorder has written n lines (it runs as a process of its own) and returns them.
  std::vector<Opened> opened_files(std::size_t n) {
    std::vector<Opened> lines;
    for (int i = 0; i < 400; ++i) {
      lines.clear();
      std::istringstream in(documents::read_file_text(log));
      std::string line;
      while (std::getline(in, line)) {
        std::istringstream s(line);
        Opened o;
        std::string show;
        std::getline(s, o.file, '\t');
        std::getline(s, show, '\t');
        std::getline(s, o.folder);
        o.file = rt::from_utf8(o.file);
        o.folder = rt::from_utf8(o.folder);
        o.show = std::atoi(show.c_str());
        lines.push_back(o);
      }
      if (lines.size() >= n) break;
      Sleep(50);
    }
    return lines;
  }

  // The files opened, in name order: each is opened by a recorder process of its own, and the
  // processes may write their lines in any order.
  std::vector<std::string> opened_names(std::size_t n) {
    std::vector<std::string> names;
    for (const Opened& o : opened_files(n)) names.push_back(rt::upper_ascii(o.file));
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::vector<std::string> upper(std::vector<std::string> names) {
    for (auto& n : names) n = rt::upper_ascii(n);
    std::sort(names.begin(), names.end());
    return names;
  }

  static std::string contents(const std::string& path) { return documents::read_file_text(path); }

  // Keeps a copy of a written document for the LibreOffice check, with the texts (in this order)
  // that its reader must show.
  static void keep(const std::string& path, const std::string& name, const std::vector<std::string>& expect) {
    const std::string dir = KORVELL_BINARY_DIR "/documents";
    CreateDirectoryA(dir.c_str(), nullptr);
    ASSERT_TRUE(CopyFileW(rt::to_wide(path).c_str(), rt::to_wide(dir + "/" + name + ".rtf").c_str(), FALSE));
    std::ofstream out(dir + "/" + name + ".expect", std::ios::binary);
    for (const auto& e : expect) out << rt::to_utf8(e) << "\n";
  }

  std::string app, log;
};

dbf::Table& table(const char* alias) { return dbf::workspace().get(alias); }

std::string trimmed(const char* alias, const char* field) { return rt::alltrim(table(alias).get_text(field)); }

// The organisation of `alias` whose ID_ORG is id: positions the table on it.
void go_org(const char* alias, const std::string& id) {
  table(alias).locate([&](dbf::Table& t) { return rt::equal(t.get_text("ID_ORG"), id); });
  ASSERT_TRUE(table(alias).found()) << id;
}

}  // namespace

TEST_F(DocumentsTest, PaymentOrderIsFilledFromTheTemplateWrittenAndOpened) {
  std::vector<std::string> expect;
  std::string number;
  with_base([&] {
    auto& plt = table("PLT");
    plt.go_to(2);
    number = trimmed("PLT", "N_POR");
    const std::string sum_words = SPEELING(plt.get_number("S_POR"));
    const std::string date = plt.get_date("D_POR").dmy(), purpose_first = "Оплата по счету № 117";
    // A recipient's name kept on two lines prints on two lines.
    go_org("RECIP", plt.get_text("ID_RECIP"));
    table("RECIP").write(table("RECIP").current_record().set("NAME_F", "ООО \"Энергосбыт\"\r\nфилиал \"Тюменский\""));
    CREATEPAY();
    EXPECT_EQ(plt.recno(), 2u) << "the order table is not moved";
    // The payer and recipient tables stand on the order's parties.
    EXPECT_TRUE(rt::equal(table("PAYER").get_text("ID_ORG"), plt.get_text("ID_PAYER")));
    EXPECT_TRUE(rt::equal(table("RECIP").get_text("ID_ORG"), plt.get_text("ID_RECIP")));
    expect = {"ПЛАТЕЖНОЕ ПОРУЧЕНИЕ № " + number,
              date,
              sum_words,
              "ИНН " + trimmed("PAYER", "INN_"),
              "КПП " + trimmed("PAYER", "KPP_"),
              "48160-50",
              trimmed("PAYER", "NAME_F"),
              trimmed("PAYER", "SCH_ORG"),
              trimmed("PAYER", "BANK_"),
              trimmed("PAYER", "BIK_BANK"),
              trimmed("RECIP", "BANK_"),
              "ИНН " + trimmed("RECIP", "INN_"),
              trimmed("RECIP", "SCH_ORG"),
              "ООО \"Энергосбыт\"",
              "филиал \"Тюменский\"",  // on a line of its own, after the first
              purpose_first,
              "В том числе НДС 20% - 8026-75"};
  });
  const std::string doc = PATHDOC + "Pay-" + number + ".rtf";
  ASSERT_TRUE(harness::exists(doc));
  const auto opened = opened_files(1);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_TRUE(rt::iequal_ascii(opened[0].file, doc)) << opened[0].file;
  EXPECT_EQ(opened[0].show, SW_SHOW);
  // No working folder is given: the reader starts in the program's own.
  wchar_t here[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, here);
  EXPECT_EQ(opened[0].folder, rt::from_wide(here));
  const std::string text = contents(doc);
  EXPECT_EQ(text.find('['), std::string::npos) << "every placeholder filled";
  EXPECT_NE(text.find("48160-50"), std::string::npos);
  EXPECT_NE(text.find("fcharset204"), std::string::npos);
  keep(doc, "pay-order", expect);
}

TEST_F(DocumentsTest, PaymentOrderWithoutItsTemplateSaysSoAndWritesNothing) {
  ASSERT_TRUE(DeleteFileW(rt::to_wide(app + "\\BlankPay.rtf").c_str()));
  std::string title, text;
  when_active("WinMsg", [&](kit::Window& box) {
    title = box.control("lblTit").text();
    text = box.control("lblMess").text();
    harness::screenshot(box.hwnd(), "documents-no-template");
    press(box.control("But1"));
  });
  with_base([] { CREATEPAY(); });
  EXPECT_EQ(title, "Korvell-DV");
  EXPECT_EQ(text, "Осутствует бланк документа " + app + "\\BlankPay.rtf");
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW(rt::to_wide(PATHDOC + "*.rtf").c_str(), &fd);
  EXPECT_EQ(h, INVALID_HANDLE_VALUE) << "nothing written";
  if (h != INVALID_HANDLE_VALUE) FindClose(h);
}

namespace {

// The document `doc` as an earlier run left it ("{\\rtf1 old}"), held open by a reader that shares
// nothing; the handle, or INVALID_HANDLE_VALUE.
HANDLE hold_old_document(const std::string& doc) {
  HANDLE held = CreateFileW(rt::to_wide(doc).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  if (held != INVALID_HANDLE_VALUE) WriteFile(held, "{\\rtf1 old}", 11, &written, nullptr);
  return held;
}

}  // namespace

TEST_F(DocumentsTest, ADocumentHeldOpenIsReportedAndTheOldOneIsNotOpened) {
  std::string number, other;
  with_base([&] {
    table("PLT").go_to(1);
    number = trimmed("PLT", "N_POR");
  });
  const std::string doc = PATHDOC + "Pay-" + number + ".rtf";
  // The previous document of that order, held by a reader that shares nothing.
  HANDLE held = hold_old_document(doc);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::string message;
  when_active("WinMsg", [&](kit::Window& box) {
    message = box.control("lblMess").text();
    harness::screenshot(box.hwnd(), "documents-not-written");
    press(box.control("But1"));
  });
  with_base([&] {
    table("PLT").go_to(1);
    CREATEPAY();
    // Then another order, which is written and opened.
    table("PLT").go_to(3);
    other = trimmed("PLT", "N_POR");
    CREATEPAY();
  });
  CloseHandle(held);
  EXPECT_EQ(message, "Не удалось записать документ\r\n" + doc);
  EXPECT_EQ(contents(doc), "{\\rtf1 old}");
  const auto opened = opened_files(1);
  ASSERT_EQ(opened.size(), 1u) << "only the document that was written is opened";
  EXPECT_TRUE(rt::iequal_ascii(opened[0].file, PATHDOC + "Pay-" + other + ".rtf")) << opened[0].file;
}

// A register held open by a reader that shares nothing: the register is made into a temporary
// file beside it, which cannot take its place; the user is told, the old document stays as it
// was, nothing else is left in DOCUM and nothing is opened.
TEST_F(DocumentsTest, ARegisterHeldOpenIsReportedAndNothingIsLeftBehind) {
  const std::string doc = PATHDOC + "RSTR1.rtf";
  HANDLE held = hold_old_document(doc);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::string message;
  when_active("WinInPut", period("01012026", "31122026"));
  when_active("WinMsg", [&](kit::Window& box) {
    message = box.control("lblMess").text();
    press(box.control("But1"));
  });
  with_base([] { CREATEREESTR("RSTR1"); });
  CloseHandle(held);
  EXPECT_EQ(message, "Не удалось записать документ\r\n" + doc);
  EXPECT_EQ(contents(doc), "{\\rtf1 old}");
  std::vector<std::string> files;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((PATHDOC + "*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do
      if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.push_back(fd.cFileName);
    while (FindNextFileA(h, &fd));
    FindClose(h);
  }
  EXPECT_EQ(files, std::vector<std::string>{"RSTR1.rtf"});
  EXPECT_FALSE(harness::exists(log)) << "nothing was opened";
}

TEST_F(DocumentsTest, RegistersOfAPeriodInTheRegistersOrder) {
  // Rows in the order of the register's sort by number; the highlighted order stays.
  struct Row {
    std::string number, date, payer, recip, sum, purpose;
  };
  std::vector<Row> rows;
  std::string total;
  bool written_before_queued_step = false;
  with_base([&] {
    auto& plt = table("PLT");
    plt.set_order("N_POR");
    const Date start = Date::from_ymd(2026, 1, 15), end = Date::from_ymd(2026, 3, 2);
    std::int64_t kopecks = 0;
    for (plt.go_top(); !plt.eof(); plt.skip()) {
      const Date d = plt.get_date("D_POR");
      if (d < start || d > end) continue;
      Row r{trimmed("PLT", "N_POR"), d.dmy(), "", "", plt.get_number("S_POR").text(2), trimmed("PLT", "NAZNACH_")};
      go_org("PAYER", plt.get_text("ID_PAYER"));
      go_org("RECIP", plt.get_text("ID_RECIP"));
      r.payer = trimmed("PAYER", "NAME_F");
      r.recip = trimmed("RECIP", "NAME_F");
      kopecks += plt.get_number("S_POR").kopecks_value();
      rows.push_back(r);
    }
    total = rt::Decimal::kopecks(kopecks).text(2);
    plt.go_to(4);

    kit::WindowSpec s{.name = "Host", .caption = "Host", .width = 400, .height = 300, .kind = kit::WindowKind::Main};
    kit::Window& host = kit::define_window(s);
    when_active("WinInPut", [&](kit::Window& w) {
      harness::screenshot(w.hwnd(), "documents-period-dialog");
      period("15012026", "02032026")(w);
      // A click queued behind the dialog runs after the register, not in its middle.
      kit::script::post(host, [&](kit::Window&) { written_before_queued_step = harness::exists(PATHDOC + "RSTR1.rtf"); });
    });
    when_active("WinInPut", period("15012026", "02032026"));
    when_active("Host", [&](kit::Window& w) {
      CREATEREESTR("RSTR1");
      CREATEREESTR("RSTR2");
      EXPECT_EQ(table("PLT").recno(), 4u) << "the highlighted order stays";
      kit::script::post(w, [](kit::Window& h) { kit::script::close(h); });
    });
    host.activate();
  });
  EXPECT_TRUE(written_before_queued_step);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(opened_names(2), upper({PATHDOC + "RSTR1.rtf", PATHDOC + "RSTR2.rtf"}));
  for (const auto& o : opened_files(2)) EXPECT_EQ(o.show, SW_SHOW);

  std::vector<std::string> e1 = {"Реестр платежных поручений", "За период 15.01.2026 - 02.03.2026 года",
                                 "№ пп", "Номер", "Дата", "Получатель", "Назначение платежа", "Сумма"};
  std::vector<std::string> e2 = {"Реестр платежных поручений", "За период 15.01.2026 - 02.03.2026 года",
                                 "№", "Номер", "Дата", "Плательщик", "Получатель", "Сумма"};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    const std::string n = std::to_string(i + 1);
    // The purpose's first line only: its line break becomes a paragraph of its own.
    const std::string purpose = r.purpose.substr(0, r.purpose.find('\r'));
    e1.insert(e1.end(), {"=" + n, "=" + r.number, "=" + r.date, r.recip, purpose, "=" + r.sum});
    e2.insert(e2.end(), {"=" + n, "=" + r.number, "=" + r.date, r.payer, r.recip, "=" + r.sum});
  }
  e1.push_back("Итого: " + total);
  e2.push_back("Итого: " + total);
  keep(PATHDOC + "RSTR1.rtf", "register-1", e1);
  keep(PATHDOC + "RSTR2.rtf", "register-2", e2);
}

TEST_F(DocumentsTest, PeriodDialogCancelledOrRefusedWritesNothing) {
  std::string refusal;
  when_active("WinInPut", [](kit::Window& w) { press(w.control("BUTTON_2")); });
  when_active("WinInPut", period("02032026", "01032026"));
  when_active("WinMsg", [&](kit::Window& box) {
    refusal = box.control("lblMess").text();
    press(box.control("But1"));
  });
  when_active("WinInPut", [](kit::Window& w) {
    // The dialog opens with the first of January of this year and today.
    EXPECT_EQ(w.control("Control_01").text(), Date::from_ymd(Date::today().year(), 1, 1).dmy());
    EXPECT_EQ(w.control("Control_02").text(), Date::today().dmy());
    press(w.control("BUTTON_2"));
  });
  with_base([] {
    CREATEREESTR("RSTR1");
    CREATEREESTR("RSTR2");
    table("PAYER").go_to(1);
    SELECTPAYORG("PAYER");
  });
  EXPECT_EQ(refusal, "Неверно выбран период");
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW(rt::to_wide(PATHDOC + "*").c_str(), &fd);
  int files = 0;
  if (h != INVALID_HANDLE_VALUE) {
    do files += !(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    while (FindNextFileW(h, &fd));
    FindClose(h);
  }
  EXPECT_EQ(files, 0);
}

// A date box holding a text that is no date is refused by the dialog's own check, naming that
// date, and the dialog stays open with what was typed; rows are checked in order.
TEST_F(DocumentsTest, PeriodDialogRefusesADateThatIsNoDate) {
  std::vector<std::string> said;
  auto answer = [&] {
    when_active("WinMsg", [&](kit::Window& box) {
      said.push_back(box.control("lblMess").text());
      EXPECT_EQ(box.control("lblTit").text(), "Ошибка ввода ");
      if (said.size() == 1) harness::screenshot(box.hwnd(), "documents-period-date-refused");
      press(box.control("But1"));
    });
  };
  when_active("WinInPut", period("31022026", "00002026"));
  answer();
  when_active("WinInPut", [](kit::Window& w) {
    EXPECT_EQ(w.control("Control_01").text(), "31.02.2026");
    EXPECT_EQ(w.control("Control_02").text(), "00.00.2026");
    harness::screenshot(w.hwnd(), "documents-period-refused");
    period("01012026", "00002026")(w);
  });
  answer();
  when_active("WinInPut", [](kit::Window& w) {
    EXPECT_EQ(w.control("Control_01").text(), "01.01.2026");
    period("01012026", "12012026")(w);
  });
  with_base([] { CREATEREESTR("RSTR1"); });
  EXPECT_EQ(said, (std::vector<std::string>{"Неверная дата «Начало периода»", "Неверная дата «Конец периода»"}));
  EXPECT_NE(contents(PATHDOC + "RSTR1.rtf").find("01.01.2026 - 12.01.2026"), std::string::npos);
}

TEST_F(DocumentsTest, BuiltInTextsAndAMissingOne) {
  std::string box_text;
  when_box("Error!", [&](HWND box) {
    box_text = kit::script::box_text(box);
    kit::script::press_box_button(box, IDOK);
  });
  std::string r1, r2, missing;
  kit::run([&] {
    r1 = GETRESTEXT("RSTR1", "RDATA");
    r2 = GETRESTEXT("RSTR2", "RDATA");
    missing = GETRESTEXT("RSTR3", "RDATA");
  });
  EXPECT_TRUE(r1.starts_with("{\\rtf1\\ansi\\ansicpg1251"));
  EXPECT_TRUE(r1.ends_with("}\r\n")) << "up to the NUL after the text";
  EXPECT_EQ(r1.find('\0'), std::string::npos);
  EXPECT_NE(r1, r2);
  EXPECT_EQ(missing, "");
  EXPECT_EQ(box_text, "FindResource");
}

TEST_F(DocumentsTest, RegisterOfOnePayerAndOfOneRecipient) {
  struct Row {
    std::string position, number, date, other, sum, purpose;
  };
  std::vector<Row> rows;
  std::string payer_name, payer_file, total, recip_file;
  when_active("WinInPut", period("15012026", "31122026"));
  when_active("WinInPut", period("01012026", "31122026"));
  with_base([&] {
    auto& plt = table("PLT");
    table("PAYER").go_to(1);
    payer_name = trimmed("PAYER", "NAME_F");
    payer_file = PATHDOC + trimmed("PAYER", "NAME_S") + ".rtf";
    const std::string id = table("PAYER").get_text("ID_ORG");
    int position = 0;
    std::int64_t kopecks = 0;
    for (plt.go_top(); !plt.eof(); plt.skip()) {
      if (!rt::equal(plt.get_text("ID_PAYER"), id)) continue;
      ++position;
      if (plt.get_date("D_POR") < Date::from_ymd(2026, 1, 15)) continue;
      kopecks += plt.get_number("S_POR").kopecks_value();
      rows.push_back({std::to_string(position), trimmed("PLT", "N_POR"), plt.get_date("D_POR").dmy(),
                      trimmed("PLT", "RECIP_"), plt.get_number("S_POR").text(2), trimmed("PLT", "NAZNACH_")});
    }
    total = rt::Decimal::kopecks(kopecks).text(2);
    plt.go_to(5);
    SELECTPAYORG("PAYER");
    EXPECT_EQ(plt.recno(), 5u);
    EXPECT_EQ(table("PAYER").recno(), 1u);
    // A recipient whose short name Windows keeps for a device.
    table("RECIP").go_to(1);
    table("RECIP").write(table("RECIP").current_record().set("NAME_S", "NUL"));
    recip_file = PATHDOC + "NUL_.rtf";
    SELECTPAYORG("RECIP");
  });
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[0].position, "2") << "numbered among all the payer's orders";
  EXPECT_EQ(opened_names(2), upper({payer_file, recip_file}));
  EXPECT_GT(contents(recip_file).size(), 1000u);
  std::vector<std::string> e = {"Реестр платежных поручений", "Плательщик: " + payer_name,
                                "За период с 15.01.2026 по 31.12.2026 года", "№", "Номер", "Дата",
                                "Получатель", "Сумма", "Назначение платежа"};
  for (const Row& r : rows) {
    e.insert(e.end(), {"=" + r.position, "=" + r.number, "=" + r.date, r.other, "=" + r.sum});
    // Each line of the purpose a line of its own in the cell, not run together with the next.
    std::size_t from = 0;
    for (std::size_t at; (at = r.purpose.find("\r\n", from)) != std::string::npos; from = at + 2)
      e.push_back(std::string("=").append(r.purpose, from, at - from));
    e.push_back(std::string("=").append(r.purpose, from));
  }
  e.push_back("Итого:   " + total);
  keep(payer_file, "register-of-payer", e);
  keep(recip_file, "register-of-recipient", {"Получатель: ", "Плательщик", "Итого:"});
}

TEST_F(DocumentsTest, RegisterOfAnEmptyBookDoesNothing) {
  bool asked = false;
  when_active("WinInPut", [&](kit::Window& w) {
    asked = true;
    press(w.control("BUTTON_2"));
  });
  with_base([] {
    table("PAYER").zap();
    table("PAYER").go_top();
    SELECTPAYORG("PAYER");
  });
  EXPECT_FALSE(asked) << "no period is asked for";
  kit::script::reset();
  EXPECT_FALSE(harness::exists(PATHDOC + ".rtf"));
}

// From the main window: the register follows the column the register is sorted by, and the
// highlighted order stays highlighted; the payment order is that of the highlighted row.
TEST_F(DocumentsTest, FromTheMainWindowsMenuInTheRegistersSortAndSelection) {
  kit::set_program_folder_hook([this] { return app; });
  std::uint32_t recno_before = 0, recno_after = 0;
  int row_before = 0, row_after = 0;
  std::string highlighted_number;
  when_active("MainWin", [&](kit::Window& w) {
    kit::script::click_header(w, "brwsp", 1);  // sorted by number
    kit::script::post(w, [&](kit::Window& m) {
      auto& b = m.get<kit::Browse>("brwsp");
      table("PLT").go_visible(3);
      b.refresh();
      row_before = b.highlighted_row();
      recno_before = table("PLT").recno();
      highlighted_number = trimmed("PLT", "N_POR");
      kit::script::choose_menu(m, "Реестр платежных поручений-1");
    });
  });
  when_active("WinInPut", period("01012026", "31122026"));
  when_active("MainWin", [&](kit::Window& w) {
    row_after = w.get<kit::Browse>("brwsp").highlighted_row();
    recno_after = table("PLT").recno();
    kit::script::choose_menu(w, "Платежное поручение");
    kit::script::post(w, [](kit::Window& m) { kit::script::choose_menu(m, "Men81"); });
  });
  EXPECT_EQ(kit::run(MAIN), 0);
  EXPECT_EQ(row_before, 3);
  EXPECT_EQ(row_after, row_before);
  EXPECT_EQ(recno_after, recno_before);
  const std::string doc = contents(PATHDOC + "RSTR1.rtf");
  // The sample numbers in the order of the column: as text, byte by byte.
  const char* numbers[] = {"1", "10", "11", "2", "3", "9"};
  std::size_t at = 0;
  for (int i = 0; i < 6; ++i) {
    const std::string cell = "\\fs16 " + std::to_string(i + 1) + "\\cell " + rt::pad_right(numbers[i], 10) + "\\cell";
    at = doc.find(cell, at);
    ASSERT_NE(at, std::string::npos) << cell;
  }
  EXPECT_EQ(highlighted_number, "11");
  EXPECT_TRUE(harness::exists(PATHDOC + "Pay-" + highlighted_number + ".rtf"));
  EXPECT_EQ(opened_names(2), upper({PATHDOC + "Pay-11.rtf", PATHDOC + "RSTR1.rtf"}));
}

// The books' "Реестр" button: the register of the payer highlighted in the book.
TEST_F(DocumentsTest, TheBooksRegisterButtonWritesTheHighlightedPayersRegister) {
  std::string file, heading;
  when_active("WinOrg", [&](kit::Window& w) {
    table("PAYER").go_visible(2);
    w.get<kit::Browse>("Brw_1").refresh();
    file = PATHDOC + trimmed("PAYER", "NAME_S") + ".rtf";
    heading = "Плательщик: " + trimmed("PAYER", "NAME_F");
    kit::script::press_tool_button(w, "ToolBar_1", "Button_4");
  });
  when_active("WinInPut", period("01012026", "31122026"));
  when_active("WinOrg", [](kit::Window& w) { kit::script::close(w); });
  with_base([] { PAYERBROWSE(); });
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(opened_names(1), upper({file}));
  EXPECT_NE(contents(file).find(heading), std::string::npos) << heading;
}
