// Colours and fonts of windows and controls.
#pragma once
#include <cstdint>
#include <string>

#include "kit/win.h"

namespace kit {

struct Color {
  std::uint8_t r = 0, g = 0, b = 0;
  constexpr COLORREF ref() const { return RGB(r, g, b); }
  // A packed colour as the program writes it: red + green * 256 + blue * 65536.
  static constexpr Color packed(long v) {
    return Color{static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>((v >> 8) & 0xFF),
                 static_cast<std::uint8_t>((v >> 16) & 0xFF)};
  }
  friend constexpr bool operator==(Color, Color) = default;
};

// A font by face name and size in points. An empty name means the kit's default font (the
// system's message font, at no less than 9 points).
struct Font {
  std::string name;
  int size = 0;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool is_default() const { return name.empty() && size == 0; }
};

// Fonts are made once per distinct Font and live for the run.
HFONT font_handle(const Font& f);
HFONT default_font();

// Brushes of solid colours, made once per colour and kept for the run.
HBRUSH solid_brush(Color c);

// Whether visual styles paint the windows (themes on and the program themed).
bool visual_styles_active();

}  // namespace kit
