// A table's temporary ascending order: a file of record numbers in the system's temporary folder,
// sorted by (key, record number). Built by an external merge sort whose memory does not depend on
// the size of the table; kept sorted afterwards by binary search and a shift of the entries.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "rt/os.h"

namespace dbf::detail {

class Order {
 public:
  // Key of one record (fixed length for one order), read through the table's cache.
  using KeyOf = std::function<void(std::uint32_t recno, std::string& key)>;
  // Feeds every record's key, in record order, to the sink.
  using Sink = std::function<void(std::uint32_t recno, const char* key)>;
  using Scan = std::function<void(const Sink& sink)>;

  Order(std::size_t key_length, KeyOf key_of);
  ~Order();  // removes the file
  Order(const Order&) = delete;
  Order& operator=(const Order&) = delete;

  void build(std::uint32_t count, const Scan& scan);

  std::uint32_t size() const { return size_; }
  std::uint32_t recno_at(std::uint32_t position);
  // Position of a record whose key is `key`.
  std::uint32_t position_of(std::uint32_t recno, std::string_view key);
  // A new record (appended); returns its position.
  std::uint32_t insert(std::uint32_t recno, std::string_view key);
  // A record whose key changed from old_key to new_key; returns its new position.
  std::uint32_t move(std::uint32_t recno, std::string_view old_key, std::string_view new_key);
  void clear();

  const std::string& file_name() const { return file_.path(); }

 private:
  // First position whose entry is not less than (key, recno).
  std::uint32_t lower_bound(std::string_view key, std::uint32_t recno, std::uint32_t lo,
                            std::uint32_t hi);
  void write_entry(std::uint32_t position, std::uint32_t recno);
  // Entries [from, to) move one place up (right) or down (left).
  void shift_up(std::uint32_t from, std::uint32_t to);
  void shift_down(std::uint32_t from, std::uint32_t to);
  void drop_cache() { pages_.clear(); }

  struct Page {
    std::uint32_t index;
    std::uint64_t used;
    std::vector<std::uint32_t> entries;
  };
  std::size_t key_length_;
  KeyOf key_of_;
  rt::os::File file_;
  std::uint32_t size_ = 0;
  std::vector<Page> pages_;
  std::uint64_t clock_ = 0;
  std::string scratch_;
};

}  // namespace dbf::detail
