/*
 * Reads and writes a table of fixed-length records: a 32-byte header with field descriptors ended
 * by 0x0D, then records of a flag byte and the fields, then an end-of-file byte. Table holds one
 * current record in rec_, read through a page cache, and moves by positions: record number minus
 * one, or places in a temporary Order when one is set. Records flagged '*' can be hidden, their
 * numbers and positions worked out on demand. Record builds an image field by field and keeps its
 * first refusal; append and write store it, put the file back on failure and flush. Pack and zap
 * rewrite into a temporary file that replaces the table in one step.
 */
#include "dbf/internal.h"
#include "dbf/order.h"

#include <algorithm>
#include <cstring>

#include "rt/failure.h"
#include "rt/text.h"

namespace dbf {

namespace {

// Written after the last record; append, rewrite, create_table and cut_past_count each leave one
// there.
constexpr char kEof = 0x1A;
// With records of 100 bytes, one read of a pass takes 10485 records.
constexpr std::size_t kScanBytes = 1u << 20;  // one read of a pass over the file
constexpr std::uint32_t kCachePageBytes = 16384;
// Pages held at once; past this many, the least recently used page is read over.
constexpr std::size_t kCachePages = 16;

// Date of last update: year - 1900, month, day.
void put_update_date(char* p) {
  rt::Date d = rt::Date::today();
  int y = d.year() - 1900;
  // Clamped to one byte: years before 1900 store 0, years after 2155 store 255.
  p[0] = static_cast<char>(y < 0 ? 0 : y > 255 ? 255 : y);
  p[1] = static_cast<char>(d.month());
  p[2] = static_cast<char>(d.day());
}

// Decimals that rt::Decimal carries; a field may declare more (up to 15), written as zeros.
int held_decimals(const Field& f) { return std::min(f.decimals, rt::Decimal::kMaxScale); }

// Reads a numeric field at the decimals held: text that does not parse, or a value that cannot be
// rescaled, reads as zero instead of failing.
rt::Decimal number_of(const Field& f, const char* bytes) {
  auto v = rt::Decimal::parse(std::string_view(bytes, f.width));
  int d = held_decimals(f);
  if (!v) return rt::Decimal(0, d);  // not a number: reads as zero
  try {
    return v->rescaled(d);
  } catch (const rt::Failure&) {
    return rt::Decimal(0, d);
  }
}

// Text of a value at the held decimals, with a zero appended for each decimal the field declares
// beyond those held.
std::string number_text(const Field& f, const rt::Decimal& v) {
  int d = held_decimals(f);
  std::string t = v.rescaled(d).text(d);
  if (f.decimals > d) t.append(f.decimals - d, '0');
  return t;
}

// Splits at the last separator: with / as a separator, "a/b/c.dbf" returns "c.dbf" and sets
// *folder_end to 4, the folder's length with its separator; a bare name gives 0.
std::string file_name_part(const std::string& path, std::size_t* folder_end = nullptr) {
  std::size_t cut = 0;
  for (std::size_t i = 0; i < path.size(); ++i)
    if (rt::os::is_separator(path[i])) cut = i + 1;
  if (folder_end) *folder_end = cut;
  return path.substr(cut);
}

}  // namespace

namespace detail {

// ---------------------------------------------------------------------------------------------
// Header

Header read_header(const rt::os::File& file, const std::string& path) {
  // Every check below throws through this, so each message names the file and what is wrong with
  // it.
  auto corrupt = [&](const std::string& what) -> rt::Failure {
    return rt::Failure("Open table " + path + ": corrupt table: " + what);
  };
  std::uint64_t size = file.size();
  unsigned char head[32];
  // The fixed part is 32 bytes; a shorter file cannot hold it.
  if (size < 32 || file.read_at(0, head, 32) != 32)
    throw corrupt("truncated header (the file holds " + std::to_string(size) + " bytes)");
  // Only the low three bits of the first byte are checked, so the other bits may be set.
  if ((head[0] & 0x07) != 3) {
    char v[8];
    std::snprintf(v, sizeof v, "0x%02X", head[0]);
    throw corrupt(std::string("not a dBASE III table (version byte ") + v + ")");
  }
  Header h;
  h.count = get_le32(reinterpret_cast<const char*>(head) + 4);
  h.header_length = get_le16(reinterpret_cast<const char*>(head) + 8);
  h.record_length = get_le16(reinterpret_cast<const char*>(head) + 10);
  // 65 bytes at least: the 32-byte fixed part, one 32-byte field descriptor and the 0x0D
  // terminator.
  if (h.header_length < 32 + 32 + 1)
    throw corrupt("header length " + std::to_string(h.header_length) + " leaves no room for a field");
  if (h.header_length > size)
    throw corrupt("truncated header (header length " + std::to_string(h.header_length) +
                  ", file of " + std::to_string(size) + " bytes)");
  // The whole header is read once, so the descriptor loop works from memory.
  std::vector<unsigned char> hdr(h.header_length);
  if (file.read_at(0, hdr.data(), hdr.size()) != hdr.size()) throw corrupt("truncated header");

  // at walks the descriptors in 32-byte steps from offset 32; sum adds up the widths, giving each
  // field its offset within the record after the flag byte.
  std::uint32_t at = 32, sum = 0;
  while (true) {
    if (at >= h.header_length)
      throw corrupt("field descriptor terminator (0x0D) missing within the header length " +
                    std::to_string(h.header_length));
    if (hdr[at] == 0x0D) break;
    // A descriptor must end within the header length, or its name, type and width bytes would lie
    // past it.
    if (at + 32 > h.header_length)
      throw corrupt("field descriptor " + std::to_string(h.fields.size() + 1) +
                    " runs past the header length " + std::to_string(h.header_length));
    const unsigned char* d = hdr.data() + at;
    std::string number = std::to_string(h.fields.size() + 1);
    std::size_t len = 0;
    while (len < 11 && d[len] != 0) ++len;
    if (len > 10) throw corrupt("field descriptor " + number + ": name not terminated");
    if (len == 0) throw corrupt("field descriptor " + number + ": empty name");
    Field f;
    f.name.assign(reinterpret_cast<const char*>(d), len);
    for (unsigned char c : f.name)
      if (c < 0x20) throw corrupt("field descriptor " + number + ": control character in the name");
    char type = static_cast<char>(d[11]);
    f.width = d[16];
    f.decimals = d[17];
    switch (type) {
      case 'C':
        // Character fields wider than 255 keep the high byte of the width in the decimals byte.
        f.type = FieldType::Character;
        // Example: width byte 0x2C and decimals byte 1 give 44 + 256 = 300.
        f.width += 256 * f.decimals;
        f.decimals = 0;
        break;
      case 'N':
      case 'F':
        f.type = FieldType::Numeric;
        break;
      case 'D':
        f.type = FieldType::Date;
        if (f.width != 8)
          throw corrupt("field " + f.name + ": date field " + std::to_string(f.width) +
                        " wide (8 expected)");
        f.decimals = 0;
        break;
      case 'L':
        f.type = FieldType::Logical;
        if (f.width != 1)
          throw corrupt("field " + f.name + ": logical field " + std::to_string(f.width) +
                        " wide (1 expected)");
        f.decimals = 0;
        break;
      default: {
        char t[16];
        std::snprintf(t, sizeof t, "0x%02X", static_cast<unsigned char>(type));
        throw corrupt("field " + f.name + ": type " + t + " is not one of C, N, F, D, L");
      }
    }
    if (f.width == 0) throw corrupt("field " + f.name + ": width 0");
    // Decimals must stay below the width and at most 15; 0 decimals always pass.
    if (f.type == FieldType::Numeric && f.decimals > 0 &&
        (f.decimals >= f.width || f.decimals > 15))
      throw corrupt("field " + f.name + ": " + std::to_string(f.decimals) +
                    " decimals do not fit the width " + std::to_string(f.width));
    f.offset = static_cast<int>(sum);
    sum += static_cast<std::uint32_t>(f.width);
    h.fields.push_back(std::move(f));
    at += 32;
  }
  if (h.fields.empty()) throw corrupt("no fields");
  // The 1 is the flag byte in front of the fields, '*' for a deleted record.
  if (h.record_length != 1 + sum)
    throw corrupt("record length " + std::to_string(h.record_length) +
                  " does not match the fields (" + std::to_string(1 + sum) + ")");
  // Records the data area can hold: a 1065-byte file with a 65-byte header and 100-byte records
  // has room for 10, so a count of 11 is refused.
  std::uint64_t room = (size - h.header_length) / h.record_length;
  if (h.count > room)
    throw corrupt("record count " + std::to_string(h.count) + " beyond the file (room for " +
                  std::to_string(room) + " records)");
  return h;
}

// Example: "Data.dbf" gives "Data.pack"; a name without a dot is kept whole, "Data" also giving
// "Data.pack".
std::string pack_stem(const std::string& file_name) {
  return file_name.substr(0, file_name.rfind('.')) + ".pack";
}

// Matches names case-insensitively against the stem and ".tmp" with a non-empty hexadecimal tag
// between them, the form create_temp_file gives, and removes each; an unreadable folder or a file
// that cannot be removed is passed over without failing.
void remove_pack_leftovers(const std::string& path) {
  std::size_t folder_end;
  std::string name = file_name_part(path, &folder_end);
  std::string folder = path.substr(0, folder_end);
  std::string stem = pack_stem(name);
  std::vector<std::string> entries;
  try {
    entries = rt::os::list_dir(folder.empty() ? std::string(".") : folder);
  } catch (const rt::Failure&) {
    return;
  }
  for (const std::string& entry : entries) {
    // The temporary names of the pack: the stem, a hexadecimal tag, ".tmp".
    if (entry.size() <= stem.size() + 4 || !rt::iequal_ascii(entry.substr(0, stem.size()), stem) ||
        !rt::iequal_ascii(entry.substr(entry.size() - 4), ".tmp"))
      continue;
    // For "DATA.pack1f3a.tmp" with stem "DATA.pack" the tag is "1f3a".
    std::string_view tag(entry.data() + stem.size(), entry.size() - stem.size() - 4);
    if (!std::all_of(tag.begin(), tag.end(), [](char c) {
          return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        }))
      continue;
    try {
      rt::os::remove_file(folder + entry);
    } catch (const rt::Failure&) {
      // Left for the next opening.
    }
  }
}

// Example: "dir/cust" is tried as "dir/cust.dbf", then as any entry of dir equal to "cust.dbf" in
// ASCII case; with neither there, the exact name comes back so that opening it reports the missing
// file.
std::string resolve_table_path(const std::string& path) {
  std::size_t folder_end;
  std::string name = file_name_part(path, &folder_end);
  std::string folder = path.substr(0, folder_end);
  if (name.find('.') == std::string::npos) name += ".dbf";
  std::string full = folder + name;
  if (rt::os::exists(full)) return full;
  try {
    for (const std::string& entry : rt::os::list_dir(folder.empty() ? std::string(".") : folder))
      if (rt::iequal_ascii(entry, name)) return folder + entry;
  } catch (const rt::Failure&) {
    // A missing folder: the open names the file.
  }
  return full;
}

// ---------------------------------------------------------------------------------------------
// Record cache

void RecordCache::reset(std::uint32_t record_length) {
  record_length_ = record_length;
  // Example: records of 100 bytes give 163 per page; a record longer than a page gives one per
  // page.
  per_page_ = std::max<std::uint32_t>(1, kCachePageBytes / record_length);
  // Pages cut for the old record length no longer line up, so all are dropped.
  pages_.clear();
}

void RecordCache::read(const rt::os::File& file, std::uint64_t data_offset, std::uint32_t count,
                       std::uint32_t recno, char* out) {
  // First record number of recno's page: with 163 per page, recno 200 gives (199 / 163) * 163 + 1
  // = 164.
  std::uint32_t first = (recno - 1) / per_page_ * per_page_ + 1;
  Page* page = nullptr;
  for (Page& p : pages_)
    if (p.first == first) page = &p;
  // A page read when the table had fewer records does not reach recno: it is marked free (first 0)
  // and read again.
  if (page && recno >= first + page->n) page->first = 0, page = nullptr;  // count grew
  if (!page) {
    // Up to kCachePages pages are kept; after that, the one with the smallest use stamp is read
    // over.
    if (pages_.size() < kCachePages) {
      pages_.push_back({});
      page = &pages_.back();
    } else {
      page = &*std::min_element(pages_.begin(), pages_.end(),
                                [](const Page& a, const Page& b) { return a.used < b.used; });
    }
    // A page stops at the record count: with count 170 and first 164, only 7 records are read.
    std::uint32_t n = std::min(per_page_, count - first + 1);
    // Cleared before the read so that, if the read throws, this slot matches no record number.
    page->first = 0;
    page->data.resize(std::size_t(n) * record_length_);
    std::size_t got =
        file.read_at(data_offset + std::uint64_t(first - 1) * record_length_, page->data.data(),
                     page->data.size());
    if (got != page->data.size())
      throw rt::Failure("Read table " + file.path() + ": the file is shorter than its record count");
    page->first = first;
    page->n = n;
  }
  // Stamp of last use, for the least-recently-used choice above.
  page->used = ++clock_;
  std::memcpy(out, page->data.data() + std::size_t(recno - first) * record_length_, record_length_);
}

// Only pages holding recno are updated; offset counts from the record's flag byte, so 0 with the
// record length covers the whole record.
void RecordCache::patch(std::uint32_t recno, std::uint32_t offset, const char* data, std::size_t n) {
  for (Page& p : pages_)
    if (p.first && recno >= p.first && recno < p.first + p.n)
      std::memcpy(p.data.data() + std::size_t(recno - p.first) * record_length_ + offset, data, n);
}

// Drops the page whose full span (per_page_ records from first) covers recno even when it holds
// fewer, since its length was cut at the old count.
void RecordCache::forget(std::uint32_t recno) {
  std::erase_if(pages_, [&](const Page& p) {
    return p.first && recno >= p.first && recno < p.first + per_page_;
  });
}

// File name of the table's temporary order, or an empty string when no order is set.
std::string order_file(const Table& t) { return t.order_ ? t.order_->file_name() : std::string(); }

}  // namespace detail

using namespace detail;

// ---------------------------------------------------------------------------------------------
// Table

Table::Table(std::string alias, std::string path, rt::os::File file, Access access,
                     const bool* hide_deleted)
    : alias_(std::move(alias)),
      path_(std::move(path)),
      file_(std::move(file)),
      access_(access),
      hide_deleted_(hide_deleted),
      cache_(std::make_unique<detail::RecordCache>()) {
  h_ = detail::read_header(file_, path_);
  // Builds the slots find_field probes, before any field is read by name.
  index_field_names();
  cache_->reset(h_.record_length);
  // Nothing is loaded yet: the table stands at its end until go_top has read the first record
  // that is not hidden.
  recno_ = h_.count + 1;
  // A blank record while nothing is loaded, so field reads return spaces.
  rec_.assign(h_.record_length, ' ');
  go_top();
}

// Failures of the closing are swallowed here; calling close first reports them.
Table::~Table() {
  try {
    close();
  } catch (...) {
  }
}

// A flush failure is held back until the order and the file are closed, so the table ends closed
// either way; a second call does nothing.
void Table::close() {
  if (!file_.is_open()) return;
  std::string error;
  try {
    flush();
  } catch (const std::exception& e) {
    error = e.what();
  }
  order_.reset();
  file_.close();
  if (!error.empty()) throw rt::Failure(error);
}

// The message reads: operation, path, then what went wrong.
[[noreturn]] void Table::fail(const std::string& operation, const std::string& what) const {
  throw rt::Failure(operation + " " + path_ + ": " + what);
}

namespace {
// The length and the first, second and last characters, ASCII letters folded to upper case:
// enough to spread the few names of a table, and cheap for a read of every field of every record.
inline std::uint32_t name_hash(std::string_view name) {
  auto up = [](char c) -> std::uint32_t {
    return static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  };
  const std::size_t n = name.size();
  // A one-character name hashes to that character, the empty name to 0.
  if (n < 2) return n ? up(name[0]) : 0;
  std::uint32_t h = static_cast<std::uint32_t>(n) * 0x9E3779B1u ^ up(name[0]) * 0x85EBCA77u ^
                    up(name[1]) * 0x27D4EB2Fu ^ up(name[n - 1]) * 0xC2B2AE3Du;
  return h ^ (h >> 16);
}
}  // namespace

// Open addressing with linear probing: the slots, a power of two from 16, are at least twice the
// fields (20 fields give 64), so a free slot always ends a probe.
void Table::index_field_names() {
  std::size_t slots = 16;
  while (slots < h_.fields.size() * 2) slots *= 2;
  name_slots_.assign(slots, -1);
  for (std::size_t i = 0; i < h_.fields.size(); ++i) {
    // field_index searches the slots filled so far, so a later field whose name differs only in
    // ASCII case is left out too.
    if (field_index(h_.fields[i].name) >= 0) continue;  // a repeated name: the first one answers
    std::size_t at = name_hash(h_.fields[i].name) & (slots - 1);
    while (name_slots_[at] >= 0) at = (at + 1) & (slots - 1);
    name_slots_[at] = static_cast<int>(i);
  }
}

namespace {
// A stored field name (upper case, as read from the header) against a name as the program
// writes it: the same bytes, or the same after ASCII letters are folded to upper case.
inline char upper_ascii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
inline bool same_name(const std::string& stored, std::string_view name) {
  const std::size_t n = stored.size();
  if (n != name.size()) return false;
  const char* a = stored.data();
  const char* b = name.data();
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i] && upper_ascii(a[i]) != upper_ascii(b[i])) return false;
  return true;
}
}  // namespace

