// The little of the operating system that the table engine and the data store need: files opened
// exclusively, read and written at an offset, replaced in one step, folder listings, and the clock.
// Paths are the program's Windows-1251 text. On Windows they go to the W functions; natively "/"
// and "\" both separate folders. Every failure throws rt::Failure naming the operation and the file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rt::os {

enum class Mode { ReadWrite, ReadOnly };

// An open file: exclusive (no other process, nor another open of the same file in this process,
// can open it while it is held). Move-only; closing is idempotent.
class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens an existing file exclusively. A missing file or one held by another process fails.
  static File open_exclusive(const std::string& path, Mode mode);
  // Opens an existing file for reading while other programs may read and write it too (a
  // template the user has open in a word processor).
  static File open_shared(const std::string& path);
  // Creates a file that must not exist yet, exclusively, read-write. Returns an unopened File
  // (is_open() false) when the name is taken; other failures throw.
  static File create_new(const std::string& path);
  // Creates or truncates a file, exclusively, read-write.
  static File create_always(const std::string& path);

  bool is_open() const;
  const std::string& path() const { return path_; }

  // Reads up to n bytes at offset; fewer only at the end of the file.
  std::size_t read_at(std::uint64_t offset, void* buffer, std::size_t n) const;
  // Writes all n bytes at offset (handed to the operating system when it returns).
  void write_at(std::uint64_t offset, const void* data, std::size_t n);
  std::uint64_t size() const;
  void truncate(std::uint64_t size);
  // Asks the operating system to put what was written on the disk.
  void flush();
  // A lock on the whole file, for files that other programs share: false at once when another
  // holder has a lock on any part of it. Held until unlock() or until the file is closed.
  bool lock();
  void unlock();  // nothing happens when no lock is held
  bool locked() const { return locked_; }
  void close();

 private:
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
  std::string path_;
  bool locked_ = false;
};

// Replaces `to` by `from` in one step (both in one folder); `to` need not exist. Neither file may
// be open in this process on Windows.
void replace_file(const std::string& from, const std::string& to);
void remove_file(const std::string& path);  // a missing file is no failure
bool exists(const std::string& path);       // a file or a folder
bool is_directory(const std::string& path);
// The system's temporary folder, ending with the separator.
std::string temp_dir();
// Names (without the folder) of the entries of a folder, "." and ".." left out.
std::vector<std::string> list_dir(const std::string& folder);
// For tests: a write made to fail. While a hook is set, it is asked before every File::write_at;
// an answer k lets the first k bytes of that write reach the file (all of them when k >= n) and
// the write then fails as on a full disk. No answer: the write goes ahead. An empty hook: none.
using WriteFault =
    std::function<std::optional<std::size_t>(const std::string& path, std::uint64_t offset, std::size_t n)>;
void set_write_fault(WriteFault fault);
// For tests: the other steps that change a file on its way to the disk. While a hook is set, it
// is asked before every File::truncate (`size` the new length) and File::flush (`size` 0); a
// false answer makes that step fail as on a device that was lost. An empty hook: none.
enum class FileStep { Truncate, Flush };
using StepFault = std::function<bool(FileStep step, const std::string& path, std::uint64_t size)>;
void set_step_fault(StepFault fault);

// The clock: one reading of the local date and time of day.
struct LocalTime {
  int year = 0, month = 0, day = 0;  // month and day from 1
  int ms_of_day = 0;                 // milliseconds since midnight; a leap second counts as the 59th
};
LocalTime local_now();

// The separator of this platform ('\\' on Windows, '/' natively) and the test for one.
char separator();
bool is_separator(char c);

}  // namespace rt::os
