// Win32 side of the platform interface: share mode 0 keeps every other opener out; paths are
// converted from Windows-1251 and given to the W functions.
#ifdef _WIN32
#include <windows.h>

#include <cstdio>

#include "rt/failure.h"
#include "rt/os.h"
#include "rt/os_detail.h"
#include "rt/text.h"

namespace rt::os {

namespace {

// Codes not listed become "Windows error N", with the number in decimal.
std::string reason(DWORD err) {
  switch (err) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return "no such file or folder";
    case ERROR_ACCESS_DENIED: return "access denied";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return "the file is in use by another process";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return "no space left on the disk";
    default: {
      char buf[40];
      std::snprintf(buf, sizeof buf, "Windows error %lu", static_cast<unsigned long>(err));
      return buf;
    }
  }
}

// Builds the same message shape as on POSIX. Only the two disk-full codes mark the failure
// NoSpace.
[[noreturn]] void fail(const char* operation, const std::string& path, DWORD err) {
  throw Failure(std::string(operation) + " " + path + ": " + reason(err),
                err == ERROR_DISK_FULL || err == ERROR_HANDLE_DISK_FULL ? Failure::Cause::NoSpace
                                                                         : Failure::Cause::Other);
}

// File keeps its handle as void*, and this casts it back for the Win32 calls.
HANDLE h(void* p) { return static_cast<HANDLE>(p); }

// Calls CreateFileW with the path converted from Windows-1251 by to_wide. The default share mode
// of 0 keeps every other opener out while the handle is open. With allow_exists set, a path that
// already exists returns nullptr instead of throwing; every other failure throws, so a non-null
// result is an open handle.
void* create(const std::string& path, DWORD access, DWORD disposition, const char* operation,
             bool allow_exists, DWORD share = 0 /* no sharing */) {
  HANDLE f = CreateFileW(rt::to_wide(path).c_str(), access, share, nullptr, disposition,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) {
    DWORD err = GetLastError();
    if (allow_exists && (err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS)) return nullptr;
    fail(operation, path, err);
  }
  return f;
}

}  // namespace

File File::open_exclusive(const std::string& path, Mode mode) {
  File f;
  DWORD access = mode == Mode::ReadOnly ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
  // A file already open elsewhere fails here with a sharing violation, reported as "the file is in
  // use by another process".
  f.handle_ = create(path, access, OPEN_EXISTING, "Open file", false);
  f.path_ = path;
  return f;
}

File File::open_shared(const std::string& path) {
  File f;
  // Sharing read and write lets this reader open a file that others have open for writing, but not
  // one held with share mode 0.
  f.handle_ = create(path, GENERIC_READ, OPEN_EXISTING, "Open file", false, FILE_SHARE_READ | FILE_SHARE_WRITE);
  f.path_ = path;
  return f;
}

File File::create_new(const std::string& path) {
  File f;
  f.handle_ = create(path, GENERIC_READ | GENERIC_WRITE, CREATE_NEW, "Create file", true);
  // nullptr from create means the file exists; the File is then returned unopened and without a
  // path.
  if (f.handle_) f.path_ = path;
  return f;
}

File File::create_always(const std::string& path) {
  File f;
  // CREATE_ALWAYS empties an existing file only when the open succeeds, so a file held by another
  // process fails with a sharing violation and is left as it is.
  f.handle_ = create(path, GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS, "Create file", false);
  f.path_ = path;
  return f;
}

bool File::is_open() const { return handle_ != nullptr; }

