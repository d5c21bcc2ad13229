// The chrome of the program's own dialogs (the message box, the record-input dialog and windows
// made like them): a modal window in the second colour of ACLR with the font Arial 10 and no
// close box, titled either by a system caption bar or, caption-less, by a drawn title strip that
// the user drags and a frame of four labels in the third colour.
//
//   ui::DialogSpec d{.name = "WinMsg", .title = cTitle, .width = W, .height = H, .title_strip = true,
//                    .frame = true};
//   kit::Window& w = ui::define_dialog(d);   // the window and its title strip
//   ... w.add<...>(...) below ui::kTitleStripBottom ...
//   ui::finish_dialog(w, d);                 // the frame, over everything else, at d's size
#pragma once
#include <string>

#include "kit/kit.h"

namespace ui {

struct DialogSpec {
  std::string name;  // the window's name ("WinMsg", "WinInPut"...)
  std::string title;
  int width = 0, height = 0;
  // A system caption bar showing the title (three blanks before it); without it the window is
  // caption-less and its title is the window text only, unless drawn.
  bool caption_bar = false;
  // Caption-less: the title drawn centred in white on the third colour, "lblTit" (0, 2, width x 20),
  // which drags the window, and the line "Line1" (0, 23, width x 1) under it.
  bool title_strip = false;
  // Caption-less: the frame "lblW1" to "lblW4", two pixels thick in the third colour along the
  // window's edges, added by finish_dialog.
  bool frame = false;
};

// Where the controls may start below a drawn title strip.
inline constexpr int kTitleStripBottom = 24;

// Defines the dialog's window (not shown yet) with its title strip.
kit::Window& define_dialog(const DialogSpec& dlg);
// Adds the frame for dlg's width and height (after the other controls, so that it lies above
// them).
void finish_dialog(kit::Window& w, const DialogSpec& dlg);

}  // namespace ui
