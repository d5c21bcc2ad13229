// What every platform's File does alike: closing on destruction and handing the open file over
// on a move, leaving the source closed.
#include <utility>

#include "rt/os.h"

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

}  // namespace rt::os
