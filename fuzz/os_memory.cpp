// The platform interface kept in memory, for the fuzz targets only: files live in a map for the
// life of the process, so a target can write a table and its temporary files for every input
// without touching the disk. Same rules as the real ones: one opener at a time per file, missing
// files and folders fail with rt::Failure. Built in place of os_posix.cpp by fuzz/run_fuzz.sh.
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "rt/failure.h"
#include "rt/os.h"
#include "rt/os_detail.h"
#include "rt/text.h"

namespace rt::os {

namespace {

// Files and open descriptors share each content string through shared_ptr, so a file removed or
// replaced while open stays readable and writable through its descriptor, with no effect on the
// name's new content.
struct Disk {
  std::map<std::string, std::shared_ptr<std::string>> files;  // by normalised path
  struct Open {
    std::string path;
    std::shared_ptr<std::string> data;
    bool writable = false;
  };
  // A descriptor is an index into this vector; close() resets its slot to an empty Open, and
  // open_slot hands out the lowest free index again.
  std::vector<Open> opens;  // by descriptor; an empty path is a free slot
};

Disk& disk() {
  // Never destroyed: handlers that run at exit (a target removing its file) may still use it.
  static Disk* d = new Disk;
  return *d;
}

// Backslashes become slashes and trailing slashes are dropped, keeping a lone "/": "\mem\tmp\"
// becomes "/mem/tmp".
std::string norm(const std::string& path) {
  std::string p = path;
  for (char& c : p)
    if (c == '\\') c = '/';
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

[[noreturn]] void fail(const char* operation, const std::string& path, const char* why) {
  throw Failure(std::string(operation) + " " + path + ": " + why);
}

// Any open of the path counts, shared or exclusive, and the scan is linear over all slots.
bool open_now(const std::string& p) {
  for (const auto& o : disk().opens)
    if (o.path == p) return true;
  return false;
}

// Folders are not stored: besides the fixed roots, a folder exists only while some file key starts
// with folder + "/". lower_bound gives the first key not below that prefix, so "/mem/a" exists
// while "/mem/a/b.dbf" is stored and stops existing with its last file.
bool folder_exists(const std::string& folder) {
  if (folder.empty() || folder == "/" || folder == "/mem" || folder == "/mem/tmp" || folder == ".") return true;
  std::string prefix = folder + "/";
  auto it = disk().files.lower_bound(prefix);
  return it != disk().files.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

// "a.dbf" has parent "." and "/x" has parent "", both of which folder_exists accepts.
std::string parent(const std::string& p) {
  auto slash = p.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : p.substr(0, slash);
}

int open_slot(const std::string& p, std::shared_ptr<std::string> data, bool writable) {
  auto& opens = disk().opens;
  for (std::size_t i = 0; i < opens.size(); ++i)
    if (opens[i].path.empty()) {
      opens[i] = {p, std::move(data), writable};
      return static_cast<int>(i);
    }
  opens.push_back({p, std::move(data), writable});
  return static_cast<int>(opens.size() - 1);
}

// at() throws std::out_of_range for a descriptor outside the vector, -1 included, since it
// converts to a huge index.
Disk::Open& slot(int fd) { return disk().opens.at(static_cast<std::size_t>(fd)); }

}  // namespace

File File::open_exclusive(const std::string& path, Mode mode) {
  std::string p = norm(path);
  auto it = disk().files.find(p);
  if (it == disk().files.end()) fail("Open file", path, "no such file or folder");
  if (open_now(p)) fail("Open file", path, "the file is in use by another process");
  File f;
  f.fd_ = open_slot(p, it->second, mode == Mode::ReadWrite);
  f.path_ = path;
  return f;
}

// No open_now check: shared readers may coexist, but any of them makes a later exclusive open or
// create_always fail.
File File::open_shared(const std::string& path) {
  std::string p = norm(path);
  auto it = disk().files.find(p);
  if (it == disk().files.end()) fail("Open file", path, "no such file or folder");
  File f;
  f.fd_ = open_slot(p, it->second, false);
  f.path_ = path;
  return f;
}

// An existing file is left alone and a default-constructed File is returned rather than a failure.
File File::create_new(const std::string& path) {
  std::string p = norm(path);
  if (!folder_exists(parent(p))) fail("Create file", path, "no such file or folder");
  if (disk().files.count(p)) return File();
  auto data = std::make_shared<std::string>();
  disk().files[p] = data;
  File f;
  f.fd_ = open_slot(p, data, true);
  f.path_ = path;
  return f;
}

// Swaps in a fresh empty string for the name; since open files are refused, no descriptor still
// holds the old content.
File File::create_always(const std::string& path) {
  std::string p = norm(path);
  if (!folder_exists(parent(p))) fail("Create file", path, "no such file or folder");
  if (open_now(p)) fail("Create file", path, "the file is in use by another process");
  auto data = std::make_shared<std::string>();
  disk().files[p] = data;
  File f;
  f.fd_ = open_slot(p, data, true);
  f.path_ = path;
  return f;
}

bool File::is_open() const { return fd_ >= 0; }

// Short read at the end: with 10 bytes, offset 8 and n 5 copy 2 bytes; an offset at or past the
// end gives 0.
std::size_t File::read_at(std::uint64_t offset, void* buffer, std::size_t n) const {
  const std::string& d = *slot(fd_).data;
  if (offset >= d.size()) return 0;
  std::size_t k = std::min<std::size_t>(n, d.size() - static_cast<std::size_t>(offset));
  std::copy_n(d.data() + offset, k, static_cast<char*>(buffer));
  return k;
}

// Writes reaching past 2^31 bytes fail as a full disk. When write_fault returns a count, at most
// that many bytes are written before NoSpace is thrown, so the bytes before the fault stay in the
// file as after a partial write.
void File::write_at(std::uint64_t offset, const void* data, std::size_t n) {
  Disk::Open& o = slot(fd_);
  if (!o.writable) fail("Write file", path_, "access denied");
  if (offset + n > (std::uint64_t(1) << 31))
    throw Failure("Write file " + path_ + ": no space left on the disk", Failure::Cause::NoSpace);
  const std::optional<std::size_t> fault = write_fault(path_, offset, n);
  if (fault && *fault < n) n = *fault;
  std::string& d = *o.data;
  if (n > 0 && d.size() < offset + n) d.resize(static_cast<std::size_t>(offset + n), '\0');
  std::copy_n(static_cast<const char*>(data), n, d.data() + offset);
  if (fault) throw Failure("Write file " + path_ + ": no space left on the disk", Failure::Cause::NoSpace);
}

std::uint64_t File::size() const { return slot(fd_).data->size(); }

// Growing pads with zero bytes, as resize does.
void File::truncate(std::uint64_t size) { slot(fd_).data->resize(static_cast<std::size_t>(size), '\0'); }

void File::flush() {}

// Only a flag: the lock is always granted.
bool File::lock() {
  locked_ = true;
  return true;
}

void File::unlock() { locked_ = false; }

void File::close() {
  locked_ = false;
  if (fd_ >= 0) {
    slot(fd_) = Disk::Open{};
    fd_ = -1;
  }
}

// The content moves under the new name, dropping whatever that name held before.
void replace_file(const std::string& from, const std::string& to) {
  std::string f = norm(from), t = norm(to);
  auto it = disk().files.find(f);
  if (it == disk().files.end()) fail("Replace file", to, "no such file or folder");
  disk().files[t] = it->second;
  disk().files.erase(f);
}

// A missing path is not a failure.
void remove_file(const std::string& path) { disk().files.erase(norm(path)); }

bool exists(const std::string& path) {
  std::string p = norm(path);
  return disk().files.count(p) > 0 || folder_exists(p);
}

bool is_directory(const std::string& path) {
  std::string p = norm(path);
  return disk().files.count(p) == 0 && folder_exists(p);
}

std::string temp_dir() { return "/mem/tmp/"; }

// Only the first name component below the folder is listed, so files in subfolders show as the
// subfolder's name; std::set removes duplicates and sorts the result.
std::vector<std::string> list_dir(const std::string& folder) {
  std::string f = norm(folder.empty() ? std::string(".") : folder);
  if (!folder_exists(f)) fail("List folder", folder, "no such file or folder");
  std::set<std::string> names;
  std::string prefix = f + "/";
  for (auto it = disk().files.lower_bound(prefix); it != disk().files.end(); ++it) {
    if (it->first.compare(0, prefix.size(), prefix) != 0) break;
    std::string rest = it->first.substr(prefix.size());
    names.insert(rest.substr(0, rest.find('/')));
  }
  return {names.begin(), names.end()};
}

char separator() { return '/'; }
// Both slash kinds are accepted, matching norm().
bool is_separator(char c) { return c == '/' || c == '\\'; }

}  // namespace rt::os
