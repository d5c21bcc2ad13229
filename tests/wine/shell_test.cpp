// The program's start-up and main window, driven under Wine: MAIN runs in this process with the
// sample data in a scratch program folder; the end of the run and the shell's "open" verb are
// recorded. The single-instance rule runs two processes of the real program file.
#include <algorithm>
#include <functional>

#include "dbf/dbf.h"
#include "harness.h"
#include "rt/text.h"
#include "shell/shell.h"
#include "store/opendata.h"
#include "tools/sample_data.h"

using kit::script::when_active;
using kit::script::when_box;

namespace {

class ShellTest : public harness::KitTest {
 protected:
  // Order matters here: the base SetUp runs first, then the folder is made and filled, and only
  // then is the hook installed. The hook captures this, so it reads app whenever MAIN asks for its
  // program folder.
  void SetUp() override {
    KitTest::SetUp();
    // Each test gets its own scratch folder, named after the test, so the files one test writes
    // are never seen by another.
    app = harness::scratch_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    CreateDirectoryW(rt::to_wide(app + "\\DATA").c_str(), nullptr);
    // The 6 sample orders are what the register row counts below rely on: 6 at start, 7 after an
    // append, and 6 again after a delete.
    sample::write_data(app + "\\DATA", sample::Options{.banks = 20, .orders = 6});
    kit::set_program_folder_hook([this] { return app; });
  }
  // Tables are closed before the base TearDown, so a test that fails in the middle of a run still
  // leaves no table open.
  void TearDown() override {
    dbf::workspace().close_all();
    KitTest::TearDown();
  }

  // Runs MAIN; `step` runs once the main window is up, then the window is closed by the menu.
  int run_main(const std::function<void(kit::Window&)>& step) {
    // The step is copied into the registered lambda, because the script keeps that lambda until
    // the main window is activated.
    when_active("MainWin", [step](kit::Window& w) {
      step(w);
      // Men81 is chosen after the test's own step, so the main loop ends and kit::run returns
      // MAIN's exit code.
      kit::script::choose_menu(w, "Men81");
    });
    return kit::run(MAIN);
  }

  // app has no trailing backslash; PATHDATA and PATHDOC are checked as app plus "\\DATA\\" and
  // "\\DOCUM\\".
  std::string app;
};

// The register is the main window's browse, and its cells, header texts and widths are all read as
// the window shows them.
kit::Browse& register_of(kit::Window& w) { return w.get<kit::Browse>("brwsp"); }

// The register's rows, column by column, as it shows them.
std::vector<std::string> column(kit::Browse& b, int col) {
  // Browse rows are numbered from 1, so the loop runs up to row_count() inclusive. An empty
  // register gives an empty vector.
  std::vector<std::string> out;
  for (int r = 1; r <= b.row_count(); ++r) out.push_back(b.cell(r, col));
  return out;
}

}  // namespace

