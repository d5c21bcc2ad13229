// The program's one colour type: red, green and blue, each 0 to 255. Portable, so that the
// program-wide colours need no Windows header; the kit turns it into a COLORREF where it paints.
#pragma once
#include <cstdint>

namespace rt {

struct Color {
  std::uint8_t r = 0, g = 0, b = 0;

  // The colour as one number, red + green * 256 + blue * 65536: how the menu colours are given,
  // and the layout of a Windows COLORREF.
  constexpr std::uint32_t packed() const {
    return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b) << 16;
  }
  static constexpr Color from_packed(std::uint32_t v) {
    return Color{static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>((v >> 8) & 0xFF),
                 static_cast<std::uint8_t>((v >> 16) & 0xFF)};
  }
  friend constexpr bool operator==(Color, Color) = default;
};

}  // namespace rt
