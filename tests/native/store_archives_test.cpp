// The archives' rules and file work: names, the archive list, the copy with its checks and the
// deletion that never reaches outside the archive. Run natively and, cross-built, under Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "dbf/dbf.h"
#include "rt/os.h"
#include "store/archive_copy.h"
#include "store/archive_fs.h"
#include "store/archive_rules.h"
#include "store/opendata.h"
#include "tools/sample_data.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using store::DirEntry;

namespace {

std::string bytes_of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void make_hidden(const fs::path& p) {
#ifdef _WIN32
  SetFileAttributesW(p.wstring().c_str(), FILE_ATTRIBUTE_HIDDEN);
#else
  (void)p;  // a name starting with "." is hidden here
#endif
}

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST(ArchiveRules, TheFolderNameIsTheTypedNameTrimmedWithForbiddenCharactersReplaced) {
  const struct {
    const char* typed;
    const char* name;
  } cases[] = {
      {"2019.12", "2019_12"},
      {"   Архив 2024  ", "Архив 2024"},
      {"a\\b", "a_b"},
      {"c:d", "c_d"},
      {"/*?\"<>|.", "________"},
      {"tab\there\x01", "tab_here_"},
      {"..", "__"},
      {"Ёлка ё", "Ёлка ё"},
      // Names Windows keeps for devices, in any letter case.
      {"CON", "CON_"},
      {" nul ", "nul_"},
      {"Aux", "Aux_"},
      {"prn", "prn_"},
      {"COM1", "COM1_"},
      {"lpt9", "lpt9_"},
      {"CONIN$", "CONIN$_"},
      {" conout$", "conout$_"},
      {"CONIN", "CONIN"},
      {"COM0", "COM0"},
      {"COM10", "COM10"},
      {"CON.txt", "CON_txt"},
      {"CONSOLE", "CONSOLE"},
      {"", ""},
      {"    ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(store::archive_name(c.typed), c.name) << c.typed;
}

TEST(ArchiveRules, TheListKeepsPlainFoldersWithoutADotInListingOrder) {
  auto folder = [](const char* name) { return DirEntry{.name = name, .folder = true}; };
  std::vector<DirEntry> entries = {
      folder("2024"),
      DirEntry{.name = "regpay.dbf"},
      folder("2019_12"),
      folder("v1.2"),
      DirEntry{.name = "ro", .folder = true, .read_only = true},
      DirEntry{.name = "hid", .folder = true, .hidden = true},
      DirEntry{.name = "sys", .folder = true, .system = true},
      DirEntry{.name = "arc", .folder = true, .archive = true},
      DirEntry{.name = "lnk", .folder = true, .link = true},
      folder("Архив"),
      folder("2020"),
  };
  EXPECT_EQ(store::archive_list(entries), (std::vector<std::string>{"2024", "2019_12", "Архив", "2020"}));
  EXPECT_TRUE(store::archive_list({}).empty());
  // Every name the program makes passes the list's "." rule.
  EXPECT_EQ(store::archive_list({folder(store::archive_name("2019.12.31").c_str())}).size(), 1u);
}

TEST(ArchiveRules, ArchivesReceiveThePlainTableFilesMatchedOnTheWholeName) {
  std::vector<DirEntry> entries = {
      DirEntry{.name = "regpay.dbf"}, DirEntry{.name = "BANKS.DBF"},  DirEntry{.name = "x.dbfx"},
      DirEntry{.name = "notes.txt"},  DirEntry{.name = "dbf"},        DirEntry{.name = "old.Dbf"},
      DirEntry{.name = "h.dbf", .hidden = true}, DirEntry{.name = "s.dbf", .system = true},
      DirEntry{.name = "dir.dbf", .folder = true}, DirEntry{.name = "ro.dbf", .read_only = true},
      DirEntry{.name = "linked.dbf", .link = true},
  };
  EXPECT_EQ(store::files_to_archive(entries),
            (std::vector<std::string>{"regpay.dbf", "BANKS.DBF", "old.Dbf", "ro.dbf", "linked.dbf"}));
  EXPECT_TRUE(store::is_table_file(".DBF"));
  EXPECT_FALSE(store::is_table_file("dbf"));
  EXPECT_FALSE(store::is_table_file("a.dbf "));
}

TEST(ArchiveRules, MissingWorkingTablesAreNamedInTheOrderABaseOpens) {
  std::vector<DirEntry> entries = {DirEntry{.name = "REGPAY.DBF"}, DirEntry{.name = "Kbk.dbf"},
                                   DirEntry{.name = "shn.dbf", .folder = true}, DirEntry{.name = "banks.dbf"}};
  EXPECT_EQ(store::missing_tables(entries), (std::vector<std::string>{"payer.dbf", "recip.dbf", "shn.dbf"}));
  entries.push_back(DirEntry{.name = "payer.dbf"});
  entries.push_back(DirEntry{.name = "recip.dbf"});
  entries.push_back(DirEntry{.name = "SHN.dbf"});
  EXPECT_TRUE(store::missing_tables(entries).empty());
}

TEST(ArchiveRules, ALongNameIsRefusedWherePathsWouldPassWhatWindowsTakesWithoutLongPaths) {
  // The folder path at most 247 characters, every file path in it at most 259, and the unfinished
  // folder's name ("~arx" + 8 digits + ".tmp", 16 characters) must fit as well.
  const std::string data = std::string(100, 'd') + "\\";  // 101 characters
  // Short files: the folder's own bound (247 - 101) is the tighter one.
  EXPECT_EQ(store::longest_archive_name(data, {}), 146);
  EXPECT_EQ(store::longest_archive_name(data, {"x.dbf", "banks.dbf"}), 146);
  // A long table name in the data folder: the file bound (259 - 101 - 1 - 22).
  EXPECT_EQ(store::longest_archive_name(data, {"banks.dbf", "a-rather-long-name.dbf"}), 135);
  // No name fits when not even the unfinished folder's does.
  EXPECT_EQ(store::longest_archive_name(std::string(232, 'd'), {}), 0);
  EXPECT_EQ(store::longest_archive_name(std::string(231, 'd'), {}), 16);
}

TEST(ArchiveRules, UnfinishedArchiveFoldersAreKnownByTheirWholeName) {
  for (const char* yes : {"~arx0123abcd.tmp", "~ARX0123ABCD.TMP", "~arxffffffff.tmp"})
    EXPECT_TRUE(store::is_unfinished_archive(yes)) << yes;
  for (const char* no : {"~arx0123abc.tmp", "~arx0123abcde.tmp", "~arx0123abcg.tmp", "arx0123abcd.tmp",
                         "~arx0123abcd.tmp.old", "~arx0123abcd", "2024", ""})
    EXPECT_FALSE(store::is_unfinished_archive(no)) << no;
  // Never an archive: the "." keeps it out of the list.
  EXPECT_TRUE(store::archive_list({DirEntry{.name = "~arx0123abcd.tmp", .folder = true}}).empty());
}

// ---------------------------------------------------------------------------------------------
// The file work, on real folders.

namespace {

// The process's id, so that runs going on at the same time keep to folders of their own.
unsigned long process_id() {
#ifdef _WIN32
  return GetCurrentProcessId();
#else
  return static_cast<unsigned long>(::getpid());
#endif
}

}  // namespace

class ArchiveFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("korvell-arx-" + std::to_string(process_id()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    data_ = root_ / "DATA";
    fs::create_directories(data_);
    sample::write_data(data_.string(), {50, 40});
  }
  void TearDown() override {
    dbf::workspace().close_all();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  std::string data() const { return data_.string() + static_cast<char>(fs::path::preferred_separator); }
  std::string arx(const std::string& name) const { return (data_ / name).string(); }

  fs::path root_, data_;
};

TEST_F(ArchiveFiles, TheCopyTakesEveryTableFileByteForByteAndNothingElse) {
  write_bytes(data_ / "notes.txt", "x");
  write_bytes(data_ / "x.dbfx", "x");
  write_bytes(data_ / "extra.DBF", std::string(3 * 1024 * 1024 + 17, 'z'));  // more than one chunk
  fs::create_directories(data_ / "2023");
  ASSERT_EQ(store::fs::make_folder(arx("2024")).outcome, store::fs::Outcome::Done);
  EXPECT_EQ(store::fs::make_folder(arx("2024")).outcome, store::fs::Outcome::Exists);

  store::CopyReport r = store::copy_into_archive(data(), arx("2024"), false);
  EXPECT_FALSE(r.failed) << r.error;
  EXPECT_TRUE(r.skipped.empty());
  EXPECT_TRUE(r.order_table_copied());
  // In the order of the listing.
  std::vector<std::string> expected = store::files_to_archive(store::fs::list(data()).entries);
  EXPECT_EQ(r.copied, expected);
  EXPECT_EQ(names_in(data_ / "2024"),
            (std::vector<std::string>{"banks.dbf", "extra.DBF", "kbk.dbf", "payer.dbf", "recip.dbf", "regpay.dbf",
                                      "shn.dbf"}));
  for (const std::string& name : r.copied) EXPECT_EQ(bytes_of(data_ / "2024" / name), bytes_of(data_ / name)) << name;
  // The copy is a base of its own.
  OPENDATA(arx("2024") + static_cast<char>(fs::path::preferred_separator));
  EXPECT_EQ(dbf::workspace().get("PLT").count(), 40u);
}

TEST_F(ArchiveFiles, AFileHeldByAnotherOpenerIsSkippedAndTheRestIsCopied) {
  ASSERT_EQ(store::fs::make_folder(arx("held")).outcome, store::fs::Outcome::Done);
  rt::os::File holder = rt::os::File::open_exclusive((data_ / "regpay.dbf").string(), rt::os::Mode::ReadWrite);
  store::CopyReport r = store::copy_into_archive(data(), arx("held"), true);
  holder.close();
  EXPECT_FALSE(r.failed) << r.error;
  EXPECT_EQ(r.skipped, std::vector<std::string>{"regpay.dbf"});
  EXPECT_FALSE(r.order_table_copied());
  EXPECT_EQ(r.copied.size(), 5u);
  EXPECT_FALSE(fs::exists(data_ / "held" / "regpay.dbf"));
  EXPECT_EQ(bytes_of(data_ / "held" / "payer.dbf"), bytes_of(data_ / "payer.dbf"));
}

TEST_F(ArchiveFiles, AFailedCopyLeavesNoHalfArchiveAndTheDataUntouched) {
  ASSERT_EQ(store::fs::make_folder(arx("clash")).outcome, store::fs::Outcome::Done);
  std::vector<std::string> order = store::files_to_archive(store::fs::list(data()).entries);
  ASSERT_GE(order.size(), 3u);
  // A folder in the way of the third file makes its copy fail after two files were copied.
  fs::create_directories(data_ / "clash" / order[2]);
  std::string before = bytes_of(data_ / "regpay.dbf");
  store::CopyReport r = store::copy_into_archive(data(), arx("clash"), false);
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.failed_file, order[2]);
  EXPECT_FALSE(r.error.empty());
  EXPECT_TRUE(r.copied.empty());
  // The two copies are gone; the folder stays only because of what was in it before.
  EXPECT_EQ(names_in(data_ / "clash"), std::vector<std::string>{order[2]});
  EXPECT_TRUE(r.folder_left);
  EXPECT_EQ(bytes_of(data_ / "regpay.dbf"), before);

  // Without anything in the way, a failure (the folder removed under the copy) removes it all.
  fs::remove_all(data_ / "clash");
  ASSERT_EQ(store::fs::make_folder(arx("gone")).outcome, store::fs::Outcome::Done);
  int calls = 0;
  store::set_before_copy_hook([&](const std::string&) {
    if (++calls == 3) {
      for (const auto& e : fs::directory_iterator(data_ / "gone")) fs::remove(e.path());
      fs::remove(data_ / "gone");
    }
  });
  r = store::copy_into_archive(data(), arx("gone"), false);
  store::set_before_copy_hook({});
  EXPECT_TRUE(r.failed);
  EXPECT_FALSE(fs::exists(data_ / "gone"));
  EXPECT_EQ(store::archive_list(store::fs::list(data()).entries), std::vector<std::string>{});
}

#ifndef _WIN32
// A real full disk: the data on a small tmpfs with room for the data but not for its copy.
TEST_F(ArchiveFiles, AFullDiskStopsTheCopyAndLeavesNoHalfArchive) {
  fs::path disk = root_ / "disk";
  fs::create_directories(disk);
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=2m") != 0)
    GTEST_SKIP() << "mounting a small tmpfs is not allowed here (needs root and mount): " << std::strerror(errno);
  struct Unmount {
    fs::path p;
    ~Unmount() { ::umount2(p.c_str(), MNT_DETACH); }
  } unmount{disk};
  fs::path d = disk / "DATA";
  fs::create_directories(d);
  sample::write_data(d.string(), {50, 1500});
  std::uintmax_t data_size = 0;
  for (const auto& e : fs::directory_iterator(d)) data_size += e.file_size();
  // Fill the disk so that less than half the data would fit again.
  struct statvfs sv {};
  ASSERT_EQ(::statvfs(disk.c_str(), &sv), 0);
  std::uintmax_t free_bytes = static_cast<std::uintmax_t>(sv.f_bavail) * sv.f_frsize;
  ASSERT_GT(free_bytes, data_size / 2) << "the tmpfs is too small for the test's data";
  write_bytes(disk / "filler", std::string(free_bytes - data_size / 2, 'f'));
  std::map<std::string, std::string> before;
  for (const auto& e : fs::directory_iterator(d)) before[e.path().filename().string()] = bytes_of(e.path());

  ASSERT_EQ(store::fs::make_folder((d / "full").string()).outcome, store::fs::Outcome::Done);
  store::CopyReport r = store::copy_into_archive(d.string() + "/", (d / "full").string(), true);
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.error, "на диске нет места");
  EXPECT_FALSE(r.folder_left);
  EXPECT_FALSE(fs::exists(d / "full"));
  std::map<std::string, std::string> after;
  for (const auto& e : fs::directory_iterator(d)) after[e.path().filename().string()] = bytes_of(e.path());
  EXPECT_TRUE(before == after) << "the data folder is as it was";
}
#endif

TEST_F(ArchiveFiles, DeletingAnArchiveRemovesItsPlainFilesAndKeepsWhatIsNotItsOwn) {
  ASSERT_EQ(store::fs::make_folder(arx("2024")).outcome, store::fs::Outcome::Done);
  ASSERT_FALSE(store::copy_into_archive(data(), arx("2024"), false).failed);
  write_bytes(data_ / "2024" / "readme.txt", "user's file");
  store::DeleteReport r = store::delete_archive(arx("2024"));
  EXPECT_TRUE(r.left.empty());
  EXPECT_EQ(r.deleted.size(), 7u);
  EXPECT_TRUE(r.folder_removed);
  EXPECT_FALSE(fs::exists(data_ / "2024"));
  EXPECT_TRUE(fs::exists(data_ / "regpay.dbf"));

  // A hidden file keeps the folder; a sub-folder too, with what it holds.
  fs::create_directories(data_ / "2023" / "sub");
  write_bytes(data_ / "2023" / "regpay.dbf", "x");
  write_bytes(data_ / "2023" / ".keep", "h");
  make_hidden(data_ / "2023" / ".keep");
  write_bytes(data_ / "2023" / "sub" / "inner.dbf", "i");
  r = store::delete_archive(arx("2023"));
  EXPECT_EQ(r.deleted, std::vector<std::string>{"regpay.dbf"});
  EXPECT_FALSE(r.folder_removed);
  EXPECT_EQ(names_in(data_ / "2023"), (std::vector<std::string>{".keep", "sub"}));
  EXPECT_TRUE(fs::exists(data_ / "2023" / "sub" / "inner.dbf"));

  // A file held by another opener stays.
  fs::create_directories(data_ / "2022");
  write_bytes(data_ / "2022" / "regpay.dbf", "x");
  write_bytes(data_ / "2022" / "payer.dbf", "y");
  {
    rt::os::File holder = rt::os::File::open_exclusive((data_ / "2022" / "payer.dbf").string(), rt::os::Mode::ReadWrite);
    r = store::delete_archive(arx("2022"));
  }
  EXPECT_EQ(r.left, std::vector<std::string>{"payer.dbf"});
  EXPECT_EQ(names_in(data_ / "2022"), std::vector<std::string>{"payer.dbf"});
}

#ifndef _WIN32
TEST_F(ArchiveFiles, DeletingAnArchiveNeverFollowsALinkOutOfIt) {
  fs::create_directories(data_ / "2024");
  write_bytes(root_ / "outside.dbf", "precious");
  fs::create_directories(root_ / "outdir");
  write_bytes(root_ / "outdir" / "f.dbf", "also precious");
  fs::create_symlink(root_ / "outside.dbf", data_ / "2024" / "regpay.dbf");
  fs::create_directory_symlink(root_ / "outdir", data_ / "2024" / "dirlink");
  write_bytes(data_ / "2024" / "payer.dbf", "own");
  store::fs::Listing l = store::fs::list(arx("2024"));
  ASSERT_TRUE(l.ok);
  for (const DirEntry& e : l.entries) {
    if (e.name != "payer.dbf") {
      EXPECT_TRUE(e.link) << e.name;
    }
  }
  store::DeleteReport r = store::delete_archive(arx("2024"));
  EXPECT_EQ(r.deleted, std::vector<std::string>{"payer.dbf"});
  EXPECT_EQ(bytes_of(root_ / "outside.dbf"), "precious");
  EXPECT_EQ(bytes_of(root_ / "outdir" / "f.dbf"), "also precious");
  EXPECT_TRUE(fs::is_symlink(data_ / "2024" / "regpay.dbf"));
  // A link to a folder is never listed as an archive.
  fs::create_directory_symlink(root_ / "outdir", data_ / "linked");
  EXPECT_EQ(store::archive_list(store::fs::list(data()).entries), std::vector<std::string>{"2024"});
}

TEST_F(ArchiveFiles, AnArchiveFolderSwappedForALinkIsNotDeletedNorAnythingItLeadsTo) {
  // The folder swapped, after it was chosen, for a link to a folder outside the data folder, to
  // another archive, and to the data folder itself: each is left with everything in it.
  fs::create_directories(root_ / "outdir");
  write_bytes(root_ / "outdir" / "f.dbf", "precious");
  fs::create_directories(data_ / "other");
  write_bytes(data_ / "other" / "regpay.dbf", "another archive");
  for (const fs::path& target : {root_ / "outdir", data_ / "other", data_}) {
    SCOPED_TRACE(target.string());
    fs::create_directory_symlink(target, data_ / "sec4");
    std::vector<std::string> before = names_in(target);
    store::DeleteReport r = store::delete_archive(arx("sec4"));
    EXPECT_TRUE(r.elsewhere);
    EXPECT_FALSE(r.missing);
    EXPECT_TRUE(r.deleted.empty());
    EXPECT_FALSE(r.folder_removed);
    EXPECT_EQ(names_in(target), before);
    EXPECT_TRUE(fs::is_symlink(data_ / "sec4"));
    fs::remove(data_ / "sec4");
  }
  EXPECT_EQ(bytes_of(root_ / "outdir" / "f.dbf"), "precious");
  EXPECT_EQ(bytes_of(data_ / "other" / "regpay.dbf"), "another archive");
  EXPECT_TRUE(fs::exists(data_ / "regpay.dbf"));
  // Nothing there any more: nothing to delete, and said so.
  store::DeleteReport r = store::delete_archive(arx("sec4"));
  EXPECT_TRUE(r.missing);
  EXPECT_FALSE(r.elsewhere);
}

TEST_F(ArchiveFiles, UnfinishedArchivesAreMadeUnlistedAndTheirLeftoversRemoved) {
  std::string folder;
  ASSERT_EQ(store::make_unfinished_archive(data(), &folder).outcome, store::fs::Outcome::Done);
  const std::string name = fs::path(folder).filename().string();
  EXPECT_TRUE(store::is_unfinished_archive(name)) << name;
  ASSERT_FALSE(store::copy_into_archive(data(), folder, true).failed);
  EXPECT_TRUE(store::archive_list(store::fs::list(data()).entries).empty()) << "never listed";
  // Named when complete; a name that is taken stays taken.
  fs::create_directories(data_ / "taken");
  EXPECT_EQ(store::fs::rename_folder(folder, arx("taken")).outcome, store::fs::Outcome::Exists);
  EXPECT_TRUE(fs::is_empty(data_ / "taken"));
  ASSERT_EQ(store::fs::rename_folder(folder, arx("2024")).outcome, store::fs::Outcome::Done);
  std::vector<std::string> listed = store::archive_list(store::fs::list(data()).entries);
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"2024", "taken"}));
  EXPECT_EQ(bytes_of(data_ / "2024" / "regpay.dbf"), bytes_of(data_ / "regpay.dbf"));

  // Leftovers of a run that ended while filling one: removed, and nothing else.
  std::string left;
  ASSERT_EQ(store::make_unfinished_archive(data(), &left).outcome, store::fs::Outcome::Done);
  write_bytes(fs::path(left) / "regpay.dbf", "half");
  fs::create_directories(data_ / "~arx0123.tmp");             // not the program's name
  fs::create_directories(data_ / "user.tmp");
  write_bytes(data_ / "~arx0000000a.tmp", "a file, not a folder");
  fs::create_directories(root_ / "outdir");
  write_bytes(root_ / "outdir" / "f.dbf", "precious");
  fs::create_directory_symlink(root_ / "outdir", data_ / "~arx0000000b.tmp");
  store::remove_unfinished_archives(data());
  EXPECT_FALSE(fs::exists(left));
  for (const char* stays : {"~arx0123.tmp", "user.tmp", "~arx0000000a.tmp", "2024", "taken"})
    EXPECT_TRUE(fs::exists(data_ / stays)) << stays;
  EXPECT_TRUE(fs::is_symlink(data_ / "~arx0000000b.tmp"));
  EXPECT_EQ(bytes_of(root_ / "outdir" / "f.dbf"), "precious");
  EXPECT_TRUE(fs::exists(data_ / "regpay.dbf"));
}
#endif
