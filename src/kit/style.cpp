/*
 * Makes GDI objects for the run and hands out the same ones on later calls: fonts, solid brushes,
 * memory contexts for bitmaps, resource bitmaps and one off-screen sheet. Each function keeps its
 * own function-local static cache, creates on a miss and never frees what it made. font_handle
 * falls back on default_font for a Font with no face name.
 */
#include "kit/style.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <uxtheme.h>

#include "rt/text.h"

namespace kit {

namespace {

// A negative logical height asks for character height: 9 points at 96 dpi gives -MulDiv(9, 96, 72)
// = -12.
int points_to_height(int points) {
  HDC dc = GetDC(nullptr);
  int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  return -MulDiv(points, dpi, 72);
}

}  // namespace

HFONT default_font() {
  static HFONT font = [] {
    NONCLIENTMETRICSW m{};
    m.cbSize = sizeof m;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0);
    LOGFONTW lf = m.lfMessageFont;
    int min_height = points_to_height(9);  // negative: character height
    // Heights are negative, so a larger value is a smaller font: -11 is raised to -12.
    if (lf.lfHeight > min_height) lf.lfHeight = min_height;
    return CreateFontIndirectW(&lf);
  }();
  return font;
}

HFONT font_handle(const Font& f) {
  if (f.is_default()) return default_font();
  static std::map<std::tuple<std::string, int, bool, bool, bool>, HFONT> fonts;
  auto key = std::make_tuple(f.name, f.size, f.bold, f.italic, f.underline);
  auto it = fonts.find(key);
  if (it != fonts.end()) return it->second;
  LOGFONTW lf{};
  // With no face name, the default font's LOGFONT is the base; only size and style are overridden
  // below.
  if (f.name.empty()) {
    GetObjectW(default_font(), sizeof lf, &lf);
  } else {
    std::wstring face = rt::to_wide(f.name);
    wcsncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    lf.lfCharSet = RUSSIAN_CHARSET;
  }
  if (f.size > 0) lf.lfHeight = points_to_height(f.size);
  lf.lfWeight = f.bold ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = f.italic;
  lf.lfUnderline = f.underline;
  lf.lfQuality = DEFAULT_QUALITY;
  HFONT h = CreateFontIndirectW(&lf);
  fonts.emplace(key, h);
  return h;
}

HBRUSH solid_brush(Color c) {
  static std::map<COLORREF, HBRUSH> brushes;
  // Keyed by COLORREF, so two Colors with the same packed value share a brush.
  auto it = brushes.find(colorref(c));
  if (it != brushes.end()) return it->second;
  HBRUSH b = CreateSolidBrush(colorref(c));
  brushes.emplace(colorref(c), b);
  return b;
}

HDC kept_bitmap_dc(HBITMAP bitmap) {
  if (!bitmap) return nullptr;
  static std::map<HBITMAP, HDC> dcs;
  if (auto it = dcs.find(bitmap); it != dcs.end()) return it->second;
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return nullptr;
  // On failure the context is deleted and nothing is cached, so a later call tries again.
  if (!SelectObject(dc, bitmap)) {
    DeleteDC(dc);
    return nullptr;
  }
  dcs.emplace(bitmap, dc);
  return dc;
}

HBITMAP kept_resource_bitmap(const std::string& name) {
  static std::map<std::string, HBITMAP> loaded;
  if (auto it = loaded.find(name); it != loaded.end()) return it->second;
  auto bmp = static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(nullptr), rt::to_wide(name).c_str(), IMAGE_BITMAP, 0,
                                             0, LR_CREATEDIBSECTION));
  // A missing resource caches null too, so it is not looked up again.
  loaded.emplace(name, bmp);
  return bmp;
}

HDC scratch_sheet(int width, int height) {
  static HDC dc = nullptr;
  static HBITMAP sheet = nullptr;
  static int sheet_w = 0, sheet_h = 0;
  if (!dc && !(dc = CreateCompatibleDC(nullptr))) return nullptr;
  // The sheet only grows, each side to the larger of asked and held: 100x50 then 40x80 gives
  // 100x80.
  if (width > sheet_w || height > sheet_h) {
    const int w = std::max(width, sheet_w), h = std::max(height, sheet_h);
    HDC screen = GetDC(nullptr);
    HBITMAP grown = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    if (!grown) return nullptr;
    // The new bitmap is selected before the old one is deleted, so the context never holds a
    // deleted bitmap.
    SelectObject(dc, grown);
    if (sheet) DeleteObject(sheet);
    sheet = grown;
    sheet_w = w;
    sheet_h = h;
  }
  return dc;
}

bool visual_styles_active() { return IsAppThemed() && IsThemeActive(); }

}  // namespace kit
