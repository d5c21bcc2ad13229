// The about window "WinAbout": the program's name and picture, what it is, its version, the rights
// line and the maker's web address as a link. It leaves the main window usable.
#include "kit/flatbutton.h"
#include "kit/later.h"
#include "kit/image.h"
#include "rt/failure.h"
#include "shell/shell.h"
#include "ui/winfuncs.h"

// The rights line of the about window: a setting of the program.
inline constexpr const char kRightsLine[] = "© ООО «Корвелл-ДВ», 2026";

void PAYABOUT() {
  rt::Proc proc("PAYABOUT");
  // Open already: nothing happens, the window is neither moved nor brought to the front.
  if (kit::find_window("WinAbout")) return;

  const int W = 300, H = 270;
  const kit::Color c1 = ACLR[0], c2 = ACLR[1], c3 = ACLR[2];
  const kit::Color white{255, 255, 255}, grey{96, 96, 96};
  const kit::Font times16{"Times", 16};

  kit::WindowSpec def;
  def.name = "WinAbout";
  def.caption = CNAMEAPP;
  def.kind = kit::WindowKind::Child;
  def.width = W;
  def.height = H;
  def.caption_bar = false;
  def.system_menu = false;
  def.background = c2;
  kit::Window& w = kit::define_window(def);

  auto& title = w.add<kit::Label>(kit::LabelSpec{.name = "LblName", .x = 2, .y = 4, .width = W - 4, .height = 25,
                                                 .text = CNAMEAPP, .font = times16, .fore = white, .back = c3,
                                                 .align = kit::Align::Centre,
                                                 .on_press = [] { MOVEACTIVEWINDOW(); }});
  w.add<kit::Image>(kit::ImageSpec{.name = "QKDV", .x = 20, .y = 45, .resource = "ICO"});
  // One embossed subtitle: grey text over a white copy one pixel to the right and lower.
  const std::string subtitle = "Подготовка и учет платежных поручений";
  w.add<kit::Label>(kit::LabelSpec{.name = "LblName10", .x = 86, .y = 51, .width = W - 80, .height = 50,
                                   .text = subtitle, .font = times16, .fore = white, .back = c2, .wrap = true});
  w.add<kit::Label>(kit::LabelSpec{.name = "LblName11", .x = 85, .y = 50, .width = W - 80, .height = 50,
                                   .text = subtitle, .font = times16, .fore = grey, .transparent = true, .wrap = true});
  w.add<kit::Label>(kit::LabelSpec{.name = "LblVer", .x = 220, .y = 100, .text = "Версия " + CVER, .fore = grey,
                                   .back = c2, .auto_size = true});
  w.add<kit::Label>(kit::LabelSpec{.name = "Lbl1", .x = 10, .y = 130, .width = W - 20, .height = 50,
                                   .text = "Бухгалтерская программа для предприятий различной сферы деятельности",
                                   .back = c2, .align = kit::Align::Centre, .wrap = true});
  w.add<kit::Label>(kit::LabelSpec{.name = "LblCopy", .x = 10, .y = 180, .width = 280, .height = 20,
                                   .text = kRightsLine, .font = kit::Font{"Times", 10}, .fore = grey, .back = c2,
                                   .align = kit::Align::Centre});
  w.add<kit::Label>(kit::LabelSpec{
      .name = "lblWWW", .x = 10, .y = 200, .width = 280, .height = 15, .text = CWWW,
      .font = kit::Font{.name = "Lucida Console", .size = 9, .bold = true, .underline = true}, .fore = grey,
      .back = kit::Color{0, 0, 255}, .align = kit::Align::Centre,
      .on_press = [] { kit::shell_open(nullptr, CWWW); },
      .on_move = [] { SetCursor(LoadCursorW(GetModuleHandleW(nullptr), L"MINIGUI_FINGER")); }});
  w.add<kit::FlatButton>(kit::FlatButtonSpec{.name = "btnClose", .x = 80, .y = 230, .width = 150, .height = 25,
                                             .caption = "Ok", .back = c1, .font = kit::Font{"Arial", 11},
                                             .on_click = [] { kit::window("WinAbout").release(); }});
  LBLBOX(w, "lblW", 1, 1, H - 5, W - 5, 4, {ACLR[2], ACLR[2]});

  w.centre(kit::Centre::ScreenAcrossWorkAreaDown);
  HWND title_hwnd = title.hwnd();
  kit::later([title_hwnd] {
    if (IsWindow(title_hwnd)) SetFocus(title_hwnd);
  });
  w.activate();
}
