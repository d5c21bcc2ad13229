// Start-up: the settings every part of the program relies on, the single copy, the program-wide
// values, the documents folder, the Insert toggle, the data, the order window's lists and the
// main window.
#include "dbf/dbf.h"
#include "kit/kit.h"
#include "rt/failure.h"
#include "shell/shell.h"
#include "store/archive_copy.h"
#include "store/opendata.h"
#include "store/win/archives.h"

namespace {

void insert_toggle_on() {
  if (GetKeyState(VK_INSERT) & 1) return;
  kit::tap_key(VK_INSERT);
}

}  // namespace

MainWinSize MAINWINSIZE(int nScreenWidth, int nScreenHeight) {
  return MainWinSize{nScreenWidth > 1200 ? 1200 : nScreenWidth, nScreenHeight - 50};
}

void MAIN() {
  rt::Proc proc("MAIN");
  // 1. Dates are shown and read as dd.mm.yyyy: the only date format of rt::Date.
  // 2. Records marked deleted are hidden.
  dbf::workspace().set_hide_deleted(true);
  // 3. The kit writes no error log: a run-time error shows only its box.
  // 4. Text compares equal when the same after trailing blanks are ignored: rt::equal, the one rule.
  // 5. Enter in an input control moves to the next control.
  kit::settings().enter_moves_focus = true;
  // 6. Every browse moves its table's current record with the highlighted row.
  kit::settings().browse_moves_record = true;
  // 7. Every window without an icon of its own gets "MAIN": the kit's default icon.
  // 8. A second copy of this program file stops here, before anything is opened or created.
  if (kit::another_copy_was_running()) {
    MessageBoxW(nullptr, L"Program Already Running", L"Stop", MB_OK | MB_ICONSTOP);
    kit::end_run(0);
    throw kit::RunEnded{};
  }
  // 9. Menus are owner-drawn (the kit's menus always are), in the colours set at step 12.
  // 10. The code page is Windows-1251: the program's text, its order and case pairs.
  // 11. The program-wide values.
  CNAMEAPP = "Korvell-DV";
  CVER = "3.3";
  CWWW = kMakerWebAddress;
  PATHAPP = kit::program_folder();
  PATHDATA = PATHAPP + "\\DATA\\";
  PATHDOC = PATHAPP + "\\DOCUM\\";
  LPROSHL = false;
  ACLR = {rt::Color{250, 255, 255}, rt::Color{225, 238, 238}, rt::Color{196, 215, 215}};
  ACLRRGB = {ACLR[0], ACLR[0], ACLR[2]};
  // 12. The menu colours.
  SETMENUTHEMES(ACLRRGB);
  // 13. The main window's size from the primary screen.
  kit::Size screen = kit::screen_size();
  MainWinSize size = MAINWINSIZE(screen.width, screen.height);
  // 14. The documents folder; a failure is not reported. "DATA" is never created.
  CreateDirectoryW(kit::wide(PATHDOC).c_str(), nullptr);
  // 15. The Insert toggle on for the run.
  insert_toggle_on();
  // 16. The current data; a table that cannot be opened ends the run through the error box. What
  // a run that ended while making an archive left goes first, and gives its room back.
  store::remove_unfinished_archives(PATHDATA);
  OPENDATA(PATHDATA);
  report_postponed_packs();
  // 17. The lists of the order window.
  AKODOP = {"", "ТП", "ЗД", "БФ", "ТР", "РС", "ОТ", "РТ", "ВУ", "ПР", "АП", "АР", "ИН,", "ТЛ", "ЗТ"};
  AVIDPL = {"", "электронно", "почтой", "телеграфом", "срочно"};
  // 18. The main window; its message loop runs until the end of the run.
  MAINWINDOW(size.width, size.height);
}
