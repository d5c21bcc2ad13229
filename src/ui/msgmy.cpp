#include "ui/msgmy.h"

#include <algorithm>

#include "kit/flatbutton.h"
#include "kit/app.h"
#include "kit/label.h"
#include "kit/later.h"
#include "kit/style.h"
#include "rt/failure.h"
#include "rt/text.h"
#include "ui/dialog.h"
#include "ui/winfuncs.h"

namespace ui {

MsgLayout msg_layout(const std::string& text, int style, const TextWidth& text_width, int max_width) {
  MsgLayout l;
  std::vector<std::string> lines = rt::split_lines(text);
  std::size_t longest = 0;
  for (const auto& s : lines) longest = std::max(longest, s.size());
  l.width = std::max(static_cast<int>(8 * longest), 350);
  if (text_width) {
    // Letters wider than 8 pixels (capitals, Cyrillic) would otherwise be cut off.
    int widest = 0;
    for (const auto& s : lines) widest = std::max(widest, text_width(s));
    l.width = std::max(l.width, (widest + 2 * kMsgMargin + 1) / 2 * 2);
    if (max_width > 0 && l.width > max_width) l.width = max_width / 2 * 2;
    const int room = l.width - 2 * kMsgMargin;
    for (const auto& s : lines) {
      if (text_width(s) <= room) {
        l.shown.push_back(s);
        continue;
      }
      for (std::string& piece : rt::wrap_to_width(s, room, text_width)) l.shown.push_back(std::move(piece));
    }
  } else {
    l.shown = lines;
  }
  l.lines = static_cast<int>(l.shown.size());
  int text_height = 20 * l.lines;
  int space_below = 40;
  switch (style) {
    case 0: l.text_top = 15; space_below = 70; break;
    case 2: l.text_top = 20; break;
    default: l.text_top = 35; break;
  }
  l.button_row = l.text_top + text_height + 10;
  l.height = l.button_row + space_below;
  return l;
}

}  // namespace ui

int MSGMY(const std::string& cDlgTitle, const std::string& cText,
          const std::optional<std::vector<std::string>>& aButtons, std::optional<int> nStyle) {
  rt::Proc proc("MSGMY");
  int style = nStyle.value_or(1);
  if (style != 0 && style != 2) style = 1;
  // Measured in the box's own font as the label draws it; never wider than the screen.
  HFONT font = kit::font_handle(kit::Font{"Arial", 10});
  ui::TextWidth text_width = [font](std::string_view line) {
    // The label centres a line by DrawText's measure, and under Wine the letters of a long line
    // drift past it: the line needs the measure plus twice that drift to keep its margins.
    kit::TextSpan span = kit::text_span(rt::to_wide(std::string(line)), font);
    return std::max(span.measured, 2 * span.ink - span.measured);
  };
  ui::MsgLayout l = ui::msg_layout(cText, style, text_width, kit::screen_size().width);
  const int W = l.width, H = l.height;
  // Style 0 has the system caption bar, style 1 the drawn title strip and the frame, style 2 the
  // frame only; no close box in any style.
  const ui::DialogSpec chrome{.name = "WinMsg", .title = cDlgTitle, .width = W, .height = H,
                              .caption_bar = style == 0, .title_strip = style == 1, .frame = style != 0};
  kit::Window& w = ui::define_dialog(chrome);

  int result = 2;
  // The text is shown as the lines it was measured by, one under the other: an empty line or a run
  // of line breaks would otherwise draw below the height worked out for the lines and cut off the
  // end of the message.
  std::string shown;
  for (const std::string& line : l.shown) {
    if (!shown.empty()) shown += "\r\n";
    shown += line;
  }
  auto& mess = w.add<kit::Label>(kit::LabelSpec{.name = "lblMess", .x = 0, .y = l.text_top, .width = W,
                                                .height = 20 * l.lines, .text = shown, .transparent = true,
                                                .align = kit::Align::Centre, .wrap = true});
  auto button = [&](const char* name, int x, const std::string& caption, int value) {
    w.add<kit::FlatButton>(kit::FlatButtonSpec{.name = name, .x = x, .y = l.button_row, .width = 120,
                                               .height = 23, .caption = caption, .back = ACLR[0],
                                               .on_click = [value, &result] {
                                                 result = value;
                                                 kit::window("WinMsg").release();
                                               }});
  };
  if (!aButtons) {
    button("But1", W / 2 - 60, "Ok", 2);
  } else if (aButtons->size() == 2) {
    button("But1", W / 2 - 125, (*aButtons)[0], 1);
    button("But2", W / 2 + 5, (*aButtons)[1], 2);
  }
  ui::finish_dialog(w, chrome);

  w.centre(kit::Centre::ScreenAcrossWorkAreaDown);
  // Activation gives the focus to the window itself; the text takes it once the box is up.
  HWND text_hwnd = mess.hwnd();
  kit::later([text_hwnd] {
    if (IsWindow(text_hwnd)) SetFocus(text_hwnd);
  });
  w.activate();
  return result;
}

