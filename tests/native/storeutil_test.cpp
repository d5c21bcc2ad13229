/*
 * Tests the store utilities against real tables in a fresh temporary folder: masking of characters
 * 26 and 0, identifiers built from a prefix and a clock reading, the next identifier after a
 * table's last record, and locking several tables at once. The StoreUtil fixture creates, fills
 * and opens tables in the shared workspace. Its teardown closes every table and turns hiding of
 * deleted records back on, so each test starts from the same workspace state. Lock tests catch the
 * Stop box with ScriptedBoxes, and on POSIX a forked process holds or probes locks, because fcntl
 * record locks are per process and never refuse their own holder.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>

#include "dbf/dbf.h"
#include "rt/failure.h"
#include "scripted_boxes.h"
#include "store/storeutil.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// Compared verbatim with the text of the Stop box shown when locking gives up.
const std::string kBlocked = "Операция заблокирована другим пользователем. Повторите!";

// Tables with a character field ID_ in a folder of their own, opened in the program's workspace.
class StoreUtil : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> n{0};
    // Steady-clock ticks plus a per-process counter, so two tests started in the same tick still
    // get different folders.
    dir_ = fs::temp_directory_path() /
           ("korvell-storeutil-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() %
                                                  1000000007) + "-" + std::to_string(n++));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    dbf::workspace().close_all();
    dbf::workspace().set_hide_deleted(true);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  dbf::Table& table(const std::string& alias, std::vector<std::string> ids = {}) {
    std::string path = (dir_ / alias).string();
    // The folder is new for each test, so the table is created once per alias within a test.
    dbf::create_table(path, {{"ID_", dbf::FieldType::Character, 6}, {"NAME_", dbf::FieldType::Character, 10}});
    dbf::Table& t = dbf::workspace().open(path, alias, dbf::Access::ReadWrite);
    std::vector<dbf::Record> records;
    for (std::size_t i = 0; i < ids.size(); ++i)
      records.push_back(
          t.blank_record().set("ID_", ids[i]).set("NAME_", std::string("n").append(std::to_string(ids.size() - i))));
    t.append(records);
    // Leaves the table on its first record, so the IDONLAST tests can see that it moves to the
    // last.
    t.go_top();
    return t;
  }
  std::string file_of(const std::string& alias) { return dbf::workspace().get(alias).path(); }
  fs::path dir_;
};

}  // namespace

TEST(MaskBinData, ReplacesTheTwoCharactersAndUnmaskingGivesThemBack) {
  using namespace std::string_literals;
  // Split literal so that \x1A does not take the following b as a hex digit; the s suffix keeps
  // the embedded zeros.
  const std::string data = "a\x1A" "b\0c\x1A\x1A\0"s;
  EXPECT_EQ(MASKBINDATA(data, "<26>", "<0>"), "a<26>b<0>c<26><26><0>");
  EXPECT_EQ(UNMASKBINDATA(MASKBINDATA(data, "<26>", "<0>"), "<26>", "<0>"), data);
  // An absent substitute deletes the character.
  EXPECT_EQ(MASKBINDATA(data, std::nullopt, "~"), "ab~c~");
  EXPECT_EQ(MASKBINDATA(data, "^", std::nullopt), "a^bc^^");
  // 26 first, then 0: a substitute for 26 that holds a 0 is masked again.
  EXPECT_EQ(MASKBINDATA("\x1A"s, "x\0"s, "0"), "x0");
  // A substitute that stood in the text already comes back as the character.
  EXPECT_EQ(UNMASKBINDATA(MASKBINDATA("#z\x1A"s, "#", "@"), "#", "@"), "\x1Az\x1A"s);
  // Left to right without overlap; an empty substitute replaces nothing.
  EXPECT_EQ(UNMASKBINDATA("aaa", "aa", ""), "\x1A" "a");
  // The empty substitute for 26 matches nothing, while each b becomes a 0.
  EXPECT_EQ(UNMASKBINDATA("ab", "", "b"), "a\0"s);
}

TEST(CreateId, PrefixYearDigitDayOfYearAndTenthsOfSecondsSinceMidnight) {
  using store::ClockReading;
  // 2026 gives 6, 14 February is day 045, and 45296780 ms is 452967 tenths (truncated), giving
  // A6045452967.
  EXPECT_EQ(store::make_id("A", ClockReading{rt::Date::from_ymd(2026, 2, 14), (12 * 3600 + 34 * 60 + 56) * 1000 + 780}),
            "A6045452967");
  // 2028 is a leap year, so 31 December is day 366; 86399999 ms is 863999 tenths.
  EXPECT_EQ(store::make_id("", ClockReading{rt::Date::from_ymd(2028, 12, 31), 86399999}), "8366863999");
  // 99 ms is 0 tenths, padded to six zeros.
  EXPECT_EQ(store::make_id("ORG-", ClockReading{rt::Date::from_ymd(2030, 1, 1), 99}), "ORG-0001000000");

  // The real clock: ten characters after the prefix, between a reading before and one after.
  ClockReading before = store::read_clock();
  std::string id = CREATEID("PLT");
  ClockReading after = store::read_clock();
  ASSERT_EQ(id.size(), 13u);
  EXPECT_EQ(id.substr(0, 3), "PLT");
  // Checked only when no midnight fell between the readings, since the day digits would restart.
  if (before.date == after.date) {
    EXPECT_GE(id, store::make_id("PLT", before));
    EXPECT_LE(id, store::make_id("PLT", after));
  }
}

TEST_F(StoreUtil, IdOnLastIsTheNumberOfTheLastRecordPlusOne) {
  const struct {
    std::vector<std::string> ids;
    int width;
    const char* next;
  } cases[] = {
      {{}, 6, "000001"},                      // an empty table
      {{"000007", "000003"}, 6, "000004"},    // the last record, not the largest number
      {{"  12ab"}, 6, "000013"},              // the number the field starts with
      {{"abc"}, 6, "000001"},                 // no number at its start
      {{"000041"}, 3, "042"},
      {{"999998"}, 6, "999999"},
  };
  int n = 0;
  for (const auto& c : cases) {
    std::string alias = std::string("T").append(std::to_string(n++));
    dbf::Table& t = table(alias, c.ids);
    EXPECT_EQ(IDONLAST(alias, c.width), c.next) << alias;
    // Only an empty table leaves the cursor at end of file.
    EXPECT_TRUE(t.eof() == c.ids.empty()) << "stays on the last record";
    if (!c.ids.empty()) {
      EXPECT_EQ(t.recno(), c.ids.size());
    }
  }
}

TEST_F(StoreUtil, IdOnLastCountsADeletedLastRecordAndHidesDeletedRecordsAgain) {
  dbf::Table& t = table("PAYER", {"000001", "000002", "000005"});
  // Record 3, with ID 000005, is deleted while deleted records are hidden, yet it still counts as
  // the last record.
  t.go_to(3);
  t.mark_deleted();
  ASSERT_TRUE(dbf::workspace().hide_deleted());
  EXPECT_EQ(IDONLAST("PAYER", 6), "000006");
  EXPECT_TRUE(dbf::workspace().hide_deleted());
  EXPECT_EQ(t.recno(), 3u);
  // In the table's current order: the last record of that order.
  t.set_order("NAME_");  // names n3, n2, n1 in record order
  // In NAME_ order the last record is n3, whose ID is 000001, so the next ID is 000002.
  EXPECT_EQ(IDONLAST("PAYER", 6), "000002");
}

TEST_F(StoreUtil, IdOnLastFailsInsteadOfWritingAnIdentifierThatDoesNotFit) {
  table("FULL", {"999999"});
  try {
    IDONLAST("FULL", 6);
    FAIL() << "no failure";
  } catch (const rt::Failure& e) {
    // 999999 + 1 needs seven digits, so the failure must name 1000000.
    EXPECT_NE(std::string(e.what()).find("1000000"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(dbf::workspace().hide_deleted()) << "the setting is restored after a failure too";
  std::string path = (dir_ / "noid").string();
  dbf::create_table(path, {{"KEY_", dbf::FieldType::Character, 6}});
  dbf::workspace().open(path, "NOID", dbf::Access::ReadWrite);
  // A table without an ID_ field fails, and so does an alias that is not open.
  EXPECT_THROW(IDONLAST("NOID", 6), rt::Failure);
  EXPECT_TRUE(dbf::workspace().hide_deleted());
  EXPECT_THROW(IDONLAST("NOSUCH", 6), rt::Failure);
}

TEST_F(StoreUtil, LockTableGrantsAtOnceOrGivesUpWithTheStopBox) {
  table("PLT");
  table("PAYER");
  {
    ScriptedBoxes boxes;
    EXPECT_TRUE(LOCKTABLE({}));
    // The alias matches regardless of case.
    EXPECT_TRUE(LOCKTABLE({"PLT", "payer"}));
    EXPECT_TRUE(boxes.shown().empty());
  }
  {
    ScriptedBoxes boxes;
    auto start = std::chrono::steady_clock::now();
    // Zero attempts fail at once but still show the Stop box.
    EXPECT_FALSE(LOCKTABLE({"PLT"}, 0));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(90)) << "no attempt, no wait";
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, rt::SysBox::Stop);
    EXPECT_EQ(boxes.shown()[0].title, "Stop");
    EXPECT_EQ(boxes.shown()[0].text, kBlocked);
  }
  // KBK is not open.
  EXPECT_THROW(LOCKTABLE({"PLT", "KBK"}), rt::Failure);
}

#ifndef _WIN32
namespace {
// Runs `body` in a child process (its own record locks) and returns its exit code.
int in_child(const std::function<int()>& body) {
  pid_t pid = fork();
  // _exit skips the parent's exit handlers and gtest teardown in the child.
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
// True when another process cannot take a write lock on the whole file.
bool locked_elsewhere(const std::string& file) {
  return in_child([&] {
           int fd = ::open(file.c_str(), O_RDWR);
           struct flock l {};
           l.l_type = F_WRLCK;
           l.l_whence = SEEK_SET;
           // Zero l_start and l_len cover the whole file; F_SETLK does not wait, so a refusal
           // returns 1.
           return fcntl(fd, F_SETLK, &l) == 0 ? 0 : 1;
         }) == 1;
}
}  // namespace

TEST_F(StoreUtil, LockTableRefusedByALockHeldElsewhereReleasesWhatItTookAndRetries) {
  table("PLT");
  table("PAYER");
  table("RECIP");
  // Another process holds a lock on the second table until told to go.
  int go[2], ready[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(ready), 0);
  std::string payer = file_of("PAYER");
  pid_t holder = fork();
  if (holder == 0) {
    int fd = ::open(payer.c_str(), O_RDWR);
    struct flock l {};
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    char c = fcntl(fd, F_SETLK, &l) == 0 ? 'y' : 'n';
    (void)!write(ready[1], &c, 1);
    (void)!read(go[0], &c, 1);
    _exit(0);
  }
  char c = 0;
  // Waits until the lock is surely held before LOCKTABLE runs.
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  {
    ScriptedBoxes boxes;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(LOCKTABLE({"PLT", "PAYER", "RECIP"}, 3));
    // Three attempts, each followed by a 100 ms pause.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300)) << "100 ms after each attempt";
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, kBlocked);
  }
  // PLT was taken before PAYER refused, and must have been let go.
  EXPECT_FALSE(locked_elsewhere(file_of("PLT"))) << "the first table's lock was released";
  EXPECT_FALSE(locked_elsewhere(file_of("RECIP")));
  (void)!write(go[1], "x", 1);
  // Reaping the holder ends its lock with its process.
  waitpid(holder, nullptr, 0);
  ScriptedBoxes none;
  EXPECT_TRUE(LOCKTABLE({"PLT", "PAYER", "RECIP"}, 1));
  for (const char* alias : {"PLT", "PAYER", "RECIP"}) EXPECT_TRUE(locked_elsewhere(file_of(alias))) << alias;
  // The locks go when the tables close.
  std::string plt = file_of("PLT");
  dbf::workspace().close("PLT");
  // Closing the table drops its lock.
  EXPECT_FALSE(locked_elsewhere(plt));
}
#endif
