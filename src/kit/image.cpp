/*
 * Loads a picture resource through GDI+ into 32-bit ARGB pixels and blends it once over the
 * window's background into a GDI bitmap. That bitmap is painted into an owner-drawn STATIC.
 * Composed pictures and their stretched copies sit in static maps, keyed by resource, type and
 * colour, or by bitmap and size, so later windows reuse them. paint() serves both the control's
 * own draw-item message and paint_into, through which a transparent control above draws the image
 * beneath it.
 */
#include "kit/image.h"

#include <objidl.h>

#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

#include "kit/window.h"
#include "rt/text.h"

namespace kit {

namespace {

bool gdiplus_ready() {
  // A failed start is remembered too, so every later load returns empty without trying again.
  static const bool ready = [] {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    return Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;  // kept for the run
  }();
  return ready;
}

// The resource's pixels as premultiplied-free RGBA rows, or an empty vector.
std::vector<std::uint32_t> load_argb(const std::string& name, const std::string& type, int& w, int& h) {
  w = h = 0;
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC info = FindResourceW(module, rt::to_wide(name).c_str(), rt::to_wide(type).c_str());
  if (!info || !gdiplus_ready()) return {};
  DWORD size = SizeofResource(module, info);
  const void* bytes = LockResource(LoadResource(module, info));
  if (!bytes || size == 0) return {};
  // The bytes are copied into movable global memory because CreateStreamOnHGlobal needs an
  // HGLOBAL. With TRUE the stream frees it on its last Release, so only the failure path frees it
  // by hand.
  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!copy) return {};
  std::memcpy(GlobalLock(copy), bytes, size);
  GlobalUnlock(copy);
  IStream* stream = nullptr;
  if (CreateStreamOnHGlobal(copy, TRUE, &stream) != S_OK) {
    GlobalFree(copy);
    return {};
  }
  std::vector<std::uint32_t> pixels;
  Gdiplus::GpBitmap* bmp = nullptr;
  if (Gdiplus::DllExports::GdipCreateBitmapFromStream(stream, &bmp) == Gdiplus::Ok) {
    UINT bw = 0, bh = 0;
    Gdiplus::DllExports::GdipGetImageWidth(bmp, &bw);
    Gdiplus::DllExports::GdipGetImageHeight(bmp, &bh);
    Gdiplus::GpRect rect(0, 0, static_cast<INT>(bw), static_cast<INT>(bh));
    Gdiplus::BitmapData data{};
    // A zero-sized image yields empty pixels and leaves w and h at 0.
    if (bw > 0 && bh > 0 &&
        Gdiplus::DllExports::GdipBitmapLockBits(bmp, &rect, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB,
                                                &data) == Gdiplus::Ok) {
      pixels.resize(static_cast<std::size_t>(bw) * bh);
      // Rows are copied one at a time because Stride may exceed bw * 4; each row keeps just its bw
      // pixels.
      for (UINT y = 0; y < bh; ++y)
        std::memcpy(&pixels[static_cast<std::size_t>(y) * bw], static_cast<const char*>(data.Scan0) + y * data.Stride,
                    bw * 4);
      Gdiplus::DllExports::GdipBitmapUnlockBits(bmp, &data);
      w = static_cast<int>(bw);
      h = static_cast<int>(bh);
    }
    Gdiplus::DllExports::GdipDisposeImage(bmp);
  }
  stream->Release();
  return pixels;
}

// The pictures composed over a background colour and their copies stretched to a size, kept for
// the run: a few per window that shows one, made the first time it opens.
struct Composed {
  HBITMAP bitmap = nullptr;
  int width = 0, height = 0;
};

Composed composed_picture(const std::string& name, const std::string& type, Color back) {
  static std::map<std::tuple<std::string, std::string, COLORREF>, Composed> made;
  const auto key = std::make_tuple(name, type, colorref(back));
  if (auto it = made.find(key); it != made.end()) return it->second;
  Composed c;
  std::vector<std::uint32_t> argb = load_argb(name, type, c.width, c.height);
  if (!argb.empty()) {
    // The transparent parts show the background.
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = c.width;
    bi.bmiHeader.biHeight = -c.height;  // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    c.bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (c.bitmap) {
      auto* out = static_cast<std::uint32_t*>(bits);
      for (std::size_t i = 0; i < argb.size(); ++i) {
        std::uint32_t p = argb[i];
        // The pixel holds 0xAARRGGBB, and mix rounds to nearest. For example, 0x80FF0000 over
        // white gives a=128, mix(255,255)=255 and mix(0,255)=(32385+127)/255=127, so the result is
        // 0xFF7F7F.
        unsigned a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        auto mix = [a](unsigned fg, unsigned bg) { return (fg * a + bg * (255 - a) + 127) / 255; };
        out[i] = (mix(r, back.r) << 16) | (mix(g, back.g) << 8) | mix(b, back.b);
      }
    }
  }
  // A failed load is cached too, with a null bitmap and size 0 x 0, so the resource is not read
  // again.
  made.emplace(key, c);
  return c;
}

