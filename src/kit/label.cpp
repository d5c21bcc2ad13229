#include "kit/label.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <tuple>

#include "kit/app.h"
#include "kit/window.h"
#include "rt/text.h"

namespace kit {

namespace {
const wchar_t kClass[] = L"Korvell.Label";

// One past the last column of ink that DrawText leaves for a single line of text in a font, drawn
// from column 0 on an off-screen sheet wider than its measure; 0 when nothing is drawn.
LONG draw_ink_right(const std::wstring& text, HFONT font, LONG measured_width, LONG height) {
  const LONG width = measured_width + measured_width / 4 + height * 2;  // room for any overhang and drift
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  HDC dc = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  LONG right = 0;
  if (bmp && bits) {
    HGDIOBJ oldbmp = SelectObject(dc, bmp);
    HGDIOBJ oldfont = SelectObject(dc, font);
    RECT all{0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &all, DT_NOPREFIX | DT_SINGLELINE | DT_LEFT);
    GdiFlush();
    const auto* px = static_cast<const DWORD*>(bits);
    for (LONG x = width - 1; x >= 0 && right == 0; --x)
      for (LONG y = 0; y < height; ++y)
        if ((px[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] &
             0xFFFFFFu) != 0xFFFFFFu) {
          right = x + 1;
          break;
        }
    SelectObject(dc, oldfont);
    SelectObject(dc, oldbmp);
  }
  if (bmp) DeleteObject(bmp);
  DeleteDC(dc);
  return right;
}

// The answers are kept (a few hundred at most), so that a window opened again measures its
// labels' texts without drawing them again.
LONG ink_right(const std::wstring& text, HFONT font, LONG measured_width, LONG height) {
  if (text.empty() || height <= 0) return 0;
  static std::map<std::tuple<std::wstring, HFONT, LONG, LONG>, LONG> measured;
  auto key = std::make_tuple(text, font, measured_width, height);
  if (auto it = measured.find(key); it != measured.end()) return it->second;
  if (measured.size() >= 256) measured.clear();
  const LONG right = draw_ink_right(text, font, measured_width, height);
  measured.emplace(std::move(key), right);
  return right;
}

void register_class(WNDPROC proc) {
  static bool done = false;
  if (done) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  wc.lpszClassName = kClass;
  RegisterClassExW(&wc);
  done = true;
}
}  // namespace

Label::Label(Window& window, const LabelSpec& def)
    : Control(window, def.name), spec_(def), text_(def.text) {
  font_spec_ = def.font;
}

void Label::create() {
  register_class(proc);
  HWND h = create_child(kClass, text_, WS_VISIBLE, 0, spec_.x, spec_.y, spec_.width, spec_.height);
  // A label defined later lies above the controls defined before it.
  SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (spec_.auto_size) fit_to_text();
}

TextSpan text_span(const std::wstring& text, HFONT font) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  RECT r{0, 0, 0, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return TextSpan{static_cast<int>(r.right), static_cast<int>(ink_right(text, font, r.right, r.bottom))};
}

void Label::fit_to_text() {
  HDC dc = GetDC(hwnd());
  HGDIOBJ old = SelectObject(dc, font());
  std::wstring w = rt::to_wide(text_);
  RECT r{0, 0, 0, 0};
  DrawTextW(dc, w.c_str(), static_cast<int>(w.size()), &r, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
  // The measure is the sum of the letters' advances, but the text as drawn may reach past it (under
  // Wine the letters drift a pixel or two along a line; some faces' last letter overhangs its
  // advance): the label is made as wide as the ink the same drawing leaves.
  r.right = std::max<LONG>(r.right, ink_right(w, static_cast<HFONT>(font()), r.right, r.bottom));
  SelectObject(dc, old);
  ReleaseDC(hwnd(), dc);
  SetWindowPos(hwnd(), nullptr, 0, 0, r.right, r.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Label::redraw_area() {
  // Repaints the label's place in the window with everything that overlaps it.
  RECT r = rect_in_window();
  RedrawWindow(window().hwnd(), &r, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void Label::set_text(std::string_view text) {
  redraw_area();
  text_ = std::string(text);
  SetWindowTextW(hwnd(), rt::to_wide(text_).c_str());
  if (spec_.auto_size) fit_to_text();
  redraw_area();
}

void Label::set_font(const Font& f) {
  font_spec_ = f;
  if (spec_.auto_size) fit_to_text();
  redraw_area();
}

void Label::set_fore(Color c) {
  spec_.fore = c;
  redraw_area();
}

void Label::set_back(Color c) {
  spec_.back = c;
  spec_.transparent = false;
  redraw_area();
}

void Label::paint(HDC dc, const RECT& r) {
  if (spec_.transparent) {
    // What lies beneath: the window's background and the controls defined before this label.
    POINT origin{-col(), -row()};
    RECT client{};
    GetClientRect(window().hwnd(), &client);
    OffsetRect(&client, origin.x, origin.y);
    window().paint_background(dc, client);
    const RECT mine = rect_in_window();
    for (Control* c : window().controls()) {
      if (c == this) break;
      if (!c->visible()) continue;
      const RECT theirs = c->rect_in_window();
      RECT overlap{};
      if (IntersectRect(&overlap, &mine, &theirs)) c->paint_into(dc, origin);
    }
  } else {
    FillRect(dc, &r, solid_brush(spec_.back ? *spec_.back : window().background()));
  }
  if (text_.empty()) return;
  std::wstring w = rt::to_wide(text_);
  HGDIOBJ old = SelectObject(dc, font());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, spec_.fore ? colorref(*spec_.fore) : GetSysColor(COLOR_WINDOWTEXT));
  UINT fmt = DT_NOPREFIX;
  fmt |= spec_.align == Align::Centre ? DT_CENTER : spec_.align == Align::Right ? DT_RIGHT : DT_LEFT;
  if (spec_.wrap) {
    fmt |= DT_WORDBREAK;
  } else {
    fmt |= DT_SINGLELINE;
    if (spec_.vcentre) fmt |= DT_VCENTER;
  }
  RECT tr = r;
  DrawTextW(dc, w.c_str(), static_cast<int>(w.size()), &tr, fmt);
  SelectObject(dc, old);
}

void Label::paint_into(HDC dc, POINT origin) {
  int saved = SaveDC(dc);
  POINT old{};
  OffsetViewportOrgEx(dc, origin.x + col(), origin.y + row(), &old);
  RECT r{0, 0, width(), height()};
  IntersectClipRect(dc, 0, 0, r.right, r.bottom);
  paint(dc, r);
  RestoreDC(dc, saved);
}

LRESULT CALLBACK Label::proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = static_cast<Label*>(control_from_hwnd(h));
  if (!self) return DefWindowProcW(h, msg, wp, lp);
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT r{};
      GetClientRect(h, &r);
      // Drawn off screen, then copied, so that a transparent label does not flicker.
      if (HDC sheet = scratch_sheet(std::max<LONG>(r.right, 1), std::max<LONG>(r.bottom, 1))) {
        const int saved = SaveDC(sheet);
        self->paint(sheet, r);
        RestoreDC(sheet, saved);
        BitBlt(dc, 0, 0, r.right, r.bottom, sheet, 0, 0, SRCCOPY);
      } else {
        self->paint(dc, r);
      }
      EndPaint(h, &ps);
      return 0;
    }
    case WM_PRINTCLIENT: {
      RECT r{};
      GetClientRect(h, &r);
      self->paint(reinterpret_cast<HDC>(wp), r);
      return 0;
    }
    case WM_LBUTTONDOWN:
      if (self->spec_.on_press) guarded(self->spec_.on_press);
      return 0;
    case WM_MOUSEMOVE:
      if (self->spec_.on_move) guarded(self->spec_.on_move);
      return 0;
    case WM_SETCURSOR:
      // The move handler may set the pointer (the hand over a link); keep what it set.
      if (self->spec_.on_move) return TRUE;
      break;
    case WM_NCHITTEST:
      return HTCLIENT;
    default:
      break;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace kit
