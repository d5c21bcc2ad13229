/*
 * Builds a flat tool bar from its spec: one button per ToolButtonSpec, command ids counted up from
 * 3000, and a separator after any button that asks for one. ids_ holds the ids in the order of
 * spec_.buttons, so an index into one is an index into the other; on_command, on_notify, layout
 * and the lookups by name all rely on that. The bitmaps go into an image list that the destructor
 * destroys. Tooltip texts are made only when the tool tip asks for them.
 */
#include "kit/toolbar.h"

#include <algorithm>

#include "kit/window.h"
#include "rt/failure.h"
#include "rt/text.h"

namespace kit {

namespace {
constexpr UINT kFirstId = 3000;
}

ToolBar::ToolBar(Window& window, const ToolBarSpec& def) : Control(window, def.name), spec_(def) {
  font_spec_ = def.font;
}

ToolBar::~ToolBar() {
  if (images_) ImageList_Destroy(images_);
}

void ToolBar::create() {
  HWND h = create_child(TOOLBARCLASSNAMEW, "",
                        WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_LIST | TBSTYLE_TOOLTIPS | CCS_TOP |
                            CCS_NODIVIDER,
                        0, 0, 0, 0, 0);
  SendMessageW(h, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  int size = spec_.bitmap_size;
  // The list starts empty and grows by the number of buttons at a time.
  images_ = ImageList_Create(size, size, ILC_COLOR24 | ILC_MASK, 0,
                             static_cast<int>(spec_.buttons.size()));
  HINSTANCE inst = GetModuleHandleW(nullptr);
  std::vector<TBBUTTON> buttons;
  std::vector<std::wstring> texts;
  // Reserved so that push_back never moves the strings: each TBBUTTON points into one of them, and
  // a short string moved to a new buffer would leave that pointer dangling before TB_ADDBUTTONSW
  // reads it.
  texts.reserve(spec_.buttons.size());
  UINT id = kFirstId;
  for (const ToolButtonSpec& b : spec_.buttons) {
    // A button whose bitmap does not load keeps I_IMAGENONE and shows its caption alone.
    int image = I_IMAGENONE;
    if (auto bmp = static_cast<HBITMAP>(LoadImageW(inst, rt::to_wide(b.bitmap).c_str(), IMAGE_BITMAP, size,
                                                   size, LR_CREATEDIBSECTION))) {
      HDC dc = CreateCompatibleDC(nullptr);
      HGDIOBJ old = SelectObject(dc, bmp);
      // The top-left pixel's colour is the mask key: every pixel of that colour is transparent.
      // The bitmap is selected out again before the DC goes.
      COLORREF key = GetPixel(dc, 0, 0);
      SelectObject(dc, old);
      DeleteDC(dc);
      image = ImageList_AddMasked(images_, bmp, key);
      DeleteObject(bmp);
    }
    texts.push_back(rt::to_wide(b.caption));
    TBBUTTON tb{};
    tb.iBitmap = image;
    tb.idCommand = static_cast<int>(id);
    tb.fsState = TBSTATE_ENABLED;
    tb.fsStyle = BTNS_BUTTON | BTNS_SHOWTEXT;
    tb.iString = reinterpret_cast<INT_PTR>(texts.back().c_str());
    buttons.push_back(tb);
    // Only buttons get ids; separators have none, so ids_ stays parallel to spec_.buttons.
    ids_.push_back(id++);
    if (b.separator_after) {
      TBBUTTON sep{};
      sep.fsStyle = BTNS_SEP;
      buttons.push_back(sep);
    }
  }
  SendMessageW(h, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images_));
  SendMessageW(h, TB_SETBITMAPSIZE, 0, MAKELPARAM(size, size));
  SendMessageW(h, TB_ADDBUTTONSW, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
  SendMessageW(h, TB_SETBUTTONWIDTH, 0, MAKELPARAM(spec_.button_width, spec_.button_width));
  // The common control makes a button at least as high as its bitmap and its padding (6 by
  // default); a padding of 1 lets the button keep its height.
  const int pad_y = std::max(0, spec_.button_height - size);
  // With the defaults (height 25, bitmap 24) pad_y is 1; a bitmap taller than the button gives 0.
  // The horizontal padding is 7.
  SendMessageW(h, TB_SETPADDING, 0, MAKELPARAM(7, pad_y));
  SendMessageW(h, TB_SETBUTTONSIZE, 0, MAKELPARAM(spec_.button_width, spec_.button_height));
  SendMessageW(h, TB_AUTOSIZE, 0, 0);
}

// An id of one of the buttons counts as handled even when the button has no action.
bool ToolBar::on_command(WORD id, WORD) {
  for (std::size_t i = 0; i < ids_.size(); ++i) {
    if (ids_[i] == id) {
      if (spec_.buttons[i].action) spec_.buttons[i].action();
      return true;
    }
  }
  return false;
}

bool ToolBar::on_notify(NMHDR* hdr, LRESULT& result) {
  // Only the tool tip's request for text is taken; its idFrom is the button's command id.
  if (hdr->code != TTN_GETDISPINFOW) return false;
  auto* di = reinterpret_cast<NMTTDISPINFOW*>(hdr);
  for (std::size_t i = 0; i < ids_.size(); ++i) {
    if (ids_[i] == hdr->idFrom) {
      // Kept in the member tip_ because the tool tip reads lpszText after this returns; each
      // request overwrites it.
      tip_ = rt::to_wide(spec_.buttons[i].tooltip);
      di->lpszText = tip_.data();
      di->hinst = nullptr;
      result = 0;
      return true;
    }
  }
  return false;
}

// Names match without regard to ASCII case; an unknown name throws rt::Failure, so the callers
// never index with -1.
int ToolBar::index_of(std::string_view button) const {
  for (std::size_t i = 0; i < spec_.buttons.size(); ++i)
    if (rt::iequal_ascii(spec_.buttons[i].name, button)) return static_cast<int>(i);
  throw rt::Failure("Button \"" + std::string(button) + "\" of tool bar \"" + name() +
                    "\" is not defined");
}

RECT ToolBar::button_rect(std::string_view button) const {
  RECT r{};
  SendMessageW(hwnd(), TB_GETRECT, ids_[static_cast<std::size_t>(index_of(button))],
               reinterpret_cast<LPARAM>(&r));
  return r;
}

std::string ToolBar::caption(std::string_view button) const {
  return spec_.buttons[static_cast<std::size_t>(index_of(button))].caption;
}

std::string ToolBar::tooltip(std::string_view button) const {
  // Asks the tool bar's own tool tip machinery, as the user's pointer would.
  UINT id = ids_[static_cast<std::size_t>(index_of(button))];
  NMTTDISPINFOW di{};
  // Builds the notification that the tool tip would send and sends it to the owner window. The
  // tool tip is no control, so the window offers it to every control, and this tool bar's
  // on_notify fills lpszText from tip_. When nobody answers, lpszText stays null and the result is
  // empty.
  di.hdr.hwndFrom = reinterpret_cast<HWND>(SendMessageW(hwnd(), TB_GETTOOLTIPS, 0, 0));
  di.hdr.idFrom = id;
  di.hdr.code = TTN_GETDISPINFOW;
  SendMessageW(window().hwnd(), WM_NOTIFY, id, reinterpret_cast<LPARAM>(&di));
  return di.lpszText ? rt::from_wide(di.lpszText) : std::string();
}

std::vector<std::string> ToolBar::layout() const {
  std::vector<std::string> out;
  int n = static_cast<int>(SendMessageW(hwnd(), TB_BUTTONCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    TBBUTTON b{};
    SendMessageW(hwnd(), TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&b));
    // A separator adds an empty name; a button whose id is not in ids_ adds nothing.
    if (b.fsStyle & BTNS_SEP) {
      out.emplace_back();
      continue;
    }
    for (std::size_t k = 0; k < ids_.size(); ++k)
      if (ids_[k] == static_cast<UINT>(b.idCommand)) out.push_back(spec_.buttons[k].name);
  }
  return out;
}

}  // namespace kit
