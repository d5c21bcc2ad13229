// Colours and fonts of windows and controls.
#pragma once
#include <cstdint>
#include <string>

#include "kit/win.h"
#include "rt/color.h"

namespace kit {

// The program's colour type; the kit paints it as a COLORREF.
using Color = rt::Color;
constexpr COLORREF colorref(Color c) { return static_cast<COLORREF>(c.packed()); }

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

// A memory device context with `bitmap` selected into it, made the first time and kept for the
// run, for bitmaps that are themselves kept for the run (the composed pictures, the buttons'
// bitmaps): under Wine a device context costs far more to make than the copy it serves. Null
// when it cannot be made.
HDC kept_bitmap_dc(HBITMAP bitmap);
// A bitmap resource of the program, loaded once and kept for the run; null when there is none.
HBITMAP kept_resource_bitmap(const std::string& name);
// An off-screen sheet in the screen's format of at least width x height pixels, with its device
// context: where a control is drawn before it is copied to the screen. One sheet serves every
// paint (it grows to the largest asked for); a paint leaves the context's state as it found it
// (SaveDC/RestoreDC). Null when it cannot be made.
HDC scratch_sheet(int width, int height);

// Whether visual styles paint the windows (themes on and the program themed).
bool visual_styles_active();

}  // namespace kit