// Every read and write of a field by name goes through here: kept inline in its callers.
[[gnu::always_inline]] inline int Table::find_field(std::string_view name) const {
  // Probes from the hash slot until a field of the same name, or an empty slot (-1) meaning no
  // such field.
  const std::size_t mask = name_slots_.size() - 1;
  for (std::size_t at = name_hash(name) & mask;; at = (at + 1) & mask) {
    int i = name_slots_[at];
    if (i < 0) return -1;
    if (same_name(h_.fields[static_cast<std::size_t>(i)].name, name)) return i;
  }
}

int Table::field_index(std::string_view name) const { return find_field(name); }

// Null when no field has the name; field_named throws instead.
const Field* Table::field(std::string_view name) const {
  int i = find_field(name);
  return i < 0 ? nullptr : &h_.fields[static_cast<std::size_t>(i)];
}

[[gnu::always_inline]] inline const Field& Table::field_named(std::string_view name, const char* operation) const {
  int i = find_field(name);
  if (i < 0) no_such_field(name, operation);
  return h_.fields[static_cast<std::size_t>(i)];
}

// The message reads "Read field X of A <path>: no such field" for field X of alias A.
void Table::no_such_field(std::string_view name, const char* operation) const {
  fail(std::string(operation) + " " + std::string(name) + " of " + alias_, "no such field");
}

