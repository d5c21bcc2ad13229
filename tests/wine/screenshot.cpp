/*
 * Captures a window's on-screen pixels and writes them as a PNG built by hand, with no compression
 * library. capture forces a repaint, copies the window's screen rectangle into a 32-bit top-down
 * DIB section, and returns the pixels as 0x00RRGGBB. write_png turns a Picture into filter-free
 * RGB rows, wraps them in a zlib stream of stored deflate blocks, and frames that with PNG chunks,
 * each with a CRC. save_png chains the two.
 */
#include "screenshot.h"

#include <cstdio>

#include "rt/text.h"

namespace kit {

Picture capture(HWND hwnd) {
  Picture p;
  RECT r{};
  GetWindowRect(hwnd, &r);
  p.width = r.right - r.left;
  p.height = r.bottom - r.top;
  // A zero or negative size returns the picture with that size and no pixels, before any GDI
  // object is made.
  if (p.width <= 0 || p.height <= 0) return p;
  // Everything pending is painted first, then the window's pixels are read from the screen.
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = p.width;
  // A negative height makes the DIB top-down, so rows come out in the same order as Picture::at
  // expects.
  bi.bmiHeader.biHeight = -p.height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, dib);
  BitBlt(mem, 0, 0, p.width, p.height, screen, r.left, r.top, SRCCOPY);
  // Flushes GDI so the BitBlt has finished writing the DIB before its bits are read.
  GdiFlush();
  p.pixels.assign(static_cast<const std::uint32_t*>(bits),
                  static_cast<const std::uint32_t*>(bits) + static_cast<std::size_t>(p.width) * p.height);
  // Clears the top byte, which the 32-bit DIB leaves undefined, so pixels compare as plain
  // 0x00RRGGBB.
  for (auto& px : p.pixels) px &= 0x00FFFFFF;
  SelectObject(mem, old);
  DeleteObject(dib);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return p;
}

namespace {

// The lookup table is built on the first call and kept in statics; later calls reuse it.
std::uint32_t crc32(const std::uint8_t* data, std::size_t n, std::uint32_t crc = 0) {
  static std::uint32_t table[256];
  static bool ready = false;
  if (!ready) {
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[i] = c;
    }
    ready = true;
  }
  crc = ~crc;
  for (std::size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
  v.push_back(static_cast<std::uint8_t>(x >> 24));
  v.push_back(static_cast<std::uint8_t>(x >> 16));
  v.push_back(static_cast<std::uint8_t>(x >> 8));
  v.push_back(static_cast<std::uint8_t>(x));
}

// The length field counts only the data, while the CRC covers the four type bytes plus the data.
void chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
  put32(out, static_cast<std::uint32_t>(data.size()));
  std::vector<std::uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  put32(out, crc32(body.data(), body.size()));
}

}  // namespace

bool write_png(const Picture& p, const std::string& path) {
  std::vector<std::uint8_t> raw;
  // Each row is one filter byte plus three bytes per pixel: a 100 by 100 picture needs 100 * 301 =
  // 30100 bytes.
  raw.reserve(static_cast<std::size_t>(p.height) * (1 + 3 * static_cast<std::size_t>(p.width)));
  for (int y = 0; y < p.height; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < p.width; ++x) {
      std::uint32_t px = p.at(x, y);
      raw.push_back(static_cast<std::uint8_t>(px >> 16));
      raw.push_back(static_cast<std::uint8_t>(px >> 8));
      raw.push_back(static_cast<std::uint8_t>(px));
    }
  }
  // zlib stream of stored blocks.
  std::vector<std::uint8_t> z{0x78, 0x01};
  std::size_t pos = 0;
  do {
    // Stored blocks hold at most 65535 bytes: 300 by 300 gives 270300 raw bytes, so four full
    // blocks and a last one of 8160. The do-while still writes one empty final block when the
    // picture is empty.
    std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
    bool last = pos + n == raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(static_cast<std::uint8_t>(n));
    z.push_back(static_cast<std::uint8_t>(n >> 8));
    z.push_back(static_cast<std::uint8_t>(~n));
    z.push_back(static_cast<std::uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
             raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
    pos += n;
  } while (pos < raw.size());
  // Adler-32 of the uncompressed rows, which zlib expects big-endian at the end of the stream.
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  put32(z, (b << 16) | a);

  std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<std::uint8_t> ihdr;
  put32(ihdr, static_cast<std::uint32_t>(p.width));
  put32(ihdr, static_cast<std::uint32_t>(p.height));
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  chunk(out, "IHDR", ihdr);
  chunk(out, "IDAT", z);
  chunk(out, "IEND", {});
  FILE* f = _wfopen(rt::to_wide(path).c_str(), L"wb");
  if (!f) return false;
  bool ok = fwrite(out.data(), 1, out.size(), f) == out.size();
  // fclose's result is checked too, so a failed final flush also reports false.
  ok = fclose(f) == 0 && ok;
  return ok;
}

bool save_png(HWND hwnd, const std::string& path) { return write_png(capture(hwnd), path); }

}  // namespace kit
