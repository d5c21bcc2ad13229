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
#include <string>
#include <string_view>
#include <vector>

#include "rt/date.h"
#include "rt/decimal.h"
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

class Table {
 public:
  virtual ~Table() = default;

  virtual const std::string& alias() const = 0;
  virtual const std::string& path() const = 0;  // the file actually opened
  virtual const std::vector<Field>& fields() const = 0;
  // -1 when there is no such field; names match without regard to case.
  virtual int field_index(std::string_view name) const = 0;

  // Navigation over the visible records, in the current order (record order or the temporary one).
  virtual void go_top() = 0;
  virtual void go_bottom() = 0;
  virtual void skip(long n = 1) = 0;
  virtual bool eof() const = 0;
  virtual bool bof() const = 0;
  virtual std::uint32_t recno() const = 0;         // count() + 1 at the end
  virtual void go_to(std::uint32_t recno) = 0;     // reaches a deleted record too; 0 or > count: end
  virtual std::uint32_t count() const = 0;         // records in the file, deleted ones included
  virtual bool deleted() const = 0;                // deletion mark of the current record

  // For browses: the visible records in the current order, numbered from 1.
  virtual std::uint32_t visible_count() = 0;
  virtual void go_visible(std::uint32_t position) = 0;  // beyond the last: end
  virtual std::uint32_t visible_position() = 0;         // 0 at the end or on a hidden record

  // Fields of the current record, by name (a name known only at run time too).
  // An unknown field name is a failure.
  virtual std::string get_text(std::string_view field) const = 0;  // padded to the width
  virtual rt::Decimal get_number(std::string_view field) const = 0;  // at the field's decimals
  virtual rt::Date get_date(std::string_view field) const = 0;
  virtual rt::Value get(std::string_view field) const = 0;  // by the field's type

  // Character fields are cut and padded to their width; numeric fields rounded to their decimals
  // (a number too wide for the field is a failure: nothing is written); date fields take a date.
  virtual void put(std::string_view field, std::string_view text) = 0;
  virtual void put(std::string_view field, const rt::Decimal& number) = 0;
  virtual void put(std::string_view field, const rt::Date& date) = 0;
  virtual void put(std::string_view field, const rt::Value& value) = 0;
  // Text given as std::string or a literal (otherwise ambiguous between text and rt::Value).
  void put(std::string_view field, const std::string& text) { put(field, std::string_view(text)); }
  void put(std::string_view field, const char* text) { put(field, std::string_view(text)); }

  virtual void append() = 0;        // a blank record at the end, made current
  virtual void mark_deleted() = 0;  // of the current record
  virtual void recall() = 0;        // clears the mark of the current record

  // From the first visible record, the first that meets cond; at the end when none.
  virtual bool locate(const std::function<bool(Table&)>& cond) = 0;
  virtual bool found() const = 0;
  // Every visible record from the first, optionally only those meeting cond; ends at the end.
  virtual void for_each(const std::function<void(Table&)>& action,
                        const std::function<bool(Table&)>& cond = {}) = 0;

  virtual void pack() = 0;  // crash-safe: the packed file replaces the old one in one step
  virtual void zap() = 0;   // remove every record

  // Temporary ascending order keyed on one field, held in a file in the system's temporary folder,
  // kept up to date as records are written, dropped when the table closes or by clear_order().
  virtual void set_order(std::string_view field) = 0;
  virtual void clear_order() = 0;
  virtual bool has_order() const = 0;

  virtual void flush() = 0;  // header (count, date of last update) and records to disk

  // A lock on the whole table file, for tables that other programs share: false at once when
  // another holder has it. Held until unlock_file() or until the table closes.
  virtual bool lock_file() = 0;
  virtual void unlock_file() = 0;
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
