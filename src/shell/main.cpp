// Start-up: the settings every part of the program relies on, the single copy, the program-wide
// values, the documents folder, the Insert toggle, the data, the order window's lists and the
// main window.
#include "dbf/dbf.h"
#include "kit/kit.h"
#include "rt/failure.h"
#include "rt/text.h"
#include "shell/shell.h"
#include "store/archive_copy.h"
#include "store/opendata.h"
#include "store/win/archives.h"

namespace {

void insert_toggle_on() {
  if (GetKeyState(VK_INSERT) & 1) return;
  kit::tap_key(VK_INSERT);
}

// The settings every part of the program relies on. Several are built into the layers and need no
// call here: dates are shown and read as dd.mm.yyyy (rt::Date's only format), text compares equal
// when the same after trailing blanks (rt::equal), the code page is Windows-1251, the kit writes no
// error log, menus are owner-drawn and every window without an icon of its own gets "MAIN".
void settings_of_the_run() {
  dbf::workspace().set_hide_deleted(true);
  kit::settings().enter_moves_focus = true;
  // The highlighted row of every browse is its table's current record.
  kit::settings().browse_moves_record = true;
}

// A second copy of this program file stops before anything is opened or created.
void refuse_a_second_copy() {
  if (!kit::another_copy_was_running()) return;
  MessageBoxW(nullptr, L"Program Already Running", L"Stop", MB_OK | MB_ICONSTOP);
  kit::end_run(0);
  throw kit::RunEnded{};
}

void program_wide_values() {
  CNAMEAPP = "Korvell-DV";
  CVER = "3.3";
  CWWW = kMakerWebAddress;
  PATHAPP = kit::program_folder();
  PATHDATA = PATHAPP + "\\DATA\\";
  PATHDOC = PATHAPP + "\\DOCUM\\";
  LPROSHL = false;
  ACLR = {rt::Color{250, 255, 255}, rt::Color{225, 238, 238}, rt::Color{196, 215, 215}};
  ACLRRGB = {ACLR[0], ACLR[0], ACLR[2]};
}

void order_window_lists() {
  AKODOP = {"", "ТП", "ЗД", "БФ", "ТР", "РС", "ОТ", "РТ", "ВУ", "ПР", "АП", "АР", "ИН,", "ТЛ", "ЗТ"};
  AVIDPL = {"", "электронно", "почтой", "телеграфом", "срочно"};
}

}  // namespace

MainWinSize MAINWINSIZE(int nScreenWidth, int nScreenHeight) {
  return MainWinSize{nScreenWidth > 1200 ? 1200 : nScreenWidth, nScreenHeight - 50};
}

void MAIN() {
  rt::Proc proc("MAIN");
  settings_of_the_run();
  refuse_a_second_copy();
  program_wide_values();
  SETMENUTHEMES(ACLRRGB);
  kit::Size screen = kit::screen_size();
  MainWinSize size = MAINWINSIZE(screen.width, screen.height);
  // The documents folder is made when missing; a failure is not reported. "DATA" is never created.
  CreateDirectoryW(rt::to_wide(PATHDOC).c_str(), nullptr);
  insert_toggle_on();
  // A table that cannot be opened ends the run through the error box. What a run that ended
  // while making an archive left goes first, and gives its room back; a pack that found no room
  // is told once.
  store::remove_unfinished_archives(PATHDATA);
  OPENDATA(PATHDATA);
  report_postponed_packs();
  order_window_lists();
  // Its message loop runs until the end of the run.
  MAINWINDOW(size.width, size.height);
}