TEST_F(ShellTest, StartUpMakesTheDocumentsFolderAndShowsTheMainWindow) {
  ASSERT_FALSE(harness::exists(app + "\\DOCUM"));
  // This is read on the first activation, which proves DOCUM was made before the main window was
  // shown.
  bool docum_before_window = false;
  int code = run_main([&](kit::Window& w) {
    docum_before_window = harness::exists(app + "\\DOCUM");
    // The program-wide values.
    EXPECT_EQ(CNAMEAPP, "Korvell-DV");
    EXPECT_EQ(CVER, "3.3");
    EXPECT_EQ(CWWW, "http://www.korvell-dv.ru");
    EXPECT_EQ(PATHAPP, app);
    EXPECT_EQ(PATHDATA, app + "\\DATA\\");
    EXPECT_EQ(PATHDOC, app + "\\DOCUM\\");
    EXPECT_FALSE(LPROSHL);
    EXPECT_EQ(ACLR, (std::array<rt::Color, 3>{rt::Color{250, 255, 255}, rt::Color{225, 238, 238},
                                               rt::Color{196, 215, 215}}));
    // The menu colours as the packed numbers the menus are given.
    EXPECT_EQ((std::array<std::uint32_t, 3>{ACLRRGB[0].packed(), ACLRRGB[1].packed(), ACLRRGB[2].packed()}),
              (std::array<std::uint32_t, 3>{16777210, 16777210, 14145476}));
    // AKODOP holds 15 entries, of which index 0 is empty and only a few are spot-checked.
    ASSERT_EQ(AKODOP.size(), 15u);
    EXPECT_EQ(AKODOP[0], "");
    EXPECT_EQ(AKODOP[12], "ИН,");
    EXPECT_EQ(AKODOP[14], "ЗТ");
    EXPECT_EQ(AVIDPL, (std::vector<std::string>{"", "электронно", "почтой", "телеграфом", "срочно"}));
    // Settings of the run.
    EXPECT_TRUE(dbf::workspace().hide_deleted());
    EXPECT_TRUE(kit::settings().enter_moves_focus);
    // The low bit of GetKeyState is the toggle state of the key, not whether it is held down.
    EXPECT_TRUE(GetKeyState(VK_INSERT) & 1) << "the Insert toggle is on";
    // The window and what it holds.
    EXPECT_EQ(w.caption(), "Korvell-DV");
    // Together these bits mean the window can be minimised and resized but has no maximise box.
    LONG style = GetWindowLongW(w.hwnd(), GWL_STYLE);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_THICKFRAME);
    // WM_GETICON returns a nonzero handle only when a big icon has been set on the window.
    EXPECT_NE(SendMessageW(w.hwnd(), WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_EQ(w.control("lblTop").text(), "    Реестр платежных поручений");
    EXPECT_EQ(w.control("lblBaza").text(), "( Текущая база )");
    auto& brw = register_of(w);
    EXPECT_EQ(brw.row_count(), 6);
    EXPECT_EQ(brw.highlighted_row(), 1);
    // PLT is the current table and sits on record 1, which matches highlighted row 1.
    EXPECT_EQ(dbf::workspace().current(), dbf::workspace().find("PLT"));
    EXPECT_EQ(dbf::workspace().get("PLT").recno(), 1u);
    const std::vector<std::pair<std::string, int>> headers = {
        {" Номер", 70}, {"Дата", 80}, {"Плательщик", 200}, {"  Получатель", 200}, {"Сумма  ", 100},
        {"Назначение платежа", 500}};
    for (int c = 1; c <= 6; ++c) {
      // headers is indexed from 0 while browse columns start at 1, hence c - 1.
      EXPECT_EQ(brw.header(c), headers[static_cast<std::size_t>(c - 1)].first);
      EXPECT_EQ(brw.column_width(c), headers[static_cast<std::size_t>(c - 1)].second);
    }
    // Row 2 as the table holds it: number, date, parties trimmed, sum with two decimals, and the
    // purpose's line break shown as blanks.
    EXPECT_EQ(brw.cell(2, 1), "2");
    EXPECT_EQ(brw.cell(2, 2), "15.01.2026");
    EXPECT_EQ(brw.cell(2, 5), "48160.50");
    EXPECT_EQ(brw.cell(2, 6).substr(0, 24), "Оплата по счету № 117 от");
    // The purpose's line break must not reach the cell; it is shown as blanks.
    EXPECT_EQ(brw.cell(2, 6).find('\r'), std::string::npos);
    auto& plt = dbf::workspace().get("PLT");
    // The lambda runs at once: it reads record 2's payer and then goes back to record 1, so the
    // current record stays where the window keeps it.
    EXPECT_EQ(brw.cell(2, 3), rt::rtrim([&] {
                plt.go_to(2);
                std::string s = plt.get_text("PAYER_");
                plt.go_to(1);
                return s;
              }()));
    harness::screenshot(w.hwnd(), "main-unsorted");
  });
  EXPECT_EQ(code, 0);
  // ends records each end of a run; one entry with code 0 means exactly one clean end.
  EXPECT_EQ(ends, std::vector<int>{0});
  EXPECT_TRUE(docum_before_window);
  EXPECT_TRUE(dbf::workspace().aliases().empty()) << "every table is closed at the end of the run";
}

TEST_F(ShellTest, AnExistingDocumentsFolderIsKeptAsItIs) {
  CreateDirectoryW(rt::to_wide(app + "\\DOCUM").c_str(), nullptr);
  // CREATE_NEW succeeds here because each test's scratch folder starts without a DOCUM folder.
  HANDLE f = CreateFileW(rt::to_wide(app + "\\DOCUM\\Pay-1.rtf").c_str(), GENERIC_WRITE, 0, nullptr,
                         CREATE_NEW, 0, nullptr);
  DWORD written = 0;
  // The 7 bytes are the length of the literal {\rtf1}.
  WriteFile(f, "{\\rtf1}", 7, &written, nullptr);
  CloseHandle(f);
  int code = run_main([](kit::Window&) {});
  EXPECT_EQ(code, 0);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(
      GetFileAttributesExW(rt::to_wide(app + "\\DOCUM\\Pay-1.rtf").c_str(), GetFileExInfoStandard, &data));
  // A size of 7 shows that start-up neither truncated nor replaced the existing file.
  EXPECT_EQ(data.nFileSizeLow, 7u);
}

TEST_F(ShellTest, AMissingTableEndsTheRunWithTheErrorBoxBeforeAnyWindow) {
  // With shn.dbf gone, OPENDATA fails. The error box comes up before any window of the program
  // exists.
  ASSERT_TRUE(DeleteFileW(rt::to_wide(app + "\\DATA\\shn.dbf").c_str()));
  std::string text;
  std::vector<std::string> windows_at_box;
  // The title is matched exactly. Pressing OK lets MAIN end with code 1.
  when_box("Program Error", [&](HWND box) {
    text = kit::script::box_text(box);
    // This is read while the box is up, so it shows which program windows existed at the failure.
    windows_at_box = kit::window_names();
    kit::script::press_box_button(box, IDOK);
  });
  int code = kit::run(MAIN);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(ends, std::vector<int>{1});
  EXPECT_TRUE(windows_at_box.empty()) << "no window before the data are open";
  // upper_ascii makes the check independent of the case in which the table's name appears in the
  // message.
  EXPECT_NE(rt::upper_ascii(text).find("SHN"), std::string::npos) << harness::utf8(text);
  EXPECT_NE(text.find("OPENDATA"), std::string::npos) << harness::utf8(text);
  EXPECT_NE(text.find("MAIN"), std::string::npos) << harness::utf8(text);
  // DOCUM exists even though the run failed, which proves the folder step comes before the data
  // are opened.
  EXPECT_TRUE(harness::exists(app + "\\DOCUM")) << "DOCUM is made before the data are opened";
  EXPECT_TRUE(dbf::workspace().aliases().empty()) << "the tables opened before are closed";
}

TEST_F(ShellTest, TheMainWindowIsSizedFromTheScreenAndCentredOnTheWorkArea) {
  struct Case {
    int screen_w, screen_h, width, height;
  };
  // In each case the height is the screen height minus 50 and the width is 1200, or the screen
  // width when that is smaller. For example, 1024×768 gives 1024×718.
  const Case cases[] = {{1920, 1080, 1200, 1030}, {1280, 1024, 1200, 974}, {1200, 900, 1200, 850},
                        {1024, 768, 1024, 718}};
  // With visual styles the register loses 8 more pixels of height.
  const int styles = kit::visual_styles_active() ? 8 : 0;
  for (const Case& c : cases) {
    // SCOPED_TRACE labels any failure with the screen width of the case being checked.
    SCOPED_TRACE(c.screen_w);
    EXPECT_EQ(MAINWINSIZE(c.screen_w, c.screen_h).width, c.width);
    EXPECT_EQ(MAINWINSIZE(c.screen_w, c.screen_h).height, c.height);
    // The hooks replace the real screen size and work area, so MAIN lays the window out for the
    // case's screen.
    kit::set_screen_hook([c] { return kit::Size{c.screen_w, c.screen_h}; });
    // A task bar of 40 pixels at the bottom.
    kit::set_work_area_hook([c] { return RECT{0, 0, c.screen_w, c.screen_h - 40}; });
    // Each iteration runs MAIN again, so the previous run's end code is cleared first.
    ends.clear();
    // Each call registers a new MainWin step; the earlier ones have already run, one per
    // activation.
    int code = run_main([&](kit::Window& w) {
      EXPECT_EQ(w.width(), c.width);
      EXPECT_EQ(w.height(), c.height);
      // For 1920×1080: col = (1920 − 1200) / 2 = 360 and row = (1040 − 1030) / 2 = 5, centred on
      // the work area above the 40-pixel task bar.
      EXPECT_EQ(w.col(), (c.screen_w - c.width) / 2);
      EXPECT_EQ(w.row(), (c.screen_h - 40 - c.height) / 2);
      EXPECT_EQ(w.control("lblTop").col(), 0);
      EXPECT_EQ(w.control("lblTop").row(), 37);
      EXPECT_EQ(w.control("lblTop").width(), c.width);
      EXPECT_EQ(w.control("lblTop").height(), 22);
      EXPECT_EQ(w.control("lblBaza").col(), c.width - 500);
      EXPECT_EQ(w.control("lblBaza").row(), 40);
      auto& brw = register_of(w);
      EXPECT_EQ(brw.col(), 0);
      EXPECT_EQ(brw.row(), 60);
      EXPECT_EQ(brw.width(), w.client_width());
      // For example, 1030 − 115 = 915, or 907 with visual styles.
      EXPECT_EQ(brw.height(), c.height - 115 - styles);
    });
    EXPECT_EQ(code, 0);
  }
}

TEST_F(ShellTest, ResizingHoldsTheWidthBoundsAndFitsTheRegister) {
  kit::set_screen_hook([] { return kit::Size{1920, 1080}; });
  // styles is used only as a flag here; the register gives up 20 pixels of width with styles and
  // 10 without.
  const int styles = kit::visual_styles_active();
  run_main([&](kit::Window& w) {
    auto& brw = register_of(w);
    w.resize(1000, 700);
    // A 1000-wide window leaves 990 pixels for the register, or 980 with visual styles.
    EXPECT_EQ(brw.width(), 1000 - (styles ? 20 : 10));
    EXPECT_EQ(brw.height(), 700 - 115 - (styles ? 8 : 0));
    // Resizing leaves both labels alone: lblTop keeps its 1200 from the 1920-wide first layout,
    // and lblBaza keeps 1200 − 500 = 700.
    EXPECT_EQ(w.control("lblTop").width(), 1200) << "the title strip keeps its first width";
    EXPECT_EQ(w.control("lblBaza").col(), 700) << "the base label keeps its place";
    w.resize(300, 700);
    // A request for 300 is below the lower bound and comes back as 400.
    EXPECT_EQ(w.width(), 400);
    EXPECT_EQ(brw.width(), 400 - (styles ? 20 : 10));
    w.resize(1600, 800);
    // A request for 1600 is above the upper bound and is held at 1200.
    EXPECT_EQ(w.width(), 1200);
    EXPECT_EQ(brw.height(), 800 - 115 - (styles ? 8 : 0));
    // Dragging the border asks the same bounds.
    MINMAXINFO mm{};
    // mm starts zeroed; the window's handler fills in the track sizes, and a user dragging the
    // border is given the same 400 and 1200.
    SendMessageW(w.hwnd(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
    EXPECT_EQ(mm.ptMinTrackSize.x, 400);
    EXPECT_EQ(mm.ptMaxTrackSize.x, 1200);
  });
}

TEST_F(ShellTest, AHeaderClickSortsTheRegisterByThatColumnUntilTheTableIsClosed) {
  std::vector<std::vector<std::string>> shown;        // the clicked column after each click
  std::vector<std::vector<std::string>> numbers;      // the number column after each click
  std::vector<std::string> in_record_order, after_reopen;
  // These steps are handed to sequence, so each click's effects have all been handled before the
  // next step reads the register.
  std::vector<kit::script::WindowStep> steps;
  steps.push_back([&](kit::Window& w) {
    in_record_order = column(register_of(w), 1);
    // Another table current just before (as after the bank chooser): the sort still orders PLT.
    dbf::workspace().select("KBK");
  });
  // That is 7 clicks and 14 steps. The final 5 repeats column 5 to show that a second click keeps
  // the ascending order.
  for (int col : {1, 2, 3, 4, 5, 6, 5}) {
    steps.push_back([col](kit::Window& w) { kit::script::click_header(w, "BrwSP", col); });
    // col is captured by value because the loop variable changes; the result vectors are captured
    // by reference.
    steps.push_back([&, col](kit::Window& w) {
      auto& b = register_of(w);
      shown.push_back(column(b, col));
      numbers.push_back(column(b, 1));
      // The highlighted row is the order table's current record.
      EXPECT_EQ(static_cast<int>(dbf::workspace().get("PLT").visible_position()), b.highlighted_row());
      // At the fifth click shown.size() is 5 and the clicked column is 5.
      if (col == 5 && shown.size() == 5) harness::screenshot(w.hwnd(), "main-sorted-by-sum");
    });
  }
  // Closing the order table (a switch of base) drops the order: record order again.
  steps.push_back([&](kit::Window& w) {
    // Closing and reopening the tables drops the sort. The refresh makes the browse read PLT again
    // in record order.
    dbf::workspace().close_all();
    OPENDATA(PATHDATA);
    kit::get<kit::Browse>("MainWin", "BrwSp").refresh();
    after_reopen = column(register_of(w), 1);
    EXPECT_EQ(register_of(w).highlighted_row(), static_cast<int>(dbf::workspace().get("PLT").visible_position()));
  });
  steps.push_back([](kit::Window& w) { kit::script::choose_menu(w, "Men81"); });
  // The steps are moved into sequence when the window is first activated; they were all built
  // before kit::run started.
  when_active("MainWin", [&](kit::Window& w) { kit::script::sequence(w, std::move(steps)); });
  int code = kit::run(MAIN);
  EXPECT_EQ(code, 0);
  ASSERT_EQ(shown.size(), 7u);
  EXPECT_EQ(in_record_order, (std::vector<std::string>{"1", "2", "10", "9", "11", "3"}));
  // Text sorts by the padded field in byte order: 10 before 9.
  EXPECT_EQ(shown[0], (std::vector<std::string>{"1", "10", "11", "2", "3", "9"}));
  EXPECT_EQ(shown[1], (std::vector<std::string>{"12.01.2026", "15.01.2026", "03.02.2026", "20.02.2026",
                                                "02.03.2026", "10.03.2026"}));
  // sorted_text sorts a copy of the column by bytes. Columns 3 and 4 are checked against it rather
  // than against fixed lists.
  auto sorted_text = [](std::vector<std::string> v) {
    std::stable_sort(v.begin(), v.end(), [](const std::string& a, const std::string& b) {
      return rt::compare_bytes(a, b) < 0;
    });
    return v;
  };
  EXPECT_EQ(shown[2], sorted_text(shown[2]));
  EXPECT_EQ(shown[3], sorted_text(shown[3]));
  EXPECT_EQ(shown[4], (std::vector<std::string>{"3599.00", "12750.30", "15234.00", "21000.00",
                                                "48160.50", "1000000.00"}));
  EXPECT_EQ(shown[6], shown[4]) << "a second click gives the same ascending order";
  // Each number column, once sorted, must equal the record-order numbers, so a sort neither drops
  // nor repeats an order.
  for (const auto& n : numbers) {
    auto a = n, b = in_record_order;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b) << "every order once, whatever the order";
  }
  EXPECT_EQ(after_reopen, in_record_order);
}

TEST_F(ShellTest, ARefreshReadsTheOrderTableAsItNowStands) {
  int rows_after_append = 0, highlighted_after_append = 0, rows_after_delete = 0;
  std::string new_number, highlighted_after_delete_deleted;
  bool current_is_deleted = true;
  run_main([&](kit::Window& w) {
    auto& plt = dbf::workspace().get("PLT");
    // A blank record gets number "77" and a sum of 12345 kopecks (123.45).
    plt.append(plt.blank_record()
        .set("N_POR", std::string("77"))
        .set("S_POR", rt::Decimal::kopecks(12345)));
    kit::get<kit::Browse>("MainWin", "BrwSp").refresh();
    auto& b = register_of(w);
    rows_after_append = b.row_count();
    highlighted_after_append = b.highlighted_row();
    // After the refresh the appended record is current, and it is highlighted as row 7.
    new_number = b.cell(b.highlighted_row(), 1);
    // Delete the highlighted order: it vanishes and another order is highlighted and current.
    plt.mark_deleted();
    b.refresh();
    rows_after_delete = b.row_count();
    // Landing on a deleted record or at eof both count as a failure.
    current_is_deleted = plt.deleted() || plt.eof();
    EXPECT_EQ(static_cast<int>(plt.visible_position()), b.highlighted_row());
  });
  EXPECT_EQ(rows_after_append, 7);
  EXPECT_EQ(highlighted_after_append, 7);
  EXPECT_EQ(new_number, "77");
  EXPECT_EQ(rows_after_delete, 6);
  EXPECT_FALSE(current_is_deleted);
}

TEST_F(ShellTest, TheMenuColumnsAndLabelsAreLaidOutAsDefined) {
  run_main([&](kit::Window& w) {
    // Every pop-up's items and separators in order ("-" a separator), read from the menu bar.
    kit::Menu& m = *w.menu();
    const std::vector<std::vector<std::string>> popups = {
        {"Справочник плательщиков", "Справочник получателей", "-", "Коды бюджетной классификации",
         "Шаблоны \"Назначение платежа\""},
        {"Men21", "Men22", "Men23", "Men24"},
        {"Платежное поручение", "-", "Реестр платежных поручений-1", "Реестр платежных поручений-2"},
        {"Создать архив", "Установить архив", "Удалить архив", "-", "Возврат в текущую базу"},
        {"Men53", "Men52"},
        {"Men81"}};
    // The bar is read through Win32 rather than through kit, so the check is on the menu the
    // window really holds.
    HMENU bar = GetMenu(w.hwnd());
    ASSERT_EQ(GetMenuItemCount(bar), static_cast<int>(popups.size()));
    for (std::size_t p = 0; p < popups.size(); ++p) {
      SCOPED_TRACE(p);
      HMENU popup = GetSubMenu(bar, static_cast<int>(p));
      ASSERT_EQ(GetMenuItemCount(popup), static_cast<int>(popups[p].size()));
      for (std::size_t i = 0; i < popups[p].size(); ++i) {
        MENUITEMINFOW mi{};
        mi.cbSize = sizeof mi;
        mi.fMask = MIIM_FTYPE | MIIM_ID;
        // TRUE means the item is looked up by position. Only its type and id are requested.
        GetMenuItemInfoW(popup, static_cast<UINT>(i), TRUE, &mi);
        if (popups[p][i] == "-") {
          EXPECT_TRUE(mi.fType & MFT_SEPARATOR) << i;
        } else {
          EXPECT_FALSE(mi.fType & MFT_SEPARATOR) << i;
          // A named item's id must match the command id kit maps to that name.
          EXPECT_EQ(mi.wID, m.command_id(popups[p][i])) << harness::utf8(popups[p][i]);
        }
      }
    }
    // The register's columns: their alignment as the list view holds it.
    auto& brw = register_of(w);
    const int aligns[] = {LVCFMT_CENTER, LVCFMT_CENTER, LVCFMT_LEFT, LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_LEFT};
    for (int c = 1; c <= 6; ++c) {
      LVCOLUMNW col{};
      col.mask = LVCF_FMT;
      // The list view column is queried at index c, the same number as the browse column.
      SendMessageW(brw.hwnd(), LVM_GETCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col));
      EXPECT_EQ(col.fmt & LVCFMT_JUSTIFYMASK, aligns[c - 1]) << c;
    }
    // The labels' fonts, and their colours as painted.
    auto font_of = [](kit::Control& c) {
      LOGFONTW lf{};
      GetObjectW(c.font(), sizeof lf, &lf);
      return std::make_pair(rt::from_wide(lf.lfFaceName), static_cast<int>(lf.lfHeight));
    };
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    LOGFONTW window_font{};
    GetObjectW(w.font(), sizeof window_font, &window_font);
    // A 12-point font is -MulDiv(12, dpi, 72) in height; at 96 dpi that gives -16.
    EXPECT_EQ(font_of(w.control("lblTop")), std::make_pair(std::string("Arial"), -MulDiv(12, dpi, 72)));
    EXPECT_EQ(font_of(w.control("lblBaza")),
              std::make_pair(rt::from_wide(window_font.lfFaceName), static_cast<int>(window_font.lfHeight)));
    // The capture covers the whole window, frame included, so client coordinates must be shifted
    // into it.
    kit::Picture pic = kit::capture(w.hwnd());
    POINT origin{0, 0};
    ClientToScreen(w.hwnd(), &origin);
    RECT outer{};
    GetWindowRect(w.hwnd(), &outer);
    // origin minus outer is the frame's offset, which turns a control's client position into a
    // picture position.
    auto count_in = [&](kit::Control& c, std::uint32_t rgb) {
      int n = 0;
      for (int y = c.row(); y < c.row() + c.height(); ++y)
        for (int x = c.col(); x < c.col() + c.width(); ++x)
          n += pic.at(origin.x - outer.left + x, origin.y - outer.top + y) == rgb;
      return n;
    };
    kit::Control& top = w.control("lblTop");
    kit::Control& baza = w.control("lblBaza");
    // The strip is white behind black text; the base label's text is grey (128, 128, 128) on the
    // strip it stands over.
    EXPECT_GT(count_in(top, 0xFFFFFFu), top.width() * top.height() / 2);
    EXPECT_GT(count_in(top, 0x000000u), 20);
    EXPECT_GT(count_in(baza, 0x808080u), 20);
    EXPECT_EQ(count_in(baza, 0x000000u), 0);
  });
}

namespace {

// A key as the keyboard sends it: to the control that has the focus, whichever that is.
void post_key_to_focus(UINT vk) {
  // lParam 1 is a repeat count of 1. The key-up's 0xC0000001 also sets the previous-state and
  // transition bits. GetFocus is called for each post.
  PostMessageW(GetFocus(), WM_KEYDOWN, vk, 1);
  PostMessageW(GetFocus(), WM_KEYUP, vk, 0xC0000001);
}

// PLT's visible position, which matches the 1-based register row.
int current_row() { return static_cast<int>(dbf::workspace().get("PLT").visible_position()); }

}  // namespace

TEST_F(ShellTest, TheRegisterKeepsTheKeyboardAfterAMessageBoxHasClosed) {
  std::vector<int> rows;  // highlighted row and current record after each move
  HWND focus_after_box = nullptr, register_hwnd = nullptr;
  // The two MainWin registrations run in order: this one on the first activation, and the next one
  // when the window is activated again after the box closes.
  when_active("MainWin", [&](kit::Window& w) {
    register_hwnd = register_of(w).hwnd();
    EXPECT_EQ(GetFocus(), register_hwnd) << "the register starts with the focus";
    // Two Downs starting from row 1 move the highlight to row 3.
    kit::script::sequence(w, {[](kit::Window&) { post_key_to_focus(VK_DOWN); },
                              [](kit::Window&) { post_key_to_focus(VK_DOWN); },
                              [&](kit::Window& w2) {
                                rows.push_back(register_of(w2).highlighted_row());
                                rows.push_back(current_row());
                                // Men23 opens WinMsg, and its activation runs the WinMsg step
                                // below.
                                kit::script::choose_menu(w2, "Men23");  // the deletion question
                              }});
  });
  // "Нет": nothing is deleted.
  when_active("WinMsg", [](kit::Window& box) { PostMessageW(box.control("But2").hwnd(), BM_CLICK, 0, 0); });
  when_active("MainWin", [&](kit::Window& w) {
    focus_after_box = GetFocus();
    kit::script::sequence(w, {[](kit::Window&) { post_key_to_focus(VK_DOWN); },
                              [&](kit::Window& w2) {
                                rows.push_back(register_of(w2).highlighted_row());
                                rows.push_back(current_row());
                                kit::script::choose_menu(w2, "Men81");
                              }});
  });
  EXPECT_EQ(kit::run(MAIN), 0);
  EXPECT_EQ(focus_after_box, register_hwnd) << "the register has the focus again";
  // Rows go 1 → 3 after two Downs and 3 → 4 after one more, with the table's record following each
  // time.
  EXPECT_EQ(rows, (std::vector<int>{3, 3, 4, 4})) << "Down still moves the highlight and the order";
}

TEST_F(ShellTest, AClickBelowTheRowsLeavesTheCurrentOrderHighlighted) {
  int highlighted = -1, current = -1;
  when_active("MainWin", [&](kit::Window& w) {
    auto& b = register_of(w);
    // The table is moved to visible record 3, and the refresh brings the highlight in line with
    // it.
    dbf::workspace().get("PLT").go_visible(3);
    b.refresh();
    EXPECT_EQ(b.highlighted_row(), 3);
    // The list view handles the click, then whatever it leaves for later.
    kit::script::sequence(w, {[](kit::Window& w2) {
                                auto& b2 = register_of(w2);
                                // The point is given in the list view's client coordinates, 20
                                // pixels above its bottom edge.
                                LPARAM below = MAKELPARAM(100, b2.height() - 20);
                                PostMessageW(b2.hwnd(), WM_MOUSEMOVE, 0, below);
                                PostMessageW(b2.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, below);
                                PostMessageW(b2.hwnd(), WM_LBUTTONUP, 0, below);
                              },
                              [](kit::Window&) {},
                              [&](kit::Window& w2) {
                                highlighted = register_of(w2).highlighted_row();
                                current = current_row();
                                kit::script::choose_menu(w2, "Men81");
                              }});
  });
  EXPECT_EQ(kit::run(MAIN), 0);
  EXPECT_EQ(highlighted, 3);
  EXPECT_EQ(current, 3);
}

TEST_F(ShellTest, TheBooksItemsOpenTheirWindowsAndTheMenuReadsAsItShould) {
  // The four books open their windows.
  const std::vector<std::pair<std::string, std::pair<std::string, std::string>>> books = {
      {"Справочник плательщиков", {"WinOrg", "     Плательщики"}},
      {"Справочник получателей", {"WinOrg", "     Получатели"}},
      {"Коды бюджетной классификации", {"WinKBKSHN", "     Коды бюджетной классификации (КБК)"}},
      {"Шаблоны \"Назначение платежа\"", {"WinKBKSHN", "     Назначение платежа"}}};
  int books_opened = 0;
  // Each book adds a MainWin step and a step for its own window. MainWin steps run one per
  // activation, so the books open one after another, each once the previous book has closed. The
  // run_main step comes fifth.
  for (const auto& [item, book] : books) {
    when_active("MainWin", [item](kit::Window& w) { kit::script::choose_menu(w, item); });
    // The title is copied per book, while books_opened is counted by reference.
    when_active(book.first, [&, title = book.second](kit::Window& w) {
      EXPECT_EQ(w.control("lblFon").text(), title);
      ++books_opened;
      kit::script::close(w);
    });
  }
  // The tool bar's four buttons are the order window's, deleting and copying: they work.
  std::vector<std::string> opened_before_exit;
  int code = run_main([&](kit::Window& w) {
    // The menu as the user reads it.
    auto* m = w.menu();
    EXPECT_EQ(m->caption("Men1"), "Данные");
    EXPECT_EQ(m->caption("Men2"), "Операции ");
    EXPECT_EQ(m->caption("Men3"), "Документы");
    EXPECT_EQ(m->caption("Men4"), " Архив ");
    EXPECT_EQ(m->caption("Men5"), " Информация ");
    EXPECT_EQ(m->caption("Men8"), " Выход ");
    EXPECT_EQ(m->caption("Men52"), "Описание программы");
    EXPECT_EQ(m->caption("Men81"), "Завершение работы");
    auto& tb = w.get<kit::ToolBar>("ToolBar_1");
    EXPECT_EQ(tb.layout(), (std::vector<std::string>{"Button_1", "Button_2", "Button_3", "Button_4", ""}));
    EXPECT_EQ(tb.caption("Button_3"), "Удалить");
    EXPECT_EQ(tb.tooltip("Button_1"), "Создать новое платежное поручение");
    EXPECT_EQ(tb.tooltip("Button_4"), "Копировать платежное поручение");
    // The help item hands the bare file name to the shell's "open" verb.
    SendMessageW(w.hwnd(), WM_COMMAND, MAKEWPARAM(m->command_id("Men52"), 0), 0);
    opened_before_exit = opened;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(books_opened, 4);
  EXPECT_EQ(opened_before_exit, std::vector<std::string>{"Korvell.chm"});
}

TEST_F(ShellTest, TheCloseBoxEndsTheRunClosingEveryTable) {
  when_active("MainWin", [](kit::Window& w) {
    // Five tables are open while the main window is shown.
    EXPECT_EQ(dbf::workspace().aliases().size(), 5u);
    kit::script::close(w);
  });
  EXPECT_EQ(kit::run(MAIN), 0);
  EXPECT_EQ(ends, std::vector<int>{0});
  EXPECT_TRUE(dbf::workspace().aliases().empty());
}

TEST_F(ShellTest, TheInsertToggleIsOnWhenTheMainWindowIsShown) {
  // Both starting states of the Insert toggle are tried.
  for (bool on_at_start : {false, true}) {
    SCOPED_TRACE(on_at_start);
    // The key is tapped only when the toggle differs from the wanted state. Pumping the messages
    // afterwards lets the thread's key state take in the tap.
    if (((GetKeyState(VK_INSERT) & 1) != 0) != on_at_start) {
      kit::tap_key(VK_INSERT);
      MSG m;
      while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    }
    bool on = false;
    run_main([&](kit::Window&) { on = (GetKeyState(VK_INSERT) & 1) != 0; });
    EXPECT_TRUE(on);
  }
}

namespace {

using harness::windows_path;

// The caller must close both handles in pi. cmd.data() is used because CreateProcessW may write
// into the command-line buffer.
PROCESS_INFORMATION start_program(const std::string& exe, const std::string& folder) {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  std::wstring cmd = L"\"" + rt::to_wide(exe) + L"\"";
  // The program is started with folder as its current directory.
  EXPECT_TRUE(CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             rt::to_wide(folder).c_str(), &si, &pi));
  return pi;
}

// Search carries the process id and class through EnumWindows' LPARAM and receives the match.
struct Search {
  DWORD pid;
  const wchar_t* cls;
  HWND found;
};

// Returning FALSE stops the enumeration at the first visible match.
BOOL CALLBACK find_in_process(HWND h, LPARAM lp) {
  auto* s = reinterpret_cast<Search*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  wchar_t c[64] = {};
  // A class name longer than 63 characters is cut short.
  GetClassNameW(h, c, 64);
  if (pid == s->pid && IsWindowVisible(h) && _wcsicmp(c, s->cls) == 0) {
    s->found = h;
    return FALSE;
  }
  return TRUE;
}

// The first visible top-level window of the process with the class, looked for `tries` times
// 50 ms apart (a minute by default); nullptr when the process ends first or nothing shows.
HWND wait_for_window(const PROCESS_INFORMATION& pi, const wchar_t* cls, int tries = 1200) {
  // With the default of 1200 tries at 50 ms, the wait is about a minute. The wait on the process
  // handle doubles as the pause and also notices the process ending.
  Search s{pi.dwProcessId, cls, nullptr};
  for (int i = 0; i < tries && !s.found; ++i) {
    EnumWindows(find_in_process, reinterpret_cast<LPARAM>(&s));
    if (!s.found && WaitForSingleObject(pi.hProcess, 50) == WAIT_OBJECT_0) break;
  }
  return s.found;
}

DWORD wait_exit(const PROCESS_INFORMATION& pi) {
  // code keeps 12345 if the process has not ended within 60000 ms, so such a case fails the
  // expected 0 or 1.
  DWORD code = 12345;
  if (WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
  return code;
}

}  // namespace

TEST_F(ShellTest, ASecondCopyOfTheSameProgramFileIsRefusedAndTouchesNothing) {
  std::string exe = app + "\\korvell.exe";
  // FALSE lets the copy overwrite a file already there.
  ASSERT_TRUE(CopyFileW(windows_path(KORVELL_PROGRAM).c_str(), rt::to_wide(exe).c_str(), FALSE));
  PROCESS_INFORMATION first = start_program(exe, app);
  // The first copy is judged to be up once its main window class is visible.
  HWND main = wait_for_window(first, L"Korvell.MAINWIN");
  ASSERT_NE(main, nullptr) << "the first copy shows its main window";
  // The first copy made DOCUM; without it the second copy's start would show whether it made one.
  ASSERT_TRUE(RemoveDirectoryW(rt::to_wide(app + "\\DOCUM").c_str()));

  PROCESS_INFORMATION second = start_program(exe, app);
  // #32770 is the class of the system dialog used for message boxes.
  HWND box = wait_for_window(second, L"#32770");
  ASSERT_NE(box, nullptr) << "the second copy shows its stop box";
  EXPECT_EQ(kit::script::box_title(box), "Stop");
  EXPECT_EQ(kit::script::box_text(box), "Program Already Running");
  kit::script::press_box_button(box, IDOK);
  // After OK, the second copy ends with code 0.
  EXPECT_EQ(wait_exit(second), 0u);
  EXPECT_FALSE(harness::exists(app + "\\DOCUM")) << "the second copy creates nothing";

  // The first copy runs on, and closing its main window ends it with exit code 0.
  EXPECT_EQ(WaitForSingleObject(first.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  // The first copy's window is still shown after the second copy was refused.
  EXPECT_TRUE(IsWindowVisible(main));
  PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(wait_exit(first), 0u);
  // Its tables were closed: they open again.
  EXPECT_NO_THROW(OPENDATA(app + "\\DATA\\"));
  // All four process and thread handles returned by start_program are closed here.
  for (HANDLE h : {first.hProcess, first.hThread, second.hProcess, second.hThread}) CloseHandle(h);
}

TEST_F(ShellTest, TheProgramFileEndsWithTheErrorBoxWhenATableIsMissing) {
  std::string exe = app + "\\korvell.exe";
  ASSERT_TRUE(CopyFileW(windows_path(KORVELL_PROGRAM).c_str(), rt::to_wide(exe).c_str(), FALSE));
  // This time regpay.dbf is removed, and the real program file is run against it.
  ASSERT_TRUE(DeleteFileW(rt::to_wide(app + "\\DATA\\regpay.dbf").c_str()));
  PROCESS_INFORMATION p = start_program(exe, app);
  HWND box = wait_for_window(p, L"#32770");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(kit::script::box_title(box), "Program Error");
  EXPECT_NE(rt::upper_ascii(kit::script::box_text(box)).find("REGPAY"), std::string::npos);
  // With 1 try, one enumeration looks for a main window while the box is up.
  EXPECT_EQ(wait_for_window(p, L"Korvell.MAINWIN", 1), nullptr) << "no main window behind the box";
  kit::script::press_box_button(box, IDOK);
  // After OK, the program ends with code 1.
  EXPECT_EQ(wait_exit(p), 1u);
  for (HANDLE h : {p.hProcess, p.hThread}) CloseHandle(h);
}

namespace {

// Runs in whatever message loop is running (the menu's own loop too): a thread timer's callback.
std::vector<std::function<void()>>& in_any_loop() {
  // The queue is a function-local static, so it is made on first use and lives for the whole test
  // process.
  static std::vector<std::function<void()>> q;
  return q;
}

// A thread timer with no window fires through whichever loop dispatches WM_TIMER, including the
// menu's modal loop. It is killed first so each timer fires once. The front entry is moved out
// before it runs, and one new timer is set while entries remain.
void CALLBACK run_in_any_loop(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  if (in_any_loop().empty()) return;
  auto fn = std::move(in_any_loop().front());
  in_any_loop().erase(in_any_loop().begin());
  fn();
  if (!in_any_loop().empty()) SetTimer(nullptr, 0, 0, run_in_any_loop);
}

}  // namespace

TEST_F(ShellTest, TheOpenMenuIsPaintedInTheInterfaceColours) {
  kit::Picture bar, open;
  RECT item_rect{};
  run_main([&](kit::Window& w) {
    HWND h = w.hwnd();
    bar = kit::capture(h);
    // Open "Данные" from the keyboard and move to its first item; look while the menu's own
    // loop runs, then leave the menu.
    in_any_loop() = {
        [h] { PostMessageW(h, WM_KEYDOWN, VK_DOWN, 0); },
        [h] { PostMessageW(h, WM_KEYDOWN, VK_DOWN, 0); },
        [&, h] {
          open = kit::capture(h);
          harness::screenshot(h, "main-menu-open");
          PostMessageW(h, WM_KEYDOWN, VK_ESCAPE, 0);
          PostMessageW(h, WM_KEYDOWN, VK_ESCAPE, 0);
        }};
    // The timer is set before SC_KEYMENU, whose handling enters the menu's loop. SendMessageW
    // returns only after the two Escapes have closed the menu.
    SetTimer(nullptr, 0, 0, run_in_any_loop);
    SendMessageW(h, WM_SYSCOMMAND, SC_KEYMENU, 0);
    GetMenuItemRect(h, GetMenu(h), 0, &item_rect);
  });
  ASSERT_GT(bar.width, 0);
  ASSERT_GT(open.width, 0);
  // count is the number of pixels exactly equal to rgb.
  auto count = [](const kit::Picture& p, std::uint32_t rgb) {
    return std::count(p.pixels.begin(), p.pixels.end(), rgb);
  };
  // The menu bar: the first interface colour (250, 255, 255) behind black captions.
  EXPECT_GT(count(bar, 0xFAFFFFu), 2000);
  // The open menu: its highlighted item in the third colour (196, 215, 215) and its other
  // items on the first colour.
  EXPECT_GT(count(open, 0xC4D7D7u), 500);
  // The open menu adds more first-colour pixels than the bar alone has.
  EXPECT_GT(count(open, 0xFAFFFFu), count(bar, 0xFAFFFFu));
}

TEST_F(ShellTest, WhenWindowsEndsTheSessionTheTablesAreClosed) {
  // WM_ENDSESSION with TRUE tells the window the session is ending. The run ends with code 0, the
  // tables are closed and MainWin no longer exists.
  when_active("MainWin", [](kit::Window& w) { SendMessageW(w.hwnd(), WM_ENDSESSION, TRUE, 0); });
  EXPECT_EQ(kit::run(MAIN), 0);
  EXPECT_EQ(ends, std::vector<int>{0});
  EXPECT_TRUE(dbf::workspace().aliases().empty());
  EXPECT_EQ(kit::find_window("MainWin"), nullptr);
}
