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
#include "store/archive_fs.h"
#include "store/archive_rules.h"
#include "tools/sample_data.h"
#include "tools/sample_layout.h"

using harness::windows_path;
using kit::script::when_active;

namespace {

std::string bytes_of(const std::string& path) {
  std::ifstream in(std::filesystem::path(rt::to_wide(path)), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(std::filesystem::path(rt::to_wide(path)), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Waits up to 30 s for a condition (what a Unix command did, seen from here).
bool wait_until(const std::function<bool()>& done) {
  for (int i = 0; i < 600; ++i) {
    if (done()) return true;
    Sleep(50);
  }
  return done();
}

// Runs a Unix command line (Wine starts Unix programs too). Wine does not hand back the Unix
// process to wait for: callers wait for its effect.
void run_unix(const std::string& command_line) {
  std::wstring cmd = rt::to_wide(command_line);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return;
  WaitForSingleObject(pi.hProcess, 30000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}

// A folder on a small tmpfs of its own (4 MB), taken away again when the test ends. Mounting needs
// root: where it is not allowed, the folder stays on the ordinary disk and mounted() is false.
class SmallDisk {
 public:
  explicit SmallDisk(const std::string& name)
      : folder(harness::scratch_folder(name)), unix_folder(harness::unix_path(folder)) {
    if (!unix_folder.empty()) run_unix("/bin/mount -t tmpfs -o size=4m tmpfs " + unix_folder);
  }
  ~SmallDisk() {
    if (unix_folder.empty()) return;
    run_unix("/bin/umount -l " + unix_folder);
    wait_until([this] { return space().total > kSmall; });
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  // Waits for the mount to be seen from here.
  bool mounted() const {
    return wait_until([this] {
      const std::uint64_t total = space().total;
      return total != 0 && total <= kSmall;
    });
  }
  std::uint64_t available() const { return space().available; }

  const std::string folder;       // Windows path
  const std::string unix_folder;  // the build machine's path; empty when there is none

 private:
  static constexpr std::uint64_t kSmall = 8ull * 1024 * 1024;
  struct Space {
    std::uint64_t available, total;
  };
  Space space() const {
    ULARGE_INTEGER avail{}, total{}, free_{};
    GetDiskFreeSpaceExW(rt::to_wide(folder + "\\").c_str(), &avail, &total, &free_);
    return {avail.QuadPart, total.QuadPart};
  }
};

std::vector<std::string> combo_items(kit::Control& c) {
  std::vector<std::string> items;
  LRESULT n = SendMessageW(c.hwnd(), CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    wchar_t buf[300] = {};
    SendMessageW(c.hwnd(), CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
    items.push_back(rt::from_wide(buf));
  }
  return items;
}


void type(kit::Control& c, const std::string& text) {
  for (wchar_t w : rt::to_wide(text)) SendMessageW(c.hwnd(), WM_CHAR, w, 1);
}

void press(kit::Control& button) { PostMessageW(button.hwnd(), BM_CLICK, 0, 0); }

class ArchivesTest : public harness::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    app = harness::scratch_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    data = app + "\\DATA";
    CreateDirectoryW(rt::to_wide(data).c_str(), nullptr);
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

TEST_F(ArchivesTest, AFolderThatCannotBeMadeIsReportedWholeAndTheDataStaysOpen) {
  // 130 Cyrillic letters: a Windows name within every bound, but more than the 255 bytes a Unix
  // name may take. The message names it in full, in a box wide enough for the line.
  std::string name;
  for (int i = 0; i < 130; ++i) name += "Я";
  int box_width = 0, label_height = 0;
  run_main([&](kit::Window& w) {
    answer_create(name, true);
    when_active("WinMsg", [&](kit::Window& box) {
      messages.push_back(box.control("lblMess").text());
      box_width = box.width();
      label_height = box.control("lblMess").height();
      harness::screenshot(box.hwnd(), "archive-folder-not-made-box");
      press(box.control("But1"));
    });
    pick(w, "Создать архив");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Архив не создан: не удалось создать папку " + name + "\r\n(", 0), 0u)
        << harness::utf8(messages[0]);
    EXPECT_NE(messages[0].find("Текущие данные не изменены."), std::string::npos);
    EXPECT_EQ(reg(w).row_count(), 6);
    EXPECT_EQ(dbf::workspace().aliases().size(), 5u);
  });
  EXPECT_EQ(label_height, 60) << "three lines, none wrapped";
  EXPECT_GT(box_width, 8 * static_cast<int>(messages[0].find("\r\n"))) << "wider than 8 pixels a letter";
  EXPECT_EQ(records_in(data + "\\regpay"), 6u);
  std::vector<std::string> folders;
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW(rt::to_wide(data + "\\*").c_str(), &fd);
  do {
    if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && fd.cFileName[0] != L'.')
      folders.push_back(rt::from_wide(fd.cFileName));
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  EXPECT_TRUE(folders.empty()) << "no archive, and nothing of the unfinished one";
}

TEST_F(ArchivesTest, ANameTooLongForWindowsPathsIsRefusedBeforeAnythingIsCopiedOrEmptied) {
  // The longest name whose folder and files stay within MAX_PATH, and one more letter.
  const std::string data_folder = data + "\\";
  const long longest = store::longest_archive_name(data_folder, {"regpay.dbf", "banks.dbf"});
  ASSERT_GE(longest, 16);
  const std::string fits(static_cast<std::size_t>(longest), 'a'), too_long(static_cast<std::size_t>(longest + 1), 'b');
  EXPECT_EQ(data_folder.size() + fits.size(), 247u) << "the folder's own bound is the tighter one here";
  run_main([&](kit::Window& w) {
    answer_create(too_long, true);
    answer_box(1, "archive-name-too-long-box");
    pick(w, "Создать архив");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Архив не создан: наименование архива слишком длинное.\r\n"
                           "Windows не откроет папку архива с таким длинным путем:\r\n"
                           "в наименовании может быть не более " + std::to_string(longest) + " знаков.");
    EXPECT_EQ(reg(w).row_count(), 6) << "nothing emptied";
    EXPECT_FALSE(harness::exists(arx(too_long)));
    // At the bound: made, listed, opened and left again.
    answer_create(fits, true);
    answer_box();
    pick(w, "Создать архив");
    EXPECT_EQ(messages.back(), "Архив создан");
    EXPECT_EQ(reg(w).row_count(), 0);
    std::vector<std::string> listed;
    answer_list("Установка архивных данных", 1, &listed);
    pick(w, "Установить архив");
    EXPECT_EQ(listed, std::vector<std::string>{fits});
    EXPECT_EQ(label(w), "( Архивная база - " + fits + " )");
    EXPECT_EQ(reg(w).row_count(), 6);
    pick(w, "Возврат в текущую базу");
    EXPECT_EQ(messages.size(), 2u);
  });
  EXPECT_EQ(records_in(arx(fits) + "\\regpay"), 6u);
}

TEST_F(ArchivesTest, TheListShowsPlainFoldersWithoutADotInListingOrder) {
  for (const char* f : {"2021", "v1.2", "ro", "arc", "hid", "2022"})
    CreateDirectoryW(rt::to_wide(arx(f)).c_str(), nullptr);
  SetFileAttributesW(rt::to_wide(arx("ro")).c_str(), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY);
  SetFileAttributesW(rt::to_wide(arx("arc")).c_str(), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_ARCHIVE);
  SetFileAttributesW(rt::to_wide(arx("hid")).c_str(), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN);
  // The folders in the order in which the file system lists them, without those that carry an
  // attribute besides that of a folder (Wine keeps some of them only where the disk holds them).
  std::vector<std::string> listed_by_system;
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW(rt::to_wide(data + "\\*").c_str(), &fd);
  const DWORD other = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                      FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT;
  do {
    std::string n = rt::from_wide(fd.cFileName);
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
  SetFileAttributesW(rt::to_wide(arx("ro")).c_str(), FILE_ATTRIBUTE_DIRECTORY);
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
    run_unix("/bin/mv " + harness::unix_path(arx("only")) + " " + harness::unix_path(data) + "/only.old");
    ASSERT_TRUE(wait_until([&] { return harness::exists(arx("only.old")); }));
    answer_box();
    pick(w, "Удалить архив");
    EXPECT_EQ(messages.back(), "Архивные базы отсутствуют.");
    pick(w, "Возврат в текущую базу");
    EXPECT_FALSE(LPROSHL);
    EXPECT_EQ(label(w), "( Текущая база )");
  });
}

TEST_F(ArchivesTest, AnArchiveLackingATableOrWithOneThatCannotBeOpenedIsRefusedAndTheOpenBaseStays) {
  const std::string shn = bytes_of(data + "\\shn.dbf"), regpay = bytes_of(data + "\\regpay.dbf");
  const std::string payer = bytes_of(data + "\\payer.dbf");
  const std::string shn_rate_as_text = [&] {
    const std::string made = data + "\\made-shn.dbf";
    std::vector<dbf::FieldSpec> fields = sample::layout::purposes();
    sample::field_of(fields, "NDS_") = {"NDS_", dbf::FieldType::Character, 4};
    dbf::create_table(made, fields);
    std::string b = bytes_of(made);
    DeleteFileW(rt::to_wide(made).c_str());
    return b;
  }();
  const struct {
    const char* file;
    std::string bytes;  // absent when empty and `missing`
    bool missing;
    std::string message;
  } cases[] = {
      {"shn.dbf", "", true, "Архив broken не может быть установлен:\r\nв нем нет таблицы shn.dbf."},
      {"shn.dbf", "", false, "Архив broken не может быть установлен:\r\nтаблица shn.dbf повреждена или недоступна."},
      {"regpay.dbf", regpay.substr(0, regpay.size() / 2 - 1000), false,
       "Архив broken не может быть установлен:\r\nтаблица regpay.dbf повреждена или недоступна."},
      {"kbk.dbf", shn.substr(0, 31), false,
       "Архив broken не может быть установлен:\r\nтаблица kbk.dbf повреждена или недоступна."},
      // Sound tables, but not of the fields the program reads: the payers' table in the orders'
      // place, and a template table whose rate is text.
      {"regpay.dbf", payer, false, "Архив broken не может быть установлен:\r\nв таблице regpay.dbf нет поля ID_PAYER."},
      {"shn.dbf", shn_rate_as_text, false,
       "Архив broken не может быть установлен:\r\nполе NDS_ таблицы shn.dbf другого типа (C вместо N)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    messages.clear();
    CreateDirectoryW(rt::to_wide(arx("broken")).c_str(), nullptr);
    for (const char* t : {"regpay.dbf", "payer.dbf", "recip.dbf", "kbk.dbf", "shn.dbf"})
      CopyFileW(rt::to_wide(data + "\\" + t).c_str(), rt::to_wide(arx("broken") + "\\" + t).c_str(), FALSE);
    if (c.missing) DeleteFileW(rt::to_wide(arx("broken") + "\\" + c.file).c_str());
    else write_bytes(arx("broken") + "\\" + c.file, c.bytes);
    run_main([&](kit::Window& w) {
      answer_list("Установка архивных данных", 1);
      answer_box();
      pick(w, "Установить архив");
      EXPECT_EQ(messages, std::vector<std::string>{c.message});
      EXPECT_FALSE(LPROSHL);
      EXPECT_EQ(label(w), "( Текущая база )");
      EXPECT_EQ(dbf::workspace().aliases().size(), 5u);
      EXPECT_EQ(reg(w).row_count(), 6);
      EXPECT_EQ(dbf::workspace().get("PLT").path().find(data + "\\regpay"), 0u);
    });
  }
  EXPECT_TRUE(ends.empty() || ends == std::vector<int>(ends.size(), 0)) << "the run never ended with an error";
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
    std::string link = harness::unix_path(arx("2024")) + "/link.dbf";
    run_unix("/bin/ln -s " + harness::unix_path(app + "\\outside.dbf") + " " + link);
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
  run_unix("/bin/rm -f " + harness::unix_path(arx("2024")) + "/link.dbf");
  EXPECT_TRUE(wait_until([&] { return !harness::exists(arx("2024") + "\\link.dbf"); }));

  // A hidden file keeps the folder; without it the folder goes too.
  CreateDirectoryW(rt::to_wide(arx("2023")).c_str(), nullptr);
  write_bytes(arx("2023") + "\\regpay.dbf", "x");
  write_bytes(arx("2023") + "\\keep", "h");
  SetFileAttributesW(rt::to_wide(arx("2023") + "\\keep").c_str(), FILE_ATTRIBUTE_HIDDEN);
  messages.clear();
  RemoveDirectoryW(rt::to_wide(arx("2024")).c_str());
  run_main([&](kit::Window& w) {
    answer_list("Удаление архивных данных", 1);
    answer_box(1);
    pick(w, "Удалить архив");
  });
  EXPECT_TRUE(harness::exists(arx("2023") + "\\keep"));
  EXPECT_FALSE(harness::exists(arx("2023") + "\\regpay.dbf"));
}

TEST_F(ArchivesTest, AFolderSwappedForALinkWhileTheQuestionIsOpenIsNotDeletedNorWhatItLeadsTo) {
  // Outside the data folder: a folder of the user's with files; inside: another archive.
  const std::string outside = app + "\\outside";
  CreateDirectoryW(rt::to_wide(outside).c_str(), nullptr);
  write_bytes(outside + "\\regpay.dbf", "precious");
  write_bytes(outside + "\\notes.txt", "mine");
  const struct {
    std::string target;
    const char* shot;
  } cases[] = {{outside, "archive-delete-swapped-for-link-box"}, {arx("other"), ""}};
  // A link left by an earlier run that was stopped goes first; this run's goes at its end.
  struct RemoveLink {
    std::string unix_link;
    ~RemoveLink() { run_unix("/bin/rm -f " + unix_link); }
  } remove_link{harness::unix_path(data) + "/sec4"};
  run_unix("/bin/rm -f " + remove_link.unix_link);
  ASSERT_TRUE(wait_until([&] { return !harness::exists(arx("sec4")); }));
  run_main([&](kit::Window& w) {
    for (const char* name : {"sec4", "other"}) {
      answer_create(name, false);
      answer_box();
      pick(w, "Создать архив");
    }
    ASSERT_EQ(messages, (std::vector<std::string>{"Архив создан", "Архив создан"}));
    const std::string other_regpay = bytes_of(arx("other") + "\\regpay.dbf");
    for (const auto& c : cases) {
      SCOPED_TRACE(c.target);
      messages.clear();
      when_active("WinInPut", [&](kit::Window& d) {
        std::vector<std::string> listed = combo_items(d.control("Control_01"));
        const auto at = std::find(listed.begin(), listed.end(), "sec4");
        EXPECT_NE(at, listed.end());
        SendMessageW(d.control("Control_01").hwnd(), CB_SETCURSEL, static_cast<WPARAM>(at - listed.begin()), 0);
        press(d.control(at == listed.end() ? "BUTTON_2" : "BUTTON_1"));
      });
      // While the question is open, the folder is renamed and a link to the target takes its
      // place; "Да" only once the link is there.
      bool swapped = false;
      when_active("WinMsg", [&](kit::Window& box) {
        messages.push_back(box.control("lblMess").text());
        run_unix("/bin/mv " + harness::unix_path(arx("sec4")) + " " + harness::unix_path(data) + "/sec4.moved");
        if (wait_until([&] { return harness::exists(arx("sec4.moved")); })) {
          run_unix("/bin/ln -s " + harness::unix_path(c.target) + " " + remove_link.unix_link);
          swapped = wait_until([&] { return harness::exists(arx("sec4") + "\\regpay.dbf"); });
        }
        EXPECT_TRUE(swapped) << "the folder could not be swapped for a link";
        press(box.control(swapped ? "But1" : "But2"));
      });
      answer_box(1, c.shot);
      pick(w, "Удалить архив");
      ASSERT_TRUE(swapped);
      ASSERT_EQ(messages.size(), 2u);
      EXPECT_EQ(messages[0], "Удалить архив sec4?");
      EXPECT_EQ(messages[1], "Архив sec4 не удален:\r\nпапка sec4 ведет в другое место (это ссылка).");
      EXPECT_EQ(reg(w).row_count(), 6);
      // Put back as it was for the next case.
      run_unix("/bin/rm " + remove_link.unix_link);
      ASSERT_TRUE(wait_until([&] { return !harness::exists(arx("sec4")); }));
      ASSERT_TRUE(MoveFileW(rt::to_wide(arx("sec4.moved")).c_str(), rt::to_wide(arx("sec4")).c_str()));
    }
    EXPECT_EQ(bytes_of(arx("other") + "\\regpay.dbf"), other_regpay) << "the other archive is whole";
    // The archive itself, asked and answered with nothing swapped, goes.
    when_active("WinInPut", [&](kit::Window& d) {
      std::vector<std::string> listed = combo_items(d.control("Control_01"));
      const auto at = std::find(listed.begin(), listed.end(), "sec4");
      SendMessageW(d.control("Control_01").hwnd(), CB_SETCURSEL, static_cast<WPARAM>(at - listed.begin()), 0);
      press(d.control("BUTTON_1"));
    });
    answer_box(1);
    pick(w, "Удалить архив");
  });
  EXPECT_EQ(bytes_of(outside + "\\regpay.dbf"), "precious");
  EXPECT_EQ(bytes_of(outside + "\\notes.txt"), "mine");
  EXPECT_TRUE(harness::exists(arx("other") + "\\shn.dbf"));
  EXPECT_FALSE(harness::exists(arx("sec4")));
}

// Run only as the child of the next test, which ends it from outside in the middle of making an
// archive: KORVELL_KILL_APP names the program folder, KORVELL_KILL_AT the file being copied (or
// "end" once every copy is made and before the archive takes its name), KORVELL_KILL_READY the
// event set when it got there.
TEST_F(ArchivesTest, DISABLED_MakesAnArchiveUntilEndedFromOutside) {
  wchar_t buf[1024] = {};
  ASSERT_GT(GetEnvironmentVariableW(L"KORVELL_KILL_APP", buf, 1024), 0u);
  app = rt::from_wide(buf);
  GetEnvironmentVariableW(L"KORVELL_KILL_AT", buf, 1024);
  const std::string at = rt::from_wide(buf);
  GetEnvironmentVariableW(L"KORVELL_KILL_READY", buf, 1024);
  HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, buf);
  ASSERT_NE(ready, nullptr);
  store::set_before_copy_hook([&](const std::string& name) {
    if (name == at || (name.empty() && at == "end")) {
      SetEvent(ready);
      Sleep(INFINITE);
    }
  });
  run_main([&](kit::Window& w) {
    answer_create("killed", true);
    pick(w, "Создать архив");
  });
}

TEST_F(ArchivesTest, ARunEndedWhileMakingAnArchiveLeavesNothingListedAndTheNextStartClearsIt) {
  std::map<std::string, std::string> before;
  for (const char* t : {"regpay.dbf", "payer.dbf", "recip.dbf", "kbk.dbf", "shn.dbf", "banks.dbf"})
    before[t] = bytes_of(data + "\\" + t);
  const std::vector<std::string> order = store::files_to_archive(store::fs::list(data).entries);
  ASSERT_GE(order.size(), 3u);
  for (const std::string& at : {order[2], std::string("end")}) {
    SCOPED_TRACE(at);
    const std::wstring ready_name = L"korvell-kill-ready-" + rt::to_wide(at);
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, ready_name.c_str());
    SetEnvironmentVariableW(L"KORVELL_KILL_APP", rt::to_wide(app).c_str());
    SetEnvironmentVariableW(L"KORVELL_KILL_AT", rt::to_wide(at).c_str());
    SetEnvironmentVariableW(L"KORVELL_KILL_READY", ready_name.c_str());
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring cmd = L"\"" + std::wstring(self) +
                       L"\" --gtest_also_run_disabled_tests --gtest_filter=ArchivesTest.DISABLED_MakesAnArchiveUntilEndedFromOutside";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION child{};
    ASSERT_TRUE(CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &child));
    const DWORD got_there = WaitForSingleObject(ready, 120000);
    TerminateProcess(child.hProcess, 9);
    WaitForSingleObject(child.hProcess, 20000);
    for (HANDLE h : {child.hProcess, child.hThread, ready}) CloseHandle(h);
    for (const wchar_t* v : {L"KORVELL_KILL_APP", L"KORVELL_KILL_AT", L"KORVELL_KILL_READY"})
      SetEnvironmentVariableW(v, nullptr);
    ASSERT_EQ(got_there, WAIT_OBJECT_0) << "the child got to the chosen moment";

    // What the killed run left: an unfinished folder, never listed; the data as it was.
    std::vector<std::string> unfinished;
    for (const store::DirEntry& e : store::fs::list(data).entries)
      if (e.folder && store::is_unfinished_archive(e.name)) unfinished.push_back(e.name);
    ASSERT_EQ(unfinished.size(), 1u);
    EXPECT_FALSE(harness::exists(arx("killed")));
    EXPECT_TRUE(store::archive_list(store::fs::list(data).entries).empty());
    for (const auto& [name, bytes] : before) EXPECT_TRUE(bytes_of(data + "\\" + name) == bytes) << name;

    // The next start removes it; there is no archive, and the orders are all there.
    messages.clear();
    run_main([&](kit::Window& w) {
      EXPECT_FALSE(harness::exists(arx(unfinished[0])));
      EXPECT_EQ(reg(w).row_count(), 6);
      answer_box();
      pick(w, "Установить архив");
      EXPECT_EQ(messages, std::vector<std::string>{"Архивные базы отсутствуют."});
      // The name is free.
      answer_create("killed", false);
      answer_box();
      pick(w, "Создать архив");
      EXPECT_EQ(messages.back(), "Архив создан");
    });
    ASSERT_TRUE(harness::exists(arx("killed") + "\\regpay.dbf"));
    store::delete_archive(arx("killed"));
    ASSERT_FALSE(harness::exists(arx("killed")));
  }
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
    std::wstring cmd = L"\"" + windows_path(KORVELL_HOLDFILE) + L"\" \"" +
                       rt::to_wide(data + "\\regpay.dbf") + L"\" " + ready + L" " + release;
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
  SmallDisk disk("arx-small-disk");
  ASSERT_FALSE(disk.unix_folder.empty());
  if (!disk.mounted()) GTEST_SKIP() << "mounting a small tmpfs is not allowed here (needs root and mount -t tmpfs)";
  app = disk.folder;
  data = app + "\\DATA";
  CreateDirectoryW(rt::to_wide(data).c_str(), nullptr);
  sample::write_data(data, sample::Options{.banks = 20, .orders = 1500});
  std::map<std::string, std::string> before;
  std::uint64_t size = 0;
  for (const char* t : {"regpay.dbf", "payer.dbf", "recip.dbf", "kbk.dbf", "shn.dbf", "banks.dbf"}) {
    before[t] = bytes_of(data + "\\" + t);
    size += before[t].size();
  }
  const std::uint64_t avail = disk.available();
  ASSERT_GT(avail, size / 2);
  write_bytes(app + "\\filler", std::string(static_cast<std::size_t>(avail - size / 2), 'f'));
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
  DeleteFileW(rt::to_wide(app + "\\filler").c_str());
}

TEST_F(ArchivesTest, NoRoomToPackIsSaidOnceAndTheProgramGoesOnAtStartUpAndAfterAnArchive) {
  // The program folder on a small tmpfs of its own.
  SmallDisk disk("arx-pack-disk");
  ASSERT_FALSE(disk.unix_folder.empty());
  if (!disk.mounted()) GTEST_SKIP() << "mounting a small tmpfs is not allowed here (needs root and mount -t tmpfs)";
  app = disk.folder;
  data = app + "\\DATA";
  CreateDirectoryW(rt::to_wide(data).c_str(), nullptr);
  sample::write_data(data, sample::Options{.banks = 20, .orders = 1500});
  std::uint64_t size = 0;
  for (const char* t : {"regpay.dbf", "payer.dbf", "recip.dbf", "kbk.dbf", "shn.dbf", "banks.dbf"})
    size += bytes_of(data + "\\" + t).size();
  const std::uint64_t regpay_size = bytes_of(data + "\\regpay.dbf").size();
  // Room for one copy of the data and a third of the order table more: the archive can be made,
  // and then the packed copy of the orders finds no room.
  const std::uint64_t avail = disk.available();
  ASSERT_GT(avail, size + regpay_size);
  write_bytes(app + "\\filler", std::string(static_cast<std::size_t>(avail - size - regpay_size / 3), 'f'));
  const std::string no_room =
      "На диске нет места для сжатия таблицы regpay.dbf.\r\n"
      "Удаленные записи останутся в файлах до следующего открытия базы.\r\n"
      "Освободите место на диске.";
  auto no_pack_leftovers = [&] {
    for (const store::DirEntry& e : store::fs::list(data).entries)
      EXPECT_EQ(e.name.find(".tmp"), std::string::npos) << e.name;
  };
  run_main([&](kit::Window& w) {
    // Three orders deleted in this run: still in the file.
    dbf::Table& plt = dbf::workspace().get("PLT");
    for (std::uint32_t r : {5u, 6u, 7u}) {
      plt.go_to(r);
      plt.mark_deleted();
    }
    answer_create("full", false);
    answer_box();
    answer_box(1, "archive-no-room-to-pack-box");
    pick(w, "Создать архив");
    EXPECT_EQ(messages, (std::vector<std::string>{"Архив создан", no_room}));
    EXPECT_EQ(dbf::workspace().aliases().size(), 5u);
    EXPECT_EQ(reg(w).row_count(), 1497) << "the deleted orders stay hidden";
    EXPECT_EQ(dbf::workspace().get("PLT").count(), 1500u) << "not packed";
    harness::screenshot(w.hwnd(), "archive-no-room-to-pack-main");
  });
  no_pack_leftovers();
  EXPECT_EQ(records_in(arx("full") + "\\regpay"), 1500u);
  // Every start says it once, before the main window, and the program goes on: the archive can
  // be deleted to make room.
  messages.clear();
  answer_box();
  run_main([&](kit::Window& w) {
    EXPECT_EQ(messages, std::vector<std::string>{no_room});
    EXPECT_EQ(reg(w).row_count(), 1497);
    answer_list("Удаление архивных данных", 1);
    answer_box(1);
    pick(w, "Удалить архив");
    EXPECT_EQ(messages.size(), 2u);
  });
  EXPECT_FALSE(harness::exists(arx("full")));
  no_pack_leftovers();
  // With room again the next start packs, and says nothing.
  messages.clear();
  run_main([&](kit::Window& w) {
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(dbf::workspace().get("PLT").count(), 1497u);
    EXPECT_EQ(reg(w).row_count(), 1497);
  });
  EXPECT_EQ(records_in(data + "\\regpay"), 1497u);
  DeleteFileW(rt::to_wide(app + "\\filler").c_str());
}
