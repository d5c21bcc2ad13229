/*
 * Builds the program's dialog windows in two calls from one DialogSpec: define_dialog before the
 * caller adds its controls, finish_dialog after them.
 */
#include "ui/dialog.h"

#include "common/globals.h"
#include "ui/winfuncs.h"

namespace ui {

kit::Window& define_dialog(const DialogSpec& dlg) {
  kit::WindowSpec def;
  def.name = dlg.name;
  def.kind = kit::WindowKind::Modal;
  def.width = dlg.width;
  def.height = dlg.height;
  def.background = ACLR[1];
  def.font = kit::Font{"Arial", 10};
  def.caption_bar = dlg.caption_bar;
  def.system_menu = false;  // no close box
  def.caption = dlg.caption_bar ? "   " + dlg.title : dlg.title;
  kit::Window& w = kit::define_window(def);
  // The strip is drawn only on a caption-less window; with a caption bar, title_strip is ignored.
  if (!dlg.caption_bar && dlg.title_strip) {
    // Pressing the title label calls MOVEACTIVEWINDOW, so the strip drags the window.
    w.add<kit::Label>(kit::LabelSpec{.name = "lblTit", .x = 0, .y = 2, .width = dlg.width, .height = 20,
                                     .text = dlg.title, .fore = kit::Color{255, 255, 255}, .back = ACLR[2],
                                     .align = kit::Align::Centre, .vcentre = true,
                                     .on_press = [] { MOVEACTIVEWINDOW(); }});
    w.add<kit::Label>(
        kit::LabelSpec{.name = "Line1", .x = 0, .y = 23, .width = dlg.width, .height = 1, .back = ACLR[2]});
  }
  return w;
}

void finish_dialog(kit::Window& w, const DialogSpec& dlg) {
  // Reads dlg's height, so a caller that resizes after define_dialog must set the spec's height
  // first, as INPUTREC does.
  if (!dlg.caption_bar && dlg.frame)
    LBLBOX(w, "lblW", 0, 0, dlg.height - 2, dlg.width - 2, 2, {ACLR[2], ACLR[2]});
}

}  // namespace ui