// Read-only is checked before closed, so a closed read-only table reports read-only.
void Table::require_writable(const std::string& operation) const {
  if (access_ == Access::ReadOnly) fail(operation, "the table is open read-only");
  if (!file_.is_open()) fail(operation, "the table is closed");
}

// --- positions ---

void Table::load(std::uint32_t recno) {
  // Any number outside 1..count, 0 included, leaves the table past its end with a blank record.
  if (recno >= 1 && recno <= h_.count) {
    cache_->read(file_, h_.header_length, h_.count, recno, rec_.data());
    recno_ = recno;
  } else {
    recno_ = h_.count + 1;
    rec_.assign(h_.record_length, ' ');
  }
}

// Uses the sorted list of deleted records when known, then the current record, and only otherwise
// reads the record's flag through the cache into probe_.
bool Table::record_deleted(std::uint32_t recno) {
  if (deleted_known_) return std::binary_search(deleted_.begin(), deleted_.end(), recno);
  if (recno == recno_) return rec_[0] == '*';
  probe_.resize(h_.record_length);
  cache_->read(file_, h_.header_length, h_.count, recno, probe_.data());
  return probe_[0] == '*';
}

// Without an order, position p is record p + 1.
std::uint32_t Table::recno_at(std::uint32_t position) {
  return order_ ? order_->recno_at(position) : position + 1;
}

