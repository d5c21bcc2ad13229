// The DBF table engine: dBASE III tables (character, numeric, date fields), opened exclusively
// under an alias, with one current (selected) table, hidden deletion marks and a temporary
// ascending order on one field.
//
// Positions: every table stands on one record or past the last one (end of table). At the end,
// and in an empty table, fields read empty (blanks, the empty date, zero), writes are lost and
// recno() is count() + 1.
//
// Failures (a missing or locked file, a corrupt header, a failed write) throw rt::Failure with the
// operation and the file in the message.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rt/date.h"
#include "rt/decimal.h"
#include "rt/failure.h"
#include "rt/os.h"
#include "rt/value.h"

namespace dbf {

// Float fields ('F') of other writers open as Numeric: the same text, the same rules.
enum class FieldType : char { Character = 'C', Numeric = 'N', Date = 'D', Logical = 'L' };

struct FieldSpec {
  std::string name;  // up to 10 characters, stored upper-case
  FieldType type;
  int width;         // Date is always 8
  int decimals = 0;  // Numeric only
};

struct Field {
  std::string name;
  FieldType type;
  int width;
  int decimals;
  int offset;  // within the record, after the deletion byte
};

enum class Access { ReadWrite, ReadOnly };

// Language-driver byte (byte 29 of the header) of Windows-1251 text, which DBF readers map to
// code page 1251.
constexpr std::uint8_t kLanguageDriver1251 = 0xC9;

// Writes a new empty table (for tools and tests; the program itself never creates tables).
// `path` is the file name with or without ".dbf". Overwrites an existing file. The engine keeps
// the language-driver byte of a table as it is; it neither reads nor translates by it.
void create_table(const std::string& path, const std::vector<FieldSpec>& fields,
                  std::uint8_t language_driver = 0);

class Table;

// Why a value cannot go into its field as it is.
struct Refusal {
  enum class Kind {
    NoField,         // the table has no such field
    WrongType,       // a text, number or date for a field of another type
    TooLong,         // a text longer than the field (trailing blanks not counted)
    NumberTooWide,   // a number whose digits do not fit the field's width
    TooManyDecimals  // a number with more decimals than the field keeps
  };
  Kind kind = Kind::NoField;
  std::string table;  // the table's file name, without its folder
  std::string field;  // as the program names it
  FieldType type = FieldType::Character;  // of the field (not for NoField)
  int width = 0, decimals = 0;            // of the field (not for NoField)
  std::string value;                      // the value as text (a number as it would be written)
  std::string message() const;            // in English, for failures
};

// A failure met after a record was stored (an append's count written, a record written over the
// current one, its deletion mark set or cleared): the record is in the table as stored; what
// failed afterwards (putting it on the disk) is the message. Not a refusal of the record.
class StoredFailure : public rt::Failure {
 public:
  using rt::Failure::Failure;
};

// A whole record image built in memory, to be written in one piece (Table::append, Table::write).
// Every value is checked against its field when it is set: a value that does not fit leaves the
// image as it was, and the first refusal is kept. Nothing reaches the file here.
class Record {
 public:
  Record& set(std::string_view field, std::string_view text);
  Record& set(std::string_view field, const std::string& text) { return set(field, std::string_view(text)); }
  Record& set(std::string_view field, const char* text) { return set(field, std::string_view(text)); }
  Record& set(std::string_view field, const rt::Decimal& number);
  Record& set(std::string_view field, const rt::Date& date);
  // By the value's kind (text, number, date, logical); no value is refused as of a wrong type.
  Record& set(std::string_view field, const rt::Value& value);

  bool ok() const { return !refusal_; }
  const std::optional<Refusal>& refusal() const { return refusal_; }
  const std::string& bytes() const { return bytes_; }  // the deletion byte and the fields

 private:
  friend class Table;
  Record(const Table& table, std::string bytes) : table_(&table), bytes_(std::move(bytes)) {}
  const Field* field_for(std::string_view name, FieldType type, std::string_view value);
  void refuse(Refusal::Kind kind, const Field* f, std::string_view name, std::string value);

