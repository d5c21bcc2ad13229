#include "ui/msgmy.h"

#include <algorithm>

#include "kit/flatbutton.h"
#include "kit/later.h"
#include "rt/failure.h"
#include "rt/text.h"
#include "ui/dialog.h"
#include "ui/winfuncs.h"

namespace ui {

MsgLayout msg_layout(const std::string& text, int style) {
  MsgLayout l;
  std::vector<std::string> lines = rt::split_lines(text);
  l.lines = static_cast<int>(lines.size());
  std::size_t longest = 0;
  for (const auto& s : lines) longest = std::max(longest, s.size());
  l.width = std::max(static_cast<int>(8 * longest), 350);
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
  ui::MsgLayout l = ui::msg_layout(cText, style);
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
  for (const std::string& line : rt::split_lines(cText)) {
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

