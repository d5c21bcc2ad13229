// Pictures of windows as the user sees them, for tests: captured pixels and PNG files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kit/win.h"

namespace kit {

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, rows from the top
  std::uint32_t at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
};

// The whole window, frame and menu bar included, as it stands on the screen.
Picture capture(HWND hwnd);
// A PNG file (8-bit RGB, uncompressed deflate blocks). False when the file cannot be written.
bool write_png(const Picture& p, const std::string& path);
bool save_png(HWND hwnd, const std::string& path);

}  // namespace kit
