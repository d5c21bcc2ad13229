#include "ui/msgmy.h"

#include <algorithm>

#include "kit/flatbutton.h"
#include "kit/later.h"
#include "rt/failure.h"
#include "rt/text.h"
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
  const kit::Color c1 = ACLR[0], c2 = ACLR[1], c3 = ACLR[2];

  kit::WindowSpec def;
  def.name = "WinMsg";
  def.kind = kit::WindowKind::Modal;
  def.width = W;
  def.height = H;
  def.background = c2;
  def.font = kit::Font{"Arial", 10};
  def.caption_bar = style == 0;
  def.system_menu = false;  // no close box in any style
  def.caption = style == 0 ? "   " + cDlgTitle : cDlgTitle;
  kit::Window& w = kit::define_window(def);

  int result = 2;
  if (style == 1) {
    w.add<kit::Label>(kit::LabelSpec{.name = "lblTit", .x = 0, .y = 2, .width = W, .height = 20,
                                     .text = cDlgTitle, .fore = kit::Color{255, 255, 255}, .back = c3,
                                     .align = kit::Align::Centre, .vcentre = true,
                                     .on_press = [] { MOVEACTIVEWINDOW(); }});
    w.add<kit::Label>(kit::LabelSpec{.name = "Line1", .x = 0, .y = 23, .width = W, .height = 1, .back = c3});
  }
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
                                               .height = 23, .caption = caption, .back = c1,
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
  if (style != 0) LBLBOX(w, "lblW", 0, 0, H - 2, W - 2, 2, {ACLR[2], ACLR[2]});

  w.centre(kit::Centre::ScreenAcrossWorkAreaDown);
  // Activation gives the focus to the window itself; the text takes it once the box is up.
  HWND text_hwnd = mess.hwnd();
  kit::later([text_hwnd] {
    if (IsWindow(text_hwnd)) SetFocus(text_hwnd);
  });
  w.activate();
  return result;
}

void NOTREADY() { MSGMY(CNAMEAPP, "Функция пока недоступна.", std::nullopt, 0); }