std::uint32_t Table::current_position() {
  if (eof()) return h_.count;
  if (!order_) return recno_ - 1;
  // The place in the order is found on demand by a binary search on the current record's key, and
  // kept until the table moves by record number or its records change.
  if (!order_position_known_) {
    key_of(rec_.data(), key_a_);
    order_position_ = order_->position_of(recno_, key_a_);
    order_position_known_ = true;
  }
  return order_position_;
}

void Table::go_position(std::uint32_t position) {
  // Any position at or past the count loads nothing and stands at the end.
  if (position >= h_.count) {
    load(0);
    order_position_ = h_.count;
  } else {
    load(recno_at(position));
    order_position_ = position;
  }
  order_position_known_ = true;
}

bool Table::visible_at(std::uint32_t position) {
  return !hiding() || !record_deleted(recno_at(position));
}

// First visible position from the top; with none, the table is at its end and bof_ is set as well.
void Table::go_top() {
  bof_ = false;
  std::uint32_t p = 0;
  while (p < h_.count && !visible_at(p)) ++p;
  go_position(p);
  if (eof()) bof_ = true;
}

void Table::go_bottom() {
  bof_ = false;
  // Signed so that an empty or all-hidden table stops at -1 instead of wrapping round.
  std::int64_t p = std::int64_t(h_.count) - 1;
  while (p >= 0 && !visible_at(static_cast<std::uint32_t>(p))) --p;
  go_position(p < 0 ? h_.count : static_cast<std::uint32_t>(p));
  if (eof()) bof_ = true;
}

void Table::skip(long n) {
  // skip(0) reads the current record again through the cache.
  if (n == 0) {
    load(recno_);
    return;
  }
  bof_ = false;
  std::int64_t pos = current_position();
  const std::int64_t count = h_.count;
  if (n > 0) {
    // Each step moves to the next visible position; once at the count, the remaining steps are
    // dropped.
    for (long i = 0; i < n && pos < count; ++i) {
      ++pos;
      while (pos < count && !visible_at(static_cast<std::uint32_t>(pos))) ++pos;
    }
  } else {
    // Each step back needs a visible position before pos; when there is none, bof_ is set and the
    // table stays where it was.
    for (long i = 0; i > n; --i) {
      std::int64_t p = pos - 1;
      while (p >= 0 && !visible_at(static_cast<std::uint32_t>(p))) --p;
      if (p < 0) {
        bof_ = true;
        break;
      }
      pos = p;
    }
  }
  go_position(static_cast<std::uint32_t>(pos));
  // Stepping back from the end with nothing visible before it leaves the table at the end with
  // bof_ set too.
  if (eof() && n < 0) bof_ = true;
}

// Goes by record number whatever the order; the order position is worked out later when asked for,
// except at the end, where it is the count.
void Table::go_to(std::uint32_t recno) {
  bof_ = false;
  load(recno);
  if (eof()) {
    order_position_ = h_.count;
    order_position_known_ = true;
  } else {
    order_position_known_ = false;
  }
}

// --- browses ---

void Table::know_deleted() {
  // One pass over the file lists the deleted record numbers; the pass runs in record order, so the
  // list comes out sorted for the binary searches elsewhere.
  if (deleted_known_) return;
  std::vector<std::uint32_t> found;
  scan_records([&](std::uint32_t recno, const char* record) {
    if (record[0] == '*') found.push_back(recno);
  });
  deleted_ = std::move(found);
  deleted_known_ = true;
}

const std::vector<std::uint32_t>& Table::deleted_positions() {
  know_deleted();
  // Positions of the deleted records in the current order, sorted: record number minus one without
  // an order, otherwise each record's key is read and its place looked up.
  if (!deleted_positions_known_) {
    deleted_positions_.clear();
    std::string rec(h_.record_length, ' ');
    for (std::uint32_t r : deleted_) {
      if (!order_) {
        deleted_positions_.push_back(r - 1);
      } else {
        cache_->read(file_, h_.header_length, h_.count, r, rec.data());
        key_of(rec.data(), key_a_);
        deleted_positions_.push_back(order_->position_of(r, key_a_));
      }
    }
    std::sort(deleted_positions_.begin(), deleted_positions_.end());
    deleted_positions_known_ = true;
  }
  return deleted_positions_;
}

std::uint32_t Table::visible_count() {
  // Hidden records are exactly the deleted ones, so the count drops by their number.
  if (!hiding()) return h_.count;
  know_deleted();
  return h_.count - static_cast<std::uint32_t>(deleted_.size());
}

// Visible positions count from 1 and 0 means the end. Example: with deleted positions 0 and 2,
// visible position 2 starts p at 1, which both push on to 3.
void Table::go_visible(std::uint32_t position) {
  bof_ = false;
  if (position == 0) {
    go_position(h_.count);
    return;
  }
  std::uint64_t p = position - 1;
  if (hiding())
    for (std::uint32_t d : deleted_positions()) {
      if (d <= p)
        ++p;
      else
        break;
    }
  go_position(p >= h_.count ? h_.count : static_cast<std::uint32_t>(p));
}

std::uint32_t Table::visible_position() {
  // 0 stands for no visible position: past the end, or on a deleted record while deleted ones are
  // hidden.
  if (eof()) return 0;
  if (hiding() && deleted()) return 0;
  std::uint32_t p = current_position();
  if (!hiding()) return p + 1;
  const auto& d = deleted_positions();
  // Example: at position 3 with deleted positions 0 and 2, two lie before it, so the visible
  // position is 3 - 2 + 1 = 2.
  auto before = std::lower_bound(d.begin(), d.end(), p) - d.begin();
  return p - static_cast<std::uint32_t>(before) + 1;
}

// --- fields ---

std::string_view Table::text(std::string_view field) const {
  // The view points into the current record's buffer, so it is good only until the table moves or
  // the record is written.
  const Field& f = field_named(field, "Read field");
  return std::string_view(rec_.data() + 1 + f.offset, static_cast<std::size_t>(f.width));
}

// A string of its own, unlike text, that outlives moves of the table.
std::string Table::get_text(std::string_view field) const {
  const Field& f = field_named(field, "Read field");
  return rec_.substr(1 + f.offset, f.width);
}

rt::Decimal Table::get_number(std::string_view field) const {
  const Field& f = field_named(field, "Read field");
  if (f.type != FieldType::Numeric) fail("Read field " + f.name + " of " + alias_, "not a numeric field");
  return number_of(f, rec_.data() + 1 + f.offset);
}

rt::Date Table::get_date(std::string_view field) const {
  const Field& f = field_named(field, "Read field");
  if (f.type != FieldType::Date) fail("Read field " + f.name + " of " + alias_, "not a date field");
  return rt::Date::from_dtos(std::string_view(rec_.data() + 1 + f.offset, 8));
}

rt::Value Table::get(std::string_view field) const {
  const Field& f = field_named(field, "Read field");
  const char* p = rec_.data() + 1 + f.offset;
  switch (f.type) {
    case FieldType::Numeric: return number_of(f, p);
    case FieldType::Date: return rt::Date::from_dtos(std::string_view(p, 8));
    // T, t, Y and y read as true; any other byte, a blank included, as false.
    case FieldType::Logical: return *p == 'T' || *p == 't' || *p == 'Y' || *p == 'y';
    case FieldType::Character: break;
  }
  // Character fields come back with their padding blanks.
  return std::string(p, f.width);
}

