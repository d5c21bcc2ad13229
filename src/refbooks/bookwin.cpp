/*
 * Builds the modal window that each reference book shares: the tool bar at the top, a white title
 * strip at y 37, the browse from y 60 and, in pick mode, a hint laid over the browse's bottom.
 * show_book defines and activates the window. refresh_book and the pick handler look the window up
 * again by its name, so they act only while it exists. limit_dialog_rows defers its caps to the
 * input dialog's first loop turn, and field_width reads a width from a table's field list.
 */
#include "refbooks/bookwin.h"

#include "dbf/dbf.h"
#include "kit/later.h"
#include "common/globals.h"
#include "ui/inputrec.h"
#include "ui/winfuncs.h"

namespace refbooks {

void show_book(const BookDef& def) {
  kit::WindowSpec wdef;
  wdef.name = def.window;
  wdef.caption = CNAMEAPP;
  wdef.width = def.width;
  wdef.height = def.height;
  wdef.kind = kit::WindowKind::Modal;
  wdef.background = ACLR[1];
  wdef.icon = "MAIN";
  kit::Window& win = kit::define_window(wdef);

  win.add<kit::ToolBar>(kit::ToolBarSpec{.name = "ToolBar_1",
                                         .button_width = 90,
                                         .button_height = 25,
                                         .font = kit::Font{"Arial", 9},
                                         .buttons = def.buttons});
  win.add<kit::Label>(kit::LabelSpec{.name = "lblFon",
                                     .x = 0,
                                     .y = 37,
                                     .width = def.width,
                                     .height = 22,
                                     .text = def.title,
                                     .font = kit::Font{"Arial", 12},
                                     .back = kit::Color{255, 255, 255},
                                     .vcentre = true});
  kit::BrowseSpec brw;
  brw.name = "Brw_1";
  brw.x = 0;
  brw.y = 60;
  // The browse spans the client area, not def.width, which includes the frame.
  brw.width = win.client_width();
  brw.height = def.browse_height;
  brw.alias = def.alias;
  brw.columns = def.columns;
  if (def.pick) {
    // A double-click anywhere in the browse, or Enter on it, picks the current record.
    std::string name = def.window;
    // The handler keeps the window's name and its own copy of on_pick, so it does not depend on
    // def after show_book returns. on_pick runs first, then the window is released if it is still
    // found.
    std::function<void()> pick = [name, on_pick = def.on_pick] {
      if (on_pick) on_pick();
      if (kit::Window* w = kit::find_window(name)) w->release();
    };
    brw.on_double_click = pick;
    brw.on_enter = pick;
  }
  kit::Browse& browse = win.add<kit::Browse>(brw);
  if (def.pick) {
    // The hint lies over the browse's last pixels: it stays above them, readable.
    SetWindowLongPtrW(browse.hwnd(), GWL_STYLE, GetWindowLongPtrW(browse.hwnd(), GWL_STYLE) | WS_CLIPSIBLINGS);
    kit::Label& hint = win.add<kit::Label>(kit::LabelSpec{.name = "lblHint",
                                       .x = 20,
                                       .y = def.height - 50,
                                       .text = "Выбор - Двойной клик",
                                       .font = kit::Font{"Arial", 8},
                                       .transparent = true,
                                       .auto_size = true});
    // Puts the hint first in the z-order without moving, sizing or activating it.
    SetWindowPos(hint.hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  win.centre(kit::Centre::Screen);
  win.activate();
}

void refresh_book(const std::string& window) {
  // Does nothing when the window is closed or has no browse.
  if (kit::Window* w = kit::find_window(window))
    if (kit::Control* b = w->find("Brw_1")) b->refresh();
}

void limit_dialog_rows(std::vector<std::pair<int, int>> limits) {
  // The dialog is built and shown by INPUTREC; this runs at the first turn of its loop.
  kit::later([limits = std::move(limits)] {
    for (auto [row, chars] : limits)
      if (chars > 0) ui::input_dialog::limit_row(row, chars);
  });
}

int field_width(dbf::Table& t, const std::string& field) {
  const dbf::Field* f = t.field(field);
  // 0 when the table has no field of that name.
  return f ? f->width : 0;
}

}  // namespace refbooks
