// The kit's windows driven for real under Wine: message loops, modal disabling, handlers, the
// run-time error box, menus, tool bars, labels and the browse over a table.
#include <algorithm>

#include <vector>

#include "dbf/dbf.h"
#include "harness.h"
#include "kit/grid.h"
#include "rt/failure.h"
#include "rt/text.h"

using harness::KitTest;
using kit::script::when_active;
using kit::script::when_box;

namespace {

kit::Window& define_main(int width = 500, int height = 300) {
  kit::WindowSpec s;
  s.name = "TestMain";
  s.caption = "Проверка";
  s.kind = kit::WindowKind::Main;
  s.width = width;
  s.height = height;
  s.background = kit::Color{225, 238, 238};
  return kit::define_window(s);
}

}  // namespace

TEST_F(KitTest, ReleasingTheMainWindowEndsTheRunWithCodeZero) {
  bool released = false;
  int code = kit::run([&] {
    kit::Window& w = define_main();
    w.add<kit::Label>(kit::LabelSpec{.name = "lblX", .x = 10, .y = 10, .width = 200, .height = 20,
                                     .text = "Текст метки"});
    when_active("testmain", [&](kit::Window& win) {
      // Names match without regard to case.
      EXPECT_EQ(kit::control("TESTMAIN", "LBLx").text(), "Текст метки");
      EXPECT_EQ(win.caption(), "Проверка");
      kit::script::close(win);
    });
    w.activate();
    released = true;  // never reached: the end of the run unwinds the loop
  });
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(released);
  EXPECT_EQ(ends, std::vector<int>{0});
  EXPECT_EQ(kit::find_window("TestMain"), nullptr);
}

TEST_F(KitTest, AModalWindowDisablesTheOthersUntilItIsReleased) {
  std::vector<std::string> seen;
  kit::run([&] {
    kit::Window& main = define_main();
    main.set_menu(kit::MenuSpec{{kit::PopupSpec{
        "Окна", "Men1",
        {kit::MenuItemSpec{"Открыть", "Men11", [&] {
           kit::WindowSpec s{.name = "WinModal", .caption = "Модальное", .width = 200, .height = 150};
           kit::Window& m = kit::define_window(s);
           m.add<kit::Label>(kit::LabelSpec{.name = "lblM", .x = 10, .y = 10, .width = 100, .height = 20});
           m.activate();  // blocks this handler until the modal window is released
           seen.push_back("returned");
           EXPECT_TRUE(IsWindowEnabled(kit::window("TestMain").hwnd()));
         }}}}}});
    when_active("TestMain", [&](kit::Window& w) { kit::script::choose_menu(w, "Men11"); });
    when_active("WinModal", [&](kit::Window& m) {
      seen.push_back("modal");
      EXPECT_FALSE(IsWindowEnabled(kit::window("TestMain").hwnd()));
      EXPECT_EQ(GetWindow(m.hwnd(), GW_OWNER), kit::window("TestMain").hwnd());
      kit::Control& label = m.control("lblM");
      const HWND h = label.hwnd();
      EXPECT_EQ(kit::control_from_hwnd(h), &label);
      m.release();
      // The released window's controls are no longer found by handles that Windows may reuse.
      EXPECT_EQ(kit::control_from_hwnd(h), nullptr);
    });
    when_active("TestMain", [&](kit::Window& w) {
      seen.push_back("main again");
      kit::script::close(w);
    });
    main.activate();
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"modal", "returned", "main again"}));
  EXPECT_EQ(ends, std::vector<int>{0});
}

