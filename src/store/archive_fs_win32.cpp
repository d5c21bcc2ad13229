// Win32 side of the archives' file work. Under Wine a Unix symbolic link is listed as a plain
// file or folder without the reparse-point attribute, and deleting it deletes what it points to:
// every entry is therefore also resolved (GetFinalPathNameByHandleW) and compared with the place
// where it is listed.
#ifdef _WIN32
#include <windows.h>

#include <memory>

#include "rt/os_handle.h"
#include "rt/text.h"
#include "store/archive_fs.h"

namespace store::fs {

using rt::os::Handle;

namespace {

std::string reason(DWORD err) {
  switch (err) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return "на диске нет места";
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return "нет доступа";
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return "папка или файл не найдены";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return "файл занят другой программой";
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_NAME: return "слишком длинное или недопустимое имя";
    default: return "системная ошибка " + std::to_string(err);
  }
}

Result failed(DWORD err) { return Result{Outcome::Failed, reason(err)}; }

bool busy(DWORD err) { return err == ERROR_SHARING_VIOLATION || err == ERROR_LOCK_VIOLATION; }

// The final path of an open handle, or empty.
std::wstring final_path(HANDLE h) {
  std::wstring buf(600, L'\0');
  DWORD n = GetFinalPathNameByHandleW(h, buf.data(), static_cast<DWORD>(buf.size()), FILE_NAME_NORMALIZED);
  if (n >= buf.size()) {
    buf.assign(n + 1, L'\0');
    n = GetFinalPathNameByHandleW(h, buf.data(), static_cast<DWORD>(buf.size()), FILE_NAME_NORMALIZED);
  }
  if (n == 0 || n >= buf.size()) return {};
  buf.resize(n);
  return buf;
}

// Opens the entry itself (a link is not followed where Windows can help it), for reading its
// attributes only or with `access` more.
HANDLE open_entry(const std::wstring& path, DWORD access) {
  return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                     nullptr);
}

std::wstring folder_final_path(const std::string& folder) {
  Handle h(open_entry(rt::to_wide(folder), 0));
  return h.ok() ? final_path(h.get()) : std::wstring();
}

// A place is the final path as UTF-8: every character of it kept, whatever the code page.
std::string to_place(const std::wstring& w) {
  if (w.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring from_place(const std::string& place) {
  if (place.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, place.data(), static_cast<int>(place.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, place.data(), static_cast<int>(place.size()), out.data(), n);
  return out;
}

bool same_path(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                              TRUE) == CSTR_EQUAL;
}

// True when the open entry is a reparse point or does not resolve to `expected`.
bool elsewhere(HANDLE h, const std::wstring& expected) {
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag) &&
      (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return true;
  std::wstring real = final_path(h);
  return expected.empty() || real.empty() || !same_path(real, expected);
}

}  // namespace

std::string join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  char last = folder.back();
  return last == '/' || last == '\\' ? folder + name : folder + "\\" + name;
}

