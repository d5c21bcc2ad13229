// Corrupt and truncated table files: each is refused with a failure that names the file and what
// is wrong, and the file is left exactly as it was.
#include "dbf_support.h"
#include "rt/failure.h"

using dbf::Access;
using dbf::FieldType;

namespace {

class DbfCorrupt : public dbftest::DbfFolder {
 protected:
  // A valid table with fields C(6), N(11,2), D and two records.
  std::string valid() {
    dbf::create_table(folder + "good", {{"ID_ORG", FieldType::Character, 6},
                                        {"S_POR", FieldType::Numeric, 11, 2},
                                        {"D_POR", FieldType::Date, 8}});
    {
      dbf::Workspace w;
      dbf::Table& t = w.open(folder + "good", "G", Access::ReadWrite);
      t.append(t.blank_record()
          .set("ID_ORG", "000001"));
      t.append(t.blank_record()
          .set("ID_ORG", "000002"));
    }
    return dbftest::read_file(folder + "good.dbf");
  }
};

struct Case {
  const char* name;
  const char* expect;  // part of the message
  std::function<void(std::string&)> spoil;
};

void set16(std::string& s, std::size_t at, unsigned v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8);
}

TEST_F(DbfCorrupt, RefusedWithTheFileNamedAndLeftAlone) {
  // Layout of the valid file: 32-byte header, descriptors at 32, 64, 96, terminator at 128,
  // records of 1 + 6 + 11 + 8 = 26 bytes from 129.
  const Case cases[] = {
      {"empty file", "truncated header", [](std::string& s) { s.clear(); }},
      {"header cut short", "truncated header", [](std::string& s) { s.resize(20); }},
      {"descriptors cut short", "truncated header", [](std::string& s) { s.resize(100); }},
      {"not dBASE III", "version byte", [](std::string& s) { s[0] = 0x30; }},
      {"terminator missing", "runs past", [](std::string& s) { s[128] = 'X'; }},
      {"header length too short for the descriptors", "runs past",
       [](std::string& s) { set16(s, 8, 32 + 32 + 1 + 10); }},
      {"header length with no room", "no room", [](std::string& s) { set16(s, 8, 40); }},
      {"record length mismatch", "record length 27", [](std::string& s) { set16(s, 10, 27); }},
      {"count beyond the file", "record count 3 beyond", [](std::string& s) { s[4] = 3; }},
      {"records cut short", "record count 2 beyond", [](std::string& s) { s.resize(129 + 26 + 5); }},
      {"zero width", "width 0", [](std::string& s) { s[64 + 16] = 0; }},
      {"bad type", "type 0x4D", [](std::string& s) { s[64 + 11] = 'M'; }},
      {"decimals wider than the field", "decimals", [](std::string& s) { s[64 + 17] = 11; }},
      {"date not 8 wide", "date field", [](std::string& s) { s[96 + 16] = 7; }},
      {"name not terminated", "name not terminated",
       [](std::string& s) { s.replace(32, 11, "ABCDEFGHIJK"); }},
      {"empty name", "empty name", [](std::string& s) { s[64] = 0; }},
      {"no fields", "no fields", [](std::string& s) { s[32] = 0x0D; }},
  };
  std::string good = valid();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bad = good;
    c.spoil(bad);
    std::string path = folder + "bad.dbf";
    dbftest::write_file(path, bad);
    for (Access access : {Access::ReadWrite, Access::ReadOnly}) {
      try {
        ws.open(folder + "bad", "BAD", access);
        ADD_FAILURE() << "opened";
      } catch (const rt::Failure& e) {
        std::string m = e.what();
        EXPECT_NE(m.find("bad.dbf"), std::string::npos) << m;
        EXPECT_NE(m.find(c.expect), std::string::npos) << m;
      }
      EXPECT_EQ(ws.find("BAD"), nullptr);
      EXPECT_EQ(dbftest::read_file(path), bad);
    }
  }
  // The valid file opens, and a count smaller than the file holds is trusted.
  std::string slack = good;
  slack[4] = 1;
  dbftest::write_file(folder + "bad.dbf", slack);
  EXPECT_EQ(ws.open(folder + "bad", "BAD", Access::ReadOnly).count(), 1u);
}

}  // namespace
