// The archives under Wine, with real windows and real files: MAIN runs in this process with the
// sample data in a scratch program folder, and the menu's " Архив " items are chosen as the user
// chooses them; the dialogs and message boxes are answered by scripted steps. Faults are real:
// another process holding a file, a full disk (a small tmpfs, where mounting is allowed), a Unix
// symbolic link inside an archive.
#include <algorithm>
#include <filesystem>
#include <map>
#include <fstream>
#include <functional>
#include <iterator>

#include "dbf/dbf.h"
#include "harness.h"
#include "rt/text.h"
#include "shell/shell.h"
#include "store/archive_copy.h"
#include "tools/sample_data.h"

using kit::script::when_active;

namespace {

std::string bytes_of(const std::string& path) {
  std::ifstream in(std::filesystem::path(kit::wide(path)), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(std::filesystem::path(kit::wide(path)), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The Unix path of a Windows path (Wine's own function).
std::string unix_path(const std::string& path) {
  using Fn = char*(CDECL*)(LPCWSTR);
  auto fn = reinterpret_cast<Fn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
  if (!fn) return {};
  char* p = fn(kit::wide(path).c_str());
  if (!p) return {};
  std::string s = p;
  HeapFree(GetProcessHeap(), 0, p);
  return s;
}

// Waits up to 10 s for a condition (what a Unix command did, seen from here).
bool wait_until(const std::function<bool()>& done) {
  for (int i = 0; i < 200; ++i) {
    if (done()) return true;
    Sleep(50);
  }
  return done();
}

// Runs a Unix command line (Wine starts Unix programs too). Wine does not hand back the Unix
// process to wait for: callers wait for its effect.
void run_unix(const std::string& command_line) {
  std::wstring cmd = kit::wide(command_line);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return;
  WaitForSingleObject(pi.hProcess, 30000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}

std::vector<std::string> combo_items(kit::Control& c) {
  std::vector<std::string> items;
  LRESULT n = SendMessageW(c.hwnd(), CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    wchar_t buf[300] = {};
    SendMessageW(c.hwnd(), CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
    items.push_back(kit::narrow(buf));
  }
  return items;
}

// A path of the build machine, seen through drive Z:.
std::wstring windows_path(std::string path) {
  if (!path.empty() && path[0] == '/') {
    for (char& c : path)
      if (c == '/') c = '\\';
    path = "Z:" + path;
  }
  return kit::wide(path);
}

void type(kit::Control& c, const std::string& text) {
  for (wchar_t w : kit::wide(text)) SendMessageW(c.hwnd(), WM_CHAR, w, 1);
}

void press(kit::Control& button) { PostMessageW(button.hwnd(), BM_CLICK, 0, 0); }

class ArchivesTest : public harness::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    app = harness::scratch_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    data = app + "\\DATA";
    CreateDirectoryW(kit::wide(data).c_str(), nullptr);
    sample::write_data(data, sample::Options{.banks = 20, .orders = 6});
    kit::set_program_folder_hook([this] { return app; });
  }
  void TearDown() override {
    dbf::workspace().close_all();
    store::set_before_copy_hook({});
    KitTest::TearDown();
  }

  // Runs MAIN; `step` runs once the main window is up, then the window is closed by the menu.
  void run_main(const std::function<void(kit::Window&)>& step) {
    when_active("MainWin", [step](kit::Window& w) {
      step(w);
      kit::script::choose_menu(w, "Men81");
    });
    EXPECT_EQ(kit::run(MAIN), 0);
  }

  // Chooses an item of the main menu and returns when what it opened has closed.
  static void pick(kit::Window& w, const std::string& item) {
    SendMessageW(w.hwnd(), WM_COMMAND, MAKEWPARAM(w.menu()->command_id(item), 0), 0);
  }

  // The next message box: its text is kept, and its button `button` (1 or 2) pressed.
  void answer_box(int button = 1, std::string shot = {}) {
    when_active("WinMsg", [this, button, shot](kit::Window& box) {
      EXPECT_EQ(box.caption(), "   Korvell-DV");
      messages.push_back(box.control("lblMess").text());
      if (!shot.empty()) harness::screenshot(box.hwnd(), shot);
      press(box.control(button == 1 ? "But1" : "But2"));
    });
  }
  // The dialog "Перенос данных в архив": the name typed, "Да" or "Нет", confirmed.
  void answer_create(const std::string& name, bool yes, std::string shot = {}) {
    when_active("WinInPut", [name, yes, shot](kit::Window& d) {
      EXPECT_EQ(d.caption(), "   Перенос данных в архив");
      EXPECT_EQ(d.control("Control_02").text(), "Нет") << "\"Нет\" is preselected";
      type(d.control("Control_01"), name);
      SendMessageW(d.control("Control_02").hwnd(), CB_SETCURSEL, yes ? 0 : 1, 0);
      if (!shot.empty()) harness::screenshot(d.hwnd(), shot);
      press(d.control("BUTTON_1"));
    });
  }
  // A dialog over the archive list: the list is kept, item `item` chosen and the dialog
  // confirmed, or cancelled when `item` is 0.
  void answer_list(const std::string& title, int item, std::vector<std::string>* listed = nullptr) {
    when_active("WinInPut", [title, item, listed](kit::Window& d) {
      EXPECT_EQ(d.caption(), "   " + title);
      if (listed) *listed = combo_items(d.control("Control_01"));
      EXPECT_EQ(SendMessageW(d.control("Control_01").hwnd(), CB_GETCURSEL, 0, 0), 0) << "the first is preselected";
      if (item == 0) {
        press(d.control("BUTTON_2"));
        return;
      }
      SendMessageW(d.control("Control_01").hwnd(), CB_SETCURSEL, static_cast<WPARAM>(item - 1), 0);
      press(d.control("BUTTON_1"));
    });
  }

  std::string arx(const std::string& name) const { return data + "\\" + name; }
  static kit::Browse& reg(kit::Window& w) { return w.get<kit::Browse>("BrwSP"); }
  static std::string label(kit::Window& w) { return w.control("lblBaza").text(); }
  static std::uint32_t records_in(const std::string& table) {
    dbf::Workspace ws;
    return ws.open(table, "T", dbf::Access::ReadOnly).count();
  }

  std::string app, data;
  std::vector<std::string> messages;
};

}  // namespace

TEST_F(ArchivesTest, MakingAnArchiveWithNoCopiesTheTablesAsTheyStoodAndKeepsTheOrders) {
  write_bytes(data + "\\notes.txt", "not a table");
  write_bytes(data + "\\x.dbfx", "not a table either");
  std::map<std::string, std::string> at_close;  // the data folder's tables once they were closed
  store::set_before_copy_hook([&](const std::string& name) {
    if (at_close.empty()) {
      EXPECT_TRUE(dbf::workspace().aliases().empty()) << "the tables are closed before the copy";
      for (const char* t : {"regpay.dbf", "payer.dbf", "recip.dbf", "kbk.dbf", "shn.dbf", "banks.dbf"})
        at_close[t] = bytes_of(data + "\\" + t);
    }
    EXPECT_FALSE(name.empty() && at_close.empty());
  });
  run_main([&](kit::Window& w) {
    // A deletion of this run: still in the file (marked) when the archive is made.
    dbf::Table& plt = dbf::workspace().get("PLT");
    plt.go_to(3);
    const std::string third = rt::rtrim(plt.get_text("N_POR"));
    plt.go_to(1);
    const std::string first = rt::rtrim(plt.get_text("N_POR"));
    plt.go_to(2);
    plt.mark_deleted();
    HCLICK("PLT->S_POR");  // a sort, dropped by the switch
    answer_create("  2019.12 ", false, "archive-create-dialog");
    answer_box(1, "archive-created-box");
    pick(w, "Создать архив");
    EXPECT_EQ(messages, std::vector<std::string>{"Архив создан"});
    EXPECT_FALSE(LPROSHL);
    EXPECT_EQ(label(w), "( Текущая база )");
    EXPECT_EQ(dbf::workspace().aliases().size(), 5u);
    EXPECT_EQ(dbf::workspace().current(), dbf::workspace().find("PLT"));
    EXPECT_FALSE(dbf::workspace().get("PLT").has_order()) << "record order after the archive";
    EXPECT_EQ(reg(w).row_count(), 5);
    EXPECT_EQ(dbf::workspace().get("PLT").count(), 5u) << "packed again when reopened";
    EXPECT_EQ(reg(w).highlighted_row(), 1);
    EXPECT_EQ(reg(w).cell(1, 1), first);
    EXPECT_EQ(reg(w).cell(2, 1), third);
    harness::screenshot(w.hwnd(), "archive-made");
  });
  ASSERT_TRUE(harness::exists(arx("2019_12")));
  EXPECT_FALSE(harness::exists(arx("2019_12") + "\\notes.txt"));
  EXPECT_FALSE(harness::exists(arx("2019_12") + "\\x.dbfx")) << "matched on the whole name";
  ASSERT_EQ(at_close.size(), 6u);
  for (const auto& [name, bytes] : at_close) EXPECT_EQ(bytes_of(arx("2019_12") + "\\" + name), bytes) << name;
  EXPECT_EQ(records_in(arx("2019_12") + "\\regpay"), 6u) << "the deleted order is in the archive, marked";
}

TEST_F(ArchivesTest, MakingAnArchiveWithYesEmptiesOnlyTheOrders) {
  const std::uint32_t payers = records_in(data + "\\payer"), kbk = records_in(data + "\\kbk");
  run_main([&](kit::Window& w) {
    ASSERT_EQ(reg(w).row_count(), 6);
    answer_create("2024", true);
    answer_box();
    pick(w, "Создать архив");
    EXPECT_EQ(messages, std::vector<std::string>{"Архив создан"});
    EXPECT_EQ(reg(w).row_count(), 0);
    EXPECT_EQ(dbf::workspace().get("PLT").count(), 0u);
    EXPECT_EQ(dbf::workspace().get("PAYER").count(), payers);
    EXPECT_EQ(dbf::workspace().get("KBK").count(), kbk);
    harness::screenshot(w.hwnd(), "archive-made-orders-moved");
  });
  EXPECT_EQ(records_in(arx("2024") + "\\regpay"), 6u);
  EXPECT_EQ(records_in(data + "\\regpay"), 0u);
  EXPECT_EQ(records_in(data + "\\payer"), payers);
}

TEST_F(ArchivesTest, NamesAreCheckedMadeSafeAndNeverTakenTwice) {
  run_main([&](kit::Window& w) {
    const struct {
      std::string typed;
      std::string message;
    } steps[] = {
        {"   ", "Отсутствует наименование архива."},
        {"", "Отсутствует наименование архива."},
        {"a\\b:c", "Архив создан"},
        {"A_B_C", "Архив уже есть !"},
        {"con", "Архив создан"},
        {"CONIN$", "Архив создан"},
        {"conout$", "Архив создан"},
        {"Архив 2023", "Архив создан"},
        {"архив 2023", "Архив уже есть !"},
    };
    for (const auto& s : steps) {
      answer_create(s.typed, false);
      answer_box();
      pick(w, "Создать архив");
    }
    std::vector<std::string> expected;
    for (const auto& s : steps) expected.push_back(s.message);
    EXPECT_EQ(messages, expected);
    // Cancelled: nothing at all.
    when_active("WinInPut", [](kit::Window& d) {
      type(d.control("Control_01"), "cancelled");
      press(d.control("BUTTON_2"));
    });
    pick(w, "Создать архив");
    EXPECT_EQ(messages.size(), expected.size());
  });
  EXPECT_TRUE(harness::exists(arx("a_b_c")));
  EXPECT_TRUE(harness::exists(arx("con_") + "\\regpay.dbf"));
  EXPECT_TRUE(harness::exists(arx("CONIN$_") + "\\regpay.dbf"));
  EXPECT_TRUE(harness::exists(arx("conout$_") + "\\kbk.dbf"));
  EXPECT_TRUE(harness::exists(arx("Архив 2023") + "\\shn.dbf"));
  EXPECT_FALSE(harness::exists(arx("cancelled")));
  EXPECT_FALSE(harness::exists(app + "\\b:c"));
}

TEST_F(ArchivesTest, AFolderThatCannotBeMadeIsReportedAndTheDataStaysOpen) {
  // 200 Cyrillic letters: a Windows name, but more than the 255 bytes a Unix name may take.
  std::string name;
  for (int i = 0; i < 200; ++i) name += "Я";
  run_main([&](kit::Window& w) {
    answer_create(name, true);
    answer_box();
    pick(w, "Создать архив");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Архив не создан: не удалось создать папку " + name + "\r\n(", 0), 0u)
        << harness::utf8(messages[0]);
    EXPECT_EQ(reg(w).row_count(), 6);
    EXPECT_EQ(dbf::workspace().aliases().size(), 5u);
  });
  EXPECT_EQ(records_in(data + "\\regpay"), 6u);
  std::vector<std::string> folders;
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW(kit::wide(data + "\\*").c_str(), &fd);
  do {
    if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && fd.cFileName[0] != L'.') folders.push_back(kit::narrow(fd.cFileName));
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  EXPECT_TRUE(folders.empty());
}

TEST_F(ArchivesTest, TheListShowsPlainFoldersWithoutADotInListingOrder) {
  for (const char* f : {"2021", "v1.2", "ro", "arc", "hid", "2022"}) CreateDirectoryW(kit::wide(arx(f)).c_str(), nullptr);
  SetFileAttributesW(kit::wide(arx("ro")).c_str(), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY);
  SetFileAttributesW(kit::wide(arx("arc")).c_str(), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_ARCHIVE);
  SetFileAttributesW(kit::wide(arx("hid")).c_str(), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN);
  // The folders in the order in which the file system lists them, without those that carry an
  // attribute besides that of a folder (Wine keeps some of them only where the disk holds them).
  std::vector<std::string> listed_by_system;
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW(kit::wide(data + "\\*").c_str(), &fd);
  const DWORD other = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                      FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT;
  do {
    std::string n = kit::narrow(fd.cFileName);
    if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(fd.dwFileAttributes & other) &&
        n.find('.') == std::string::npos)
      listed_by_system.push_back(n);
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  std::vector<std::string> listed;
  run_main([&](kit::Window& w) {
    answer_list("Установка архивных данных", 0, &listed);
    pick(w, "Установить архив");
  });
  EXPECT_EQ(listed, listed_by_system);
  for (const char* never : {"v1.2", "hid"})
    EXPECT_EQ(std::find(listed.begin(), listed.end(), never), listed.end()) << never;
  EXPECT_NE(std::find(listed.begin(), listed.end(), "2021"), listed.end());
  SetFileAttributesW(kit::wide(arx("ro")).c_str(), FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(ArchivesTest, OpeningLeavingAndTheStateTableBothWays) {
  // Two archives of different contents: "first" takes the 6 orders ("Да"), "second" none.
  run_main([&](kit::Window& w) {
    answer_create("first", true);
    answer_box();
    pick(w, "Создать архив");
    answer_create("second", false);
    answer_box();
    pick(w, "Создать архив");
    ASSERT_EQ(messages, (std::vector<std::string>{"Архив создан", "Архив создан"}));
    ASSERT_EQ(reg(w).row_count(), 0);
    // "Возврат в текущую базу" with the current data open: nothing, no message.
    pick(w, "Возврат в текущую базу");
    EXPECT_EQ(messages.size(), 2u);
    // Open "first" (listed first or second, whichever the file system lists first).
    std::vector<std::string> listed;
    answer_list("Установка архивных данных", 1, &listed);
    pick(w, "Установить архив");
    ASSERT_EQ(listed.size(), 2u);
    const int first = listed[0] == "first" ? 1 : 2, second = 3 - first;
    if (first == 2) {  // the first of the list was opened; now the one named "first"
      answer_list("Установка архивных данных", first);
      pick(w, "Установить архив");
    }
    EXPECT_TRUE(LPROSHL);
    EXPECT_EQ(label(w), "( Архивная база - first )");
    EXPECT_EQ(reg(w).row_count(), 6);
    EXPECT_EQ(dbf::workspace().get("PLT").path().find(arx("first")), 0u) << dbf::workspace().get("PLT").path();
    harness::screenshot(w.hwnd(), "archive-open");
    // Sorted, then switched: record order again.
    kit::script::click_header(w, "BrwSP", 5);
    // With an archive open: making and deleting are refused.
    answer_box();
    pick(w, "Создать архив");
    answer_box();
    pick(w, "Удалить архив");
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[2], "Перенос данных  в архив невозможен!\r\nВы работаете с архивом.");
    EXPECT_EQ(messages[3], "Установите текущую базу!");
    // An archive straight from an archive.
    answer_list("Установка архивных данных", second);
    pick(w, "Установить архив");
    EXPECT_EQ(label(w), "( Архивная база - second )");
    EXPECT_EQ(reg(w).row_count(), 0);
    // The same archive again: reopened.
    answer_list("Установка архивных данных", second);
    pick(w, "Установить архив");
    EXPECT_TRUE(LPROSHL);
    answer_list("Установка архивных данных", first);
    pick(w, "Установить архив");
    EXPECT_FALSE(dbf::workspace().get("PLT").has_order());
    EXPECT_EQ(reg(w).cell(1, 1), "1");
    // Back to the current data.
    pick(w, "Возврат в текущую базу");
    EXPECT_FALSE(LPROSHL);
    EXPECT_EQ(label(w), "( Текущая база )");
    EXPECT_EQ(reg(w).row_count(), 0);
    EXPECT_EQ(dbf::workspace().get("PLT").path().find(data + "\\regpay"), 0u);
    EXPECT_EQ(dbf::workspace().aliases().size(), 5u);
    EXPECT_EQ(messages.size(), 4u) << "no message on opening or leaving";
  });
}

TEST_F(ArchivesTest, WithNoArchiveListedDeletingSaysSoEvenWhileAnArchiveIsOpen) {
  run_main([&](kit::Window& w) {
    answer_create("only", false);
    answer_box();
    pick(w, "Создать архив");
    answer_list("Установка архивных данных", 1);
    pick(w, "Установить архив");
    ASSERT_TRUE(LPROSHL);
    // The open archive's folder gets a "." in its name behind the program's back (a Unix rename
    // leaves the open tables usable): no archive is listed any more.
    run_unix("/bin/mv " + unix_path(arx("only")) + " " + unix_path(data) + "/only.old");
    ASSERT_TRUE(wait_until([&] { return harness::exists(arx("only.old")); }));
    answer_box();
    pick(w, "Удалить архив");
    EXPECT_EQ(messages.back(), "Архивные базы отсутствуют.");
    pick(w, "Возврат в текущую базу");
    EXPECT_FALSE(LPROSHL);
    EXPECT_EQ(label(w), "( Текущая база )");
  });
}

TEST_F(ArchivesTest, AnArchiveLackingATableIsRefusedAndTheOpenBaseStays) {
  CreateDirectoryW(kit::wide(arx("broken")).c_str(), nullptr);
  for (const char* t : {"regpay.dbf", "payer.dbf", "recip.dbf", "kbk.dbf"})
    CopyFileW(kit::wide(data + "\\" + t).c_str(), kit::wide(arx("broken") + "\\" + t).c_str(), TRUE);
  run_main([&](kit::Window& w) {
    answer_list("Установка архивных данных", 1);
    answer_box();
    pick(w, "Установить архив");
    EXPECT_EQ(messages, std::vector<std::string>{"Архив broken не может быть установлен:\r\nв нем нет таблицы shn.dbf."});
    EXPECT_FALSE(LPROSHL);
    EXPECT_EQ(label(w), "( Текущая база )");
    EXPECT_EQ(dbf::workspace().aliases().size(), 5u);
    EXPECT_EQ(reg(w).row_count(), 6);
  });
  EXPECT_TRUE(ends.empty() || ends == std::vector<int>{0});
}

TEST_F(ArchivesTest, DeletingAskedAndAnsweredAndNothingOutsideTheArchiveIsDeleted) {
  run_main([&](kit::Window& w) {
    // No archive yet.
    answer_box();
    pick(w, "Удалить архив");
    answer_box();
    pick(w, "Установить архив");
    ASSERT_EQ(messages, (std::vector<std::string>{"Архивные базы отсутствуют.", "Архивные базы отсутствуют."}));
    answer_create("2024", false);
    answer_box();
    pick(w, "Создать архив");
    // The user's own files in it; a hidden one; a Unix symbolic link leading out of "DATA".
    write_bytes(arx("2024") + "\\readme.txt", "mine");
    write_bytes(app + "\\outside.dbf", "precious");
    std::string link = unix_path(arx("2024")) + "/link.dbf";
    run_unix("/bin/ln -s " + unix_path(app + "\\outside.dbf") + " " + link);
    ASSERT_TRUE(wait_until([&] { return harness::exists(arx("2024") + "\\link.dbf"); })) << "the link could not be made";
    // Cancelled, then answered "Нет": the archive stays.
    answer_list("Удаление архивных данных", 0);
    pick(w, "Удалить архив");
    answer_list("Удаление архивных данных", 1);
    answer_box(2);
    pick(w, "Удалить архив");
    EXPECT_EQ(messages.back(), "Удалить архив 2024?");
    EXPECT_TRUE(harness::exists(arx("2024") + "\\regpay.dbf"));
    // "Да".
    answer_list("Удаление архивных данных", 1);
    answer_box(1);
    pick(w, "Удалить архив");
    EXPECT_EQ(messages.size(), 5u) << "no message after the deletion";
    EXPECT_EQ(label(w), "( Текущая база )");
    EXPECT_EQ(reg(w).row_count(), 6);
  });
  EXPECT_EQ(bytes_of(app + "\\outside.dbf"), "precious") << "the link's target is untouched";
  EXPECT_TRUE(harness::exists(arx("2024") + "\\link.dbf")) << "the link itself stays, and with it the folder";
  EXPECT_FALSE(harness::exists(arx("2024") + "\\regpay.dbf"));
  EXPECT_FALSE(harness::exists(arx("2024") + "\\readme.txt"));
  run_unix("/bin/rm -f " + unix_path(arx("2024")) + "/link.dbf");
  EXPECT_TRUE(wait_until([&] { return !harness::exists(arx("2024") + "\\link.dbf"); }));

  // A hidden file keeps the folder; without it the folder goes too.
  CreateDirectoryW(kit::wide(arx("2023")).c_str(), nullptr);
  write_bytes(arx("2023") + "\\regpay.dbf", "x");
  write_bytes(arx("2023") + "\\keep", "h");
  SetFileAttributesW(kit::wide(arx("2023") + "\\keep").c_str(), FILE_ATTRIBUTE_HIDDEN);
  messages.clear();
  RemoveDirectoryW(kit::wide(arx("2024")).c_str());
  run_main([&](kit::Window& w) {
    answer_list("Удаление архивных данных", 1);
    answer_box(1);
    pick(w, "Удалить архив");
  });
  EXPECT_TRUE(harness::exists(arx("2023") + "\\keep"));
  EXPECT_FALSE(harness::exists(arx("2023") + "\\regpay.dbf"));
}

TEST_F(ArchivesTest, AFileHeldByAnotherProgramIsSkippedNamedAndTheOrdersStay) {
  // Another program takes the order table as soon as the program has closed it.
  const std::wstring ready = L"korvell-hold-ready", release = L"korvell-hold-release";
  HANDLE ready_event = CreateEventW(nullptr, TRUE, FALSE, ready.c_str());
  HANDLE release_event = CreateEventW(nullptr, TRUE, FALSE, release.c_str());
  PROCESS_INFORMATION holder{};
  store::set_before_copy_hook([&](const std::string& name) {
    if (name.empty()) {  // the copy is over: the other program lets go before the tables reopen
      SetEvent(release_event);
      if (holder.hProcess) WaitForSingleObject(holder.hProcess, 20000);
      return;
    }
    if (holder.hProcess) return;
    std::wstring cmd = L"\"" + windows_path(KORVELL_HOLDFILE) + L"\" \"" + kit::wide(data + "\\regpay.dbf") + L"\" " +
                       ready + L" " + release;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    ASSERT_TRUE(CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &holder));
    ASSERT_EQ(WaitForSingleObject(ready_event, 20000), WAIT_OBJECT_0) << "the other program holds the file";
  });
  run_main([&](kit::Window& w) {
    answer_create("held", true);
    answer_box(1, "archive-file-held-box");
    pick(w, "Создать архив");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              "Архив создан не полностью.\r\nНе скопированы файлы, занятые другой программой:\r\nregpay.dbf\r\n"
              "Платежные поручения не удалены из текущей базы.");
    EXPECT_EQ(reg(w).row_count(), 6) << "the orders stay in the current data";
  });
  if (holder.hProcess) {
    WaitForSingleObject(holder.hProcess, 20000);
    CloseHandle(holder.hProcess);
    CloseHandle(holder.hThread);
  }
  CloseHandle(ready_event);
  CloseHandle(release_event);
  EXPECT_FALSE(harness::exists(arx("held") + "\\regpay.dbf"));
  EXPECT_TRUE(harness::exists(arx("held") + "\\payer.dbf"));
  EXPECT_EQ(records_in(data + "\\regpay"), 6u);
}

TEST_F(ArchivesTest, AFullDiskLeavesTheDataIntactAndNoHalfArchive) {
  // The program folder on a small tmpfs of its own.
  std::string disk = harness::scratch_folder("arx-small-disk");
  std::string unix_disk = unix_path(disk);
  ASSERT_FALSE(unix_disk.empty());
  run_unix("/bin/mount -t tmpfs -o size=4m tmpfs " + unix_disk);
  struct Unmount {
    std::string p;
    std::string win;
    ~Unmount() {
      run_unix("/bin/umount -l " + p);
      wait_until([this] {
        ULARGE_INTEGER a{}, t{}, f{};
        GetDiskFreeSpaceExW(kit::wide(win + "\\").c_str(), &a, &t, &f);
        return t.QuadPart > 8ull * 1024 * 1024;
      });
    }
  } unmount{unix_disk, disk};
  ULARGE_INTEGER avail{}, total{}, free_{};
  auto small_disk = [&] {
    GetDiskFreeSpaceExW(kit::wide(disk + "\\").c_str(), &avail, &total, &free_);
    return total.QuadPart != 0 && total.QuadPart <= 8ull * 1024 * 1024;
  };
  if (!wait_until(small_disk))
    GTEST_SKIP() << "mounting a small tmpfs is not allowed here (needs root and mount -t tmpfs)";
  app = disk;
  data = app + "\\DATA";
  CreateDirectoryW(kit::wide(data).c_str(), nullptr);
  sample::write_data(data, sample::Options{.banks = 20, .orders = 1500});
  std::map<std::string, std::string> before;
  std::uint64_t size = 0;
  for (const char* t : {"regpay.dbf", "payer.dbf", "recip.dbf", "kbk.dbf", "shn.dbf", "banks.dbf"}) {
    before[t] = bytes_of(data + "\\" + t);
    size += before[t].size();
  }
  GetDiskFreeSpaceExW(kit::wide(disk + "\\").c_str(), &avail, &total, &free_);
  ASSERT_GT(avail.QuadPart, size / 2);
  write_bytes(app + "\\filler", std::string(static_cast<std::size_t>(avail.QuadPart - size / 2), 'f'));
  run_main([&](kit::Window& w) {
    answer_create("full", true);
    answer_box(1, "archive-disk-full-box");
    pick(w, "Создать архив");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Архив не создан: не удалось скопировать файл ", 0), 0u) << harness::utf8(messages[0]);
    EXPECT_NE(messages[0].find("(на диске нет места)."), std::string::npos) << harness::utf8(messages[0]);
    EXPECT_NE(messages[0].find("Текущие данные не изменены."), std::string::npos);
    EXPECT_EQ(reg(w).row_count(), 1500);
    EXPECT_EQ(dbf::workspace().aliases().size(), 5u);
    // Nothing to open: no half archive is listed.
    answer_box();
    pick(w, "Установить архив");
    EXPECT_EQ(messages.back(), "Архивные базы отсутствуют.");
  });
  EXPECT_FALSE(harness::exists(arx("full")));
  for (const auto& [name, bytes] : before) EXPECT_TRUE(bytes_of(data + "\\" + name) == bytes) << name;
  DeleteFileW(kit::wide(app + "\\filler").c_str());
}