Listing list(const std::string& folder) {
  Listing out;
  WIN32_FIND_DATAW fd;
  HANDLE f = FindFirstFileExW(rt::to_wide(join(folder, "*")).c_str(), FindExInfoBasic, &fd,
                              FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (f == INVALID_HANDLE_VALUE) {
    DWORD err = GetLastError();
    if (err == ERROR_FILE_NOT_FOUND) out.ok = true;
    else out.error = reason(err);
    return out;
  }
  std::wstring here = folder_final_path(folder);
  do {
    std::string name = rt::from_wide(fd.cFileName);
    if (name == "." || name == "..") continue;
    DWORD a = fd.dwFileAttributes;
    DirEntry e;
    e.name = name;
    e.folder = (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
    e.read_only = (a & FILE_ATTRIBUTE_READONLY) != 0;
    e.hidden = (a & FILE_ATTRIBUTE_HIDDEN) != 0;
    e.system = (a & FILE_ATTRIBUTE_SYSTEM) != 0;
    e.archive = (a & FILE_ATTRIBUTE_ARCHIVE) != 0;
    e.link = (a & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (!e.link) {
      Handle h(open_entry(rt::to_wide(join(folder, name)), 0));
      if (h.ok()) e.link = elsewhere(h.get(), here.empty() ? here : here + L"\\" + fd.cFileName);
    }
    out.entries.push_back(std::move(e));
  } while (FindNextFileW(f, &fd));
  FindClose(f);
  out.ok = true;
  return out;
}

bool exists(const std::string& path) {
  return GetFileAttributesW(rt::to_wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

Result make_folder(const std::string& path) {
  if (CreateDirectoryW(rt::to_wide(path).c_str(), nullptr)) return Result{Outcome::Done, {}};
  DWORD err = GetLastError();
  if (err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS) return Result{Outcome::Exists, {}};
  return failed(err);
}

Result copy_file(const std::string& from, const std::string& to, bool durable) {
  Handle in(CreateFileW(rt::to_wide(from).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                        FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!in.ok()) {
    DWORD err = GetLastError();
    return busy(err) ? Result{Outcome::Busy, reason(err)} : failed(err);
  }
  std::wstring target = rt::to_wide(to);
  Outcome kind = Outcome::Failed;
  DWORD err = 0;
  {
    Handle out(CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_FLAG_SEQUENTIAL_SCAN,
                           nullptr));
    if (!out.ok()) return failed(GetLastError());
    constexpr DWORD kChunk = 1 << 20;
    std::unique_ptr<char[]> buffer(new char[kChunk]);
    unsigned long long total = 0;
    for (;;) {
      DWORD got = 0;
      if (!ReadFile(in.get(), buffer.get(), kChunk, &got, nullptr)) {
        err = GetLastError();
        if (busy(err)) kind = Outcome::Busy;
        break;
      }
      if (got == 0) {
        LARGE_INTEGER size;
        if (!GetFileSizeEx(in.get(), &size)) err = GetLastError();
        else if (static_cast<unsigned long long>(size.QuadPart) != total) err = ERROR_READ_FAULT;
        else if (durable && !FlushFileBuffers(out.get())) err = GetLastError();
        else kind = Outcome::Done;
        break;
      }
      DWORD put = 0;
      if (!WriteFile(out.get(), buffer.get(), got, &put, nullptr)) {
        err = GetLastError();
        break;
      }
      if (put != got) {
        err = ERROR_DISK_FULL;
        break;
      }
      total += got;
    }
    if (kind == Outcome::Done) {
      HANDLE written = out.release();
      if (!CloseHandle(written)) {
        err = GetLastError();
        kind = Outcome::Failed;
      }
    }
  }
  if (kind == Outcome::Done) return Result{Outcome::Done, {}};
  DeleteFileW(target.c_str());
  return Result{kind, reason(err)};
}

std::string place_of(const std::string& path) {
  // The folder's own links are followed: the data folder may itself lie elsewhere.
  Handle h(CreateFileW(rt::to_wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return h.ok() ? to_place(final_path(h.get())) : std::string();
}

std::string place_in(const std::string& folder_place, const std::string& name) {
  if (folder_place.empty()) return {};
  return folder_place + "\\" + to_place(rt::to_wide(name));
}

bool is_at(const std::string& path, const std::string& place) {
  if (place.empty()) return false;
  Handle h(open_entry(rt::to_wide(path), 0));
  return h.ok() && !elsewhere(h.get(), from_place(place));
}

namespace {

// Marks the entry at `path` for deletion, which happens as the handle closes on return: only a
// file that is not read-only (or, with `folder`, a folder) that really lies at `place`.
bool dispose_at(const std::wstring& path, const std::string& place, bool folder) {
  Handle h(open_entry(path, DELETE | FILE_READ_ATTRIBUTES));
  if (!h.ok()) return false;
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!GetFileInformationByHandleEx(h.get(), FileAttributeTagInfo, &tag, sizeof tag)) return false;
  const bool is_folder = (tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (is_folder != folder) return false;
  if (!folder && (tag.FileAttributes & FILE_ATTRIBUTE_READONLY)) return false;
  if (elsewhere(h.get(), from_place(place))) return false;
  FILE_DISPOSITION_INFO dispose{TRUE};
  return SetFileInformationByHandle(h.get(), FileDispositionInfo, &dispose, sizeof dispose) != 0;
}

}  // namespace

bool remove_file_at(const std::string& path, const std::string& place) {
  return !place.empty() && dispose_at(rt::to_wide(path), place, false);
}

bool remove_folder_at(const std::string& path, const std::string& place) {
  if (place.empty()) return false;
  const std::wstring w = rt::to_wide(path);
  // A folder that still holds anything stays, whatever the disposition said.
  return dispose_at(w, place, true) && GetFileAttributesW(w.c_str()) == INVALID_FILE_ATTRIBUTES;
}

Result rename_folder(const std::string& from, const std::string& to) {
  if (MoveFileExW(rt::to_wide(from).c_str(), rt::to_wide(to).c_str(), MOVEFILE_WRITE_THROUGH))
    return Result{Outcome::Done, {}};
  DWORD err = GetLastError();
  if (err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS) return Result{Outcome::Exists, {}};
  // The folder is there and the new name is not: the name is one the disk does not take.
  if ((err == ERROR_PATH_NOT_FOUND || err == ERROR_FILE_NOT_FOUND) && exists(from)) err = ERROR_INVALID_NAME;
  return failed(err);
}

}  // namespace store::fs
#endif