TEST_F(KitTest, AFailureInAHandlerShowsTheErrorBoxThenClosesEverything) {
  std::string title, text;
  bool after_modal = false;
  int code = kit::run([&] {
    rt::Proc main_proc("MAIN");
    kit::Window& main = define_main();
    main.set_menu(kit::MenuSpec{{kit::PopupSpec{
        "Данные", "Men1", {kit::MenuItemSpec{"Сбой", "Men11", [&] {
          rt::Proc p("EDITPLT");
          kit::WindowSpec s{.name = "WinModal", .caption = "Модальное"};
          kit::define_window(s).activate();
          after_modal = true;  // the end of the run unwinds past this
        }}}}}});
    when_active("TestMain", [](kit::Window& w) { kit::script::choose_menu(w, "Men11"); });
    when_active("WinModal", [](kit::Window&) {
      rt::Proc p("PLTSAVE");
      throw rt::Failure("Cannot open file C:\\DATA\\regpay.dbf");
    });
    when_box("Program Error", [&](HWND box) {
      title = kit::script::box_title(box);
      text = kit::script::box_text(box);
      // Every window is still there while the box is up.
      EXPECT_NE(kit::find_window("WinModal"), nullptr);
      kit::script::press_box_button(box, IDOK);
    });
    main.activate();
  });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(ends, std::vector<int>{1});
  EXPECT_FALSE(after_modal);
  EXPECT_EQ(title, "Program Error");
  EXPECT_NE(text.find("Cannot open file C:\\DATA\\regpay.dbf"), std::string::npos) << text;
  // The chain of procedures, innermost first.
  auto a = text.find("PLTSAVE"), b = text.find("EDITPLT"), c = text.find("MAIN");
  EXPECT_TRUE(a != std::string::npos && b != std::string::npos && c != std::string::npos &&
              a < b && b < c)
      << text;
}

TEST_F(KitTest, AFailureBeforeAnyWindowEndsTheRunThroughTheErrorBox) {
  std::string text;
  when_box("Program Error", [&](HWND box) {
    text = kit::script::box_text(box);
    kit::script::press_box_button(box, IDOK);
  });
  int code = kit::run([] {
    rt::Proc p("OPENDATA");
    throw rt::Failure("Cannot open table X:\\nowhere\\regpay.dbf");
  });
  EXPECT_EQ(code, 1);
  EXPECT_NE(text.find("regpay.dbf"), std::string::npos);
  EXPECT_NE(text.find("OPENDATA"), std::string::npos);
}

TEST_F(KitTest, ToolButtonsMenusAndTooltipsReachTheirHandlers) {
  std::vector<std::string> pressed;
  kit::run([&] {
    kit::Window& main = define_main(600, 300);
    main.set_menu(kit::MenuSpec{{kit::PopupSpec{
        " Выход ", "Men8", {kit::MenuItemSpec{"Завершение работы", "Men81", [] {
          kit::window("TestMain").release();
        }}}}}});
    main.add<kit::ToolBar>(kit::ToolBarSpec{
        .name = "ToolBar_1",
        .font = kit::Font{"Arial", 9},
        .buttons = {{"Button_1", "Создать", "ADD", "Создать новое", [&] { pressed.push_back("1"); }},
                    {"Button_2", "Копия", "COPY", "Копировать", [&] { pressed.push_back("2"); },
                     true}}});
    when_active("TestMain", [&](kit::Window& w) {
      auto& tb = w.get<kit::ToolBar>("toolbar_1");
      EXPECT_EQ(tb.tooltip("Button_2"), "Копировать");
      EXPECT_EQ(tb.layout(), (std::vector<std::string>{"Button_1", "Button_2", ""}));
      RECT r = tb.button_rect("Button_1");
      EXPECT_EQ(r.right - r.left, 85);
      EXPECT_EQ(r.bottom - r.top, 25);
      EXPECT_EQ(w.menu()->caption("Men8"), " Выход ");
      kit::script::press_tool_button(w, "ToolBar_1", "Button_2");
      kit::script::post(w, [](kit::Window& w2) {
        kit::script::press_tool_button(w2, "ToolBar_1", "Button_1");
        kit::script::post(w2, [](kit::Window& w3) { kit::script::choose_menu(w3, "men81"); });
      });
    });
    main.activate();
  });
  EXPECT_EQ(pressed, (std::vector<std::string>{"2", "1"}));
  EXPECT_EQ(ends, std::vector<int>{0});
}

