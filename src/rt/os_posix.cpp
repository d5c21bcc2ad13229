// POSIX side of the platform interface: advisory exclusive locks (flock) stand for Windows'
// share mode 0. Both "/" and "\" separate folders.
#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "rt/failure.h"
#include "rt/os.h"
#include "rt/os_detail.h"

namespace rt::os {

namespace {

// Turns an errno value into the words shown after the path, using strerror for any code not
// listed. EWOULDBLOCK is what the non-blocking flock in open_locked reports when another process
// holds the file.
std::string reason(int err) {
  switch (err) {
    case ENOENT: return "no such file or folder";
    case EACCES:
    case EPERM: return "access denied";
    case EWOULDBLOCK: return "the file is in use by another process";
    case ENOSPC: return "no space left on the disk";
    case EISDIR: return "it is a folder";
    default: return std::strerror(err);
  }
}

// Every failure in this file is thrown as a Failure whose text reads "<operation> <path>:
// <reason>", e.g. "Open file a.dbf: access denied". ENOSPC and EDQUOT mark it NoSpace; any other
// code marks it Other.
[[noreturn]] void fail(const char* operation, const std::string& path, int err) {
  throw Failure(std::string(operation) + " " + path + ": " + reason(err),
                err == ENOSPC || err == EDQUOT ? Failure::Cause::NoSpace : Failure::Cause::Other);
}

// Takes the folder part of a path with "/" separators: "a/b/c" gives "a/b", "/c" gives "/", and a
// bare "c" gives ".".
std::string folder_of(const std::string& p) {
  auto slash = p.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return p.substr(0, slash);
}

// Makes a rename inside the folder last by syncing the folder itself. A folder that cannot be
// opened is skipped without an error, and the fsync result is ignored.
void sync_folder(const std::string& p) {
  int fd = ::open(folder_of(p).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

// Opens the file, then takes a non-blocking exclusive flock. On any failure after the open, the
// descriptor is closed before the throw.
static int open_locked(const std::string& path, int flags, const char* operation) {
  int fd = ::open(native(path).c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) {
    // With O_EXCL, an existing file is not an error: -1 is returned, and create_new hands out a
    // File that is not open.
    if (errno == EEXIST && (flags & O_EXCL)) return -1;
    fail(operation, path, errno);
  }
  struct stat st;
  // POSIX lets a folder be opened read-only, so a folder is caught here and reported as EISDIR.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    fail(operation, path, EISDIR);
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    ::close(fd);
    fail(operation, path, err);
  }
  return fd;
}

File File::open_exclusive(const std::string& path, Mode mode) {
  File f;
  f.fd_ = open_locked(path, mode == Mode::ReadOnly ? O_RDONLY : O_RDWR, "Open file");
  f.path_ = path;
  return f;
}

// Takes no flock, so a file held by open_exclusive in another process can still be read, and this
// opener keeps no one else out.
File File::open_shared(const std::string& path) {
  File f;
  f.fd_ = ::open(native(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (f.fd_ < 0) fail("Open file", path, errno);
  struct stat st;
  if (::fstat(f.fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(f.fd_);
    f.fd_ = -1;
    fail("Open file", path, EISDIR);
  }
  f.path_ = path;
  return f;
}

File File::create_new(const std::string& path) {
  File f;
  f.fd_ = open_locked(path, O_RDWR | O_CREAT | O_EXCL, "Create file");
  // The path is set only when the file was created, so the caller tells "already exists" from
  // success by is_open().
  if (f.fd_ >= 0) f.path_ = path;
  return f;
}

File File::create_always(const std::string& path) {
  File f;
  // Lock before truncating, so that a file held by someone else is left as it is.
  f.fd_ = open_locked(path, O_RDWR | O_CREAT, "Create file");
  f.path_ = path;
  if (::ftruncate(f.fd_, 0) != 0) fail("Create file", path, errno);
  return f;
}

bool File::is_open() const { return fd_ >= 0; }

// Loops over pread until n bytes are read or the end of the file is reached, retrying on EINTR. A
// 10-byte file read at offset 4 with n 16 returns 6.
std::size_t File::read_at(std::uint64_t offset, void* buffer, std::size_t n) const {
  std::size_t done = 0;
  auto* p = static_cast<char*>(buffer);
  while (done < n) {
    ssize_t r = ::pread(fd_, p + done, n - done, static_cast<off_t>(offset + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      fail("Read file", path_, errno);
    }
    if (r == 0) break;
    done += static_cast<std::size_t>(r);
  }
  return done;
}

void File::write_at(std::uint64_t offset, const void* data, std::size_t n) {
  std::size_t done = 0;
  const auto* p = static_cast<const char*>(data);
  // The write hook can shorten a write. With n 100 and an answer of 40, only 40 bytes reach the
  // file and then a NoSpace failure is thrown. Any answer at all, even n or more, ends in that
  // failure once its bytes are written.
  const std::optional<std::size_t> fault = write_fault(path_, offset, n);
  if (fault && *fault < n) n = *fault;
  while (done < n) {
    ssize_t r = ::pwrite(fd_, p + done, n - done, static_cast<off_t>(offset + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      fail("Write file", path_, errno);
    }
    done += static_cast<std::size_t>(r);
  }
  if (fault) fail("Write file", path_, ENOSPC);
}

std::uint64_t File::size() const {
  struct stat st;
  if (::fstat(fd_, &st) != 0) fail("Size of file", path_, errno);
  return static_cast<std::uint64_t>(st.st_size);
}

void File::truncate(std::uint64_t size) {
  // A step hook that refuses the truncate makes it fail with EIO before the file is touched.
  if (!step_allowed(FileStep::Truncate, path_, size)) fail("Truncate file", path_, EIO);
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) fail("Truncate file", path_, errno);
}

void File::flush() {
  // A refused flush fails with EIO without calling fsync.
  if (!step_allowed(FileStep::Flush, path_, 0)) fail("Flush file", path_, EIO);
  if (::fsync(fd_) != 0) fail("Flush file", path_, errno);
}

bool File::lock() {
  if (locked_) return true;
  // A record lock of the whole file (independent of the flock that keeps other openers out); a
  // file opened for reading only can hold only a read lock.
  struct flock l {};
  l.l_type = (::fcntl(fd_, F_GETFL) & O_ACCMODE) == O_RDONLY ? F_RDLCK : F_WRLCK;
  l.l_whence = SEEK_SET;
  l.l_start = 0;
  l.l_len = 0;  // to the end, however long the file grows
  if (::fcntl(fd_, F_SETLK, &l) != 0) {
    // EACCES and EAGAIN mean another process holds a conflicting lock. That is reported as false
    // rather than thrown.
    if (errno == EACCES || errno == EAGAIN) return false;
    fail("Lock file", path_, errno);
  }
  locked_ = true;
  return true;
}

void File::unlock() {
  if (!locked_) return;
  // l_start and l_len, left zero by {}, cover the whole file, the same range lock took. The result
  // of the call is ignored.
  struct flock l {};
  l.l_type = F_UNLCK;
  l.l_whence = SEEK_SET;
  ::fcntl(fd_, F_SETLK, &l);
  locked_ = false;
}

void File::close() {
  // Clearing locked_ first means a closed File never claims a lock. Closing the descriptor drops
  // both the flock and the record lock.
  locked_ = false;
  if (fd_ >= 0) {
    ::close(fd_);  // releases the lock
    fd_ = -1;
  }
}

void replace_file(const std::string& from, const std::string& to) {
  // rename replaces an existing target in one step. The target's folder is then synced so that the
  // new name survives a crash.
  std::string f = native(from), t = native(to);
  if (::rename(f.c_str(), t.c_str()) != 0) fail("Replace file", to, errno);
  sync_folder(t);
}

void remove_file(const std::string& path) {
  // A file that is already gone is not an error.
  if (::unlink(native(path).c_str()) != 0 && errno != ENOENT) fail("Remove file", path, errno);
}

bool exists(const std::string& path) {
  struct stat st;
  return ::stat(native(path).c_str(), &st) == 0;
}

bool is_directory(const std::string& path) {
  struct stat st;
  return ::stat(native(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string temp_dir() {
  const char* t = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp. A trailing "/" is always added, so a file name
  // can be appended directly.
  std::string d = t && *t ? t : "/tmp";
  if (d.back() != '/') d += '/';
  return d;
}

std::vector<std::string> list_dir(const std::string& folder) {
  // An empty folder name lists the current folder. Names come in readdir's order, unsorted and
  // without "." and "..".
  std::string f = native(folder.empty() ? std::string(".") : folder);
  DIR* d = ::opendir(f.c_str());
  if (!d) fail("List folder", folder, errno);
  std::vector<std::string> names;
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(std::move(n));
  }
  ::closedir(d);
  return names;
}

char separator() { return '/'; }
// The backslash counts as a separator here too, matching native(), which turns it into "/".
bool is_separator(char c) { return c == '/' || c == '\\'; }

}  // namespace rt::os
#endif
