// Path helpers shared by the platform files of rt and of the archives' file work: the
// Windows-1251 <-> UTF-16 converters for the W functions, and the native form of a path.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "rt/os.h"
#include "rt/text.h"

namespace rt::os {

// The answer of the hook of set_write_fault for a write, none when no hook is set.
std::optional<std::size_t> write_fault(const std::string& path, std::uint64_t offset, std::size_t n);
// The answer of the hook of set_step_fault: false when the step is to fail.
bool step_allowed(FileStep step, const std::string& path, std::uint64_t size);

#ifdef _WIN32
// The program's Windows-1251 text as the UTF-16 that the W functions take.
inline std::wstring wide(const std::string& text) { return rt::to_wide(text); }

// A NUL-terminated UTF-16 text from a W function as the program's Windows-1251 text.
inline std::string narrow(const wchar_t* w) { return rt::from_wide(w); }
#else
// A path with "\" separators turned into the "/" that POSIX takes.
inline std::string native(const std::string& path) {
  std::string p = path;
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}
#endif

}  // namespace rt::os
