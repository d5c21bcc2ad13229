// Whole records: every value checked against its field before anything is written, an append as
// one write of the record and then the header's count, and a failed write (a full disk, a lost
// share) that leaves the file byte for byte as it was.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "dbf_support.h"
#include "rt/failure.h"
#include "rt/os.h"
#include "rt/text.h"

using dbf::Access;
using dbf::FieldType;
using dbf::Refusal;
using rt::Date;
using rt::Decimal;

namespace {

const std::vector<dbf::FieldSpec> kFields = {
    {"N_POR", FieldType::Character, 10},
    {"D_POR", FieldType::Date, 8},
    {"S_POR", FieldType::Numeric, 10, 2},
    {"NDS_", FieldType::Numeric, 4, 1},
    {"NAZNACH_", FieldType::Character, 30},
};

// Writes into files whose name ends with `name`: counted, and from the chosen one on made to fail.
struct WriteFaults {
  enum class Mode {
    None,      // count only
    Once,      // the chosen write fails, later ones go through (a share that came back)
    DiskFull,  // from the chosen write on, every write that would make the file longer fails
  };
  std::string name;
  Mode mode = Mode::None;
  int fail_at = 0;               // 1 for the first write
  std::size_t let_through = 0;   // bytes of a failing write that still reach the file
  std::uint64_t room = 0;        // DiskFull: the length the file cannot grow beyond
  int seen = 0;