TEST_F(KitTest, WidthBoundsHoldForEveryChangeOfSize) {
  std::vector<int> sizes;
  kit::run([&] {
    kit::WindowSpec s{.name = "TestMain", .caption = "x", .width = 800, .height = 400,
                      .kind = kit::WindowKind::Main, .resizable = true, .min_width = 400,
                      .max_width = 1200};
    s.on_size = [&] { sizes.push_back(kit::window("TestMain").width()); };
    kit::Window& w = kit::define_window(s);
    when_active("TestMain", [&](kit::Window& win) {
      win.resize(300, 400);
      EXPECT_EQ(win.width(), 400);
      win.resize(1500, 400);
      EXPECT_EQ(win.width(), 1200);
      win.resize(1000, 400);
      EXPECT_EQ(win.width(), 1000);
      kit::script::close(win);
    });
    w.activate();
  });
  EXPECT_EQ(sizes, (std::vector<int>{400, 1200, 1000}));
}

TEST_F(KitTest, LabelsPaintTheirColoursAndTransparentOnesShowWhatLiesBeneath) {
  kit::Picture pic;
  POINT origin{};
  kit::run([&] {
    kit::Window& w = define_main(400, 200);
    w.add<kit::Label>(kit::LabelSpec{.name = "lblTop", .x = 0, .y = 10, .width = 400, .height = 22,
                                     .text = "    Заголовок", .font = {"Arial", 12},
                                     .back = kit::Color{255, 255, 255}, .vcentre = true});
    auto& baza = w.add<kit::Label>(kit::LabelSpec{.name = "lblBaza", .x = 200, .y = 13,
                                                  .text = "( Текущая база )",
                                                  .fore = kit::Color{128, 128, 128},
                                                  .transparent = true, .auto_size = true});
    int first_width = baza.width();
    EXPECT_GT(first_width, 40);
    baza.set_text("( Архивная база - 2023 год )");
    EXPECT_GT(baza.width(), first_width);  // sized to its new text
    when_active("TestMain", [&](kit::Window& win) {
      pic = kit::capture(win.hwnd());
      POINT p{0, 0};
      ClientToScreen(win.hwnd(), &p);
      RECT r{};
      GetWindowRect(win.hwnd(), &r);
      origin = POINT{p.x - r.left, p.y - r.top};
      harness::screenshot(win.hwnd(), "kit-labels");
      kit::script::close(win);
    });
    w.activate();
  });
  ASSERT_GT(pic.width, 0);
  auto client = [&](int x, int y) { return pic.at(origin.x + x, origin.y + y); };
  EXPECT_EQ(client(5, 5), 0xE1EEEEu);    // window background (225, 238, 238)
  EXPECT_EQ(client(390, 12), 0xFFFFFFu);  // the white strip
  // Under the transparent label, away from its glyphs: the strip's white, not the window's colour.
  EXPECT_EQ(client(201, 14), 0xFFFFFFu);
  bool grey_text = false;
  for (int x = 200; x < 300; ++x)
    for (int y = 13; y < 30; ++y)
      if (client(x, y) == 0x808080u) grey_text = true;
  EXPECT_TRUE(grey_text);
}

