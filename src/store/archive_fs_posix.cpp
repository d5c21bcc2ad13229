// POSIX side of the archives' file work. A file that another process holds under the table
// engine's exclusive lock (flock) counts as held by another program; names starting with "."
// count as hidden, and a file without write permission as read-only, as Wine shows them.
#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "rt/os_detail.h"
#include "store/archive_fs.h"

namespace store::fs {

using rt::os::native;

namespace {

// Turns an errno value into the Russian reason kept in Result::error; a code not listed here gives
// its number, e.g. "системная ошибка 5".
std::string reason(int err) {
  switch (err) {
    case ENOSPC:
    case EDQUOT: return "на диске нет места";
    case EACCES:
    case EPERM:
    case EROFS: return "нет доступа";
    case ENOENT:
    case ENOTDIR: return "папка или файл не найдены";
    case EWOULDBLOCK: return "файл занят другой программой";
    case ENAMETOOLONG: return "слишком длинное имя";
    default: return "системная ошибка " + std::to_string(err);
  }
}

Result failed(int err) { return Result{Outcome::Failed, reason(err)}; }

// The entry's real place, or empty when it cannot be resolved.
std::string real(const std::string& path) {
  // realpath follows every link, so this is the place that is_at compares; an entry that cannot be
  // resolved gives the empty string, which no place matches.
  char buf[PATH_MAX];
  return ::realpath(native(path).c_str(), buf) ? std::string(buf) : std::string();
}

// Makes the entry that names `target` in its folder durable: the folder itself is synced.
void sync_folder_of(const std::string& target) {
  // The folder keeps its trailing slash: "a/b/c" gives "a/b/". With no slash, npos + 1 wraps to 0
  // and the empty result falls back to ".".
  std::string folder = target.substr(0, target.find_last_of('/') + 1);
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

std::string join(const std::string& folder, const std::string& name) {
  // A folder already ending in either separator gets none added: "d/" and "d" both give "d/f" for
  // "f".
  if (folder.empty()) return name;
  char last = folder.back();
  return last == '/' || last == '\\' ? folder + name : folder + "/" + name;
}

Listing list(const std::string& folder) {
  Listing out;
  DIR* d = ::opendir(native(folder).c_str());
  if (!d) {
    out.error = reason(errno);
    return out;
  }
  // When the listed folder itself cannot be resolved, `here` is empty and only real symbolic links
  // are marked as links.
  std::string here = real(folder);
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string path = native(join(folder, name));
    struct stat ls {}, st {};
    // An entry that is gone between readdir and lstat is left out of the listing.
    if (::lstat(path.c_str(), &ls) != 0) continue;
    DirEntry entry;
    entry.name = name;
    bool is_link = S_ISLNK(ls.st_mode);
    bool target = ::stat(path.c_str(), &st) == 0;
    // A link with a live target takes its kind and permissions from the target; a broken link is
    // described by the link itself.
    const struct stat& s = is_link && target ? st : ls;
    entry.folder = S_ISDIR(s.st_mode);
    entry.read_only = (s.st_mode & S_IWUSR) == 0;
    entry.hidden = name[0] == '.';
    // Also a link when its real path is not the folder's real place followed by its name.
    entry.link = is_link || (!here.empty() && real(path) != here + "/" + name);
    out.entries.push_back(std::move(entry));
  }
  ::closedir(d);
  // `ok` is set only once the whole folder has been read.
  out.ok = true;
  return out;
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(native(path).c_str(), &st) == 0;
}

Result make_folder(const std::string& path) {
  if (::mkdir(native(path).c_str(), 0777) == 0) return Result{Outcome::Done, {}};
  if (errno == EEXIST) return Result{Outcome::Exists, {}};
  return failed(errno);
}

Result copy_file(const std::string& from, const std::string& to, bool durable) {
  int in = ::open(native(from).c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return failed(errno);
  // A non-blocking shared lock fails with EWOULDBLOCK only while another holder keeps the
  // exclusive lock; that is Busy, not a failure. Closing `in` gives the lock back.
  if (::flock(in, LOCK_SH | LOCK_NB) != 0) {
    int err = errno;
    ::close(in);
    if (err == EWOULDBLOCK) return Result{Outcome::Busy, reason(err)};
    return failed(err);
  }
  std::string target = native(to);
  // O_EXCL makes an existing `to` a failure, so nothing is ever overwritten; nothing was created
  // here, so nothing is unlinked.
  int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (out < 0) {
    int err = errno;
    ::close(in);
    return failed(err);
  }
  // Every fault after `to` was created goes through here, so no partial copy stays behind.
  auto give_up = [&](int err) {
    ::close(in);
    ::close(out);
    ::unlink(target.c_str());
    return failed(err);
  };
  constexpr std::size_t kChunk = 1 << 20;
  std::unique_ptr<char[]> buffer(new char[kChunk]);
  long long total = 0;
  for (;;) {
    ssize_t got = ::read(in, buffer.get(), kChunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      return give_up(errno);
    }
    if (got == 0) break;
    // write may take only part of the chunk; the rest is written until the whole chunk is out.
    for (ssize_t done = 0; done < got;) {
      ssize_t put = ::write(out, buffer.get() + done, static_cast<std::size_t>(got - done));
      if (put < 0) {
        if (errno == EINTR) continue;
        return give_up(errno);
      }
      done += put;
    }
    total += got;
  }
  struct stat st {};
  if (::fstat(in, &st) != 0) return give_up(errno);
  // The source's size after the last read must equal the bytes copied: 100 read from a file now of
  // 120 bytes fails with EIO.
  if (st.st_size != total) return give_up(EIO);
  if (durable && ::fsync(out) != 0) return give_up(errno);
  ::close(in);
  // close can report a write error held back until now; the copy is then removed.
  if (::close(out) != 0) {
    int err = errno;
    ::unlink(target.c_str());
    return failed(err);
  }
  // Syncing the folder makes the new name itself survive a crash, not only the file's contents.
  if (durable) sync_folder_of(target);
  return Result{Outcome::Done, {}};
}

std::string place_of(const std::string& path) { return real(path); }

std::string place_in(const std::string& folder_place, const std::string& name) {
  // An empty folder place stays empty, so whatever is built from it never passes is_at.
  return folder_place.empty() ? std::string() : folder_place + "/" + name;
}

bool is_at(const std::string& path, const std::string& place) {
  struct stat ls {};
  if (place.empty() || ::lstat(native(path).c_str(), &ls) != 0 || S_ISLNK(ls.st_mode)) return false;
  return real(path) == place;
}

bool remove_file_at(const std::string& path_, const std::string& place) {
  std::string path = native(path_);
  struct stat ls {};
  // Only regular files are deleted; folders, links and devices are left.
  if (::lstat(path.c_str(), &ls) != 0 || !S_ISREG(ls.st_mode)) return false;
  if (!is_at(path, place)) return false;
  if ((ls.st_mode & S_IWUSR) == 0) return false;  // read-only stays, as on Windows
  // A file held under the table engine's lock stays, as a file held open does on Windows.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  // An exclusive non-blocking lock fails while any other process holds a lock of either kind on
  // the file.
  bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  if (held) return false;
  return ::unlink(path.c_str()) == 0;
}

bool remove_folder_at(const std::string& path, const std::string& place) {
  struct stat ls {};
  if (::lstat(native(path).c_str(), &ls) != 0 || !S_ISDIR(ls.st_mode)) return false;
  // rmdir fails on a folder that still holds anything, which gives false.
  return is_at(path, place) && ::rmdir(native(path).c_str()) == 0;
}

Result rename_folder(const std::string& from, const std::string& to) {
  std::string target = native(to);
  // rename() would put a folder in place of an empty one: a name that is taken stays taken.
  if (exists(to)) return Result{Outcome::Exists, {}};
  if (::rename(native(from).c_str(), target.c_str()) != 0) return failed(errno);
  sync_folder_of(target);
  return Result{Outcome::Done, {}};
}

}  // namespace store::fs
#endif