// --- whole records ---

std::string Refusal::message() const {
  // The type is shown as its letter, the same char create_table writes into a descriptor.
  const std::string where = "field " + field + " of " + table;
  switch (kind) {
    case Kind::NoField: return "no field " + field + " in " + table;
    case Kind::WrongType:
      return where + ": \"" + value + "\" is not a value of the field's type " + static_cast<char>(type);
    case Kind::TooLong:
      return where + ": the text \"" + value + "\" is longer than the field's width " + std::to_string(width);
    case Kind::NumberTooWide:
      return where + ": the number " + value + " does not fit the field's width " + std::to_string(width);
    case Kind::TooManyDecimals:
      return where + ": the number " + value + " has more decimals than the field's " +
             std::to_string(decimals);
  }
  return where;
}

// The table is named by its file name without the folder; width and decimals are filled in only
// when the field exists.
void Record::refuse(Refusal::Kind kind, const Field* f, std::string_view name, std::string value) {
  Refusal r;
  r.kind = kind;
  r.table = file_name_part(table_->path_);
  r.field = f ? f->name : std::string(name);
  if (f) {
    r.type = f->type;
    r.width = f->width;
    r.decimals = f->decimals;
  }
  r.value = std::move(value);
  refusal_ = std::move(r);
}

// Returns the field only when it exists with the given type; otherwise records a refusal carrying
// the value as text and returns null.
const Field* Record::field_for(std::string_view name, FieldType type, std::string_view value) {
  if (refusal_) return nullptr;  // the first refusal stands; the image is not written anyway
  int i = table_->find_field(name);
  if (i < 0) {
    refuse(Refusal::Kind::NoField, nullptr, name, std::string(value));
    return nullptr;
  }
  const Field& f = table_->h_.fields[static_cast<std::size_t>(i)];
  if (f.type != type) {
    refuse(Refusal::Kind::WrongType, &f, name, std::string(value));
    return nullptr;
  }
  return &f;
}

// Example: width 3 takes "AB  " as "AB " and "ABC  " as "ABC" but refuses "ABCD"; leading blanks
// count.
Record& Record::set(std::string_view field, std::string_view text) {
  const Field* f = field_for(field, FieldType::Character, text);
  if (!f) return *this;
  // Trailing blanks are the field's own padding: only they may be cut.
  std::string_view kept = text;
  while (!kept.empty() && kept.back() == ' ') kept.remove_suffix(1);
  if (kept.size() > static_cast<std::size_t>(f->width)) {
    refuse(Refusal::Kind::TooLong, f, field, std::string(text));
    return *this;
  }
  std::string padded = rt::pad_right(kept, static_cast<std::size_t>(f->width));
  std::memcpy(bytes_.data() + 1 + f->offset, padded.data(), padded.size());
  return *this;
}

// Checks in order: the value must rescale to the decimals held, come out equal to itself after
// that, and fit the width once written out; each failure records its own refusal and leaves the
// bytes unchanged.
Record& Record::set(std::string_view field, const rt::Decimal& number) {
  const std::string as_given = number.text(number.scale());
  const Field* f = field_for(field, FieldType::Numeric, as_given);
  if (!f) return *this;
  rt::Decimal at;
  try {
    at = number.rescaled(held_decimals(*f));
  } catch (const rt::Failure&) {
    refuse(Refusal::Kind::NumberTooWide, f, field, as_given);
    return *this;
  }
  if (!(at == number)) {
    refuse(Refusal::Kind::TooManyDecimals, f, field, as_given);
    return *this;
  }
  std::string t = number_text(*f, at);
  if (t.size() > static_cast<std::size_t>(f->width)) {
    refuse(Refusal::Kind::NumberTooWide, f, field, t);
    return *this;
  }
  // Numbers are right-aligned: blanks pad the left up to the width.
  std::string padded = rt::pad_left(t, static_cast<std::size_t>(f->width));
  std::memcpy(bytes_.data() + 1 + f->offset, padded.data(), padded.size());
  return *this;
}

Record& Record::set(std::string_view field, const rt::Date& date) {
  const std::string d = date.dtos();
  const Field* f = field_for(field, FieldType::Date, d);
  if (!f) return *this;
  std::memcpy(bytes_.data() + 1 + f->offset, d.data(), 8);
  return *this;
}

// Dispatches on the type the variant holds; a bool writes T or F into a logical field.
Record& Record::set(std::string_view field, const rt::Value& value) {
  if (const auto* t = std::get_if<std::string>(&value)) return set(field, std::string_view(*t));
  if (const auto* n = std::get_if<rt::Decimal>(&value)) return set(field, *n);
  if (const auto* d = std::get_if<rt::Date>(&value)) return set(field, *d);
  if (const auto* b = std::get_if<bool>(&value)) {
    const Field* f = field_for(field, FieldType::Logical, *b ? "T" : "F");
    if (f) bytes_[1 + f->offset] = *b ? 'T' : 'F';
    return *this;
  }
  // No value: of no field's type.
  if (refusal_) return *this;
  // A value of none of the four types is refused: wrong type when the field exists, no field
  // otherwise, unless a refusal is already held.
  const Field* f = table_->field(field);
  refuse(f ? Refusal::Kind::WrongType : Refusal::Kind::NoField, f, field, "");
  return *this;
}

// All blanks, flag byte included, so the new record is not deleted.
Record Table::blank_record() const { return Record(*this, std::string(h_.record_length, ' ')); }

// Starts from the current record's bytes, to be changed field by field and written back.
Record Table::current_record() const { return Record(*this, rec_); }

// Refuses a read-only or closed table, an image made by another table or of another length, and
// any held refusal, whose message becomes the failure's.
void Table::require_image(const Record& record, const std::string& operation) const {
  require_writable(operation);
  if (record.table_ != this || record.bytes_.size() != h_.record_length)
    fail(operation, "the record was made for another table");
  if (record.refusal_) fail(operation, record.refusal_->message());
}

// Puts the file back: the header bytes at offset 1 first, then the old length, then the
// overwritten bytes; returns an empty string, or the error text when putting back fails.
std::string Table::undo_write(std::uint64_t length, std::uint64_t offset, const std::string& before,
                              const std::string& header_before) {
  try {
    if (!header_before.empty()) file_.write_at(1, header_before.data(), header_before.size());
    if (file_.size() > length) file_.truncate(length);
    if (!before.empty()) file_.write_at(offset, before.data(), before.size());
    // What the cache holds of the file may have been written over.
    cache_->clear();
    return {};
  } catch (const std::exception& e) {
    cache_->clear();
    return e.what();
  }
}

