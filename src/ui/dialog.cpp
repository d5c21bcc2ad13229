#include "ui/dialog.h"

#include "common/globals.h"
#include "ui/winfuncs.h"

namespace ui {

kit::Window& define_dialog(const DialogSpec& spec) {
  kit::WindowSpec def;
  def.name = spec.name;
  def.kind = kit::WindowKind::Modal;
  def.width = spec.width;
  def.height = spec.height;
  def.background = ACLR[1];
  def.font = kit::Font{"Arial", 10};
  def.caption_bar = spec.caption_bar;
  def.system_menu = false;  // no close box
  def.caption = spec.caption_bar ? "   " + spec.title : spec.title;
  kit::Window& w = kit::define_window(def);
  if (!spec.caption_bar && spec.title_strip) {
    w.add<kit::Label>(kit::LabelSpec{.name = "lblTit", .x = 0, .y = 2, .width = spec.width, .height = 20,
                                     .text = spec.title, .fore = kit::Color{255, 255, 255}, .back = ACLR[2],
                                     .align = kit::Align::Centre, .vcentre = true,
                                     .on_press = [] { MOVEACTIVEWINDOW(); }});
    w.add<kit::Label>(
        kit::LabelSpec{.name = "Line1", .x = 0, .y = 23, .width = spec.width, .height = 1, .back = ACLR[2]});
  }
  return w;
}

void finish_dialog(kit::Window& w, const DialogSpec& spec) {
  if (!spec.caption_bar && spec.frame)
    LBLBOX(w, "lblW", 0, 0, spec.height - 2, spec.width - 2, 2, {ACLR[2], ACLR[2]});
}

}  // namespace ui
