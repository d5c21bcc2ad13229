// A Win32 handle closed when its holder goes, for code that calls the W functions of files and
// folders itself (the archives' file work, the resource utilities). Windows only.
#pragma once
#ifdef _WIN32
#include <windows.h>

namespace rt::os {

class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  HANDLE get() const { return h_; }
  bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
  // The handle, for the caller to close; the holder closes nothing any more.
  HANDLE release() {
    HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return h;
  }

 private:
  HANDLE h_;
};

}  // namespace rt::os
#endif
