// libFuzzer target for the table reader: arbitrary bytes as a table file. The engine must refuse
// what is corrupt with rt::Failure and read, navigate, sort, write and pack whatever it accepts,
// without crashing, reading out of bounds or running away with memory.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dbf/dbf.h"
#include "dbf/internal.h"
#include "rt/failure.h"
#include "rt/os.h"

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

namespace {

const std::string& table_path() {
  static const std::string path =
      rt::os::temp_dir() + "korvell-dbf-fuzz-" + std::to_string(getpid()) + ".dbf";
  // Registered after the name exists, so it runs before the name goes.
  static const bool cleanup = std::atexit([] { rt::os::remove_file(table_path()); }) == 0;
  (void)cleanup;
  return path;
}

void read_every_field(dbf::Table& t) {
  for (const dbf::Field& f : t.fields()) {
    (void)t.get_text(f.name);
    (void)t.get(f.name);
  }
  (void)t.deleted();
  (void)t.visible_position();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Small sorted runs: an order of a few records then costs no megabytes of buffer, and larger
  // inputs go through the merge of several runs.
  static const std::size_t sort_memory = dbf::detail::set_sort_memory(4096);
  (void)sort_memory;
  {
    // Through the platform interface: fuzz/run_fuzz.sh builds it over files kept in memory.
    rt::os::File out = rt::os::File::create_always(table_path());
    out.write_at(0, data, size);
  }
  try {
    dbf::Workspace ws;
    dbf::Table& t = ws.open(table_path(), "FUZZ", dbf::Access::ReadWrite);
    t.for_each(read_every_field);
    for (std::uint32_t r = 0; r <= t.count() + 1 && r < 64; ++r) {
      t.go_to(r);
      read_every_field(t);
    }
    std::uint32_t visible = t.visible_count();
    t.go_visible(visible / 2 + 1);
    read_every_field(t);
    t.go_bottom();
    t.skip(-2);
    ws.set_hide_deleted(false);
    t.go_bottom();
    ws.set_hide_deleted(true);
    // Orders on the first fields, navigated and kept up to date by writes.
    for (std::size_t i = 0; i < t.fields().size() && i < 3; ++i) {
      const dbf::Field& f = t.fields()[i];
      t.set_order(f.name);
      t.for_each(read_every_field);
      t.go_visible(1);
      if (!t.eof()) {
        dbf::Record same = t.current_record();
        if (same.set(f.name, t.get(f.name)).ok()) t.write(same);
        dbf::Record key = t.current_record();
        if (f.type == dbf::FieldType::Character && key.set(f.name, "~~~").ok()) t.write(key);
      }
      t.go_visible(visible);
      (void)t.visible_position();
    }
    t.append(t.blank_record());
    read_every_field(t);
    // Whole records: the current one written back over itself, and a copy of it appended, every
    // field set again through the checks.
    dbf::Record same = t.current_record();
    dbf::Record copy = t.blank_record();
    for (const dbf::Field& f : t.fields()) copy.set(f.name, t.get(f.name));
    t.write(same);
    if (copy.ok()) t.append(copy);
    read_every_field(t);
    t.go_top();
    if (!t.eof()) t.mark_deleted();
    t.pack();
    t.for_each(read_every_field);
    t.zap();
  } catch (const rt::Failure&) {
    // Refused or failed cleanly: what the engine must do with a bad file.
  }
  return 0;
}