// When the undo went through, the original failure is thrown again; otherwise its text gains the
// undo's trouble, keeping the original cause.
void Table::throw_write_failure(const rt::Failure& error, const std::string& undo_trouble) const {
  if (undo_trouble.empty()) throw error;
  throw rt::Failure(std::string(error.what()) + "; putting the file back failed: " + undo_trouble,
                    error.cause());
}

void Table::append(const Record& record) { append(std::span<const Record>(&record, 1)); }

void Table::append(std::span<const Record> records) {
  const std::string op = "Append to " + alias_;
  for (const Record& record : records) require_image(record, op);
  if (records.empty()) return;
  // Refused unless the count after the append stays below 0xFFFFFFFE.
  if (h_.count >= 0xFFFFFFFEu - records.size()) fail(op, "the table is full");
  const std::uint32_t first = h_.count + 1;
  const std::uint32_t last = h_.count + static_cast<std::uint32_t>(records.size());
  // New records start where the counted ones end, over the old end-of-file byte and whatever lies
  // past it.
  const std::uint64_t at = record_offset(first);
  std::string image;
  image.reserve(records.size() * h_.record_length + 1);
  for (const Record& record : records) image += record.bytes_;
  // One write carries all the records and a fresh end-of-file byte.
  image.push_back(kEof);
  // What the write covers of the file as it stands: its end-of-file byte, and whatever lies past
  // the counted records; and the header's date and count.
  const std::uint64_t length = file_.size();
  std::string before;
  if (length > at) {
    // Only the bytes the image will overwrite are saved, at most its length; a short read shrinks
    // before to what was there.
    before.resize(static_cast<std::size_t>(std::min<std::uint64_t>(length - at, image.size())));
    before.resize(file_.read_at(at, before.data(), before.size()));
  }
  // Header bytes 1 to 7: the three date bytes and the four-byte count, as state is laid out below.
  std::string header_before(7, '\0');
  if (file_.read_at(1, header_before.data(), header_before.size()) != header_before.size())
    fail(op, "the header cannot be read");

  // The records on the disk before the count that makes them part of the table: a count must
  // never stand on the disk over bytes that are not there yet.
  try {
    file_.write_at(at, image.data(), image.size());
    file_.flush();
  } catch (const rt::Failure& e) {
    // The header still holds the old count, so only the data is put back.
    throw_write_failure(e, undo_write(length, at, before, {}));
  }
  char state[7];
  put_update_date(state);
  put_le32(state + 3, last);
  try {
    file_.write_at(1, state, sizeof state);
  } catch (const rt::Failure& e) {
    // Here the header is put back too, since part of it may have been written.
    throw_write_failure(e, undo_write(length, at, before, header_before));
  }

  // The records exist: the table stands on the last one, as it was written.
  h_.count = last;
  // The page holding first was cut at the old count; dropping it lets reads see the new records.
  cache_->forget(first);
  bof_ = false;
  recno_ = last;
  rec_ = records.back().bytes_;
  order_position_known_ = false;
  deleted_positions_known_ = false;
  // Each new record enters the deleted list when flagged and the order by its key; only the last
  // one's order position is kept as current.
  for (std::uint32_t r = first; r <= last; ++r) {
    const std::string& bytes = records[r - first].bytes_;
    if (deleted_known_ && bytes[0] == '*') deleted_.push_back(r);
    if (!order_) continue;
    try {
      key_of(bytes.data(), key_a_);
      order_position_ = order_->insert(r, key_a_);
      order_position_known_ = r == last;
    } catch (const rt::Failure&) {
      // The records are stored; only the temporary order, which cannot follow them, is given up.
      clear_order();
    }
  }
  // The count on the disk before the save is told done.
  try {
    file_.flush();
  } catch (const rt::Failure& e) {
    throw StoredFailure(e.what(), e.cause());
  }
}

// Writes the whole image over the current record; the order is moved first by old and new key, and
// both are put back when the file write fails.
void Table::write(const Record& record) {
  const std::string op = "Write record of " + alias_;
  require_image(record, op);
  if (eof()) return;  // past the last record writes are lost
  const std::uint64_t at = record_offset(recno_);
  const std::uint64_t length = file_.size();
  // The record as the file holds it: the key that finds its old place, and the bytes to put back.
  std::string before(h_.record_length, ' ');
  if (file_.read_at(at, before.data(), before.size()) != before.size())
    fail(op, "the file is shorter than its record count");

  // The order finds the record's old place by the old key, read from the file: moved first.
  bool moved = false;
  if (order_) {
    try {
      key_of(before.data(), key_a_);
      key_of(record.bytes_.data(), key_b_);
      // An unchanged key leaves the order untouched.
      if (key_a_ != key_b_) {
        order_position_ = order_->move(recno_, key_a_, key_b_);
        order_position_known_ = true;
        deleted_positions_known_ = false;
        moved = true;
      }
    } catch (const rt::Failure&) {
      // An order that cannot be moved is dropped; the write goes ahead without it.
      clear_order();
    }
  }
  try {
    file_.write_at(at, record.bytes_.data(), record.bytes_.size());
  } catch (const rt::Failure& e) {
    std::string trouble = undo_write(length, at, before, {});
    if (moved) {
      try {
        // Back to its old place with the keys swapped; failing that, the order is dropped.
        order_->move(recno_, key_b_, key_a_);
      } catch (const rt::Failure&) {
        clear_order();
      }
      order_position_known_ = false;
      deleted_positions_known_ = false;
    }
    throw_write_failure(e, trouble);
  }

  // Taken before rec_ is replaced, so a change of the flag byte updates the deleted list and marks
  // the positions stale.
  const bool was_deleted = rec_[0] == '*';
  rec_ = record.bytes_;
  cache_->patch(recno_, 0, rec_.data(), rec_.size());
  modified_ = true;
  if (was_deleted != (rec_[0] == '*')) {
    if (deleted_known_) {
      auto it = std::lower_bound(deleted_.begin(), deleted_.end(), recno_);
      if (rec_[0] == '*')
        deleted_.insert(it, recno_);
      else if (it != deleted_.end() && *it == recno_)
        deleted_.erase(it);
    }
    deleted_positions_known_ = false;
  }
  // The record is written; on the disk before the save is told done.
  try {
    file_.flush();
  } catch (const rt::Failure& e) {
    throw StoredFailure(e.what(), e.cause());
  }
}

// --- records ---

void Table::write_header_state() {
  // Header bytes 1 to 7: the update date, then the count little-endian.
  char state[7];
  put_update_date(state);
  put_le32(state + 3, h_.count);
  file_.write_at(1, state, sizeof state);
}

void Table::mark_deleted() {
  require_writable("Delete in " + alias_);
  // Nothing happens at the end or on a record already deleted; only the flag byte is written.
  if (eof() || rec_[0] == '*') return;
  file_.write_at(record_offset(recno_), "*", 1);
  rec_[0] = '*';
  cache_->patch(recno_, 0, "*", 1);
  modified_ = true;
  if (deleted_known_) deleted_.insert(std::lower_bound(deleted_.begin(), deleted_.end(), recno_), recno_);
  deleted_positions_known_ = false;
  put_mark_on_disk();
}

