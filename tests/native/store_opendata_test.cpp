#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <stdexcept>
#ifndef _WIN32
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "dbf/dbf.h"
#include "dbf_support.h"
#include "rt/failure.h"
#include "rt/os.h"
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

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A base that cannot be opened whole is left as it was: every table is opened and checked
// before any is cut or packed, and the tables opened before the faulty one are closed again.
TEST_F(Base, AStartThatFailsChangesNothing) {
  const auto files = {"regpay.dbf", "payer.dbf", "recip.dbf", "kbk.dbf", "shn.dbf"};
  struct Case {
    const char* what;
    const char* table;  // as the failure names it
    std::function<void(const fs::path&)> damage;
  };
  const Case cases[] = {
      {"a missing table", "shn", [](const fs::path& d) { fs::remove(d / "shn.dbf"); }},
      {"a wrong version byte", "shn.dbf",
       [](const fs::path& d) {
         std::fstream f(d / "shn.dbf", std::ios::binary | std::ios::in | std::ios::out);
         f.put('\x02');
       }},
      {"an empty file", "kbk.dbf", [](const fs::path& d) { std::ofstream(d / "kbk.dbf", std::ios::trunc); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    sample::write_data(dir_.string(), {20, 6});
    delete_record("regpay", 3);
    delete_record("kbk", 2);
    {
      // A record past the count as well: it stays until the base opens whole.
      std::ofstream f(dir_ / "payer.dbf", std::ios::binary | std::ios::app);
      f << std::string(40, 'Z');
    }
    c.damage(dir_);
    std::map<std::string, std::string> before;
    for (const char* f : files) before[f] = read_file(dir_ / f);
    try {
      OPENDATA(path());
      FAIL() << "the base must not open";
    } catch (const rt::Failure& f) {
      EXPECT_NE(std::string(f.what()).find(c.table), std::string::npos) << f.what();
      ASSERT_FALSE(f.procedures().empty());
      EXPECT_EQ(f.procedures().front(), "OPENDATA");
    }
    EXPECT_TRUE(dbf::workspace().aliases().empty()) << "the tables opened before are closed";
    for (const char* f : files) EXPECT_TRUE(read_file(dir_ / f) == before[f]) << f << " byte for byte as before";
  }
}

// The fields the program reads, each of its kind, in every table of the base: a table without
// one cannot be opened, and the failure names the table and the field.
TEST_F(Base, ATableWithoutAFieldTheProgramReadsCannotBeOpened) {
  auto remake = [&](const char* table, const std::function<void(std::vector<dbf::FieldSpec>&)>& change) {
    std::vector<dbf::FieldSpec> specs;
    {
      dbf::Workspace ws;
      for (const dbf::Field& f : ws.open(path() + table, "T", dbf::Access::ReadOnly).fields())
        specs.push_back({f.name, f.type, f.width, f.decimals});
    }
    change(specs);
    dbf::create_table(path() + table, specs);
  };
  auto without = [](const char* field) {
    return [field](std::vector<dbf::FieldSpec>& s) { std::erase_if(s, [&](const auto& f) { return f.name == field; }); };
  };
  auto as_text = [](const char* field) {
    return [field](std::vector<dbf::FieldSpec>& s) {
      for (auto& f : s)
        if (f.name == field) f = {f.name, dbf::FieldType::Character, 10};
    };
  };
  struct Case {
    const char* table;
    std::function<void(std::vector<dbf::FieldSpec>&)> change;
    const char* field;
    bool missing;
  };
  const Case cases[] = {
      {"regpay", without("T_PL"), "T_PL", true},
      {"regpay", as_text("D_POR"), "D_POR", false},
      {"payer", without("KPP_"), "KPP_", true},
      {"recip", without("OKTMO_"), "OKTMO_", true},
      {"kbk", without("KBK_"), "KBK_", true},
      {"shn", as_text("NDS_"), "NDS_", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table) + " " + c.field);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    sample::write_data(dir_.string(), {20, 6});
    remake(c.table, c.change);
    const std::string file = std::string(c.table) + ".dbf";
    const std::string before = read_file(dir_ / file);
    std::optional<TableFault> fault = unopenable_table(path());
    ASSERT_TRUE(fault.has_value());
    EXPECT_EQ(fault->file, file);
    ASSERT_TRUE(fault->field.has_value());
    EXPECT_EQ(fault->field->field, c.field);
    EXPECT_EQ(fault->field->found.has_value(), !c.missing);
    try {
      OPENDATA(path());
      FAIL() << "the base must not open";
    } catch (const rt::Failure& f) {
      const std::string what = f.what();
      EXPECT_NE(what.find(file), std::string::npos) << what;
      EXPECT_NE(what.find(std::string(c.field) + (c.missing ? " (" : " is")), std::string::npos) << what;
    }
    EXPECT_TRUE(dbf::workspace().aliases().empty());
    EXPECT_TRUE(read_file(dir_ / file) == before);
  }
  // A sound table of another structure in the order table's place.
  { std::ofstream(dir_ / "regpay.dbf", std::ios::binary | std::ios::trunc) << read_file(dir_ / "payer.dbf"); }
  std::optional<TableFault> fault = unopenable_table(path());
  ASSERT_TRUE(fault && fault->field);
  EXPECT_EQ(fault->file, "regpay.dbf");
  EXPECT_EQ(fault->field->field, "ID_PAYER");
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

// The organisations take their banks from the directory: none to take is refused, with nothing written.
TEST_F(Base, SampleDataWithoutBanksIsRefused) {
  fs::path empty = dir_ / "empty";
  fs::create_directories(empty);
  EXPECT_THROW(sample::write_data(empty.string(), {0, 6}), std::invalid_argument);
  EXPECT_TRUE(fs::is_empty(empty));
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
namespace {

// Runs `work` in a child process that is killed (ends at once, as on a power cut or a killed run)
// at the `kill_at`-th step that changes a file: a write, a cut or a flush. True when the kill
// came; false when `work` was done first.
bool killed_at(int kill_at, const std::function<void()>& work) {
  pid_t pid = ::fork();
  if (pid == 0) {
    auto steps = std::make_shared<int>(0);
    rt::os::set_write_fault([=](const std::string&, std::uint64_t, std::size_t) -> std::optional<std::size_t> {
      if (++*steps == kill_at) ::_exit(0);
      return std::nullopt;
    });
    rt::os::set_step_fault([=](rt::os::FileStep, const std::string&, std::uint64_t) {
      if (++*steps == kill_at) ::_exit(0);
      return true;
    });
    try {
      work();
    } catch (...) {
      ::_exit(2);
    }
    ::_exit(1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 2) << "the work failed";
  return WEXITSTATUS(status) == 0;
}

}  // namespace

// A save killed between the new record's write and the header's count: the program never counted
// the record, and the next opening of the base cuts it away, so that no reader ever lists it.
TEST_F(Base, ARecordPastTheCountIsCutAwayWhenTheBaseOpens) {
  const std::string regpay = (dir_ / "regpay.dbf").string();
  const std::string original = read_file(regpay);
  ASSERT_EQ(dbftest::dbfread_count(regpay), 6);
  // The record's write and its flush go through; the count's write is killed.
  EXPECT_TRUE(killed_at(3, [&] {
    dbf::Workspace ws;
    dbf::Table& t = ws.open(regpay, "PLT", dbf::Access::ReadWrite);
    t.append(t.blank_record().set("N_POR", "777").set("S_POR", rt::Decimal::kopecks(50000)));
  }));
  EXPECT_EQ(count_in_file("regpay"), 6u) << "not counted";
  EXPECT_EQ(dbftest::dbfread_count(regpay), 7) << "but there for a reader that goes by the end byte";

  // The opening: the end-of-file byte after the counted records, the cut, and the flush, before
  // anything else is written into the file.
  std::vector<std::string> steps;
  rt::os::set_write_fault([&](const std::string& p, std::uint64_t offset, std::size_t n) {
    if (p.find("regpay") != std::string::npos) steps.push_back("write " + std::to_string(offset) + "+" + std::to_string(n));
    return std::optional<std::size_t>();
  });
  rt::os::set_step_fault([&](rt::os::FileStep step, const std::string& p, std::uint64_t size) {
    if (p.find("regpay") != std::string::npos)
      steps.push_back(step == rt::os::FileStep::Flush ? "flush" : "cut " + std::to_string(size));
    return true;
  });
  OPENDATA(path());
  dbf::workspace().close_all();
  rt::os::set_write_fault({});
  rt::os::set_step_fault({});
  const std::size_t end = original.size() - 1;
  EXPECT_EQ(steps, (std::vector<std::string>{"write " + std::to_string(end) + "+1", "cut " + std::to_string(end + 1), "flush"}));
  EXPECT_EQ(dbftest::dbfread_count(regpay), 6);
  const std::string now = read_file(regpay);
  ASSERT_EQ(now.size(), original.size());
  EXPECT_EQ(now.substr(4), original.substr(4)) << "only the date of the last update may differ";

  // A table whose counted records end the file is not written at all.
  const std::string kbk = read_file(dir_ / "kbk.dbf");
  OPENDATA(path());
  dbf::workspace().close_all();
  EXPECT_TRUE(read_file(dir_ / "kbk.dbf") == kbk);
}

// The emptying of the order table after an archive, killed at each of its steps in turn: the
// file is then the whole old table or the empty one, for the program and for any other reader.
TEST_F(Base, AnEmptyingKilledAnywhereLeavesTheOldTableOrTheEmptyOne) {
  const std::string regpay = (dir_ / "regpay.dbf").string();
  const std::string original = read_file(regpay);
  bool done = false;
  for (int at = 1; !done && at < 50; ++at) {
    SCOPED_TRACE("killed at step " + std::to_string(at));
    { std::ofstream(regpay, std::ios::binary | std::ios::trunc) << original; }
    done = !killed_at(at, [&] {
      dbf::Workspace ws;
      ws.open(regpay, "PLT", dbf::Access::ReadWrite).zap();
    });
    const std::uint32_t counted = count_in_file("regpay");
    EXPECT_TRUE(counted == 6 || counted == 0) << counted;
    EXPECT_EQ(dbftest::dbfread_count(regpay), static_cast<int>(counted));
    if (counted == 6) {
      EXPECT_TRUE(read_file(regpay) == original);
    }
    // The next opening finds a sound base and leaves no temporary file behind.
    OPENDATA(path());
    EXPECT_EQ(dbf::workspace().get("PLT").count(), counted);
    dbf::workspace().close_all();
    for (const auto& e : fs::directory_iterator(dir_))
      EXPECT_EQ(e.path().extension(), ".dbf") << e.path();
  }
  EXPECT_TRUE(done) << "the emptying ends";
  EXPECT_EQ(read_file(regpay).size(), 32 + 32 * 23 + 1 + 1u);
}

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