namespace {

struct TableFixture {
  std::string folder = harness::scratch_folder("kit-browse");
  TableFixture(int rows) {
    dbf::create_table(folder + "\\t.dbf",
                      {{"NAME_", dbf::FieldType::Character, 20}, {"SUM_", dbf::FieldType::Numeric, 11, 2},
                       {"DAY_", dbf::FieldType::Date, 8}});
    auto& t = dbf::workspace().open(folder + "\\t.dbf", "T", dbf::Access::ReadWrite);
    std::vector<dbf::Record> records;
    for (int i = 1; i <= rows; ++i)
      records.push_back(t.blank_record()
                            .set("NAME_", "Запись " + std::to_string(i))
                            .set("SUM_", rt::Decimal::kopecks(i * 1050))
                            .set("DAY_", rt::Date::from_ymd(2024, 1, i % 28 + 1)));
    t.append(records);
    t.go_top();
  }
  ~TableFixture() { dbf::workspace().close_all(); }
};

kit::Browse& add_browse(kit::Window& w, std::vector<std::string>* events = nullptr) {
  kit::BrowseSpec b{.name = "Brw", .x = 0, .y = 0, .width = 480, .height = 200, .alias = "T",
                    .columns = {{"Имя", 150, "NAME_"}, {"Сумма", 100, "SUM_", kit::Align::Right},
                                {"Дата", 90, "DAY_", kit::Align::Centre}}};
  if (events) {
    b.on_header_click = {[events] { events->push_back("header 1"); },
                         [events] { events->push_back("header 2"); }};
    b.on_double_click = [events] { events->push_back("double"); };
    b.on_enter = [events] { events->push_back("enter"); };
  }
  return w.add<kit::Browse>(b);
}

}  // namespace