void Table::put_mark_on_disk() {
  // The mark is written; on the disk before the deletion or the recall is told done, as a save's
  // record is.
  try {
    file_.flush();
  } catch (const rt::Failure& e) {
    throw StoredFailure(e.what(), e.cause());
  }
}

// Deletes and goes to the record now at the same visible position, clamped to those left. Example:
// on visible 5 of 5 with deleted records hidden, 4 remain and the table goes to the 4th; with none
// left it stands at the end.
void Table::mark_deleted_and_step() {
  if (eof()) return;
  const std::uint32_t position = visible_position();
  mark_deleted();
  const std::uint32_t left = visible_count();
  if (left == 0)
    go_to(h_.count + 1);
  else
    go_visible(std::clamp<std::uint32_t>(position, 1, left));
}

void Table::recall() {
  require_writable("Recall in " + alias_);
  // Nothing happens at the end or on a record not deleted; the flag byte goes back to a blank.
  if (eof() || rec_[0] != '*') return;
  file_.write_at(record_offset(recno_), " ", 1);
  rec_[0] = ' ';
  cache_->patch(recno_, 0, " ", 1);
  modified_ = true;
  if (deleted_known_) {
    auto it = std::lower_bound(deleted_.begin(), deleted_.end(), recno_);
    if (it != deleted_.end() && *it == recno_) deleted_.erase(it);
  }
  deleted_positions_known_ = false;
  put_mark_on_disk();
}

// Starts from the top and stops on the first record meeting cond; found_ keeps the answer, and
// with no match the table is left at the end.
bool Table::locate(const std::function<bool(Table&)>& cond) {
  for (go_top(); !eof(); skip(1))
    if (cond(*this)) return found_ = true;
  return found_ = false;
}

// A missing cond runs the action on every visible record; each step goes on from wherever the
// action left the table.
void Table::for_each(const std::function<void(Table&)>& action,
                         const std::function<bool(Table&)>& cond) {
  for (go_top(); !eof(); skip(1))
    if (!cond || cond(*this)) action(*this);
}

void Table::scan_records(const std::function<void(std::uint32_t, const char*)>& f) {
  // Reads in blocks of about kScanBytes and hands f each record with its number, in record order;
  // the buffer is reused, so the pointer is good only during the call.
  const std::uint32_t per = std::max<std::uint32_t>(1, kScanBytes / h_.record_length);
  std::vector<char> buf;
  for (std::uint32_t first = 1; first <= h_.count;) {
    std::uint32_t n = std::min(per, h_.count - first + 1);
    buf.resize(std::size_t(n) * h_.record_length);
    if (file_.read_at(record_offset(first), buf.data(), buf.size()) != buf.size())
      fail("Read table " + alias_, "the file is shorter than its record count");
    for (std::uint32_t i = 0; i < n; ++i) f(first + i, buf.data() + std::size_t(i) * h_.record_length);
    first += n;
  }
}

void Table::pack() {
  const std::string op = "Pack " + alias_;
  require_writable(op);
  know_deleted();
  if (deleted_.empty()) return;  // nothing to remove: the file stays as it is
  rewrite(op, [](const char* record) { return record[0] != '*'; });
}

void Table::zap() {
  const std::string op = "Zap " + alias_;
  require_writable(op);
  // Already empty: no records, and the file is one byte longer than the header.
  if (h_.count == 0 && file_.size() == std::uint64_t(h_.header_length) + 1) return;
  // Not the count first and the cut after it: whatever stops the emptying half way, the file is
  // either the old table or the empty one, and no reader finds records past the count.
  rewrite(op, [](const char*) { return false; });
}

// Builds the new table in a temporary file beside the old one: the header copied, the kept records
// streamed through a buffer, then the date and the kept count written at offset 1.
void Table::rewrite(const std::string& op, const std::function<bool(const char* record)>& keep) {
  std::size_t folder_end;
  std::string name = file_name_part(path_, &folder_end);
  std::string folder = path_.substr(0, folder_end);
  // Named from pack_stem, the form remove_pack_leftovers clears away.
  rt::os::File out = detail::create_temp_file(folder, pack_stem(name));
  std::string temp = out.path();
  try {
    std::vector<char> header(h_.header_length);
    if (file_.read_at(0, header.data(), header.size()) != header.size())
      fail(op, "the header cannot be read");
    std::vector<char> buf;
    buf.reserve(kScanBytes + h_.record_length);
    buf.insert(buf.end(), header.begin(), header.end());
    std::uint64_t at = 0;
    std::uint32_t kept = 0;
    scan_records([&](std::uint32_t, const char* record) {
      if (!keep(record)) return;
      // The buffer is written out before it would pass kScanBytes; its first write also carries
      // the header.
      if (buf.size() + h_.record_length > kScanBytes) {
        out.write_at(at, buf.data(), buf.size());
        at += buf.size();
        buf.clear();
      }
      buf.insert(buf.end(), record, record + h_.record_length);
      ++kept;
    });
    buf.push_back(kEof);
    out.write_at(at, buf.data(), buf.size());
    // The header's date and count, now that the records are in.
    char state[7];
    put_update_date(state);
    put_le32(state + 3, kept);
    out.write_at(1, state, sizeof state);
    out.flush();
    out.close();
  } catch (...) {
    out.close();
    try {
      rt::os::remove_file(temp);
    } catch (...) {
    }
    throw;
  }
  // The new file replaces the old one in one step; Windows wants our handle closed first.
  file_.close();
  try {
    rt::os::replace_file(temp, path_);
  } catch (...) {
    try {
      rt::os::remove_file(temp);
    } catch (...) {
    }
    // The table at path_ is opened again after a failed replace, so the object keeps an open file.
    reopen_after_replace();
    throw;
  }
  // The header is read again, so the count is now the kept count.
  reopen_after_replace();
  cache_->clear();
  // After the rewrite no deleted record is left: pack kept none, zap kept nothing.
  deleted_.clear();
  deleted_known_ = true;
  deleted_positions_known_ = false;
  modified_ = false;
  // A set order is rebuilt over the new record numbers before the table goes to the top.
  if (order_) build_order();
  go_top();
}

// Opens exclusively for reading and writing, reads the header again and empties the cache for the
// new file.
void Table::reopen_after_replace() {
  file_ = rt::os::File::open_exclusive(path_, rt::os::Mode::ReadWrite);
  h_ = read_header(file_, path_);
  cache_->reset(h_.record_length);
  cache_->clear();
}