// `picture` stretched to width x height, made with a device context like `dc`.
HBITMAP stretched_picture(HBITMAP picture, int from_w, int from_h, int width, int height, HDC dc) {
  static std::map<std::tuple<HBITMAP, int, int>, HBITMAP> made;
  const auto key = std::make_tuple(picture, width, height);
  // Copies are keyed by source bitmap and target size only; dc merely supplies a compatible
  // format.
  if (auto it = made.find(key); it != made.end()) return it->second;
  HBITMAP out = CreateCompatibleBitmap(dc, width, height);
  HDC to = kept_bitmap_dc(out);
  if (HDC from = kept_bitmap_dc(picture); from && to) {
    // HALFTONE averages source pixels when shrinking and needs the brush origin reset after it is
    // chosen.
    SetStretchBltMode(to, HALFTONE);
    SetBrushOrgEx(to, 0, 0, nullptr);
    StretchBlt(to, 0, 0, width, height, from, 0, 0, from_w, from_h, SRCCOPY);
  }
  made.emplace(key, out);
  return out;
}

}  // namespace

Image::Image(Window& window, const ImageSpec& def) : Control(window, def.name), spec_(def) {}

void Image::create() {
  const Composed c = composed_picture(spec_.resource, spec_.type, window().background());
  bitmap_ = c.bitmap;
  image_w_ = c.width;
  image_h_ = c.height;
  int w = spec_.width, h = spec_.height;
  // Only when both are 0 does the control take the picture's size: width 0 and height 50 keep
  // both.
  if (w == 0 && h == 0) {
    w = image_w_;
    h = image_h_;
  }
  create_child(L"STATIC", "", WS_VISIBLE | SS_OWNERDRAW, 0, spec_.x, spec_.y, w, h);
}

void Image::paint(HDC dc, const RECT& r) {
  // The whole area is filled first, so anything outside the picture, or all of it when none
  // loaded, shows the window's colour.
  FillRect(dc, &r, solid_brush(window().background()));
  if (!bitmap_) return;
  HBITMAP shown = bitmap_;
  int w = image_w_, h = image_h_;
  if (spec_.stretch) {
    // Stretched once to the control's size, so that every paint, also a transparent label's
    // paint of the part under it, shows the same pixels at the same places.
    w = width();
    h = height();
    shown = stretched_picture(bitmap_, image_w_, image_h_, w, h, dc);
  }
  // The copy is clipped to r, so an unstretched picture larger than the control shows only its
  // top-left part.
  if (HDC mem = kept_bitmap_dc(shown))
    BitBlt(dc, r.left, r.top, std::min<int>(w, r.right - r.left), std::min<int>(h, r.bottom - r.top), mem, 0, 0,
           SRCCOPY);
}

void Image::send_to_back() {
  SetWindowPos(hwnd(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

bool Image::on_draw_item(DRAWITEMSTRUCT* dis) {
  paint(dis->hDC, dis->rcItem);
  return true;
}

void Image::paint_into(HDC dc, POINT origin) {
  // The control's place, moved by origin, gives the rectangle painted in dc: origin (-30,-10) and
  // a control at (40,20) sized 50x60 give (10,10)-(60,70).
  RECT r{origin.x + col(), origin.y + row(), origin.x + col() + width(), origin.y + row() + height()};
  paint(dc, r);
}

}  // namespace kit
