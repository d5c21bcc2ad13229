/*
 * Draws and drives an owner-drawn BUTTON. create() makes the child and fetches the optional
 * resource bitmap. The window reflects BN_CLICKED to on_command, which runs on_click through
 * click(). on_draw_item paints the background, frame, bitmap, caption and focus rectangle by hand.
 * The caption lives in the spec, so text() and drawing read it rather than the window text.
 */
#include "kit/flatbutton.h"

#include "kit/window.h"
#include "rt/text.h"

namespace kit {

FlatButton::FlatButton(Window& window, const FlatButtonSpec& def)
    : Control(window, def.name), spec_(def) {
  font_spec_ = def.font;
}

void FlatButton::create() {
  DWORD style = WS_VISIBLE | BS_OWNERDRAW | (spec_.tab_stop ? WS_TABSTOP : 0);
  create_child(L"BUTTON", spec_.caption, style, 0, spec_.x, spec_.y, spec_.width, spec_.height);
  if (!spec_.bitmap.empty()) bitmap_ = kept_resource_bitmap(spec_.bitmap);
}

void FlatButton::set_text(std::string_view text) {
  // Owner drawing reads spec_.caption, so it is updated before the window text and the refresh.
  spec_.caption = std::string(text);
  Control::set_text(text);
  refresh();
}

void FlatButton::click() {
  if (spec_.on_click) spec_.on_click();
}

bool FlatButton::on_command(WORD, WORD code) {
  if (code != BN_CLICKED) return false;
  click();
  return true;
}

bool FlatButton::pretranslate(MSG& msg) {
  // Enter presses the focused button (no button of the program's windows is a default button).
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN && GetFocus() == hwnd()) {
    // Bit 30 of lParam marks an auto-repeated key-down, so holding Enter clicks once. A disabled
    // button swallows Enter without clicking.
    if ((msg.lParam & (1 << 30)) == 0 && IsWindowEnabled(hwnd())) SendMessageW(hwnd(), BM_CLICK, 0, 0);
    return true;
  }
  // A carriage-return character aimed at the button is swallowed as well, so nothing else acts on
  // it.
  if (msg.message == WM_CHAR && msg.wParam == L'\r' && msg.hwnd == hwnd()) return true;
  return false;
}

bool FlatButton::on_draw_item(DRAWITEMSTRUCT* dis) {
  HDC dc = dis->hDC;
  RECT r = dis->rcItem;
  bool pressed = (dis->itemState & ODS_SELECTED) != 0;
  bool disabled = (dis->itemState & ODS_DISABLED) != 0;
  bool focused = (dis->itemState & ODS_FOCUS) != 0;
  Color back = spec_.back ? *spec_.back : window().background();
  FillRect(dc, &r, solid_brush(back));
  if (pressed) {
    DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
  } else {
    HBRUSH frame = GetSysColorBrush(COLOR_BTNSHADOW);
    FrameRect(dc, &r, frame);
  }
  RECT content = r;
  // Shifting the content one pixel down and right while pressed makes the caption and bitmap sink
  // with the sunken edge.
  if (pressed) OffsetRect(&content, 1, 1);

  std::wstring caption = rt::to_wide(spec_.caption);
  HGDIOBJ old_font = SelectObject(dc, font());
  SIZE text_size{};
  GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &text_size);
  int bmp_w = 0, bmp_h = 0, gap = 0;
  if (bitmap_) {
    BITMAP bm{};
    GetObjectW(bitmap_, sizeof bm, &bm);
    bmp_w = bm.bmWidth;
    bmp_h = bm.bmHeight;
    gap = caption.empty() ? 0 : 4;
  }
  int total = bmp_w + gap + static_cast<int>(text_size.cx);
  // Bitmap, gap and caption are centred as one block: content 100 wide, a 16-pixel bitmap, gap 4
  // and a 40-pixel caption give x = left + 20.
  int x = content.left + (content.right - content.left - total) / 2;
  if (HDC mem = kept_bitmap_dc(bitmap_)) {
    COLORREF transparent = GetPixel(mem, 0, 0);
    int y = content.top + (content.bottom - content.top - bmp_h) / 2;
    GdiTransparentBlt(dc, x, y, bmp_w, bmp_h, mem, 0, 0, bmp_w, bmp_h, transparent);
  }
  RECT text_rect = content;
  text_rect.left = x + bmp_w + gap;
  text_rect.right = text_rect.left + text_size.cx + 1;
  SetBkMode(dc, TRANSPARENT);
  COLORREF fore = disabled ? GetSysColor(COLOR_GRAYTEXT)
                           : spec_.fore ? colorref(*spec_.fore) : GetSysColor(COLOR_BTNTEXT);
  SetTextColor(dc, fore);
  DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text_rect,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  SelectObject(dc, old_font);
  // ODS_NOFOCUSRECT is set while the system hides keyboard cues, so the focus rectangle appears
  // only when they are shown.
  if (focused && !(dis->itemState & ODS_NOFOCUSRECT)) {
    RECT f = r;
    InflateRect(&f, -3, -3);
    DrawFocusRect(dc, &f);
  }
  return true;
}

}  // namespace kit