TEST_F(KitTest, TheBrowseShowsTheTableAndItsHighlightIsTheCurrentRecord) {
  TableFixture data(40);
  std::vector<std::string> events;
  kit::run([&] {
    kit::Window& w = define_main(500, 300);
    auto& brw = add_browse(w, &events);
    auto& t = dbf::workspace().get("T");
    EXPECT_EQ(brw.row_count(), 40);
    EXPECT_EQ(brw.highlighted_row(), 1);
    EXPECT_EQ(t.recno(), 1u);
    EXPECT_EQ(brw.cell(3, 1), "Запись 3");
    EXPECT_EQ(brw.cell(3, 2), "31.50");
    EXPECT_EQ(brw.cell(3, 3), "04.01.2024");
    EXPECT_EQ(brw.header(2), "Сумма");
    EXPECT_EQ(brw.column_width(1), 150);
    EXPECT_EQ(t.recno(), 1u);  // reading rows leaves the table where it stood
    when_active("TestMain", [&](kit::Window& win) {
      auto& b = win.get<kit::Browse>("brw");
      // A click on row 5 highlights it and moves the table there.
      RECT r{};
      r.left = LVIR_BOUNDS;
      SendMessageW(b.hwnd(), LVM_GETITEMRECT, 4, reinterpret_cast<LPARAM>(&r));
      LPARAM at = MAKELPARAM(20, (r.top + r.bottom) / 2);
      SendMessageW(b.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
      SendMessageW(b.hwnd(), WM_LBUTTONUP, 0, at);
      EXPECT_EQ(b.highlighted_row(), 5);
      EXPECT_EQ(dbf::workspace().get("T").recno(), 5u);
      // The table moved elsewhere: a refresh follows it.
      dbf::workspace().get("T").go_to(33);
      b.refresh();
      EXPECT_EQ(b.highlighted_row(), 33);
      // A deleted record vanishes at the refresh.
      dbf::workspace().get("T").go_to(2);
      dbf::workspace().get("T").mark_deleted();
      b.refresh();
      EXPECT_EQ(b.row_count(), 39);
      EXPECT_EQ(b.cell(2, 1), "Запись 3");
      EXPECT_NE(dbf::workspace().get("T").recno(), 2u);
      EXPECT_EQ(static_cast<int>(dbf::workspace().get("T").visible_position()), b.highlighted_row());
      kit::script::click_header(win, "Brw", 2);
      kit::script::post(win, [&](kit::Window& w2) {
        auto& b2 = w2.get<kit::Browse>("Brw");
        SetFocus(b2.hwnd());
        PostMessageW(b2.hwnd(), WM_KEYDOWN, VK_RETURN, 0);
        PostMessageW(b2.hwnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(20, 30));
        kit::script::post(w2, [](kit::Window& w3) { kit::script::close(w3); });
      });
    });
    w.activate();
  });
  EXPECT_EQ(events, (std::vector<std::string>{"header 2", "enter", "double"}));
}

// A hidden column stays hidden under the mouse: the browse's column 0 (which holds no text of
// its own) and a grid's column defined with no width. The user double-clicks the hidden column's
// divider in the column header (which would widen it to fit its texts) and drags it; the other
// columns are left as they were.
TEST_F(KitTest, AHiddenColumnKeepsItsZeroWidthWhenItsDividerIsDraggedOrDoubleClicked) {
  TableFixture data(3);
  std::vector<std::vector<int>> browse_widths, grid_widths;
  kit::run([&] {
    kit::Window& w = define_main(500, 400);
    add_browse(w);
    auto& grid = w.add<kit::Grid>(kit::GridSpec{.name = "Grd", .x = 0, .y = 210, .width = 480, .height = 120,
                                                .columns = {{"Банк", 150}, {"Счет", 0}, {"БИК", 100}}});
    grid.add_row({"Первый банк", "40702810000000000001", "044525225"});
    when_active("TestMain", [&](kit::Window& win) {
      // A hidden column's divider lies where the next column begins.
      auto header_of = [](HWND list) { return reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)); };
      const int y = 8;
      auto drag = [&](HWND list, int x) {
        HWND header = header_of(list);
        PostMessageW(header, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        PostMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        PostMessageW(header, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + 40, y));
        PostMessageW(header, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + 80, y));
        PostMessageW(header, WM_LBUTTONUP, 0, MAKELPARAM(x + 80, y));
      };
      auto double_click = [&](HWND list, int x) {
        HWND header = header_of(list);
        PostMessageW(header, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        PostMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        PostMessageW(header, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        PostMessageW(header, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x, y));
        PostMessageW(header, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
      };
      auto widths = [](HWND list, int columns) {
        std::vector<int> v;
        for (int c = 0; c < columns; ++c) v.push_back(static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, c, 0)));
        return v;
      };
      // Just right of the hidden column's divider, where the next column begins: x 0 in the
      // browse, x 150 in the grid.
      auto brw = [](kit::Window& w2) { return w2.get<kit::Browse>("Brw").hwnd(); };
      auto grd = [](kit::Window& w2) { return w2.get<kit::Grid>("Grd").hwnd(); };
      // What the mouse did is followed by a turn of the loop, for the work it left for later.
      auto turn = [](kit::Window&) {};
      kit::script::sequence(
          win, {[&](kit::Window& w2) { drag(brw(w2), 2); },
                [&](kit::Window& w2) { drag(grd(w2), 152); },
                turn,
                [&](kit::Window& w2) {
                  browse_widths.push_back(widths(brw(w2), 4));
                  grid_widths.push_back(widths(grd(w2), 3));
                  double_click(brw(w2), 2);
                },
                [&](kit::Window& w2) { double_click(grd(w2), 152); },
                turn,
                [&](kit::Window& w2) {
                  browse_widths.push_back(widths(brw(w2), 4));
                  grid_widths.push_back(widths(grd(w2), 3));
                  kit::script::close(w2);
                }});
    });
    w.activate();
  });
  const std::vector<int> browse{0, 150, 100, 90}, grid{150, 0, 100};
  EXPECT_EQ(browse_widths, (std::vector<std::vector<int>>{browse, browse}));  // after the drag, the double click
  EXPECT_EQ(grid_widths, (std::vector<std::vector<int>>{grid, grid}));
}