  const Table* table_;
  std::string bytes_;
  std::optional<Refusal> refusal_;
};

namespace detail {
class Order;
class RecordCache;
// The file of the table's temporary order, empty when there is none (for tests).
std::string order_file(const Table& t);
// What the header of a table file says, checked against the file.
struct Header {
  std::uint32_t count = 0;
  std::uint32_t header_length = 0;
  std::uint32_t record_length = 0;
  std::vector<Field> fields;
};
}  // namespace detail

// One open table file. Made and owned by the Workspace (Workspace::open), which hands out
// references; closed when the workspace closes it.
class Table {
 public:
  ~Table();
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  const std::string& alias() const { return alias_; }
  const std::string& path() const { return path_; }  // the file actually opened
  const std::vector<Field>& fields() const { return h_.fields; }
  // -1 when there is no such field; names match without regard to case. A lookup in a table of
  // the field names made at opening, not a search.
  int field_index(std::string_view name) const;
  // The field of that name (its type, width and decimals), or none; found as by field_index.
  const Field* field(std::string_view name) const;

  // Navigation over the visible records, in the current order (record order or the temporary one).
  void go_top();
  void go_bottom();
  void skip(long n = 1);
  bool eof() const { return recno_ > h_.count; }
  bool bof() const { return bof_; }
  std::uint32_t recno() const { return recno_; }  // count() + 1 at the end
  void go_to(std::uint32_t recno);                // reaches a deleted record too; 0 or > count: end
  std::uint32_t count() const { return h_.count; }  // records in the file, deleted ones included
  bool deleted() const { return !eof() && rec_[0] == '*'; }  // mark of the current record

  // For browses: the visible records in the current order, numbered from 1.
  std::uint32_t visible_count();
  void go_visible(std::uint32_t position);  // beyond the last: end
  std::uint32_t visible_position();         // 0 at the end or on a hidden record

  // Fields of the current record, by name (a name known only at run time too).
  // An unknown field name is a failure.
  std::string get_text(std::string_view field) const;  // padded to the width
  // The same bytes without a copy: valid until the table moves to another record, is written or
  // closes.
  std::string_view text(std::string_view field) const;
  rt::Decimal get_number(std::string_view field) const;  // at the field's decimals
  rt::Date get_date(std::string_view field) const;
  rt::Value get(std::string_view field) const;  // by the field's type

  // Whole records, each written in one piece: the only way a record is stored. An image starts
  // blank (for an append) or as the current record (for a write over it; blank at the end); see
  // Record.
  Record blank_record() const;
  Record current_record() const;
  // Appends the record: one write of the record and the end-of-file byte after the last counted
  // record, put on the disk; then the header's count and date, put on the disk too. The count is
  // when the record exists. A refused image is a failure before anything is written. When a
  // step before the count fails, the file is put back byte for byte (its length, the end-of-file
  // byte, the header) and the failure is thrown; the table stands as before. A failure after the
  // count is written is a StoredFailure: the record is stored and current.
  void append(const Record& record);
  // Appends several records as one: one write of them all, then the count (a table filled by a
  // tool). The last becomes current.
  void append(std::span<const Record> records);
  // Writes the record over the current one in one write and puts it on the disk; at the end
  // nothing is written. A failed write puts the old record's bytes back and is thrown; a failure
  // to put the written record on the disk is a StoredFailure.
  void write(const Record& record);
  // Marks the current record deleted: one write of its mark, put on the disk. A failure to put
  // it on the disk is a StoredFailure: the record is marked.
  void mark_deleted();
  // Marks the current record deleted and makes a visible neighbour current: the record that
  // followed it in the current order, else the one before, or the end when none is left. At the
  // end nothing happens.
  void mark_deleted_and_step();
  // Clears the mark of the current record, as mark_deleted() sets it.
  void recall();

  // From the first visible record, the first that meets cond; at the end when none.
  bool locate(const std::function<bool(Table&)>& cond);
  bool found() const { return found_; }
  // Every visible record from the first, optionally only those meeting cond; ends at the end.
  void for_each(const std::function<void(Table&)>& action, const std::function<bool(Table&)>& cond = {});

  // Both crash-safe: the new file is made beside the old one and replaces it in one step.
  void pack();  // removes the records marked deleted
  void zap();   // removes every record

  // Cuts what the file holds past its counted records (a record whose count was never written,
  // what another writer left) back to the end-of-file byte, and puts that on the disk. Nothing
  // is written when the counted records end the file.
  void cut_past_count();

  // Temporary ascending order keyed on one field, held in a file in the system's temporary folder,
  // kept up to date as records are written, dropped when the table closes or by clear_order().
  void set_order(std::string_view field);
  void clear_order();
  bool has_order() const { return order_ != nullptr; }

  void flush();  // header (count, date of last update) and records to disk

  // A lock on the whole table file, for tables that other programs share: false at once when
  // another holder has it. Held until unlock_file() or until the table closes.
  bool lock_file();
  void unlock_file();

 private:
  friend class Workspace;
  friend class Record;
  friend std::string detail::order_file(const Table& t);

