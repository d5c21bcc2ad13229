/*
 * Reads and writes whole files, through the wide-character Win32 calls on Windows and through the
 * C and C++ standard streams elsewhere. DocumentFile gathers a document's text in a buffer, spills
 * it into a ".tmp" file beside the target, and lets commit() swap that file into place. Any
 * failure, whether at creation, at a write or at the swap, sets a flag. Once the flag is set,
 * later writes do nothing and the temporary file is removed. document_file_name turns typed text
 * into a name that Windows accepts as an ordinary file.
 */
#include "documents/docfile.h"

#include <algorithm>
#include <array>

#include "rt/failure.h"
#include "rt/text.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdio>
#include <fstream>
#include <sstream>
#endif

namespace documents {

#ifdef _WIN32

namespace {
// The path is converted to UTF-16 and each unit is copied into a wstring; this relies on wchar_t
// being 16 bits, as it is on Windows.
std::wstring wide_path(const std::string& path) {
  std::u16string u = rt::to_utf16(path);
  return std::wstring(u.begin(), u.end());
}
}  // namespace

std::string read_file_text(const std::string& path) {
  HANDLE f = CreateFileW(wide_path(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return std::string();
  std::string text;
  LARGE_INTEGER size{};
  // A file whose size cannot be read, or whose size is 0x40000000 bytes (1 GiB) or more, yields
  // the empty text.
  if (GetFileSizeEx(f, &size) && size.QuadPart < 0x40000000) {
    text.resize(static_cast<std::size_t>(size.QuadPart));
    std::size_t done = 0;
    while (done < text.size()) {
      DWORD got = 0;
      // A read error or a read of zero bytes stops the loop early; the size check after the loop
      // then turns the short result into the empty text.
      if (!ReadFile(f, text.data() + done, static_cast<DWORD>(text.size() - done), &got, nullptr) ||
          got == 0)
        break;
      done += got;
    }
    if (done != text.size()) text.clear();
  }
  CloseHandle(f);
  return text;
}

bool write_file_text(const std::string& path, std::string_view text) {
  const std::wstring w = wide_path(path);
  HANDLE f = CreateFileW(w.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < text.size()) {
    DWORD put = 0;
    // Writes go in pieces of at most 1 MiB, so each length fits the DWORD that WriteFile takes.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1u << 20));
    ok = WriteFile(f, text.data() + done, chunk, &put, nullptr) && put == chunk;
    done += put;
  }
  // The handle is closed even after a failed write, and success needs both the writes and the
  // close to succeed.
  ok = CloseHandle(f) && ok;
  if (!ok) DeleteFileW(w.c_str());
  return ok;
}

#else

// A missing file fails the open and gives the empty text; bad() catches an I/O error partway
// through the copy.
std::string read_file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::string();
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) return std::string();
  return s.str();
}

bool write_file_text(const std::string& path, std::string_view text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = std::fclose(f) == 0 && ok;
  // A short write or a failed close removes the partly written file.
  if (!ok) std::remove(path.c_str());
  return ok;
}

#endif

namespace {
// The buffer's size, 256 KiB; it bounds the memory a document takes while it is being written.
constexpr std::size_t kDocumentBuffer = 1 << 18;
}  // namespace

// If the temporary file cannot be created, failed_ is set, every later write is ignored and
// commit() returns false.
DocumentFile::DocumentFile(std::string path) : path_(std::move(path)), temp_(path_ + ".tmp") {
  buffer_.reserve(kDocumentBuffer);
  try {
    file_ = rt::os::File::create_always(temp_);
  } catch (const rt::Failure&) {
    failed_ = true;
  }
}

DocumentFile::~DocumentFile() {
  if (!committed_) discard();
}

void DocumentFile::write(std::string_view text) {
  if (failed_) return;
  // Example: with 200 KiB buffered, a 100 KiB piece would overflow, so the buffer is flushed and
  // the piece is buffered; a 300 KiB piece is written straight to the file at offset written_.
  if (buffer_.size() + text.size() > kDocumentBuffer) {
    flush();
    if (text.size() >= kDocumentBuffer) {  // a long piece goes to the file as it is
      try {
        if (!failed_) file_.write_at(written_, text.data(), text.size());
        written_ += text.size();
      } catch (const rt::Failure&) {
        failed_ = true;
      }
      return;
    }
  }
  buffer_ += text;
}

void DocumentFile::flush() {
  if (failed_ || buffer_.empty()) return;
  try {
    // Each write lands at written_, the running end of the file. The buffer is cleared only after
    // a successful write.
    file_.write_at(written_, buffer_.data(), buffer_.size());
    written_ += buffer_.size();
    buffer_.clear();
  } catch (const rt::Failure&) {
    failed_ = true;
  }
}

// The order matters: the last buffered text is flushed, the file is closed so it can be replaced,
// and only then is the target swapped. A failure at any step discards the temporary file.
bool DocumentFile::commit() {
  flush();
  if (!failed_) {
    try {
      file_.close();
      rt::os::replace_file(temp_, path_);
      committed_ = true;
      return true;
    } catch (const rt::Failure&) {
      failed_ = true;
    }
  }
  discard();
  return false;
}

// Errors from the close or the removal are swallowed, so both the destructor and a failed commit()
// can call this without throwing.
void DocumentFile::discard() {
  try {
    file_.close();
    rt::os::remove_file(temp_);  // a missing one (never created) is no failure
  } catch (const rt::Failure&) {
    // Nothing more can be done about a temporary file that cannot be removed.
  }
}

namespace {
// Trailing blanks are trimmed and the text is upper-cased first. For example, "com3 " matches,
// while "COM0" and "COM10" do not, because only one digit from 1 to 9 is accepted.
bool device_name(std::string_view stem) {
  const std::string s = rt::upper_ascii(rt::rtrim(stem));
  static const std::array<std::string_view, 6> plain = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (std::string_view p : plain)
    if (s == p) return true;
  return s.size() == 4 && (s.starts_with("COM") || s.starts_with("LPT")) && s[3] >= '1' &&
         s[3] <= '9';
}
}  // namespace

std::string document_file_name(std::string_view base, std::string_view extension) {
  std::string name;
  name.reserve(base.size() + extension.size() + 1);
  for (char c : base) {
    const auto u = static_cast<unsigned char>(c);
    const bool bad = u < 32 || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' ||
                     c == '"' || c == '<' || c == '>' || c == '|';
    name += bad ? '_' : c;
  }
  name += extension;
  // The stem is cut at the first dot of the whole name, after the extension is added. For example,
  // base "nul" with ".rtf" gives stem "nul" and the result "nul_.rtf", and base "a.b" gives stem
  // "a".
  const std::size_t dot = name.find('.');
  const std::size_t stem_end = dot == std::string::npos ? name.size() : dot;
  if (!device_name(std::string_view(name).substr(0, stem_end))) return name;
  return name.substr(0, stem_end) + "_" + name.substr(stem_end);
}

}  // namespace documents
