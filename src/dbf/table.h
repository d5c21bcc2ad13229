// Inside of the table engine: one open table file.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dbf/dbf.h"
#include "dbf/order.h"
#include "rt/os.h"

namespace dbf::detail {

// What the header of a table file says, checked against the file.
struct Header {
  std::uint32_t count = 0;
  std::uint32_t header_length = 0;
  std::uint32_t record_length = 0;
  std::vector<Field> fields;
};

// Reads and checks the header; a corrupt or truncated file is a failure naming the file.
Header read_header(const rt::os::File& file, const std::string& path);

// The file a table name stands for: ".dbf" added when the name has none, the file name matched
// without regard to case in its folder.
std::string resolve_table_path(const std::string& path);

// A pack writes the packed table into a temporary file beside it, named from this stem; a pack
// that was killed leaves it behind. Removes those leftovers of the table file at `path`; the
// table must be open exclusively, so that no pack of it is running.
std::string pack_stem(const std::string& file_name);
void remove_pack_leftovers(const std::string& path);

// Records read through a few cached pages; writes go to the file at once and into the cache.
class RecordCache {
 public:
  void reset(std::uint32_t record_length);
  void clear() { pages_.clear(); }
  // Reads record recno (1..count) into out.
  void read(const rt::os::File& file, std::uint64_t data_offset, std::uint32_t count,
            std::uint32_t recno, char* out);
  // Mirrors a write of bytes [offset, offset+n) of record recno.
  void patch(std::uint32_t recno, std::uint32_t offset, const char* data, std::size_t n);
  // The page holding recno is dropped (its record count grew).
  void forget(std::uint32_t recno);

 private:
  struct Page {
    std::uint32_t first;  // first record number
    std::uint32_t n;
    std::uint64_t used;
    std::vector<char> data;
  };
  std::uint32_t record_length_ = 1;
  std::uint32_t per_page_ = 1;
  std::vector<Page> pages_;
  std::uint64_t clock_ = 0;
};

class TableImpl final : public Table {
 public:
  TableImpl(std::string alias, std::string path, rt::os::File file, Access access,
            const bool* hide_deleted);
  ~TableImpl() override;
  // Header written out, order dropped, file closed; failures are thrown after everything is closed.
  void close();

  const std::string& alias() const override { return alias_; }
  const std::string& path() const override { return path_; }
  const std::vector<Field>& fields() const override { return h_.fields; }
  int field_index(std::string_view name) const override;

  void go_top() override;
  void go_bottom() override;
  void skip(long n = 1) override;
  bool eof() const override { return recno_ > h_.count; }
  bool bof() const override { return bof_; }
  std::uint32_t recno() const override { return recno_; }
  void go_to(std::uint32_t recno) override;
  std::uint32_t count() const override { return h_.count; }
  bool deleted() const override { return !eof() && rec_[0] == '*'; }

  std::uint32_t visible_count() override;
  void go_visible(std::uint32_t position) override;
  std::uint32_t visible_position() override;

  std::string get_text(std::string_view field) const override;
  rt::Decimal get_number(std::string_view field) const override;
  rt::Date get_date(std::string_view field) const override;
  rt::Value get(std::string_view field) const override;

  using Table::put;
  void put(std::string_view field, std::string_view text) override;
  void put(std::string_view field, const rt::Decimal& number) override;
  void put(std::string_view field, const rt::Date& date) override;
  void put(std::string_view field, const rt::Value& value) override;

  void append() override;
  void mark_deleted() override;
  void recall() override;

  bool locate(const std::function<bool(Table&)>& cond) override;
  bool found() const override { return found_; }
  void for_each(const std::function<void(Table&)>& action,
                const std::function<bool(Table&)>& cond = {}) override;

  void pack() override;
  void zap() override;

  void set_order(std::string_view field) override;
  void clear_order() override;
  bool has_order() const override { return order_ != nullptr; }

  void flush() override;
  bool lock_file() override;
  void unlock_file() override;

  // The file of the temporary order, empty when there is none (for tests).
  std::string order_file() const { return order_ ? order_->file_name() : std::string(); }

 private:
  bool hiding() const { return *hide_deleted_; }
  const Field& field_named(std::string_view name, const char* operation) const;
  [[noreturn]] void fail(const std::string& operation, const std::string& what) const;
  void require_writable(const std::string& operation) const;

  std::uint64_t record_offset(std::uint32_t recno) const {
    return std::uint64_t(h_.header_length) + std::uint64_t(recno - 1) * h_.record_length;
  }
  void load(std::uint32_t recno);  // recno 1..count, or anything else for the end
  bool record_deleted(std::uint32_t recno);
  // Positions 0..count-1 in the current order.
  std::uint32_t recno_at(std::uint32_t position);
  std::uint32_t current_position();
  void go_position(std::uint32_t position);  // count: the end
  bool visible_at(std::uint32_t position);

  void write_field(const Field& f, const std::string& bytes);
  void write_header_state();  // date of last update and record count
  void key_of(const char* record, std::string& key) const;
  void build_order();
  // Reads records [first, first+n) straight from the file in large pieces.
  void scan_records(const std::function<void(std::uint32_t recno, const char* record)>& f);
  void know_deleted();
  const std::vector<std::uint32_t>& deleted_positions();
  void reopen_after_replace();

  std::string alias_, path_;
  rt::os::File file_;
  Access access_;
  const bool* hide_deleted_;
  Header h_;
  bool modified_ = false;

  std::uint32_t recno_ = 1;
  std::string rec_;  // the current record; blanks at the end
  bool bof_ = false;
  bool found_ = false;
  mutable RecordCache cache_;

  // Deletion marks, once a pass has found them (kept up to date afterwards).
  bool deleted_known_ = false;
  std::vector<std::uint32_t> deleted_;  // sorted record numbers
  bool deleted_positions_known_ = false;
  std::vector<std::uint32_t> deleted_positions_;  // sorted positions in the order

  std::unique_ptr<Order> order_;
  int order_field_ = -1;
  std::uint32_t order_position_ = 0;
  bool order_position_known_ = false;
  std::string key_a_, key_b_, probe_;
};

}  // namespace dbf::detail
