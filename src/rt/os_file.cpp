// What every platform's File does alike: closing on destruction and handing the open file over
// on a move, leaving the source closed.
#include <utility>

#include "rt/os.h"
#include "rt/os_detail.h"

namespace rt::os {

File::~File() { close(); }

File::File(File&& other) noexcept { *this = std::move(other); }

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    close();
#ifdef _WIN32
    handle_ = std::exchange(other.handle_, nullptr);
#else
    fd_ = std::exchange(other.fd_, -1);
#endif
    path_ = std::move(other.path_);
    locked_ = std::exchange(other.locked_, false);
  }
  return *this;
}

namespace {
WriteFault& fault_hook() {
  static WriteFault hook;
  return hook;
}
StepFault& step_hook() {
  static StepFault hook;
  return hook;
}
}  // namespace

void set_step_fault(StepFault fault) { step_hook() = std::move(fault); }

bool step_allowed(FileStep step, const std::string& path, std::uint64_t size) {
  const StepFault& hook = step_hook();
  return !hook || hook(step, path, size);
}

void set_write_fault(WriteFault fault) { fault_hook() = std::move(fault); }

std::optional<std::size_t> write_fault(const std::string& path, std::uint64_t offset, std::size_t n) {
  const WriteFault& hook = fault_hook();
  if (!hook) return std::nullopt;
  return hook(path, offset, n);
}

}  // namespace rt::os