// Removes anything past the counted records, leaving one end-of-file byte where record count + 1
// would start; a file already ending in exactly that byte is left alone.
void Table::cut_past_count() {
  require_writable("Cut " + alias_);
  const std::uint64_t end = record_offset(h_.count + 1);
  const std::uint64_t size = file_.size();
  if (size <= end) return;
  if (size == end + 1) {
    char last = 0;
    if (file_.read_at(end, &last, 1) == 1 && last == kEof) return;
  }
  // The end-of-file byte first: a reader that stops at it sees no more than the count from then
  // on, whatever stops the cut.
  file_.write_at(end, &kEof, 1);
  file_.truncate(end + 1);
  file_.flush();
  cache_->clear();
}

// --- temporary order ---

void Table::key_of(const char* record, std::string& key) const {
  // Uses the field set by set_order; all keys of one order have the same length.
  const Field& f = h_.fields[static_cast<std::size_t>(order_field_)];
  const char* p = record + 1 + f.offset;
  switch (f.type) {
    case FieldType::Character:
    case FieldType::Logical:
      key.assign(p, static_cast<std::size_t>(f.width));
      return;
    case FieldType::Date: {
      // Day numbers: the empty date (0) first.
      auto n = static_cast<std::uint32_t>(rt::Date::from_dtos(std::string_view(p, 8)).number());
      key.resize(4);
      for (int i = 0; i < 4; ++i) key[i] = static_cast<char>(n >> (24 - 8 * i));
      return;
    }
    case FieldType::Numeric: {
      // Units at the field's decimals, sign bit flipped, big-endian: bytes sort as values.
      std::uint64_t u = static_cast<std::uint64_t>(number_of(f, p).units()) ^ (1ull << 63);
      key.resize(8);
      for (int i = 0; i < 8; ++i) key[i] = static_cast<char>(u >> (56 - 8 * i));
      return;
    }
  }
}

// Keys are 4 bytes for dates, 8 for numbers and the field's width otherwise. The order reads later
// keys through the record cache, and is installed only once its build succeeds.
void Table::build_order() {
  const Field& f = h_.fields[static_cast<std::size_t>(order_field_)];
  std::size_t key_length = f.type == FieldType::Date      ? 4
                           : f.type == FieldType::Numeric ? 8
                                                          : static_cast<std::size_t>(f.width);
  auto order = std::make_unique<Order>(key_length, [this](std::uint32_t recno, std::string& key) {
    std::string rec(h_.record_length, ' ');
    cache_->read(file_, h_.header_length, h_.count, recno, rec.data());
    key_of(rec.data(), key);
  });
  std::string key;
  order->build(h_.count, [&](const Order::Sink& sink) {
    scan_records([&](std::uint32_t recno, const char* record) {
      key_of(record, key);
      sink(recno, key.data());
    });
  });
  order_ = std::move(order);
  order_position_known_ = false;
  deleted_positions_known_ = false;
}

// Any old order is dropped first; if the build fails the table is left with none.
void Table::set_order(std::string_view field) {
  const Field& f = field_named(field, "Sort by field");
  int index = static_cast<int>(&f - h_.fields.data());
  order_.reset();
  order_field_ = index;
  try {
    build_order();
  } catch (...) {
    order_.reset();
    order_field_ = -1;
    deleted_positions_known_ = false;
    throw;
  }
}

// Positions of deleted records were places in the order, so they are marked stale.
void Table::clear_order() {
  order_.reset();
  order_field_ = -1;
  deleted_positions_known_ = false;
}

// Only an open, writable table marked modified has its header date and count rewritten before the
// flush.
void Table::flush() {
  if (access_ == Access::ReadOnly || !file_.is_open() || !modified_) return;
  write_header_state();
  file_.flush();
  modified_ = false;
}

// Returns what the file's lock reports; a closed table is a failure.
bool Table::lock_file() {
  if (!file_.is_open()) fail("Lock " + alias_, "the table is closed");
  return file_.lock();
}

void Table::unlock_file() {
  if (file_.is_open()) file_.unlock();
}


// ---------------------------------------------------------------------------------------------
// Creating a table

void create_table(const std::string& path, const std::vector<FieldSpec>& fields,
                  std::uint8_t language_driver) {
  // Adds ".dbf" when the file part has no dot, as resolve_table_path does.
  std::string file = path;
  if (file_name_part(path).find('.') == std::string::npos) file += ".dbf";
  auto bad = [&](const std::string& what) {
    return rt::Failure("Create table " + file + ": " + what);
  };
  if (fields.empty()) throw bad("no fields");
  // The header length must fit 16 bits: 32 + 32 * 2046 + 1 = 65505 fits, while 2047 fields would
  // need 65537.
  if (fields.size() > (65535 - 33) / 32) throw bad("too many fields");
  // Example: 3 fields give 32 + 96 + 1 = 129.
  std::uint32_t header_length = 32 + 32 * static_cast<std::uint32_t>(fields.size()) + 1;
  std::uint32_t record_length = 1;
  std::string header(header_length, '\0');
  header[0] = 0x03;
  put_update_date(header.data() + 1);
  header[29] = static_cast<char>(language_driver);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const FieldSpec& s = fields[i];
    // Names are stored in upper case; 1 to 10 characters without a zero byte leave room in the
    // zero-filled 11 bytes for the terminator.
    std::string name = rt::upper_ascii(s.name);
    if (name.empty() || name.size() > 10 || name.find('\0') != std::string::npos)
      throw bad("field name \"" + s.name + "\" must be 1 to 10 characters");
    int width = s.width, decimals = 0;
    char type = static_cast<char>(s.type);
    switch (s.type) {
      case FieldType::Character:
        if (width < 1 || width > 65535) throw bad("field " + name + ": width out of range");
        break;
      case FieldType::Numeric:
        decimals = s.decimals;
        if (width < 1 || width > 20 || decimals < 0 || (decimals > 0 && decimals >= width) ||
            decimals > 15)
          throw bad("field " + name + ": width or decimals out of range");
        break;
      case FieldType::Date: width = 8; break;
      case FieldType::Logical: width = 1; break;
      default: throw bad("field " + name + ": unknown type");
    }
    char* d = header.data() + 32 + 32 * i;
    std::memcpy(d, name.data(), name.size());
    d[11] = type;
    // Character widths above 255 put the high byte in the decimals byte, as read_header expects.
    if (s.type == FieldType::Character) {
      d[16] = static_cast<char>(width & 0xFF);
      d[17] = static_cast<char>(width >> 8);
    } else {
      d[16] = static_cast<char>(width);
      d[17] = static_cast<char>(decimals);
    }
    record_length += static_cast<std::uint32_t>(width);
  }
  // The record length must fit the header's 16-bit field.
  if (record_length > 65535) throw bad("records longer than 65535 bytes");
  put_le16(header.data() + 8, header_length);
  put_le16(header.data() + 10, record_length);
  header[header_length - 1] = 0x0D;
  // The empty table is the header followed by the end-of-file byte, the length zap checks for.
  header.push_back(kEof);
  rt::os::File f = rt::os::File::create_always(file);
  f.write_at(0, header.data(), header.size());
  f.flush();
  f.close();
}

}  // namespace dbf
