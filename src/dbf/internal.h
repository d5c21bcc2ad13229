// What the table engine's own files share (table.cpp, order.cpp, workspace.cpp, files.cpp) and
// its users do not see: the byte layout helpers, the header reader, the file helpers and the
// record cache. The public side is dbf/dbf.h.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "dbf/dbf.h"
#include "rt/os.h"

namespace dbf::detail {

// Little-endian numbers of the table header and of the order file's cached pages; big-endian
// record numbers in the order's sort entries (so that bytes compare as numbers).
inline std::uint32_t get_le16(const char* p) {
  auto b = reinterpret_cast<const unsigned char*>(p);
  return b[0] | (std::uint32_t(b[1]) << 8);
}
inline std::uint32_t get_le32(const char* p) {
  auto b = reinterpret_cast<const unsigned char*>(p);
  return b[0] | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) | (std::uint32_t(b[3]) << 24);
}
inline void put_le16(char* p, std::uint32_t v) {
  p[0] = static_cast<char>(v);
  p[1] = static_cast<char>(v >> 8);
}
inline void put_le32(char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>(v >> (8 * i));
}
inline std::uint32_t get_be32(const char* p) {
  auto b = reinterpret_cast<const unsigned char*>(p);
  return (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
}
inline void put_be32(char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>(v >> (8 * (3 - i)));
}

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

// A new file in `folder` (which ends with a separator) under a name not taken yet: the packed
// copy of a table, the file of a temporary order.
rt::os::File create_temp_file(const std::string& folder, const std::string& stem);

// Memory for one sorted run while an order is built (4 MB); returns the earlier value. Tests make
// it small to drive the merge through several passes.
std::size_t set_sort_memory(std::size_t bytes);

// Records read through a few cached pages; writes go to the file at once and into the cache.
class RecordCache {
 public:
  void reset(std::uint32_t record_length);
  void clear() { pages_.clear(); }
  // Reads record recno (1..count) into out.
  void read(const rt::os::File& file, std::uint64_t data_offset, std::uint32_t count, std::uint32_t recno,
            char* out);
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

}  // namespace dbf::detail