namespace {

// The highlight as the list view itself holds it: how many rows are selected, the first selected
// (found by the list view's own search over every row) and the focused row, rows from 1.
struct Highlight {
  int selected_count, selected, focused;
  bool operator==(const Highlight&) const = default;
};
Highlight highlight_of(const kit::Browse& b) {
  HWND h = b.hwnd();
  return {static_cast<int>(SendMessageW(h, LVM_GETSELECTEDCOUNT, 0, 0)),
          static_cast<int>(SendMessageW(h, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)) + 1,
          static_cast<int>(SendMessageW(h, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED)) + 1};
}
UINT row_state(const kit::Browse& b, int row) {
  return static_cast<UINT>(SendMessageW(b.hwnd(), LVM_GETITEMSTATE, static_cast<WPARAM>(row - 1),
                                        LVIS_SELECTED | LVIS_FOCUSED));
}
void click_row(kit::Browse& b, int row) {
  SendMessageW(b.hwnd(), LVM_ENSUREVISIBLE, static_cast<WPARAM>(row - 1), FALSE);
  RECT r{};
  r.left = LVIR_BOUNDS;
  SendMessageW(b.hwnd(), LVM_GETITEMRECT, static_cast<WPARAM>(row - 1), reinterpret_cast<LPARAM>(&r));
  LPARAM at = MAKELPARAM(20, (r.top + r.bottom) / 2);
  SendMessageW(b.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(b.hwnd(), WM_LBUTTONUP, 0, at);
}

}  // namespace

// The browse changes only the row that loses the highlight and the row that gets it: the row
// highlighted before (by the browse, a click or a key) must lose both its highlight and its focus
// after every refresh that moves the highlight elsewhere, and one row only stays highlighted.
TEST_F(KitTest, TheRowThatHadTheHighlightLosesItAtEveryRefresh) {
  TableFixture data(40);
  // Another base: a table of 12 rows opened in place of the first under the same alias.
  dbf::create_table(data.folder + "\\other.dbf", {{"NAME_", dbf::FieldType::Character, 20},
                                                    {"SUM_", dbf::FieldType::Numeric, 11, 2},
                                                    {"DAY_", dbf::FieldType::Date, 8}});
  {
    dbf::Workspace ws;
    auto& o = ws.open(data.folder + "\\other.dbf", "O", dbf::Access::ReadWrite);
    std::vector<dbf::Record> records;
    for (int i = 1; i <= 12; ++i) records.push_back(o.blank_record().set("NAME_", "Другая " + std::to_string(i)));
    o.append(records);
  }
  struct Case {
    const char* what;
    int before;                                  // the row highlighted first
    std::function<void(kit::Browse&)> highlight;  // how it came to be highlighted
    std::function<void(dbf::Table&)> change;     // what the program did before the refresh
    int after;                                   // the row highlighted after the refresh
    int rows;                                    // rows after the refresh
  };
  auto by_table = [](int row) {
    return [row](kit::Browse& b) {
      dbf::workspace().get("T").go_visible(static_cast<std::uint32_t>(row));
      b.refresh();
    };
  };
  auto by_click = [](int row) { return [row](kit::Browse& b) { click_row(b, row); }; };
  auto by_keys = [](int from, int downs) {
    return [from, downs](kit::Browse& b) {
      click_row(b, from);
      for (int i = 0; i < downs; ++i) SendMessageW(b.hwnd(), WM_KEYDOWN, VK_DOWN, 1);
    };
  };
  const std::vector<Case> cases = {
      {"the table moved far down", 3, by_table(3), [](dbf::Table& t) { t.go_to(38); }, 38, 40},
      {"a clicked row, the table moved up", 9, by_click(9), [](dbf::Table& t) { t.go_to(2); }, 2, 40},
      {"rows walked by keys, the table moved", 4, by_keys(1, 3), [](dbf::Table& t) { t.go_to(30); }, 30, 40},
      {"an order above deleted", 30, by_table(30),
       [](dbf::Table& t) {
         t.go_to(2);
         t.mark_deleted();
         t.go_to(30);
       },
       29, 39},
      {"the last row deleted, the one before current", 39, by_table(39),
       [](dbf::Table& t) {
         t.go_to(40);
         t.mark_deleted();
         t.go_to(39);
       },
       38, 38},
      {"a new record appended", 5, by_click(5), [](dbf::Table& t) { t.append(t.blank_record()); }, 39, 39},
      {"sorted on the name", 3, by_table(3), [](dbf::Table& t) { t.set_order("NAME_"); }, 0, 39},
      {"another base opened", 20, by_table(20),
       [&data](dbf::Table&) {
         auto& ws = dbf::workspace();
         ws.close("T");
         ws.open(data.folder + "\\other.dbf", "T", dbf::Access::ReadWrite).go_to(7);
       },
       7, 12},
  };
  kit::run([&] {
    kit::Window& w = define_main(500, 600);
    add_browse(w).set_height(560);
    when_active("TestMain", [&](kit::Window& win) {
      auto& b = win.get<kit::Browse>("Brw");
      for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.highlight(b);
        ASSERT_EQ(highlight_of(b), (Highlight{1, c.before, c.before}));
        ASSERT_EQ(b.highlighted_row(), c.before);
        c.change(dbf::workspace().get("T"));
        dbf::Table& t = dbf::workspace().get("T");  // another table after a switch of base
        b.refresh();
        // The row of a record, where the order moves it: the table's own position.
        const int after = c.after ? c.after : static_cast<int>(t.visible_position());
        EXPECT_NE(after, c.before);
        EXPECT_EQ(b.row_count(), c.rows);
        EXPECT_EQ(highlight_of(b), (Highlight{1, after, after}));
        EXPECT_EQ(b.highlighted_row(), after);
        EXPECT_EQ(static_cast<int>(t.visible_position()), after);
        if (c.before <= c.rows) {
          EXPECT_EQ(row_state(b, c.before), 0u) << "row " << c.before;
        }
        EXPECT_EQ(row_state(b, after), static_cast<UINT>(LVIS_SELECTED | LVIS_FOCUSED));
      }
      kit::script::close(win);
    });
    w.activate();
  });
}

