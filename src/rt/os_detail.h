// Shared by the platform files of rt and of the archives' file work: the hook of set_write_fault
// and, on POSIX, the native form of a path.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "rt/os.h"

namespace rt::os {

// The answer of the hook of set_write_fault for a write, none when no hook is set.
std::optional<std::size_t> write_fault(const std::string& path, std::uint64_t offset, std::size_t n);
// The answer of the hook of set_step_fault: false when the step is to fail.
bool step_allowed(FileStep step, const std::string& path, std::uint64_t size);

#ifndef _WIN32
// A path with "\" separators turned into the "/" that POSIX takes.
inline std::string native(const std::string& path) {
  std::string p = path;
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}
#endif

}  // namespace rt::os
