#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#ifndef _WIN32
#include <sys/mount.h>
#include <sys/statvfs.h>
#endif

#include "dbf/dbf.h"
#include "rt/failure.h"
#include "store/opendata.h"
#include "tools/sample_data.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder with the sample tables; all tables are closed again when the test ends.
class Base : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("korvell-base-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    sample::write_data(dir_.string(), {200, 6});
  }
  void TearDown() override {
    dbf::workspace().close_all();
    fs::remove_all(dir_);
  }
  std::string path() const { return dir_.string() + "/"; }
  std::uint32_t count_in_file(const char* table) {
    dbf::Workspace ws;
    return ws.open(path() + table, "T", dbf::Access::ReadOnly).count();
  }
  void delete_record(const char* table, std::uint32_t recno) {
    dbf::Workspace ws;
    dbf::Table& t = ws.open(path() + table, "T", dbf::Access::ReadWrite);
    t.go_to(recno);
    t.mark_deleted();
  }
  fs::path dir_;
};

TEST_F(Base, OpensTheFiveTablesPackedWithTheOrderTableCurrent) {
  delete_record("regpay", 3);
  std::string fourth_number;
  {
    dbf::Workspace ws;
    dbf::Table& t = ws.open(path() + "regpay", "T", dbf::Access::ReadOnly);
    t.go_to(4);
    fourth_number = t.get_text("N_POR");
  }
  OPENDATA(path());
  dbf::Workspace& ws = dbf::workspace();
  for (const char* alias : {"PLT", "PAYER", "RECIP", "KBK", "SHN"}) EXPECT_NE(ws.find(alias), nullptr) << alias;
  EXPECT_EQ(ws.find("BANKS"), nullptr);
  ASSERT_NE(ws.current(), nullptr);
  EXPECT_EQ(ws.current(), ws.find("PLT"));
  dbf::Table& plt = ws.get("PLT");
  EXPECT_EQ(plt.count(), 5u);
  EXPECT_FALSE(plt.has_order());
  plt.go_to(3);
  EXPECT_EQ(plt.get_text("N_POR"), fourth_number);  // the former record 4 is record 3 now
}

TEST_F(Base, TheTablesAreHeldExclusively) {
  OPENDATA(path());
  dbf::Workspace other;
  EXPECT_THROW(other.open(path() + "payer", "P2", dbf::Access::ReadOnly), rt::Failure);
}

TEST_F(Base, AMissingTableFailsAfterTheEarlierOnesWereOpenedAndPacked) {
  delete_record("kbk", 2);
  fs::remove(dir_ / "shn.dbf");
  try {
    OPENDATA(path());
    FAIL() << "opening a base without shn must fail";
  } catch (const rt::Failure& f) {
    EXPECT_NE(std::string(f.what()).find("shn"), std::string::npos) << f.what();
    ASSERT_FALSE(f.procedures().empty());
    EXPECT_EQ(f.procedures().front(), "OPENDATA");
  }
  dbf::Workspace& ws = dbf::workspace();
  for (const char* alias : {"PLT", "PAYER", "RECIP", "KBK"}) EXPECT_NE(ws.find(alias), nullptr) << alias;
  EXPECT_EQ(ws.find("SHN"), nullptr);
  ws.close_all();
  EXPECT_EQ(count_in_file("kbk"), 7u);  // packed before shn was tried
}

