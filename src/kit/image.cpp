#include "kit/image.h"

// GDI+ through its flat functions: the PNG is decoded and drawn once, into a bitmap of the
// control's size.
#include <cstring>

#include <objidl.h>
#include <gdiplus.h>

#include "kit/app.h"
#include "kit/text.h"
#include "kit/window.h"
#include "rt/failure.h"

namespace kit {

namespace {
const wchar_t kClass[] = L"Korvell.Image";

void register_class(WNDPROC proc) {
  static bool done = false;
  if (done) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  wc.lpszClassName = kClass;
  RegisterClassExW(&wc);
  done = true;
}

void start_gdiplus() {
  static bool started = false;
  if (started) return;
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok)
    throw rt::Failure("GDI+ could not be started");
  started = true;  // stays started for the run
}

// The PNG resource as a GDI+ bitmap; the caller disposes of it.
Gdiplus::GpBitmap* load_png(const std::string& name) {
  using namespace Gdiplus::DllExports;
  HMODULE module = GetModuleHandleW(nullptr);
  std::wstring wname = wide(name);
  HRSRC res = FindResourceW(module, wname.c_str(), L"PNG");
  HGLOBAL loaded = res ? LoadResource(module, res) : nullptr;
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  DWORD size = res ? SizeofResource(module, res) : 0;
  if (!bytes || size == 0) throw rt::Failure("Picture resource not found: " + name);
  // GDI+ reads the stream lazily, so the stream keeps a copy of its own.
  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!copy) throw rt::Failure("Out of memory reading picture " + name);
  std::memcpy(GlobalLock(copy), bytes, size);
  GlobalUnlock(copy);
  IStream* stream = nullptr;
  if (FAILED(CreateStreamOnHGlobal(copy, TRUE, &stream))) {
    GlobalFree(copy);
    throw rt::Failure("Cannot read picture " + name);
  }
  Gdiplus::GpBitmap* bmp = nullptr;
  Gdiplus::GpStatus st = GdipCreateBitmapFromStream(stream, &bmp);
  stream->Release();  // the bitmap holds its own reference while it lives
  if (st != Gdiplus::Ok || !bmp) throw rt::Failure("Picture " + name + " is not a readable PNG");
  return bmp;
}
}  // namespace

Image::Image(Window& window, const ImageSpec& def) : Control(window, def.name), spec_(def) {}

Image::~Image() {
  if (bitmap_) DeleteObject(bitmap_);
}

void Image::create() {
  register_class(proc);
  start_gdiplus();
  Gdiplus::GpBitmap* png = load_png(spec_.resource);
  UINT w = 0, h = 0;
  Gdiplus::DllExports::GdipGetImageWidth(png, &w);
  Gdiplus::DllExports::GdipGetImageHeight(png, &h);
  image_w_ = static_cast<int>(w);
  image_h_ = static_cast<int>(h);
  if (spec_.width <= 0) spec_.width = image_w_;
  if (spec_.height <= 0) spec_.height = image_h_;
  create_child(kClass, "", WS_VISIBLE | WS_DISABLED, 0, spec_.x, spec_.y, spec_.width,
                         spec_.height);
  send_to_back();

  // Drawn once at the control's size: each pixel takes the nearest pixel of the PNG, so that
  // one-pixel rules stay sharp; transparent pixels show the background.
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  bitmap_ = CreateCompatibleBitmap(screen, spec_.width, spec_.height);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(mem, bitmap_);
  RECT all{0, 0, spec_.width, spec_.height};
  if (spec_.transparent)
    window().paint_background(mem, all);
  else
    FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  Gdiplus::GpGraphics* g = nullptr;
  using namespace Gdiplus::DllExports;
  if (GdipCreateFromHDC(mem, &g) == Gdiplus::Ok) {
    GdipSetInterpolationMode(g, Gdiplus::InterpolationModeNearestNeighbor);
    GdipSetPixelOffsetMode(g, Gdiplus::PixelOffsetModeHalf);
    GdipDrawImageRectI(g, png, 0, 0, spec_.width, spec_.height);
    GdipDeleteGraphics(g);
  }
  SelectObject(mem, old);
  DeleteDC(mem);
  GdipDisposeImage(png);
}

void Image::send_to_back() {
  SetWindowPos(hwnd(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Image::paint(HDC dc) {
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, bitmap_);
  BitBlt(dc, 0, 0, spec_.width, spec_.height, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
}

void Image::paint_into(HDC dc, POINT origin) {
  int saved = SaveDC(dc);
  OffsetViewportOrgEx(dc, origin.x + col(), origin.y + row(), nullptr);
  IntersectClipRect(dc, 0, 0, width(), height());
  paint(dc);
  RestoreDC(dc, saved);
}

LRESULT CALLBACK Image::proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = static_cast<Image*>(control_from_hwnd(h));
  if (!self) return DefWindowProcW(h, msg, wp, lp);
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      self->paint(dc);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      self->paint(reinterpret_cast<HDC>(wp));
      return 0;
    case WM_NCHITTEST:
      return HTTRANSPARENT;
    default:
      break;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace kit