TEST_F(KitTest, TheBrowseOfAnEmptyTableHasNoRows) {
  TableFixture data(0);
  kit::run([&] {
    kit::Window& w = define_main();
    auto& brw = add_browse(w);
    EXPECT_EQ(brw.row_count(), 0);
    EXPECT_EQ(brw.highlighted_row(), 0);
    when_active("TestMain", [](kit::Window& win) { kit::script::close(win); });
    w.activate();
  });
}

TEST_F(KitTest, ALabelRunsItsHandlersOnAPressOfTheLeftButtonAndOnMouseMovement) {
  std::vector<std::string> events;
  kit::run([&] {
    kit::Window& w = define_main();
    w.add<kit::Label>(kit::LabelSpec{.name = "lblTit", .x = 0, .y = 0, .width = 200, .height = 20,
                                     .text = "Заголовок",
                                     .on_press = [&] { events.push_back("press"); },
                                     .on_move = [&] { events.push_back("move"); }});
    when_active("TestMain", [](kit::Window& win) {
      HWND lbl = win.control("lblTit").hwnd();
      PostMessageW(lbl, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
      PostMessageW(lbl, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
      PostMessageW(lbl, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
      kit::script::post(win, [](kit::Window& w2) { kit::script::close(w2); });
    });
    w.activate();
  });
  EXPECT_EQ(events, (std::vector<std::string>{"move", "press"}));
}

TEST(KitManifest, TheProgramUsesCommonControlsVersion6) {
  // The resources linked into every program file carry a manifest asking for common controls 6:
  // the comctl32 loaded is the side-by-side assembly of version 6 (its file version says nothing
  // under Wine, whose version 6 file reports 5.x).
  HMODULE cc = GetModuleHandleW(L"comctl32.dll");
  ASSERT_NE(cc, nullptr);
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(cc, path, MAX_PATH);
  std::string p = rt::upper_ascii(rt::from_wide(path));
  EXPECT_NE(p.find("\\WINSXS\\"), std::string::npos) << p;
  EXPECT_NE(p.find("COMMON-CONTROLS_6595B64144CCF1DF_6."), std::string::npos) << p;
}

namespace {

// The columns of ink of a text drawn in a font on white, from the drawing's start: the first and
// the last (-1 when nothing is drawn). Drawn with room on both sides, so nothing of it is cut.
std::pair<int, int> ink_columns(const std::string& text, const kit::Font& font) {
  const int w = 1000, h = 100, start = 50;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ oldbmp = SelectObject(dc, bmp);
  RECT all{0, 0, w, h};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HGDIOBJ oldfont = SelectObject(dc, kit::font_handle(font));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  std::wstring t = rt::to_wide(text);
  RECT r{start, 10, w, h};
  DrawTextW(dc, t.c_str(), static_cast<int>(t.size()), &r, DT_NOPREFIX | DT_SINGLELINE | DT_LEFT);
  GdiFlush();
  auto* px = static_cast<const std::uint32_t*>(bits);
  int first = -1, last = -1;
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y)
      if ((px[y * w + x] & 0xFFFFFFu) != 0xFFFFFFu) {
        if (first < 0) first = x - start;
        last = x - start;
        break;
      }
  SelectObject(dc, oldfont);
  SelectObject(dc, oldbmp);
  DeleteObject(bmp);
  DeleteDC(dc);
  return {first, last};
}

}  // namespace

TEST_F(KitTest, AnAutoSizedLabelHoldsAllTheInkOfItsText) {
  struct Case {
    std::string text;
    kit::Font font;
  };
  const std::vector<Case> cases = {
      {"Выбор банка- Двойной клик", {"Arial", 8}},
      {"Выбор - Двойной клик", {"Arial", 8}},
      {"( Текущая база )", {}},
      {"Курсив: ландыш", {"Arial", 10, false, true}},
      {"Жирный шрифт ЖЖЖ", {"Times New Roman", 12, true}},
  };
  std::vector<RECT> placed;
  kit::Picture pic;
  POINT origin{};
  kit::run([&] {
    kit::Window& w = define_main(500, 60 + 30 * static_cast<int>(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i) {
      auto& l = w.add<kit::Label>(kit::LabelSpec{.name = "lbl" + std::to_string(i), .x = 20,
                                                 .y = 10 + 30 * static_cast<int>(i), .text = cases[i].text,
                                                 .font = cases[i].font, .fore = kit::Color{0, 0, 0},
                                                 .transparent = true, .auto_size = true});
      placed.push_back(RECT{l.col(), l.row(), l.col() + l.width(), l.row() + l.height()});
    }
    when_active("TestMain", [&](kit::Window& win) {
      pic = kit::capture(win.hwnd());
      POINT p{0, 0};
      ClientToScreen(win.hwnd(), &p);
      RECT r{};
      GetWindowRect(win.hwnd(), &r);
      origin = POINT{p.x - r.left, p.y - r.top};
      kit::script::close(win);
    });
    w.activate();
  });
  ASSERT_GT(pic.width, 0);
  const std::uint32_t window_colour = 0xE1EEEEu;  // the window background (225, 238, 238)
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].text);
    const RECT& r = placed[i];
    auto [first, last] = ink_columns(cases[i].text, cases[i].font);
    ASSERT_GE(last, 0);
    // The whole text, as drawn with nothing cutting it, lies inside the label.
    EXPECT_GE(first, 0);
    EXPECT_LT(last, r.right - r.left);
    // On the screen: the label's last column of ink is the text's own last one, not cut short.
    int shown = -1;
    for (int x = r.left; x < r.right + 20; ++x)
      for (int y = r.top; y < r.bottom; ++y)
        if (pic.at(origin.x + x, origin.y + y) != window_colour) shown = x - r.left;
    EXPECT_EQ(shown, last);
  }
}