TEST_F(Base, AnEmptyOrderTableOpens) {
  {
    dbf::Workspace ws;
    ws.open(path() + "regpay", "T", dbf::Access::ReadWrite).zap();
  }
  OPENDATA(path());
  dbf::Table& plt = dbf::workspace().get("PLT");
  plt.go_top();
  EXPECT_TRUE(plt.eof());
  EXPECT_EQ(plt.recno(), 1u);
  EXPECT_EQ(plt.get_text("N_POR"), std::string(10, ' '));
  EXPECT_TRUE(plt.get_date("D_POR").empty());
  EXPECT_TRUE(plt.get_number("S_POR").is_zero());
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(Base, ATableThatCannotBeOpenedIsNamedBeforeAnythingIsOpened) {
  EXPECT_FALSE(unopenable_table(path()).has_value());
  const std::string shn = read_file(dir_ / "shn.dbf");
  const struct {
    const char* file;
    std::string bytes;
  } cases[] = {
      {"shn.dbf", ""},                               // empty
      {"shn.dbf", shn.substr(0, 20)},                // a header cut short
      {"kbk.dbf", std::string(600, '\x7f')},         // not a table at all
      {"payer.dbf", std::string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string good = read_file(dir_ / c.file);
    { std::ofstream(dir_ / c.file, std::ios::binary | std::ios::trunc) << c.bytes; }
    std::optional<TableFault> fault = unopenable_table(path());
    ASSERT_TRUE(fault.has_value());
    EXPECT_EQ(fault->file, c.file);
    EXPECT_FALSE(fault->error.empty());
    EXPECT_TRUE(dbf::workspace().aliases().empty()) << "nothing stays open";
    { std::ofstream(dir_ / c.file, std::ios::binary | std::ios::trunc) << good; }
  }
  // Held by another opener.
  {
    dbf::Workspace other;
    other.open(path() + "recip", "R", dbf::Access::ReadWrite);
    std::optional<TableFault> fault = unopenable_table(path());
    ASSERT_TRUE(fault.has_value());
    EXPECT_EQ(fault->file, "recip.dbf");
  }
  fs::remove(dir_ / "regpay.dbf");
  EXPECT_EQ(unopenable_table(path())->file, "regpay.dbf");
}

TEST_F(Base, SampleDataIsPlausibleAndTheSameEveryTime) {
  dbf::Workspace ws;
  dbf::Table& banks = ws.open(path() + "banks", "BANKS", dbf::Access::ReadOnly);
  std::set<std::string> biks, towns;
  for (banks.go_top(); !banks.eof(); banks.skip()) {
    std::string bik = banks.get_text("BIC_"), acc = banks.get_text("SCH_");
    EXPECT_EQ(bik.substr(0, 2), "04");
    EXPECT_EQ(acc.substr(0, 8), "30101810");
    EXPECT_EQ(acc.substr(17), bik.substr(6));
    EXPECT_TRUE(sample::account_key_valid(bik, acc)) << bik << " " << acc;
    EXPECT_TRUE(biks.insert(bik).second) << "duplicate BIK " << bik;
    towns.insert(banks.get_text("GOR_"));
  }
  EXPECT_EQ(biks.size(), 200u);
  EXPECT_GE(towns.size(), 20u);
  for (const char* table : {"payer", "recip"}) {
    dbf::Table& t = ws.open(path() + table, "ORG", dbf::Access::ReadOnly);
    for (t.go_top(); !t.eof(); t.skip()) {
      EXPECT_TRUE(sample::inn10_valid(t.get_text("INN_").substr(0, 10))) << t.get_text("INN_");
      EXPECT_TRUE(sample::account_key_valid(t.get_text("BIK_BANK"), t.get_text("SCH_ORG")));
    }
    ws.close("ORG");
  }
  dbf::Table& kbk = ws.open(path() + "kbk", "KBK", dbf::Access::ReadOnly);
  kbk.go_to(1);
  EXPECT_EQ(kbk.get_text("KBK_"), std::string(20, ' '));
  ws.close_all();

  fs::path again = dir_ / "again";
  fs::create_directories(again);
  sample::write_data(again.string(), {200, 6});
  for (const char* f : {"regpay.dbf", "payer.dbf", "recip.dbf", "kbk.dbf", "shn.dbf", "banks.dbf"}) {
    std::string a = read_file(dir_ / f), b = read_file(again / f);
    ASSERT_EQ(a.size(), b.size()) << f;
    // Bytes 1-3 hold the date of the last update; everything else is the same.
    EXPECT_EQ(a.substr(4), b.substr(4)) << f;
  }
}

TEST(SampleKeys, KnownAccountsPassTheControlKey) {
  // Correspondent account of a real BIK, and a settlement account keyed with it.
  EXPECT_TRUE(sample::account_key_valid("044525225", "30101810400000000225"));
  EXPECT_FALSE(sample::account_key_valid("044525225", "30101810500000000225"));
  EXPECT_TRUE(sample::inn10_valid("7707083893"));
  EXPECT_FALSE(sample::inn10_valid("7707083894"));
}

}  // namespace

#ifndef _WIN32
// A real full disk: no room for the packed copy of the order table.
TEST(BaseOnAFullDisk, APackWithoutRoomLeavesTheTableAsItIsAndIsNotedOnce) {
  fs::path disk = fs::temp_directory_path() / "korvell-base-full-disk";
  fs::remove_all(disk);
  fs::create_directories(disk);
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=2m") != 0)
    GTEST_SKIP() << "mounting a small tmpfs is not allowed here (needs root and mount)";
  struct Unmount {
    fs::path p;
    ~Unmount() {
      dbf::workspace().close_all();
      ::umount2(p.c_str(), MNT_DETACH);
      std::error_code ec;
      fs::remove_all(p, ec);
    }
  } unmount{disk};
  const std::string base = disk.string() + "/";
  sample::write_data(base, {20, 1500});
  {
    dbf::Workspace ws;
    dbf::Table& t = ws.open(base + "regpay", "T", dbf::Access::ReadWrite);
    for (std::uint32_t r : {2u, 7u, 1500u}) {
      t.go_to(r);
      t.mark_deleted();
    }
  }
  const std::string before = read_file(disk / "regpay.dbf");
  struct statvfs sv {};
  ASSERT_EQ(::statvfs(disk.c_str(), &sv), 0);
  const std::uintmax_t room = static_cast<std::uintmax_t>(sv.f_bavail) * sv.f_frsize;
  ASSERT_GT(room, before.size() / 2);
  { std::ofstream(disk / "filler", std::ios::binary) << std::string(room - before.size() / 2, 'f'); }

  take_postponed_packs();
  OPENDATA(base);
  EXPECT_EQ(take_postponed_packs(), std::vector<std::string>{"regpay.dbf"});
  EXPECT_TRUE(take_postponed_packs().empty()) << "noted once";
  dbf::Table& plt = dbf::workspace().get("PLT");
  EXPECT_EQ(plt.count(), 1500u) << "not packed";
  std::uint32_t visible = 0;
  for (plt.go_top(); !plt.eof(); plt.skip(1)) ++visible;
  EXPECT_EQ(visible, 1497u) << "the deleted orders stay hidden";
  EXPECT_EQ(dbf::workspace().current(), &plt);
  EXPECT_NE(dbf::workspace().find("SHN"), nullptr) << "the tables after it opened too";
  dbf::workspace().close_all();
  EXPECT_EQ(read_file(disk / "regpay.dbf"), before);
  for (const auto& e : fs::directory_iterator(disk))
    EXPECT_EQ(e.path().filename().string().find(".pack"), std::string::npos) << e.path();

  // With room again, the next opening packs.
  fs::remove(disk / "filler");
  OPENDATA(base);
  EXPECT_TRUE(take_postponed_packs().empty());
  EXPECT_EQ(dbf::workspace().get("PLT").count(), 1497u);
}
#endif
