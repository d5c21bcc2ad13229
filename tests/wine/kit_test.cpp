// The kit's windows driven for real under Wine: message loops, modal disabling, handlers, the
// run-time error box, menus, tool bars, labels and the browse over a table.
#include <algorithm>

#include <vector>

#include "dbf/dbf.h"
#include "harness.h"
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
           m.activate();  // blocks this handler until the modal window is released
           seen.push_back("returned");
           EXPECT_TRUE(IsWindowEnabled(kit::window("TestMain").hwnd()));
         }}}}}});
    when_active("TestMain", [&](kit::Window& w) { kit::script::choose_menu(w, "Men11"); });
    when_active("WinModal", [&](kit::Window& m) {
      seen.push_back("modal");
      EXPECT_FALSE(IsWindowEnabled(kit::window("TestMain").hwnd()));
      EXPECT_EQ(GetWindow(m.hwnd(), GW_OWNER), kit::window("TestMain").hwnd());
      m.release();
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
    for (int i = 1; i <= rows; ++i) {
      t.append();
      t.put("NAME_", "Запись " + std::to_string(i));
      t.put("SUM_", rt::Decimal::kopecks(i * 1050));
      t.put("DAY_", rt::Date::from_ymd(2024, 1, i % 28 + 1));
    }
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
  std::string p = rt::upper_ascii(kit::narrow(path));
  EXPECT_NE(p.find("\\WINSXS\\"), std::string::npos) << p;
  EXPECT_NE(p.find("COMMON-CONTROLS_6595B64144CCF1DF_6."), std::string::npos) << p;
}