  static std::shared_ptr<WriteFaults> install(const std::string& name) {
    auto f = std::make_shared<WriteFaults>();
    f->name = name;
    rt::os::set_write_fault([f](const std::string& path, std::uint64_t offset,
                                std::size_t n) -> std::optional<std::size_t> {
      if (path.size() < f->name.size() || path.compare(path.size() - f->name.size(), f->name.size(), f->name) != 0)
        return std::nullopt;
      ++f->seen;
      switch (f->mode) {
        case Mode::None: return std::nullopt;
        case Mode::Once:
          if (f->seen != f->fail_at) return std::nullopt;
          return std::min(n, f->let_through);
        case Mode::DiskFull:
          if (f->seen < f->fail_at || offset + n <= f->room) return std::nullopt;
          return std::min<std::size_t>(n, std::min<std::uint64_t>(f->let_through, f->room > offset ? f->room - offset : 0));
      }
      return std::nullopt;
    });
    return f;
  }
};

dbf::Record new_order(dbf::Table& t) {
  dbf::Record r = t.blank_record();
  r.set("N_POR", "K14").set("D_POR", Date::from_ymd(2026, 3, 1)).set("S_POR", Decimal::kopecks(4816050));
  r.set("NDS_", Decimal(200, 1)).set("NAZNACH_", "Оплата по счету № 117");
  return r;
}

class DbfRecord : public dbftest::DbfFolder {
 protected:
  void TearDown() override {
    rt::os::set_write_fault({});
    rt::os::set_step_fault({});
    DbfFolder::TearDown();
  }
  // The table "regpay" with orders "1" and "2", closed.
  std::string fixture() {
    dbf::create_table(folder + "regpay", kFields);
    dbf::Table& t = ws.open(folder + "regpay", "PLT", Access::ReadWrite);
    for (const char* n : {"1", "2"}) {
      dbf::Record r = t.blank_record();
      r.set("N_POR", n).set("D_POR", Date::from_ymd(2026, 1, 12)).set("S_POR", Decimal::kopecks(1523400));
      r.set("NDS_", Decimal(200, 1)).set("NAZNACH_", std::string("Оплата ") + n);
      t.append(r);
    }
    ws.close_all();
    return dbftest::read_file(folder + "regpay.dbf");
  }
  dbf::Table& open() { return ws.open(folder + "regpay", "PLT", Access::ReadWrite); }
  std::vector<std::string> numbers(dbf::Table& t) {
    std::vector<std::string> seen;
    t.for_each([&](dbf::Table& r) { seen.push_back(rt::rtrim(r.get_text("N_POR"))); });
    return seen;
  }
};

TEST_F(DbfRecord, EveryValueIsCheckedAgainstItsField) {
  fixture();
  dbf::Table& t = open();
  struct Case {
    const char* what;
    std::function<void(dbf::Record&)> set;
    std::optional<Refusal::Kind> refused;
    const char* field;
  };
  const Case cases[] = {
      {"text that fits", [](dbf::Record& r) { r.set("N_POR", "1234567890"); }, {}, ""},
      {"trailing blanks past the width are padding",
       [](dbf::Record& r) { r.set("N_POR", "12345678     "); }, {}, ""},
      {"text one longer than the field", [](dbf::Record& r) { r.set("N_POR", "1-NEW-ORDER"); },
       Refusal::Kind::TooLong, "N_POR"},
      {"leading blanks count", [](dbf::Record& r) { r.set("N_POR", " 1234567890"); },
       Refusal::Kind::TooLong, "N_POR"},
      {"a field the table lacks", [](dbf::Record& r) { r.set("T_PL", "1"); }, Refusal::Kind::NoField, "T_PL"},
      {"names match without case", [](dbf::Record& r) { r.set("n_por", "7"); }, {}, ""},
      {"the widest sum", [](dbf::Record& r) { r.set("S_POR", Decimal::kopecks(999999999)); }, {}, ""},
      {"a sum one digit too wide", [](dbf::Record& r) { r.set("S_POR", Decimal::kopecks(1234567800)); },
       Refusal::Kind::NumberTooWide, "S_POR"},
      {"the sign takes a place", [](dbf::Record& r) { r.set("S_POR", Decimal::kopecks(-999999999)); },
       Refusal::Kind::NumberTooWide, "S_POR"},
      {"fewer decimals are filled", [](dbf::Record& r) { r.set("NDS_", Decimal::integer(18)); }, {}, ""},
      {"more decimals than the field keeps", [](dbf::Record& r) { r.set("NDS_", Decimal(185, 2)); },
       Refusal::Kind::TooManyDecimals, "NDS_"},
      {"zeros beyond the field's decimals lose nothing", [](dbf::Record& r) { r.set("NDS_", Decimal(1850, 2)); },
       {}, ""},
      {"a rate too wide", [](dbf::Record& r) { r.set("NDS_", Decimal(1000, 1)); }, Refusal::Kind::NumberTooWide,
       "NDS_"},
      {"a number into text", [](dbf::Record& r) { r.set("N_POR", Decimal::integer(5)); }, Refusal::Kind::WrongType,
       "N_POR"},
      {"text into a date", [](dbf::Record& r) { r.set("D_POR", "12.01.2026"); }, Refusal::Kind::WrongType, "D_POR"},
      {"a date into a number", [](dbf::Record& r) { r.set("S_POR", Date::from_ymd(2026, 1, 1)); },
       Refusal::Kind::WrongType, "S_POR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dbf::Record r = t.current_record();
    r.set("NAZNACH_", "first");
    const std::string before = r.bytes();
    c.set(r);
    if (!c.refused) {
      EXPECT_TRUE(r.ok());
      continue;
    }
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.refusal()->kind, *c.refused);
    EXPECT_EQ(r.refusal()->field, c.field);
    EXPECT_EQ(r.refusal()->table, "regpay.dbf");
    EXPECT_NE(r.refusal()->message().find(c.field), std::string::npos);
    // The refused value changed nothing, and the first refusal stays.
    EXPECT_EQ(r.bytes(), before);
    r.set("N_POR", "way too long for it");
    r.set("NAZNACH_", "second");
    EXPECT_EQ(r.refusal()->field, c.field);
    EXPECT_EQ(r.bytes(), before);
  }
}

TEST_F(DbfRecord, ARefusedRecordWritesNothing) {
  const std::string original = fixture();
  dbf::Table& t = open();
  auto faults = WriteFaults::install("regpay.dbf");
  dbf::Record r = t.blank_record();
  r.set("N_POR", "777").set("T_PL", "01");
  EXPECT_THROW(t.append(r), rt::Failure);
  t.go_to(1);
  dbf::Record w = t.current_record();
  w.set("N_POR", "1-NEW").set("S_POR", Decimal::kopecks(1234567800));
  EXPECT_THROW(t.write(w), rt::Failure);
  EXPECT_EQ(faults->seen, 0);
  EXPECT_EQ(t.count(), 2u);
  ws.close_all();
  EXPECT_EQ(dbftest::read_file(folder + "regpay.dbf"), original);
}

// The steps of a save as the platform's files see them, in their order: an append writes the
// record with the end-of-file byte and puts it on the disk before the header's count is written,
// and puts the count on the disk before it returns; an overwrite is one write, put on the disk;
// so is a deletion's mark, or its recall.
TEST_F(DbfRecord, AnAppendIsTheRecordOnTheDiskThenTheCountOnTheDiskAndAnOverwriteOrADeletionMarkIsOneWrite) {
  const std::string original = fixture();
  const std::size_t header = 32 + 32 * kFields.size() + 1, reclen = 1 + 10 + 8 + 10 + 4 + 30;
  dbf::Table& t = open();
  std::vector<std::string> steps;
  rt::os::set_write_fault([&](const std::string& path, std::uint64_t offset, std::size_t n) {
    if (path.find("regpay") != std::string::npos)
      steps.push_back("write " + std::to_string(offset) + "+" + std::to_string(n));
    return std::optional<std::size_t>();
  });
  rt::os::set_step_fault([&](rt::os::FileStep step, const std::string& path, std::uint64_t size) {
    if (path.find("regpay") != std::string::npos)
      steps.push_back(step == rt::os::FileStep::Flush ? "flush" : "cut " + std::to_string(size));
    return true;
  });
  auto write = [](std::size_t offset, std::size_t n) {
    return "write " + std::to_string(offset) + "+" + std::to_string(n);
  };
  dbf::Record r = t.blank_record();
  r.set("N_POR", "3").set("S_POR", Decimal::kopecks(100)).set("NAZNACH_", "третье");
  t.append(r);
  EXPECT_EQ(steps, (std::vector<std::string>{write(header + 2 * reclen, reclen + 1), "flush",  // record, end byte
                                             write(1, 7), "flush"}));                          // date and count
  EXPECT_EQ(t.recno(), 3u);
  EXPECT_EQ(rt::rtrim(t.get_text("NAZNACH_")), "третье");

  steps.clear();
  t.go_to(2);
  dbf::Record w = t.current_record();
  w.set("N_POR", "2-NEW").set("S_POR", Decimal::kopecks(1600000));
  t.write(w);
  EXPECT_EQ(steps, (std::vector<std::string>{write(header + reclen, reclen), "flush"}));

  // The fields not set keep what they held.
  EXPECT_EQ(rt::rtrim(t.get_text("NAZNACH_")), "Оплата 2");
  EXPECT_EQ(t.get_number("S_POR"), Decimal::kopecks(1600000));
  // Several records at once: one write of them all.
  steps.clear();
  t.append(std::vector<dbf::Record>{new_order(t), new_order(t)});
  EXPECT_EQ(steps, (std::vector<std::string>{write(header + 3 * reclen, 2 * reclen + 1), "flush", write(1, 7), "flush"}));
  EXPECT_EQ(t.recno(), 5u);
  EXPECT_EQ(numbers(t), (std::vector<std::string>{"1", "2-NEW", "3", "K14", "K14"}));
  // A deletion (the register's, which then steps to a neighbour, and a plain one) and a recall:
  // the mark's one byte, put on the disk.
  const std::vector<std::string> mark_of_2 = {write(header + reclen, 1), "flush"},
                                  mark_of_4 = {write(header + 3 * reclen, 1), "flush"};
  steps.clear();
  t.go_to(2);
  t.mark_deleted_and_step();
  EXPECT_EQ(steps, mark_of_2);
  steps.clear();
  t.go_to(2);
  t.recall();
  EXPECT_EQ(steps, mark_of_2);
  steps.clear();
  t.go_to(4);
  t.mark_deleted();
  EXPECT_EQ(steps, mark_of_4);
  EXPECT_EQ(numbers(t), (std::vector<std::string>{"1", "2-NEW", "3", "K14"}));
  // A mark that cannot be put on the disk is made all the same, and the failure says so.
  rt::os::set_step_fault([](rt::os::FileStep step, const std::string&, std::uint64_t) {
    return step != rt::os::FileStep::Flush;
  });
  t.go_to(3);
  EXPECT_THROW(t.mark_deleted(), dbf::StoredFailure);
  EXPECT_TRUE(t.deleted());
  rt::os::set_step_fault({});
  rt::os::set_write_fault({});
  ws.close_all();
  const std::string after = dbftest::read_file(folder + "regpay.dbf");
  EXPECT_EQ(dbftest::le32_at(after, 4), 5u);
  ASSERT_EQ(after.size(), header + 5 * reclen + 1);
  EXPECT_EQ(after.back(), '\x1A');
  EXPECT_EQ(std::string({after[header + reclen], after[header + 2 * reclen], after[header + 3 * reclen]}), " **");
  EXPECT_EQ(after.substr(0, header + reclen), original.substr(0, header + reclen).replace(4, 1, "\x05"));
}

// The same save, made to fail at each of its writes in turn, in every way a write can fail:
// the file is then exactly as before, and the table open on it works on.
struct Save {
  const char* what;
  std::function<void(dbf::Table&)> prepare;  // before the save, without faults
  std::function<void(dbf::Table&)> save;
};

class DbfRecordFaults : public DbfRecord {
 protected:
  // The file's bytes after `save` with no fault.
  std::string bytes_after(const std::string& original, const Save& s) {
    dbftest::write_file(folder + "regpay.dbf", original);
    dbf::Table& t = open();
    s.prepare(t);
    s.save(t);
    ws.close_all();
    return dbftest::read_file(folder + "regpay.dbf");
  }
  void check_every_write(const std::string& original, const Save& s) {
    const std::string after = bytes_after(original, s);
    auto faults = WriteFaults::install("regpay.dbf");
    // How many writes the save makes.
    dbftest::write_file(folder + "regpay.dbf", original);
    int flushes = 0;
    {
      dbf::Table& t = open();
      s.prepare(t);
      faults->seen = 0;
      rt::os::set_step_fault([&](rt::os::FileStep step, const std::string& path, std::uint64_t) {
        flushes += step == rt::os::FileStep::Flush && path.find("regpay.dbf") != std::string::npos;
        return true;
      });
      s.save(t);
      rt::os::set_step_fault({});
    }
    const int writes = faults->seen;
    ws.close_all();
    ASSERT_GE(writes, 1);
    ASSERT_GE(flushes, 1);
    // A flush that fails: before the record is stored (an append's count not yet written) the
    // file is put back; after it, the record is stored and the failure says so.
    for (int at = 1; at <= flushes; ++at) {
      SCOPED_TRACE(std::string(s.what) + ", flush " + std::to_string(at) + " fails");
      dbftest::write_file(folder + "regpay.dbf", original);
      dbf::Table& t = open();
      s.prepare(t);
      const std::uint32_t count = t.count();
      int seen = 0;
      rt::os::set_step_fault([&](rt::os::FileStep step, const std::string& path, std::uint64_t) {
        return !(step == rt::os::FileStep::Flush && path.find("regpay.dbf") != std::string::npos && ++seen == at);
      });
      bool stored = false, refused = false;
      try {
        s.save(t);
      } catch (const dbf::StoredFailure&) {
        stored = true;
      } catch (const rt::Failure&) {
        refused = true;
      }
      rt::os::set_step_fault({});
      // Only the last flush comes after the record is stored.
      EXPECT_EQ(stored, at == flushes);
      EXPECT_EQ(refused, at < flushes);
      if (refused) {
        EXPECT_EQ(t.count(), count);
        EXPECT_EQ(numbers(t).size(), count);
      }
      ws.close_all();
      EXPECT_TRUE(dbftest::read_file(folder + "regpay.dbf") == (stored ? after : original));
    }
    for (WriteFaults::Mode mode : {WriteFaults::Mode::Once, WriteFaults::Mode::DiskFull})
      for (int at = 1; at <= writes; ++at)
        for (std::size_t through : {std::size_t(0), std::size_t(3), std::size_t(1) << 20}) {
          SCOPED_TRACE(std::string(s.what) + (mode == WriteFaults::Mode::Once ? ", once" : ", disk full") +
                       ", write " + std::to_string(at) + ", " + std::to_string(through) + " bytes through");
          dbftest::write_file(folder + "regpay.dbf", original);
          dbf::Table& t = open();
          s.prepare(t);
          const std::uint32_t count = t.count();
          faults->mode = WriteFaults::Mode::None;
          faults->seen = 0;
          faults->fail_at = at;
          faults->let_through = through;
          faults->room = original.size();
          faults->mode = mode;
          bool failed = false;
          try {
            s.save(t);
          } catch (const rt::Failure& e) {
            failed = true;
            EXPECT_EQ(e.cause(), rt::Failure::Cause::NoSpace) << e.what();
          }
          faults->mode = WriteFaults::Mode::None;
          // A full disk refuses only what would make the file longer.
          if (mode == WriteFaults::Mode::Once) {
            EXPECT_TRUE(failed);
          }
          if (failed) {
            // The table open on the file stands as before and takes the next save.
            EXPECT_EQ(t.count(), count);
            EXPECT_EQ(numbers(t).size(), count);
          }
          ws.close_all();
          const std::string now = dbftest::read_file(folder + "regpay.dbf");
          if (failed)
            EXPECT_EQ(now, original);
          else
            EXPECT_EQ(now, after);
        }
    faults->mode = WriteFaults::Mode::None;
  }
};

TEST_F(DbfRecordFaults, AFailedAppendLeavesTheFileAsItWas) {
  const std::string original = fixture();
  auto nothing = [](dbf::Table&) {};
  check_every_write(original, {"append", nothing, [](dbf::Table& t) { t.append(new_order(t)); }});
  // The register's sort kept on the table while it is written.
  check_every_write(original, {"append under a sort", [](dbf::Table& t) { t.set_order("N_POR"); },
                               [](dbf::Table& t) {
                                 t.append(new_order(t));
                                 EXPECT_EQ(t.recno(), 3u);
                               }});
}

TEST_F(DbfRecordFaults, AFailedOverwriteLeavesTheFileAsItWas) {
  const std::string original = fixture();
  auto edit = [](dbf::Table& t) {
    t.go_to(1);
    dbf::Record w = t.current_record();
    w.set("N_POR", "1-NEW").set("S_POR", Decimal::kopecks(1234567));
    t.write(w);
  };
  check_every_write(original, {"overwrite", [](dbf::Table&) {}, edit});
  check_every_write(original, {"overwrite of the sort key", [](dbf::Table& t) { t.set_order("N_POR"); },
                               [&](dbf::Table& t) {
                                 edit(t);
                                 // The sorted walk still sees every order once.
                                 EXPECT_EQ(numbers(t), (std::vector<std::string>{"1-NEW", "2"}));
                               }});
}

TEST_F(DbfRecordFaults, FilesFromOtherWritersComeBackAsTheyWere) {
  // No end-of-file byte, and a record past the header's count that is not part of the table.
  std::string original = fixture();
  original.pop_back();
  check_every_write(original, {"append without an end byte", [](dbf::Table&) {},
                               [](dbf::Table& t) { t.append(new_order(t)); }});
  original = fixture();
  const std::size_t header = 32 + 32 * kFields.size() + 1, reclen = 1 + 10 + 8 + 10 + 4 + 30;
  original[4] = 1;
  ASSERT_EQ(original.size(), header + 2 * reclen + 1);
  check_every_write(original, {"append over records past the count", [](dbf::Table&) {},
                               [](dbf::Table& t) { t.append(new_order(t)); }});
}

TEST_F(DbfRecord, AfterAFailedSaveTheNextOneGoesThrough) {
  fixture();
  dbf::Table& t = open();
  auto faults = WriteFaults::install("regpay.dbf");
  faults->mode = WriteFaults::Mode::DiskFull;
  faults->fail_at = 1;
  faults->room = dbftest::read_file(folder + "regpay.dbf").size();
  for (int i = 0; i < 3; ++i) EXPECT_THROW(t.append(new_order(t)), rt::Failure);
  faults->mode = WriteFaults::Mode::None;
  t.append(new_order(t));
  EXPECT_EQ(numbers(t), (std::vector<std::string>{"1", "2", "K14"}));
  ws.close_all();
#ifndef _WIN32
  // An independent reader sees the three orders and no blank one after them.
  EXPECT_EQ(dbftest::dbfread_count(folder + "regpay.dbf"), 3);
#endif
}

}  // namespace