  Table(std::string alias, std::string path, rt::os::File file, Access access, const bool* hide_deleted);
  // Header written out, order dropped, file closed; failures are thrown after everything is closed.
  void close();

  bool hiding() const { return *hide_deleted_; }
  int find_field(std::string_view name) const;
  const Field& field_named(std::string_view name, const char* operation) const;
  [[noreturn]] void no_such_field(std::string_view name, const char* operation) const;
  [[noreturn]] void fail(const std::string& operation, const std::string& what) const;
  void require_writable(const std::string& operation) const;
  void index_field_names();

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

  void require_image(const Record& record, const std::string& operation) const;
  // After a failed write: the header's count and date back (when header_before holds them), the
  // file cut back to `length`, and bytes [offset, offset + before.size()) back as they were.
  // Empty, or what went wrong in putting them back.
  std::string undo_write(std::uint64_t length, std::uint64_t offset, const std::string& before,
                         const std::string& header_before);
  [[noreturn]] void throw_write_failure(const rt::Failure& error, const std::string& undo_trouble) const;
  void write_header_state();  // date of last update and record count
  void put_mark_on_disk();    // after a deletion mark is set or cleared
  void key_of(const char* record, std::string& key) const;
  void build_order();
  // Calls f with every record of the file, in record order, read straight from the file in
  // large pieces (deleted records included).
  void scan_records(const std::function<void(std::uint32_t recno, const char* record)>& f);
  void know_deleted();
  const std::vector<std::uint32_t>& deleted_positions();
  // Writes the header and the records `keep` takes into a new file beside the table's and puts
  // it in the table file's place in one step.
  void rewrite(const std::string& operation, const std::function<bool(const char* record)>& keep);
  void reopen_after_replace();

  std::string alias_, path_;
  rt::os::File file_;
  Access access_;
  const bool* hide_deleted_;
  detail::Header h_;
  // Field numbers by a hash of the upper-case name (open addressing; -1: free), so that a read by
  // name costs a hash of the name and one comparison.
  std::vector<int> name_slots_;
  bool modified_ = false;

  std::uint32_t recno_ = 1;
  std::string rec_;  // the current record; blanks at the end
  bool bof_ = false;
  bool found_ = false;
  std::unique_ptr<detail::RecordCache> cache_;

  // Deletion marks, once a pass has found them (kept up to date afterwards).
  bool deleted_known_ = false;
  std::vector<std::uint32_t> deleted_;  // sorted record numbers
  bool deleted_positions_known_ = false;
  std::vector<std::uint32_t> deleted_positions_;  // sorted positions in the order

  std::unique_ptr<detail::Order> order_;
  int order_field_ = -1;
  std::uint32_t order_position_ = 0;
  bool order_position_known_ = false;
  std::string key_a_, key_b_, probe_;
};

// Where a table stood: on a record, by its number (so also on one deleted meanwhile), or at its
// end. back() puts the table there again; one that stood at its end goes to its end as it is now,
// past any record added meanwhile.
class Position {
 public:
  explicit Position(Table& t) : table_(t), recno_(t.recno()), at_end_(t.eof()) {}
  void back() const { table_.go_to(at_end_ ? table_.count() + 1 : recno_); }
  bool at_end() const { return at_end_; }

 private:
  Table& table_;
  std::uint32_t recno_;
  bool at_end_;
};

// A table's position, put back when the scope ends, whatever happens.
class KeepPosition {
 public:
  explicit KeepPosition(Table& t) : position_(t) {}
  ~KeepPosition() { position_.back(); }
  KeepPosition(const KeepPosition&) = delete;
  KeepPosition& operator=(const KeepPosition&) = delete;

 private:
  Position position_;
};

class Workspace {
 public:
  Workspace();
  ~Workspace();
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  // Opens `path` (".dbf" added when missing; the file name matched without regard to case)
  // exclusively, under `alias`, in addition to the tables already open, and selects it.
  Table& open(const std::string& path, std::string_view alias, Access access);
  Table* find(std::string_view alias);  // nullptr when no table is open under alias
  Table& get(std::string_view alias);   // a failure when none is open under alias
  void select(std::string_view alias);
  Table* current();                     // nullptr when none is selected
  void close(std::string_view alias);
  void close_all();
  std::vector<std::string> aliases() const;

  // Deletion marks hidden from navigation, search, passes and browses (the program's setting).
  bool hide_deleted() const;
  void set_hide_deleted(bool hide);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The program's one workspace.
Workspace& workspace();

}  // namespace dbf