std::size_t File::read_at(std::uint64_t offset, void* buffer, std::size_t n) const {
  std::size_t done = 0;
  auto* p = static_cast<char*>(buffer);
  while (done < n) {
    // The 64-bit position travels in OVERLAPPED on each call instead of through the handle's file
    // pointer. Example: at = 0x100000010 gives Offset 0x10 and OffsetHigh 1.
    OVERLAPPED ov{};
    std::uint64_t at = offset + done;
    ov.Offset = static_cast<DWORD>(at);
    ov.OffsetHigh = static_cast<DWORD>(at >> 32);
    // Each call asks for at most 0x40000000 bytes so that the count fits a DWORD. A 3 GiB read
    // takes three calls.
    DWORD want = static_cast<DWORD>(n - done > 0x40000000 ? 0x40000000 : n - done), got = 0;
    if (!ReadFile(h(handle_), p + done, want, &got, &ov)) {
      DWORD err = GetLastError();
      // Reading at or past the end reports ERROR_HANDLE_EOF. That ends the loop, and read_at
      // returns what was read so far.
      if (err == ERROR_HANDLE_EOF) break;
      fail("Read file", path_, err);
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

void File::write_at(std::uint64_t offset, const void* data, std::size_t n) {
  std::size_t done = 0;
  const auto* p = static_cast<const char*>(data);
  // Works as on POSIX: a hook answer caps the bytes written, and the write then always fails with
  // ERROR_DISK_FULL, which is NoSpace.
  const std::optional<std::size_t> fault = write_fault(path_, offset, n);
  if (fault && *fault < n) n = *fault;
  while (done < n) {
    OVERLAPPED ov{};
    std::uint64_t at = offset + done;
    ov.Offset = static_cast<DWORD>(at);
    ov.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD want = static_cast<DWORD>(n - done > 0x40000000 ? 0x40000000 : n - done), put = 0;
    if (!WriteFile(h(handle_), p + done, want, &put, &ov)) fail("Write file", path_, GetLastError());
    // A write that reports success with zero bytes is failed; otherwise the loop would never end.
    if (put == 0) fail("Write file", path_, ERROR_WRITE_FAULT);
    done += put;
  }
  if (fault) fail("Write file", path_, ERROR_DISK_FULL);
}

std::uint64_t File::size() const {
  LARGE_INTEGER s;
  if (!GetFileSizeEx(h(handle_), &s)) fail("Size of file", path_, GetLastError());
  return static_cast<std::uint64_t>(s.QuadPart);
}

void File::truncate(std::uint64_t size) {
  // A refused truncate fails with ERROR_DEV_NOT_EXIST, which shows as "Windows error N" and is
  // marked Other.
  if (!step_allowed(FileStep::Truncate, path_, size)) fail("Truncate file", path_, ERROR_DEV_NOT_EXIST);
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(size);
  // SetEndOfFile cuts or extends the file at the file pointer, so the pointer is moved to size
  // first and is left there.
  if (!SetFilePointerEx(h(handle_), at, nullptr, FILE_BEGIN) || !SetEndOfFile(h(handle_)))
    fail("Truncate file", path_, GetLastError());
}

void File::flush() {
  if (!step_allowed(FileStep::Flush, path_, 0)) fail("Flush file", path_, ERROR_DEV_NOT_EXIST);
  if (!FlushFileBuffers(h(handle_))) fail("Flush file", path_, GetLastError());
}

bool File::lock() {
  if (locked_) return true;
  OVERLAPPED ov{};
  // Offset 0 from the zeroed OVERLAPPED and a length of MAXDWORD in both halves cover the whole
  // file. LOCKFILE_FAIL_IMMEDIATELY makes a lock held elsewhere return at once instead of waiting.
  if (!LockFileEx(h(handle_), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                  &ov)) {
    DWORD err = GetLastError();
    // A lock held elsewhere, or a pending lock, is reported as false rather than thrown.
    if (err == ERROR_LOCK_VIOLATION || err == ERROR_IO_PENDING) return false;
    fail("Lock file", path_, err);
  }
  locked_ = true;
  return true;
}

void File::unlock() {
  if (!locked_) return;
  OVERLAPPED ov{};
  // The range matches the one lock took. The result is ignored.
  UnlockFileEx(h(handle_), 0, MAXDWORD, MAXDWORD, &ov);
  locked_ = false;
}

void File::close() {
  locked_ = false;
  // handle_ is null exactly when nothing is open, because create throws instead of ever storing
  // INVALID_HANDLE_VALUE.
  if (handle_) {
    CloseHandle(h(handle_));
    handle_ = nullptr;
  }
}

void replace_file(const std::string& from, const std::string& to) {
  // MOVEFILE_REPLACE_EXISTING overwrites the target. MOVEFILE_WRITE_THROUGH returns only once the
  // move is flushed to disk, which does the job of the POSIX folder sync.
  if (!MoveFileExW(rt::to_wide(from).c_str(), rt::to_wide(to).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    fail("Replace file", to, GetLastError());
}

void remove_file(const std::string& path) {
  if (!DeleteFileW(rt::to_wide(path).c_str())) {
    DWORD err = GetLastError();
    // A missing file or folder is not an error.
    if (err != ERROR_FILE_NOT_FOUND && err != ERROR_PATH_NOT_FOUND) fail("Remove file", path, err);
  }
}

bool exists(const std::string& path) {
  // Also true for folders.
  return GetFileAttributesW(rt::to_wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool is_directory(const std::string& path) {
  DWORD a = GetFileAttributesW(rt::to_wide(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::string temp_dir() {
  wchar_t buf[MAX_PATH + 2];
  // GetTempPathW returns the length without the terminating zero, or the size it needs when the
  // buffer is too small. So 0, or anything above MAX_PATH, falls back to ".\".
  DWORD n = GetTempPathW(MAX_PATH + 1, buf);
  if (n == 0 || n > MAX_PATH) return ".\\";
  std::string d = rt::from_wide(buf);
  // Always ends in a separator, so a file name can be appended directly.
  if (d.empty() || (d.back() != '\\' && d.back() != '/')) d += '\\';
  return d;
}

std::vector<std::string> list_dir(const std::string& folder) {
  std::string pattern = folder.empty() ? std::string(".") : folder;
  // "C:\data" and "C:\data\" both become "C:\data\*", and an empty folder becomes ".\*".
  if (!is_separator(pattern.back())) pattern += '\\';
  pattern += '*';
  WIN32_FIND_DATAW fd;
  HANDLE f = FindFirstFileW(rt::to_wide(pattern).c_str(), &fd);
  std::vector<std::string> names;
  if (f == INVALID_HANDLE_VALUE) {
    DWORD err = GetLastError();
    // A pattern that matches nothing gives an empty list instead of a failure.
    if (err == ERROR_FILE_NOT_FOUND) return names;
    fail("List folder", folder, err);
  }
  do {
    // Names are turned back into Windows-1251, so characters outside the code page come back as
    // '?'.
    std::string n = rt::from_wide(fd.cFileName);
    if (n != "." && n != "..") names.push_back(std::move(n));
  } while (FindNextFileW(f, &fd));
  FindClose(f);
  return names;
}

char separator() { return '\\'; }
bool is_separator(char c) { return c == '/' || c == '\\'; }

}  // namespace rt::os
#endif
