// The payment-order window, saving and deleting orders, driven under Wine: MAIN runs in this
// process over the sample data in a scratch program folder; the main window's menu opens the
// order window, scripted steps type into it as the keyboard does and press its buttons, and the
// order table is read back afterwards.
#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include "dbf/dbf.h"
#include "harness.h"
#include "kit/combo.h"
#include "kit/datebox.h"
#include "kit/datepicker.h"
#include "kit/editbox.h"
#include "kit/flatbutton.h"
#include "kit/maskedit.h"
#include "kit/numedit.h"
#include "kit/image.h"
#include "kit/textbox.h"
#include "rt/os.h"
#include "rt/text.h"
#include "shell/shell.h"
#include "tools/sample_data.h"

using harness::double_click;
using harness::place;
using harness::Place;
using kit::script::when_active;
using rt::Date;
using rt::Decimal;

namespace {

// Types a text (Windows-1251) into a control as the keyboard does, one character at a time.
void type(kit::Control& c, const std::string& text) {
  for (wchar_t ch : rt::to_wide(text)) SendMessageW(c.hwnd(), WM_CHAR, ch, 1);
}
void press(kit::Control& button) { PostMessageW(button.hwnd(), BM_CLICK, 0, 0); }
void key(HWND h, UINT vk) {
  PostMessageW(h, WM_KEYDOWN, vk, 1);
  PostMessageW(h, WM_KEYUP, vk, 0xC0000001);
}

std::string focus_name() {
  HWND f = GetFocus();
  kit::Control* c = kit::control_from_hwnd(f);
  if (!c) c = kit::control_from_hwnd(GetParent(f));
  return c ? c->name() : "(none)";
}

const char* const kPayerLabels[7] = {"lblPayer",         "lblBankPayer", "lblSchetPayer",
                                     "lblBikBankPayer",  "lblShetBankPayer", "lblInnPayer",
                                     "lblKppPayer"};
const char* const kRecipLabels[7] = {"lblRecip",         "lblBankRecip", "lblSchetRecip",
                                     "lblBikBankRecip",  "lblShetBankRecip", "lblInnRecip",
                                     "lblKppRecip"};
const char* const kPartyFields[7] = {"NAME_F", "BANK_", "SCH_ORG", "BIK_BANK",
                                     "SCH_BANK", "INN_", "KPP_"};

// What a pick in a book does to the order window: the record made current and its seven fields
// written into that party's labels.
void pick(kit::Window& w, const char* alias, std::uint32_t recno) {
  dbf::Table& t = dbf::workspace().get(alias);
  t.go_to(recno);
  const char* const* labels = std::string(alias) == "PAYER" ? kPayerLabels : kRecipLabels;
  for (int i = 0; i < 7; ++i) w.control(labels[i]).set_text(rt::rtrim(t.get_text(kPartyFields[i])));
}

std::vector<std::string> party_labels(kit::Window& w, const char* const* labels) {
  std::vector<std::string> out;
  for (int i = 0; i < 7; ++i) out.push_back(w.control(labels[i]).text());
  return out;
}
// The seven fields as the labels show them: without their padding blanks.
std::vector<std::string> party_fields(const char* alias) {
  std::vector<std::string> out;
  for (const char* f : kPartyFields) out.push_back(rt::rtrim(dbf::workspace().get(alias).get_text(f)));
  return out;
}

// Every field of a record of a closed table, by name, as our engine reads it.
using Record = std::map<std::string, std::string>;
Record read_record(const std::string& path, std::uint32_t recno, bool* deleted = nullptr) {
  dbf::Workspace ws;
  dbf::Table& t = ws.open(path, "R", dbf::Access::ReadOnly);
  t.go_to(recno);
  Record r;
  for (const dbf::Field& f : t.fields()) {
    rt::Value v = t.get(f.name);
    if (f.type == dbf::FieldType::Date)
      r[f.name] = t.get_date(f.name).empty() ? "" : t.get_date(f.name).dmy();
    else if (f.type == dbf::FieldType::Numeric)
      r[f.name] = t.get_number(f.name).text(f.decimals);
    else
      r[f.name] = t.get_text(f.name);
  }
  if (deleted) *deleted = t.deleted();
  return r;
}
std::uint32_t record_count(const std::string& path) {
  dbf::Workspace ws;
  return ws.open(path, "R", dbf::Access::ReadOnly).count();
}
std::string file_bytes(const std::string& path) {
  std::ifstream f(rt::to_wide(path).c_str(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

class OrderTest : public harness::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    app = harness::scratch_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    CreateDirectoryW(rt::to_wide(app + "\\DATA").c_str(), nullptr);
    sample::write_data(app + "\\DATA", sample::Options{.banks = 20, .orders = orders});
    kit::set_program_folder_hook([this] { return app; });
  }
  void TearDown() override {
    dbf::workspace().close_all();
    KitTest::TearDown();
  }
  std::string regpay() const { return app + "\\DATA\\regpay.dbf"; }

  // Changes the sample tables before the program starts.
  void edit_table(const char* file, const std::function<void(dbf::Table&)>& change) {
    dbf::Workspace ws;
    change(ws.open(app + "\\DATA\\" + file, "T", dbf::Access::ReadWrite));
  }

  // Runs MAIN. The main window's steps run one per activation; after the last one the menu ends
  // the run.
  void run_main(std::vector<kit::script::WindowStep> main_steps) {
    if (main_steps.empty()) main_steps.push_back([](kit::Window&) {});
    for (std::size_t i = 0; i < main_steps.size(); ++i) {
      bool last = i + 1 == main_steps.size();
      when_active("MainWin", [step = main_steps[i], last](kit::Window& w) {
        step(w);
        if (last) kit::script::choose_menu(w, "Men81");
      });
    }
    EXPECT_EQ(kit::run(MAIN), 0);
  }

  // Answers the next message box "WinMsg" with its first ("Да", "Ok") or second button, noting
  // its text.
  void answer_box(std::vector<std::string>& texts, const char* button = "But1") {
    when_active("WinMsg", [&texts, button](kit::Window& box) {
      EXPECT_EQ(box.caption(), "   Korvell-DV");
      texts.push_back(box.control("lblMess").text());
      press(box.control(button));
    });
  }

  int orders = 6;
  std::string app;
};

kit::Browse& register_of(kit::Window& main) { return main.get<kit::Browse>("BrwSp"); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// The window: its controls, their places and the values each mode opens with.

TEST_F(OrderTest, ANewOrderOpensOverTheBlankWithEveryControlInPlace) {
  bool shown = false;
  when_active("WinPlt", [&](kit::Window& w) {
    shown = true;
    EXPECT_EQ(w.caption(), "  Создание нового поручение");
    EXPECT_EQ(w.width(), 765);
    EXPECT_EQ(w.height(), 560);
    LONG style = GetWindowLongW(w.hwnd(), GWL_STYLE);
    EXPECT_FALSE(style & WS_SYSMENU) << "no close box";
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_FALSE(IsWindowEnabled(kit::window("MainWin").hwnd())) << "modal";
    EXPECT_EQ(w.background(), (kit::Color{250, 255, 255}));
    // Centred on the screen.
    EXPECT_EQ(w.col(), (kit::screen_size().width - 765) / 2);
    EXPECT_EQ(w.row(), (kit::screen_size().height - 560) / 2);

    const std::vector<std::pair<const char*, Place>> places = {
        {"TIT", {10, 10, 745, 473}},          {"txtNPor", {255, 30, 100, 25}},
        {"txtDPor", {360, 30, 90, 25}},       {"txtK", {715, 30, 25, 25}},
        {"lblInnPayer", {70, 62, 90, 25}},    {"lblKppPayer", {280, 62, 90, 25}},
        {"txtSPor", {520, 65, 170, 25}},      {"cmdPayer", {120, 113, 80, 17}},
        {"lblPayer", {20, 82, 425, 30}},      {"lblBankPayer", {20, 135, 425, 40}},
        {"lblSchetPayer", {520, 110, 170, 25}}, {"lblBikBankPayer", {520, 140, 170, 25}},
        {"lblShetBankPayer", {520, 170, 170, 25}}, {"lblRecip", {20, 284, 425, 30}},
        {"lblBankRecip", {20, 194, 425, 40}}, {"lblSchetRecip", {520, 270, 170, 25}},
        {"lblBikBankRecip", {520, 200, 170, 25}}, {"lblShetBankRecip", {520, 235, 170, 25}},
        {"lblInnRecip", {70, 261, 90, 25}},   {"lblKppRecip", {280, 261, 90, 25}},
        {"txtVidOp", {511, 307, 71, 23}},     {"txtNazPl", {511, 332, 71, 23}},
        {"txtKod", {511, 357, 71, 23}},       {"txtSrPl", {667, 307, 84, 23}},
        {"txtOchPl", {667, 332, 84, 23}},     {"txtRezPol", {667, 357, 84, 23}},
        {"txtOKTMO", {200, 380, 102, 23}},    {"txtNPER", {360, 380, 102, 23}},
        {"txtNDOK", {460, 380, 102, 23}},     {"txtDDOK", {560, 380, 102, 23}},
        {"txtTPL", {660, 380, 90, 23}},       {"cmdRecip", {120, 360, 80, 17}},
        {"lbl1", {20, 403, 735, 15}},         {"editCom", {20, 425, 730, 60}},
        {"cmdShn", {180, 487, 80, 17}},       {"cmdSave", {545, 495, 100, 30}},
        {"cmdClose", {650, 495, 100, 30}},
    };
    for (const auto& [name, p] : places) EXPECT_EQ(place(w, name), p) << name;
    EXPECT_EQ(place(w, "cboVPL").x, 580);
    EXPECT_EQ(place(w, "cboVPL").y, 30);
    EXPECT_EQ(place(w, "cboKBK").y, 380);
    EXPECT_EQ(place(w, "cboKOP").y, 380);
    EXPECT_EQ(place(w, "cboVPL").w, 110);
    EXPECT_EQ(place(w, "cboKBK").x, 20);
    EXPECT_EQ(place(w, "cboKBK").w, 182);
    EXPECT_EQ(place(w, "cboKOP").x, 300);
    EXPECT_EQ(place(w, "cboKOP").w, 62);
    EXPECT_EQ(w.controls().size(), 42u);
    EXPECT_EQ(w.get<kit::Image>("TIT").image_width(), 745);
    EXPECT_EQ(w.get<kit::Image>("TIT").image_height(), 433);

    // Captions and texts.
    EXPECT_EQ(w.control("lblVPL").text(), "Вид платежа");
    EXPECT_EQ(w.control("lblCom").text(), "Назначение платежа");
    for (const char* b : {"cmdPayer", "cmdRecip", "cmdShn"}) EXPECT_EQ(w.control(b).text(), "Выбрать");
    EXPECT_EQ(w.control("cmdSave").text(), "Сохранить");
    EXPECT_EQ(w.control("cmdClose").text(), "Отмена");
    const std::string lbl1 = w.control("lbl1").text();
    EXPECT_EQ(lbl1.size(), 191u);
    EXPECT_EQ(lbl1.substr(0, 27), std::string(24, ' ') + "КБК");
    EXPECT_EQ(lbl1.substr(lbl1.size() - 11), "Тип платежа");

    // The values of a new order.
    EXPECT_EQ(w.control("txtNPor").text(), "");
    EXPECT_EQ(w.get<kit::DatePicker>("txtDPor").date(), Date::today());
    EXPECT_EQ(w.get<kit::Combo>("cboVPL").chosen(), 1);
    EXPECT_EQ(w.get<kit::Combo>("cboVPL").item_count(), 5);
    EXPECT_EQ(w.control("txtK").text(), "01");
    EXPECT_EQ(w.get<kit::NumericBox>("txtSPor").number(), Decimal());
    EXPECT_EQ(w.control("txtSPor").text(), "0.00");
    for (int i = 0; i < 7; ++i) {
      EXPECT_EQ(w.control(kPayerLabels[i]).text(), "") << kPayerLabels[i];
      EXPECT_EQ(w.control(kRecipLabels[i]).text(), "") << kRecipLabels[i];
    }
    for (const char* t : {"txtVidOp", "txtNazPl", "txtKod", "txtOchPl", "txtRezPol", "txtNDOK",
                          "txtDDOK", "txtTPL", "editCom"})
      EXPECT_EQ(w.control(t).text(), "") << t;
    EXPECT_TRUE(w.get<kit::DateBox>("txtSrPl").date().empty());
    EXPECT_EQ(w.get<kit::Combo>("cboKBK").chosen(), 1);
    EXPECT_EQ(w.get<kit::Combo>("cboKBK").item_count(), 8);
    EXPECT_EQ(w.get<kit::Combo>("cboKBK").item(2), "18201061201010000510");
    EXPECT_EQ(w.control("txtOKTMO").text(), std::string(11, ' '));
    EXPECT_EQ(w.get<kit::Combo>("cboKOP").chosen(), 1);
    EXPECT_EQ(w.get<kit::Combo>("cboKOP").item_count(), 15);
    EXPECT_EQ(w.control("txtNPER").text(), "  .  .    ");
    // The parties stand on their first records although the labels are empty.
    EXPECT_EQ(dbf::workspace().get("PAYER").recno(), 1u);
    EXPECT_EQ(dbf::workspace().get("RECIP").recno(), 1u);

    // Boxes take no more than their field of the order table holds, so nothing typed is cut.
    auto limit = [&](const char* name) {
      return static_cast<int>(SendMessageW(w.control(name).hwnd(), EM_GETLIMITTEXT, 0, 0));
    };
    EXPECT_EQ(limit("txtNPor"), 10);
    EXPECT_EQ(limit("txtVidOp"), 2);
    EXPECT_EQ(limit("txtKod"), 25);
    EXPECT_EQ(limit("txtRezPol"), 20);
    EXPECT_EQ(limit("txtNDOK"), 15);
    EXPECT_EQ(limit("txtDDOK"), 10);
    EXPECT_EQ(limit("editCom"), 210);

    harness::screenshot(w.hwnd(), "order-new");
    press(w.control("cmdClose"));
  });
  run_main({[](kit::Window& w) { kit::script::choose_menu(w, "Men21"); },
            [&](kit::Window&) { EXPECT_TRUE(shown); }});
}

// The blank and the labels' measures are made once for the run: the window opened again shows the
// same pixels as the first time (the caret of the focused box apart).
TEST_F(OrderTest, TheWindowOpenedAgainShowsTheSameBlankAndIcons) {
  std::vector<kit::Picture> shown;
  std::vector<std::pair<LRESULT, LRESULT>> icons;
  for (int i = 0; i < 2; ++i)
    when_active("WinPlt", [&](kit::Window& w) {
      shown.push_back(kit::capture(w.hwnd()));
      icons.emplace_back(SendMessageW(w.hwnd(), WM_GETICON, ICON_BIG, 0),
                         SendMessageW(w.hwnd(), WM_GETICON, ICON_SMALL, 0));
      press(w.control("cmdClose"));
    });
  run_main({[](kit::Window& w) { kit::script::choose_menu(w, "Men22"); },
            [](kit::Window& w) { kit::script::choose_menu(w, "Men22"); }, [](kit::Window&) {}});
  ASSERT_EQ(shown.size(), 2u);
  ASSERT_EQ(shown[0].pixels.size(), shown[1].pixels.size());
  std::size_t differ = 0, drawn = 0;
  for (std::size_t i = 0; i < shown[0].pixels.size(); ++i) {
    differ += shown[0].pixels[i] != shown[1].pixels[i];
    const std::uint32_t px = shown[1].pixels[i];
    drawn += ((px >> 16) & 0xFF) + ((px >> 8) & 0xFF) + (px & 0xFF) < 600;  // the blank's lines, the texts
  }
  EXPECT_LE(differ, 60u);
  // Without the blank the texts and boxes leave about 31,000 such pixels; with it about 48,000.
  EXPECT_GT(drawn, 40000u) << "the blank is drawn";
  // A window does not own its icons: every opening shows the same two, not two more handles.
  ASSERT_EQ(icons.size(), 2u);
  EXPECT_NE(icons[0].first, 0);
  EXPECT_NE(icons[0].second, 0);
  EXPECT_EQ(icons[0], icons[1]);
}

TEST_F(OrderTest, TabPassesTheInputControlsInTheirOrderAndEnterMovesOn) {
  when_active("WinPlt", [](kit::Window& w) {
    const std::vector<std::string> order = {
        "txtNPor",  "txtDPor",  "cboVPL",   "txtK",    "txtSPor", "cmdPayer", "txtVidOp",
        "txtNazPl", "txtKod",   "txtSrPl",  "txtOchPl", "txtRezPol", "cboKBK", "txtOKTMO",
        "cboKOP",   "txtNPER",  "txtNDOK",  "txtDDOK", "txtTPL",  "cmdRecip", "editCom",
        "cmdShn",   "cmdSave",  "cmdClose"};
    std::vector<kit::script::WindowStep> steps;
    steps.push_back([](kit::Window& w) { w.control("txtNPor").set_focus(); });
    auto seen = std::make_shared<std::vector<std::string>>();
    for (std::size_t i = 0; i < order.size(); ++i)
      steps.push_back([seen](kit::Window&) {
        seen->push_back(focus_name());
        key(GetFocus(), VK_TAB);
      });
    steps.push_back([seen, order](kit::Window& w) {
      seen->push_back(focus_name());
      std::vector<std::string> expected = order;
      expected.push_back("txtNPor");  // round again
      EXPECT_EQ(*seen, expected);
      // Enter moves on from the number to the date, and the setting stays on.
      w.control("txtNPor").set_focus();
      key(GetFocus(), VK_RETURN);
    });
    steps.push_back([](kit::Window& w) {
      EXPECT_EQ(focus_name(), "txtDPor");
      press(w.control("cmdClose"));
    });
    kit::script::sequence(w, steps);
  });
  run_main({[](kit::Window& w) { kit::script::choose_menu(w, "Men21"); }, [](kit::Window&) {}});
  EXPECT_TRUE(kit::settings().enter_moves_focus) << "closing the window keeps Enter moving on";
}

TEST_F(OrderTest, OpenAndCopyShowTheCurrentOrderAndCancelWritesNothing) {
  // Order 1 of the samples: budget code, basis ТП, tax period МС.02.2026 and its payer's OKTMO.
  edit_table("regpay.dbf", [](dbf::Table& t) {
    t.go_to(1);
    t.write(t.current_record().set("SR_PL", Date::from_ymd(2026, 1, 20)));
    t.write(t.current_record().set("KOD_", "КОД-7"));
    t.write(t.current_record().set("REZ_POL", "резерв"));
    t.write(t.current_record().set("T_PL", "1"));
  });
  std::string untouched;
  run_main({[&](kit::Window&) {}});  // a run that changes nothing: how the file then reads
  untouched = file_bytes(regpay());

  const auto check_common = [](kit::Window& w) {
    dbf::Table& payer = dbf::workspace().get("PAYER");
    EXPECT_EQ(payer.recno(), 1u);
    EXPECT_EQ(dbf::workspace().get("RECIP").recno(), 1u);
    EXPECT_EQ(party_labels(w, kPayerLabels), party_fields("PAYER"));
    EXPECT_EQ(party_labels(w, kRecipLabels), party_fields("RECIP"));
    EXPECT_EQ(w.get<kit::Combo>("cboVPL").text(), "электронно");
    EXPECT_EQ(w.control("txtK").text(), "01");
    EXPECT_EQ(w.control("txtVidOp").text(), "01");
    EXPECT_EQ(w.control("txtKod").text(), "КОД-7");
    EXPECT_EQ(w.get<kit::DateBox>("txtSrPl").date(), Date::from_ymd(2026, 1, 20));
    EXPECT_EQ(w.control("txtOchPl").text(), "3");
    EXPECT_EQ(w.control("txtRezPol").text(), "резерв");
    EXPECT_EQ(w.get<kit::Combo>("cboKBK").text(), "18201061201010000510");
    EXPECT_EQ(w.control("txtOKTMO").text(), "45382000   ");
    EXPECT_EQ(w.get<kit::Combo>("cboKOP").text(), "ТП");
    EXPECT_EQ(w.control("txtNPER").text(), "МС.02.2026");
    EXPECT_EQ(w.control("txtNDOK").text(), "0");
    EXPECT_EQ(w.control("txtDDOK").text(), "0");
    EXPECT_EQ(w.control("txtTPL").text(), "1");
    EXPECT_EQ(w.control("editCom").text(), "Единый налоговый платеж");
  };
  when_active("WinPlt", [&](kit::Window& w) {
    EXPECT_EQ(w.caption(), "  Редактирование поручения");
    EXPECT_EQ(w.control("txtNPor").text(), "1");
    EXPECT_EQ(w.get<kit::DatePicker>("txtDPor").date(), Date::from_ymd(2026, 1, 12));
    EXPECT_EQ(w.get<kit::NumericBox>("txtSPor").number(), Decimal::kopecks(1523400));
    check_common(w);
    harness::screenshot(w.hwnd(), "order-open");
    // Typed into and cancelled: nothing is written.
    type(w.control("txtNPor"), "77");
    press(w.control("cmdClose"));
  });
  when_active("WinPlt", [&](kit::Window& w) {
    EXPECT_EQ(w.caption(), "  Редактирование поручения");
    EXPECT_EQ(w.control("txtNPor").text(), "");
    EXPECT_EQ(w.get<kit::DatePicker>("txtDPor").date(), Date::today());
    EXPECT_EQ(w.get<kit::NumericBox>("txtSPor").number(), Decimal());
    check_common(w);
    harness::screenshot(w.hwnd(), "order-copy");
    press(w.control("cmdClose"));
  });
  run_main({[](kit::Window& w) { kit::script::choose_menu(w, "Men22"); },
            [](kit::Window& w) { kit::script::press_tool_button(w, "ToolBar_1", "Button_4"); },
            [](kit::Window& w) {
              EXPECT_EQ(register_of(w).highlighted_row(), 1);
              EXPECT_EQ(register_of(w).row_count(), 6);
            }});
  EXPECT_EQ(file_bytes(regpay()), untouched) << "\"Отмена\" leaves the order table as it was";
}

// ---------------------------------------------------------------------------------------------
// Saving.

namespace {

// Where the end-to-end tests leave a copy of the order table and what they typed, for the check
// with Python's dbfread (tests/tools/check_orders.py).
std::string results_folder() {
  std::string dir = std::string(KORVELL_BINARY_DIR) + "/order-tables";
  CreateDirectoryW(rt::to_wide(dir).c_str(), nullptr);
  return dir;
}
// Escapes line breaks and backslashes so that each value is one line of the file.
std::string one_line(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c == '\\') out += "\\\\";
    else out += c;
  }
  return out;
}
void write_expectations(const std::string& name, std::uint32_t recno,
                        const std::vector<std::pair<std::string, std::string>>& fields) {
  std::ofstream f(rt::to_wide(results_folder() + "/" + name + ".expected").c_str(), std::ios::binary);
  f << "RECNO\t" << recno << "\n";
  for (const auto& [field, value] : fields) f << field << "\t" << rt::to_utf8(one_line(value)) << "\n";
}
void keep_table(const std::string& from, const std::string& name) {
  CopyFileW(rt::to_wide(from).c_str(), rt::to_wide(results_folder() + "/" + name + ".dbf").c_str(), FALSE);
}

}  // namespace

TEST_F(OrderTest, ANewOrderTypedByKeyboardIsStoredFieldByFieldAndHighlighted) {
  Date order_date;
  std::string payer_oktmo;
  when_active("WinPlt", [&](kit::Window& w) {
    kit::script::sequence(w, {
        [](kit::Window& w) {
          auto& n = w.get<kit::TextBox>("txtNPor");
          n.set_focus();
          type(n, " 2026-000123");  // the box takes what its 10-wide field holds
          EXPECT_EQ(n.text(), " 2026-0001");
          auto& picker = w.get<kit::DatePicker>("txtDPor");
          picker.set_focus();
          SendMessageW(picker.hwnd(), WM_KEYDOWN, VK_RIGHT, 1);  // a field of the date chosen
          SendMessageW(picker.hwnd(), WM_KEYDOWN, VK_UP, 1);     // and turned one up
        },
        [&](kit::Window& w) {
          order_date = w.get<kit::DatePicker>("txtDPor").date();
          EXPECT_FALSE(order_date.empty());
          EXPECT_NE(order_date, Date::today());
          auto& kind = w.get<kit::Combo>("cboVPL");
          kind.set_focus();
          key(kind.hwnd(), VK_DOWN);
          key(kind.hwnd(), VK_DOWN);
        },
        [](kit::Window& w) {
          EXPECT_EQ(w.get<kit::Combo>("cboVPL").text(), "почтой");
          auto& status = w.get<kit::MaskEdit>("txtK");
          status.focus_and_select();
          type(status, "x0й2");  // only digits
          EXPECT_EQ(status.text(), "02");
          auto& sum = w.get<kit::NumericBox>("txtSPor");
          sum.focus_and_select();
          SendMessageW(sum.hwnd(), WM_CHAR, L'\b', 1);
          type(sum, "1234.5");
          EXPECT_EQ(sum.number(), Decimal::kopecks(123450));
          // The parties, as the books leave them.
          pick(w, "PAYER", 2);
          pick(w, "RECIP", 3);
          for (auto [name, text] : {std::pair{"txtVidOp", "01"}, {"txtNazPl", "A"}, {"txtKod", " 0 "},
                                    {"txtOchPl", "5"}, {"txtNDOK", "ИФНС-9"}, {"txtDDOK", "  12.03"},
                                    {"txtTPL", "1"}, {"txtRezPol", "ре"}}) {
            w.control(name).set_focus();
            type(w.control(name), text);
          }
          auto& term = w.get<kit::DateBox>("txtSrPl");
          term.focus_and_select();
          type(term, "20022026");
          EXPECT_EQ(term.date(), Date::from_ymd(2026, 2, 20));
          auto& period = w.get<kit::MaskEdit>("txtNPER");
          period.focus_and_select();
          type(period, "мс-022026");  // letters made upper case, the points stay
          EXPECT_EQ(period.text(), "МС.02.2026");
          auto& kbk = w.get<kit::Combo>("cboKBK");
          kbk.set_focus();
          key(kbk.hwnd(), VK_DOWN);
          auto& basis = w.get<kit::Combo>("cboKOP");
          basis.set_focus();
          key(basis.hwnd(), VK_DOWN);
          key(basis.hwnd(), VK_DOWN);
        },
        [&](kit::Window& w) {
          EXPECT_EQ(w.get<kit::Combo>("cboKBK").text(), "18201061201010000510");
          payer_oktmo = rt::rtrim(dbf::workspace().get("PAYER").get_text("OKTMO_"));
          EXPECT_EQ(rt::rtrim(w.control("txtOKTMO").text()), payer_oktmo) << "the OKTMO copy";
          EXPECT_EQ(w.get<kit::Combo>("cboKOP").text(), "ЗД");
          auto& purpose = w.get<kit::EditBox>("editCom");
          purpose.set_focus();
          type(purpose, "\r\r  \tОплата по счету № 5\rВ том числе НДС\r");
          harness::screenshot(w.hwnd(), "order-typed");
          press(w.control("cmdSave"));
        },
    });
  });
  run_main({[](kit::Window& w) { kit::script::press_tool_button(w, "ToolBar_1", "Button_1"); },
            [](kit::Window& w) {
              EXPECT_EQ(kit::find_window("WinPlt"), nullptr) << "the save closed the window";
              auto& brw = register_of(w);
              EXPECT_EQ(brw.row_count(), 7);
              EXPECT_EQ(brw.highlighted_row(), 7);
              EXPECT_EQ(brw.cell(7, 1), "2026-0001");
              EXPECT_EQ(dbf::workspace().get("PLT").recno(), 7u);
              EXPECT_EQ(dbf::workspace().get("PAYER").recno(), 2u);
              EXPECT_EQ(dbf::workspace().get("RECIP").recno(), 3u);
              harness::screenshot(w.hwnd(), "order-saved-register");
            }});

  ASSERT_EQ(record_count(regpay()), 7u);
  Record r = read_record(regpay(), 7);
  Record payer = read_record(app + "\\DATA\\payer.dbf", 2);
  Record recip = read_record(app + "\\DATA\\recip.dbf", 3);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"ID_PAYER", "000002"},
      {"ID_RECIP", "000003"},
      {"PAYER_", rt::rtrim(payer["NAME_S"])},
      {"RECIP_", rt::rtrim(recip["NAME_S"])},
      {"N_POR", "2026-0001"},
      {"D_POR", order_date.dmy()},
      {"V_POR", "почтой"},
      {"S_POR", "1234.50"},
      {"ST_N", "02"},
      {"VID_OP", "01"},
      {"NAZ_PL", "A"},
      {"KOD_", "0"},
      {"SR_PL", "20.02.2026"},
      {"OCH_PL", "5"},
      {"REZ_POL", "ре"},
      {"KBK_", "18201061201010000510"},
      {"OKTMO_", payer_oktmo},
      {"OSN_PL", "ЗД"},
      {"N_PER", "МС.02.2026"},
      {"N_DOK", "ИФНС-9"},
      {"D_DOK", "  12.03"},
      {"T_PL", "1"},
      {"NAZNACH_", "Оплата по счету № 5\r\nВ том числе НДС\r\n"},
  };
  for (const auto& [field, value] : expected) EXPECT_EQ(rt::rtrim(r[field]), value) << field;
  EXPECT_FALSE(payer_oktmo.empty());
  keep_table(regpay(), "new-order");
  write_expectations("new-order", 7, expected);
}

TEST_F(OrderTest, TheChecksRefuseInTheirOrderAndKeepEverythingTyped) {
  std::vector<std::string> said;
  // One message per press of "Сохранить"; the window stays open with what was typed.
  when_active("WinPlt", [](kit::Window& w) { press(w.control("cmdSave")); });
  answer_box(said);
  when_active("WinPlt", [](kit::Window& w) {
    type(w.control("txtNPor"), "   ");  // blanks only: still no number
    press(w.control("cmdSave"));
  });
  answer_box(said);
  when_active("WinPlt", [](kit::Window& w) {
    type(w.control("txtNPor"), "15");
    press(w.control("cmdSave"));
  });
  answer_box(said);
  when_active("WinPlt", [](kit::Window& w) {
    auto& sum = w.get<kit::NumericBox>("txtSPor");
    sum.focus_and_select();
    type(sum, "99999999.99");
    press(w.control("cmdSave"));
  });
  answer_box(said);
  when_active("WinPlt", [](kit::Window& w) {
    pick(w, "PAYER", 1);
    press(w.control("cmdSave"));
  });
  answer_box(said);
  // The payer deleted in its book while the window shows it: an order must not name it.
  when_active("WinPlt", [](kit::Window& w) {
    pick(w, "RECIP", 2);
    dbf::Table& payer = dbf::workspace().get("PAYER");
    payer.mark_deleted();
    press(w.control("cmdSave"));
  });
  answer_box(said);
  // A template made the purpose longer than its field: refused, not cut.
  when_active("WinPlt", [](kit::Window& w) {
    dbf::workspace().get("PAYER").recall();
    w.control("editCom").set_text("\r\n  " + std::string(211, 'Ж'));
    press(w.control("cmdSave"));
  });
  answer_box(said);
  // A payment term that is no date: refused, not stored as no term.
  when_active("WinPlt", [](kit::Window& w) {
    w.control("editCom").set_text("Оплата");
    auto& term = w.get<kit::DateBox>("txtSrPl");
    term.focus_and_select();
    type(term, "310226");
    press(w.control("cmdSave"));
  });
  answer_box(said);
  when_active("WinPlt", [](kit::Window& w) {
    EXPECT_EQ(w.control("txtNPor").text(), "   15");
    EXPECT_EQ(w.get<kit::NumericBox>("txtSPor").number(), Decimal::kopecks(9999999999));
    EXPECT_EQ(w.control("editCom").text(), "Оплата");
    EXPECT_EQ(w.control("txtSrPl").text(), "31.02.26  ");
    harness::screenshot(w.hwnd(), "order-refused");
    press(w.control("cmdClose"));
  });
  run_main({[](kit::Window& w) { kit::script::choose_menu(w, "Men21"); }, [](kit::Window&) {}});
  EXPECT_EQ(said, (std::vector<std::string>{
                      "Отсутствует номер поручения.", "Отсутствует номер поручения.",
                      "Отсутствует сумма платежа.", "Отсутствует плательщик.",
                      "Отсутствует получатель.", "Отсутствует плательщик.",
                      "Назначение платежа длиннее 210 знаков: сократите его.",
                      "Неверная дата «Срок.плат.»"}));
  EXPECT_EQ(record_count(regpay()), 6u) << "nothing was written";
}

TEST_F(OrderTest, AnOpenedOrderIsSavedOverItselfAndACopyAsANewOrder) {
  // Order 2 is highlighted: opened, a new payer picked, a half-typed tax period; then order 2
  // copied with a number and a sum.
  Record before = read_record(regpay(), 2);
  when_active("WinPlt", [](kit::Window& w) {
    EXPECT_EQ(w.control("txtNPor").text(), "2");
    pick(w, "PAYER", 3);
    auto& period = w.get<kit::MaskEdit>("txtNPER");
    period.focus_and_select();
    type(period, "мс");
    press(w.control("cmdSave"));
  });
  when_active("WinPlt", [](kit::Window& w) {
    type(w.control("txtNPor"), "2a");
    auto& sum = w.get<kit::NumericBox>("txtSPor");
    sum.focus_and_select();
    type(sum, "10");
    press(w.control("cmdSave"));
  });
  run_main({[](kit::Window& w) {
              auto& brw = register_of(w);
              brw.set_focus();
              key(brw.hwnd(), VK_DOWN);
              kit::script::post(w, [](kit::Window& w) {
                EXPECT_EQ(dbf::workspace().get("PLT").recno(), 2u);
                kit::script::choose_menu(w, "Men22");
              });
            },
            [](kit::Window& w) {
              EXPECT_EQ(register_of(w).row_count(), 6);
              EXPECT_EQ(register_of(w).highlighted_row(), 2);
              EXPECT_EQ(dbf::workspace().get("PLT").recno(), 2u);
              kit::script::choose_menu(w, "Men24");
            },
            [](kit::Window& w) {
              EXPECT_EQ(register_of(w).row_count(), 7);
              EXPECT_EQ(register_of(w).highlighted_row(), 7);
              EXPECT_EQ(dbf::workspace().get("PLT").recno(), 7u);
            }});
  ASSERT_EQ(record_count(regpay()), 7u);
  Record opened = read_record(regpay(), 2), copy = read_record(regpay(), 7);
  Record payer3 = read_record(app + "\\DATA\\payer.dbf", 3);
  EXPECT_EQ(opened["ID_PAYER"], "000003");
  EXPECT_EQ(rt::rtrim(opened["PAYER_"]), rt::rtrim(payer3["NAME_S"]));
  EXPECT_EQ(rt::rtrim(opened["N_PER"]), "МС.  .");
  for (const auto& [field, value] : before) {
    if (field == "ID_PAYER" || field == "PAYER_" || field == "N_PER") continue;
    EXPECT_EQ(opened[field], value) << field << " of the opened order is kept";
  }
  // The copy: a new record with the opened order's values, its own number, date and sum.
  EXPECT_EQ(rt::rtrim(copy["N_POR"]), "2a");
  EXPECT_EQ(copy["D_POR"], Date::today().dmy());
  EXPECT_EQ(copy["S_POR"], "10.00");
  for (const auto& [field, value] : opened) {
    if (field == "N_POR" || field == "D_POR" || field == "S_POR") continue;
    EXPECT_EQ(copy[field], value) << field << " of the copy";
  }
}

TEST_F(OrderTest, StoredCodesAreLookedUpAndOnesNotInTheirListsAreStoredEmpty) {
  // A budget code stored with a leading blank, in the code book and in order 1; order 1's basis
  // and kind that no list holds.
  edit_table("kbk.dbf", [](dbf::Table& t) {
    t.go_to(3);
    t.write(t.current_record().set("KBK_", " 1821010201001100011"));
    t.go_to(4);
    t.write(t.current_record().set("KBK_", "18210301"));
  });
  edit_table("regpay.dbf", [](dbf::Table& t) {
    t.go_to(1);
    t.write(t.current_record().set("KBK_", " 1821010201001100011").set("OSN_PL", "XX").set("V_POR", "  срочно"));
    t.go_to(2);
    t.write(t.current_record().set("KBK_", "  18210301"));  // found once trimmed
  });
  when_active("WinPlt", [](kit::Window& w) {
    EXPECT_EQ(w.get<kit::Combo>("cboKBK").chosen(), 3);
    EXPECT_EQ(w.get<kit::Combo>("cboKOP").chosen(), 0) << "no item chosen";
    EXPECT_EQ(w.get<kit::Combo>("cboKOP").text(), "");
    EXPECT_EQ(w.get<kit::Combo>("cboVPL").text(), "срочно");
    press(w.control("cmdSave"));
  });
  when_active("WinPlt", [](kit::Window& w) {
    EXPECT_EQ(w.get<kit::Combo>("cboKBK").chosen(), 4);
    // Choosing the empty code empties the OKTMO box.
    auto& kbk = w.get<kit::Combo>("cboKBK");
    kbk.set_focus();
    key(kbk.hwnd(), VK_HOME);
    kit::script::post(w, [](kit::Window& w) {
      EXPECT_EQ(w.get<kit::Combo>("cboKBK").chosen(), 1);
      EXPECT_EQ(w.control("txtOKTMO").text(), std::string(11, ' '));
      press(w.control("cmdSave"));
    });
  });
  run_main({[](kit::Window& w) { kit::script::choose_menu(w, "Men22"); },
            [](kit::Window& w) {
              auto& brw = register_of(w);
              brw.set_focus();
              key(brw.hwnd(), VK_DOWN);
              kit::script::post(w, [](kit::Window& w) { kit::script::choose_menu(w, "Men22"); });
            },
            [](kit::Window&) {}});
  Record first = read_record(regpay(), 1), second = read_record(regpay(), 2);
  EXPECT_EQ(first["KBK_"], " 1821010201001100011");
  EXPECT_EQ(rt::rtrim(first["OSN_PL"]), "");
  EXPECT_EQ(rt::rtrim(first["V_POR"]), "срочно");
  EXPECT_EQ(rt::rtrim(second["KBK_"]), "");
  EXPECT_EQ(rt::rtrim(second["OKTMO_"]), "");
}

// ---------------------------------------------------------------------------------------------
// Deleting.

TEST_F(OrderTest, DeletingAsksByNumberAndHighlightsANeighbour) {
  std::vector<std::string> said;
  answer_box(said, "But2");  // "Нет"
  answer_box(said);          // "Да" on order 1
  answer_box(said);          // "Да" on the last order
  run_main({[](kit::Window& w) { kit::script::choose_menu(w, "Men23"); },
            [](kit::Window& w) {
              EXPECT_EQ(register_of(w).row_count(), 6) << "\"Нет\" keeps the order";
              kit::script::press_tool_button(w, "ToolBar_1", "Button_3");
            },
            [](kit::Window& w) {
              auto& brw = register_of(w);
              EXPECT_EQ(brw.row_count(), 5);
              EXPECT_EQ(brw.highlighted_row(), 1);
              EXPECT_EQ(brw.cell(1, 1), "2") << "the next order takes its place";
              dbf::Table& plt = dbf::workspace().get("PLT");
              EXPECT_EQ(plt.recno(), 2u);
              EXPECT_FALSE(plt.deleted());
              brw.set_focus();
              key(brw.hwnd(), VK_END);
              kit::script::post(w, [](kit::Window& w) { kit::script::choose_menu(w, "Men23"); });
            },
            [](kit::Window& w) {
              auto& brw = register_of(w);
              EXPECT_EQ(brw.row_count(), 4);
              EXPECT_EQ(brw.highlighted_row(), 4) << "the last order gone: the one before it";
              EXPECT_EQ(dbf::workspace().get("PLT").recno(), 5u);
            }});
  EXPECT_EQ(said, (std::vector<std::string>{"Удалить поручение № 1?", "Удалить поручение № 1?",
                                            "Удалить поручение № 3?"}));
  bool deleted = false;
  read_record(regpay(), 1, &deleted);
  EXPECT_TRUE(deleted);
  read_record(regpay(), 6, &deleted);
  EXPECT_TRUE(deleted);
  read_record(regpay(), 2, &deleted);
  EXPECT_FALSE(deleted);
}

TEST_F(OrderTest, DeletingInASortedRegisterHighlightsTheNextOrderOfTheSort) {
  std::vector<std::string> said;
  answer_box(said);
  run_main({[](kit::Window& w) {
              kit::script::click_header(w, "BrwSp", 1);  // numbers sort as text: 1 10 11 2 3 9
              kit::script::post(w, [](kit::Window& w) {
                auto& brw = register_of(w);
                EXPECT_EQ(brw.cell(2, 1), "10");
                brw.set_focus();
                key(brw.hwnd(), VK_DOWN);
                kit::script::post(w, [](kit::Window& w) { kit::script::choose_menu(w, "Men23"); });
              });
            },
            [](kit::Window& w) {
              auto& brw = register_of(w);
              EXPECT_EQ(brw.row_count(), 5);
              EXPECT_EQ(brw.highlighted_row(), 2);
              EXPECT_EQ(brw.cell(2, 1), "11");
              EXPECT_EQ(rt::rtrim(dbf::workspace().get("PLT").get_text("N_POR")), "11");
            }});
  EXPECT_EQ(said, std::vector<std::string>{"Удалить поручение № 10?"});
}

// ---------------------------------------------------------------------------------------------
// The register's own moves: the keys and clicks that the list view handles itself highlight the
// row they reach, the order table follows, and the actions take that order.

namespace {

enum class Action { Open, Copy, Delete, Document };

struct Move {
  const char* name;
  int from, to;  // rows, from 1
  std::function<void(HWND list)> run;
  Action action;
};

void ctrl_held(bool held) {
  BYTE state[256] = {};
  GetKeyboardState(state);
  state[VK_CONTROL] = held ? 0x80 : 0;
  SetKeyboardState(state);
}

POINT row_middle(HWND list, int row) {
  RECT r{};
  r.left = LVIR_BOUNDS;
  SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row - 1), reinterpret_cast<LPARAM>(&r));
  return POINT{100, (r.top + r.bottom) / 2};
}

std::function<void(HWND)> pressed(UINT vk, bool ctrl = false) {
  return [vk, ctrl](HWND list) {
    ctrl_held(ctrl);
    key(list, vk);
  };
}
// A key held down: its repeats come as further key-downs with the repeat flag.
std::function<void(HWND)> held(UINT vk) {
  return [vk](HWND list) {
    PostMessageW(list, WM_KEYDOWN, vk, 0x40000001);
    PostMessageW(list, WM_KEYUP, vk, 0xC0000001);
  };
}
std::function<void(HWND)> clicked(int row) {
  return [row](HWND list) {
    const POINT p = row_middle(list, row);
    harness::click(list, p.x, p.y);
  };
}
std::function<void(HWND)> right_clicked(int row) {
  return [row](HWND list) {
    const POINT p = row_middle(list, row);
    PostMessageW(list, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(p.x, p.y));
    PostMessageW(list, WM_RBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  };
}

}  // namespace

TEST_F(OrderTest, TheListViewsOwnKeysAndClicksHighlightTheRowTheActionsTake) {
  // Every order told apart by its number and purpose: order n is number 7n.
  edit_table("regpay.dbf", [](dbf::Table& t) {
    for (std::uint32_t n = 1; n <= t.count(); ++n) {
      t.go_to(n);
      t.write(t.current_record().set("N_POR", std::to_string(70 + n)).set("NAZNACH_", "Назначение " + std::to_string(n)));
    }
  });
  ASSERT_TRUE(CopyFileW(harness::windows_path(KORVELL_BLANKPAY).c_str(),
                        rt::to_wide(app + "\\BlankPay.rtf").c_str(), FALSE));
  // Six rows, all on the page.
  const std::vector<Move> moves = {
      {"Down", 2, 3, pressed(VK_DOWN), Action::Open},
      {"Up", 3, 2, pressed(VK_UP), Action::Copy},
      {"Down held", 4, 5, held(VK_DOWN), Action::Delete},
      {"Up held", 4, 3, held(VK_UP), Action::Document},
      {"PgDn", 2, 6, pressed(VK_NEXT), Action::Open},
      {"PgUp", 5, 1, pressed(VK_PRIOR), Action::Copy},
      {"End", 1, 6, pressed(VK_END), Action::Delete},
      {"Home", 6, 1, pressed(VK_HOME), Action::Document},
      {"Ctrl+End", 2, 6, pressed(VK_END, true), Action::Copy},
      {"Ctrl+Home", 4, 1, pressed(VK_HOME, true), Action::Delete},
      {"Up on the first row", 1, 1, pressed(VK_UP), Action::Document},
      {"Down on the last row", 6, 6, pressed(VK_DOWN), Action::Open},
      {"PgDn on the last row", 6, 6, pressed(VK_NEXT), Action::Copy},
      {"click on another row", 2, 4, clicked(4), Action::Document},
      {"click on the highlighted row", 3, 3, clicked(3), Action::Delete},
      {"right click on another row", 1, 5, right_clicked(5), Action::Open},
  };
  struct Seen {
    int highlighted = 0, current = 0, selected = 0, focused = 0;
    std::string acted_on;  // the order the action took, by its number
  };
  std::vector<Seen> seen(moves.size());

  std::function<void(kit::Window&, std::size_t)> run_move = [&](kit::Window& main, std::size_t i) {
    if (i == moves.size()) {
      kit::script::choose_menu(main, "Men81");
      return;
    }
    const Move& m = moves[i];
    auto next = [&run_move, i](kit::Window& w) { run_move(w, i + 1); };
    kit::script::sequence(
        main,
        {[&m](kit::Window& w) {
           auto& brw = register_of(w);
           dbf::workspace().get("PLT").go_visible(static_cast<std::uint32_t>(m.from));
           brw.refresh();
           brw.set_focus();
           m.run(brw.hwnd());
         },
         [](kit::Window&) { ctrl_held(false); },  // what the list view left for later runs
         [&, i, next](kit::Window& w) {
           auto& brw = register_of(w);
           Seen& s = seen[i];
           s.highlighted = brw.highlighted_row();
           s.current = static_cast<int>(dbf::workspace().get("PLT").visible_position());
           s.selected = static_cast<int>(SendMessageW(brw.hwnd(), LVM_GETSELECTEDCOUNT, 0, 0));
           s.focused = 1 + static_cast<int>(
                               SendMessageW(brw.hwnd(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
           switch (moves[i].action) {
             case Action::Open:
             case Action::Copy: {
               const bool open = moves[i].action == Action::Open;
               when_active("WinPlt", [&s, open, next](kit::Window& plt) {
                 // The opened order shows its number; a copy, without it, the same purpose.
                 s.acted_on = open ? plt.control("txtNPor").text() : plt.control("editCom").text();
                 when_active("MainWin", next);
                 press(plt.control("cmdClose"));
               });
               if (open)
                 kit::script::choose_menu(w, "Men22");
               else
                 kit::script::press_tool_button(w, "ToolBar_1", "Button_4");
               break;
             }
             case Action::Delete:
               // The question names the order; "Нет" keeps it.
               when_active("WinMsg", [&s, next](kit::Window& box) {
                 s.acted_on = box.control("lblMess").text();
                 when_active("MainWin", next);
                 press(box.control("But2"));
               });
               kit::script::press_tool_button(w, "ToolBar_1", "Button_3");
               break;
             case Action::Document:
               opened.clear();
               kit::script::choose_menu(w, "Платежное поручение");
               kit::script::post(w, [&s, this, next](kit::Window& w2) {
                 if (!opened.empty()) s.acted_on = opened.back();
                 next(w2);
               });
               break;
           }
         }});
  };
  when_active("MainWin", [&](kit::Window& w) { run_move(w, 0); });
  EXPECT_EQ(kit::run(MAIN), 0);

  for (std::size_t i = 0; i < moves.size(); ++i) {
    const Move& m = moves[i];
    const Seen& s = seen[i];
    SCOPED_TRACE(m.name);
    EXPECT_EQ(s.highlighted, m.to);
    EXPECT_EQ(s.current, m.to) << "the order table follows the highlight";
    EXPECT_EQ(s.selected, 1) << "one row highlighted";
    EXPECT_EQ(s.focused, m.to);
    const std::string number = std::to_string(70 + m.to);
    switch (m.action) {
      case Action::Open:
        EXPECT_EQ(s.acted_on, number);
        break;
      case Action::Copy:
        EXPECT_EQ(s.acted_on, "Назначение " + std::to_string(m.to));
        break;
      case Action::Delete:
        EXPECT_EQ(s.acted_on, "Удалить поручение № " + number + "?");
        break;
      case Action::Document:
        EXPECT_EQ(rt::upper_ascii(s.acted_on), rt::upper_ascii(app + "\\DOCUM\\Pay-" + number + ".rtf"));
        break;
    }
  }
  EXPECT_EQ(record_count(regpay()), 6u);
}

class EmptyRegisterTest : public OrderTest {
 protected:
  void SetUp() override {
    orders = 0;
    OrderTest::SetUp();
  }
};

TEST_F(EmptyRegisterTest, WithNoOrderOpenAndCopyDoNothingAndDeletionDeletesNothing) {
  std::vector<std::string> said;
  answer_box(said);  // "Да"
  bool order_window = false;
  run_main({[&](kit::Window& w) {
    EXPECT_EQ(register_of(w).row_count(), 0);
    kit::script::sequence(w, {[](kit::Window& w) { kit::script::choose_menu(w, "Men22"); },
                              [](kit::Window& w) { kit::script::choose_menu(w, "Men24"); },
                              [&](kit::Window& w) {
                                order_window = kit::find_window("WinPlt") != nullptr;
                                kit::script::choose_menu(w, "Men23");
                              },
                              [](kit::Window&) {}});
  }, [](kit::Window& w) { EXPECT_EQ(register_of(w).row_count(), 0); }});
  EXPECT_FALSE(order_window);
  EXPECT_EQ(said, std::vector<std::string>{"Удалить поручение № ?"});
  EXPECT_EQ(record_count(regpay()), 0u);
}

// ---------------------------------------------------------------------------------------------
// End to end, through the books: the parties picked as the user picks them.

namespace {

// Moves a browse's highlight down `rows` rows by the keyboard, then runs `then`.
void move_down(kit::Window& w, int rows, kit::script::WindowStep then) {
  auto& brw = w.get<kit::Browse>("Brw_1");
  brw.set_focus();
  for (int i = 0; i < rows; ++i) key(brw.hwnd(), VK_DOWN);
  kit::script::post(w, std::move(then));
}

}  // namespace

TEST_F(OrderTest, ANewOrderWithBothPartiesPickedInTheBooksIsStoredAndReadBack) {
  std::string payer_oktmo;
  Date order_date = Date::today();
  // The payer book kept from the main menu first: no hint, nothing picked.
  when_active("WinOrg", [](kit::Window& w) {
    EXPECT_EQ(w.find("lblHint"), nullptr);
    harness::screenshot(w.hwnd(), "order-payer-book-kept");
    kit::script::close(w);
  });
  // The order window: number, sum, kind; then the payer book.
  when_active("WinPlt", [](kit::Window& w) {
    w.control("txtNPor").set_focus();
    type(w.control("txtNPor"), "E-17");
    auto& sum = w.get<kit::NumericBox>("txtSPor");
    sum.focus_and_select();
    type(sum, "250000.01");
    auto& kind = w.get<kit::Combo>("cboVPL");
    kind.set_focus();
    key(kind.hwnd(), VK_DOWN);
    kit::script::post(w, [](kit::Window& w) { press(w.control("cmdPayer")); });
  });
  // The payer book in pick mode: the fourth payer by Enter.
  when_active("WinOrg", [](kit::Window& w) {
    EXPECT_EQ(w.control("lblFon").text(), "     Плательщики");
    EXPECT_EQ(w.control("lblHint").text(), "Выбор - Двойной клик");
    harness::screenshot(w.hwnd(), "order-payer-book-pick");
    move_down(w, 3, [](kit::Window& w) {
      EXPECT_EQ(dbf::workspace().get("PAYER").recno(), 4u);
      key(w.get<kit::Browse>("Brw_1").hwnd(), VK_RETURN);
    });
  });
  // Back in the order window: the payer's seven labels; then the recipient book.
  when_active("WinPlt", [](kit::Window& w) {
    EXPECT_EQ(dbf::workspace().get("PAYER").recno(), 4u);
    EXPECT_EQ(party_labels(w, kPayerLabels), party_fields("PAYER"));
    harness::screenshot(w.hwnd(), "order-payer-picked");
    press(w.control("cmdRecip"));
  });
  // The recipient book: the fifth recipient by a double-click.
  when_active("WinOrg", [](kit::Window& w) {
    EXPECT_EQ(w.control("lblFon").text(), "     Получатели");
    harness::screenshot(w.hwnd(), "order-recip-book-pick");
    move_down(w, 4, [](kit::Window& w) { double_click(w.get<kit::Browse>("Brw_1")); });
  });
  when_active("WinPlt", [&](kit::Window& w) {
    EXPECT_EQ(dbf::workspace().get("RECIP").recno(), 5u);
    EXPECT_EQ(party_labels(w, kRecipLabels), party_fields("RECIP"));
    harness::screenshot(w.hwnd(), "order-recip-picked");
    // The budget fields, the term and the purpose.
    auto& kbk = w.get<kit::Combo>("cboKBK");
    kbk.set_focus();
    key(kbk.hwnd(), VK_DOWN);
    key(kbk.hwnd(), VK_DOWN);
    auto& basis = w.get<kit::Combo>("cboKOP");
    basis.set_focus();
    key(basis.hwnd(), VK_DOWN);
    kit::script::post(w, [&](kit::Window& w) {
      payer_oktmo = rt::rtrim(dbf::workspace().get("PAYER").get_text("OKTMO_"));
      auto& period = w.get<kit::MaskEdit>("txtNPER");
      period.focus_and_select();
      type(period, "кв01");
      auto& term = w.get<kit::DateBox>("txtSrPl");
      term.focus_and_select();
      type(term, "30022027");  // no such day: refused, not taken for "no term"
      auto& purpose = w.get<kit::EditBox>("editCom");
      purpose.set_focus();
      type(purpose, "\r \rНДФЛ за I квартал");
      harness::screenshot(w.hwnd(), "order-both-picked");
      press(w.control("cmdSave"));
    });
  });
  std::vector<std::string> said;
  answer_box(said);
  // The window keeps what was typed; the term cleared, the order is saved without one.
  when_active("WinPlt", [](kit::Window& w) {
    auto& term = w.get<kit::DateBox>("txtSrPl");
    EXPECT_EQ(term.text(), "30.02.2027");
    term.focus_and_select();
    key(term.hwnd(), VK_DELETE);
    press(w.control("cmdSave"));
  });
  run_main({[](kit::Window& w) { kit::script::choose_menu(w, "Справочник плательщиков"); },
            [](kit::Window& w) { kit::script::choose_menu(w, "Men21"); },
            [](kit::Window& w) {
              auto& brw = register_of(w);
              EXPECT_EQ(brw.row_count(), 7);
              EXPECT_EQ(brw.highlighted_row(), 7);
              EXPECT_EQ(brw.cell(7, 1), "E-17");
            }});
  EXPECT_EQ(said, std::vector<std::string>{"Неверная дата «Срок.плат.»"});
  ASSERT_EQ(record_count(regpay()), 7u);
  Record r = read_record(regpay(), 7);
  Record payer = read_record(app + "\\DATA\\payer.dbf", 4);
  Record recip = read_record(app + "\\DATA\\recip.dbf", 5);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"ID_PAYER", "000004"},
      {"ID_RECIP", "000005"},
      {"PAYER_", rt::rtrim(payer["NAME_S"])},
      {"RECIP_", rt::rtrim(recip["NAME_S"])},
      {"N_POR", "E-17"},
      {"D_POR", order_date.dmy()},
      {"V_POR", "электронно"},
      {"S_POR", "250000.01"},
      {"ST_N", "01"},
      {"VID_OP", ""},
      {"NAZ_PL", ""},
      {"KOD_", ""},
      {"SR_PL", ""},
      {"OCH_PL", ""},
      {"REZ_POL", ""},
      {"KBK_", "18210102010011000110"},
      {"OKTMO_", payer_oktmo},
      {"OSN_PL", "ТП"},
      {"N_PER", "КВ.01."},
      {"N_DOK", ""},
      {"D_DOK", ""},
      {"T_PL", ""},
      {"NAZNACH_", "НДФЛ за I квартал"},
  };
  for (const auto& [field, value] : expected) EXPECT_EQ(rt::rtrim(r[field]), value) << field;
  keep_table(regpay(), "order-through-the-books");
  write_expectations("order-through-the-books", 7, expected);
}

TEST_F(OrderTest, APayerDeletedInItsBookWhileTheWindowShowsItIsNeverStored) {
  // A fifth payer that no order names, so that its book may delete it.
  edit_table("payer.dbf", [](dbf::Table& t) {
    t.go_to(1);
    std::vector<std::pair<std::string, std::string>> copy;
    for (const dbf::Field& f : t.fields()) copy.emplace_back(f.name, t.get_text(f.name));
    dbf::Record r = t.blank_record();
    for (const auto& [f, v] : copy) r.set(f, v);
    t.append(r.set("ID_ORG", "000005").set("NAME_S", "ООО Временная"));
  });
  std::vector<std::string> said;
  when_active("WinPlt", [](kit::Window& w) { press(w.control("cmdPayer")); });
  when_active("WinOrg", [](kit::Window& w) {
    move_down(w, 4, [](kit::Window& w) { key(w.get<kit::Browse>("Brw_1").hwnd(), VK_RETURN); });
  });
  when_active("WinPlt", [](kit::Window& w) {
    EXPECT_EQ(dbf::workspace().get("PAYER").recno(), 5u);
    type(w.control("txtNPor"), "7");
    auto& sum = w.get<kit::NumericBox>("txtSPor");
    sum.focus_and_select();
    type(sum, "5");
    pick(w, "RECIP", 1);
    press(w.control("cmdPayer"));
  });
  // In the book: the shown payer deleted, then the book closed without a pick.
  when_active("WinOrg", [](kit::Window& w) {
    move_down(w, 4, [](kit::Window& w) {
      EXPECT_EQ(dbf::workspace().get("PAYER").recno(), 5u);
      kit::script::press_tool_button(w, "ToolBar_1", "Button_3");
    });
  });
  answer_box(said);  // "Да"
  when_active("WinOrg", [](kit::Window& w) { kit::script::close(w); });
  when_active("WinPlt", [](kit::Window& w) {
    dbf::Table& payer = dbf::workspace().get("PAYER");
    EXPECT_TRUE(payer.eof()) << "the table is left at its end, not on the deleted record";
    for (const char* l : kPayerLabels) EXPECT_EQ(rt::alltrim(w.control(l).text()), "") << l;
    harness::screenshot(w.hwnd(), "order-payer-deleted");
    press(w.control("cmdSave"));
  });
  answer_box(said);
  when_active("WinPlt", [](kit::Window& w) { press(w.control("cmdClose")); });
  run_main({[](kit::Window& w) { kit::script::choose_menu(w, "Men21"); }, [](kit::Window&) {}});
  ASSERT_EQ(said.size(), 2u);
  EXPECT_EQ(said[1], "Отсутствует плательщик.");
  EXPECT_EQ(record_count(regpay()), 6u);
}

TEST_F(OrderTest, AnOpenedOrderKeepsItsPayerWhenTheBookClosesWithoutAPick) {
  Record before = read_record(regpay(), 1);
  when_active("WinPlt", [](kit::Window& w) { press(w.control("cmdPayer")); });
  // The highlight moved to another payer, then the close box: no pick.
  when_active("WinOrg", [](kit::Window& w) { move_down(w, 2, [](kit::Window& w) { kit::script::close(w); }); });
  when_active("WinPlt", [](kit::Window& w) {
    EXPECT_EQ(dbf::workspace().get("PAYER").recno(), 1u) << "the table is back where it stood";
    EXPECT_EQ(party_labels(w, kPayerLabels), party_fields("PAYER"));
    press(w.control("cmdSave"));
  });
  run_main({[](kit::Window& w) { kit::script::choose_menu(w, "Men22"); }, [](kit::Window&) {}});
  EXPECT_EQ(read_record(regpay(), 1), before);
}

TEST_F(OrderTest, APurposeATemplateMadeLongerThanItsFieldIsRefusedNotCut) {
  // A template that fills most of its field and names VAT: the VAT text makes the purpose longer
  // than the order table's NAZNACH_ holds.
  edit_table("shn.dbf", [](dbf::Table& t) {
    t.append(t.blank_record()
        .set("NAME_", "Длинный")
        .set("NZN_1", std::string(200, 'Ж') + " НДС")
        .set("NDS_", Decimal(200, 1)));
  });
  std::vector<std::string> said;
  std::size_t purpose_length = 0;
  when_active("WinPlt", [](kit::Window& w) {
    type(w.control("txtNPor"), "8");
    auto& sum = w.get<kit::NumericBox>("txtSPor");
    sum.focus_and_select();
    type(sum, "1000");
    pick(w, "PAYER", 1);
    pick(w, "RECIP", 1);
    press(w.control("cmdShn"));
  });
  when_active("WinKBKSHN", [](kit::Window& w) {
    auto& brw = w.get<kit::Browse>("Brw_1");
    brw.set_focus();
    key(brw.hwnd(), VK_END);
    kit::script::post(w, [](kit::Window& w) { key(w.get<kit::Browse>("Brw_1").hwnd(), VK_RETURN); });
  });
  when_active("WinPlt", [&](kit::Window& w) {
    purpose_length = w.control("editCom").text().size();
    press(w.control("cmdSave"));
  });
  answer_box(said);
  when_active("WinPlt", [](kit::Window& w) {
    EXPECT_EQ(w.control("editCom").text().substr(0, 10), std::string(10, 'Ж')) << "kept as it was";
    press(w.control("cmdClose"));
  });
  run_main({[](kit::Window& w) { kit::script::choose_menu(w, "Men21"); }, [](kit::Window&) {}});
  EXPECT_GT(purpose_length, 210u);
  EXPECT_EQ(said, std::vector<std::string>{"Назначение платежа длиннее 210 знаков: сократите его."});
  EXPECT_EQ(record_count(regpay()), 6u);
}

// ---------------------------------------------------------------------------------------------
// A save is all or nothing: a value that does not fit its field is refused before anything is
// written, and a write that fails leaves the table as it was; the window stays open either way.

namespace {

// Rebuilds regpay.dbf of the sample as an older data file might be: its fields changed by
// `change` (a width, a field left out), its records copied over.
void remake_regpay(const std::string& data, const std::function<void(std::vector<dbf::FieldSpec>&)>& change) {
  std::vector<dbf::FieldSpec> specs;
  std::vector<std::vector<std::pair<std::string, rt::Value>>> rows;
  {
    dbf::Workspace ws;
    dbf::Table& t = ws.open(data + "\\regpay", "T", dbf::Access::ReadOnly);
    for (const dbf::Field& f : t.fields()) specs.push_back({f.name, f.type, f.width, f.decimals});
    for (std::uint32_t r = 1; r <= t.count(); ++r) {
      t.go_to(r);
      auto& row = rows.emplace_back();
      for (const dbf::Field& f : t.fields()) row.emplace_back(f.name, t.get(f.name));
    }
  }
  change(specs);
  dbf::create_table(data + "\\regpay", specs, dbf::kLanguageDriver1251);
  dbf::Workspace ws;
  dbf::Table& t = ws.open(data + "\\regpay", "T", dbf::Access::ReadWrite);
  for (const auto& row : rows) {
    dbf::Record rec = t.blank_record();
    for (const auto& [name, value] : row) {
      if (t.field_index(name) < 0) continue;
      if (auto* s = std::get_if<std::string>(&value)) rec.set(name, *s);
      if (auto* n = std::get_if<Decimal>(&value)) rec.set(name, *n);
      if (auto* d = std::get_if<Date>(&value)) rec.set(name, *d);
    }
    ASSERT_TRUE(rec.ok()) << rec.refusal()->message();
    t.append(rec);
  }
}

// Answers the next message box with "Ok", noting its text and keeping a picture of it.
void answer_box_shot(std::vector<std::string>& texts, const char* picture) {
  when_active("WinMsg", [&texts, picture](kit::Window& box) {
    texts.push_back(box.control("lblMess").text());
    harness::screenshot(box.hwnd(), picture);
    press(box.control("But1"));
  });
}

void select_all_and_type(kit::Control& c, const std::string& text) {
  c.focus_and_select();
  type(c, text);
}

// Runs a Unix command line (Wine starts Unix programs too) and waits up to 10 s for `done`.
bool run_unix_until(const std::string& command_line, const std::function<bool()>& done) {
  std::wstring cmd = rt::to_wide(command_line);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    WaitForSingleObject(pi.hProcess, 30000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  for (int i = 0; i < 200 && !done(); ++i) Sleep(50);
  return done();
}

std::uint64_t disk_total(const std::string& folder) {
  ULARGE_INTEGER avail{}, total{}, free_{};
  GetDiskFreeSpaceExW(rt::to_wide(folder + "\\").c_str(), &avail, &total, &free_);
  return total.QuadPart;
}

}  // namespace

TEST_F(OrderTest, AValueWiderThanItsFieldIsRefusedAndNothingOfTheOrderIsWritten) {
  // The sum field of older data: N(10,2), which holds at most 9999999.99.
  remake_regpay(app + "\\DATA", [](std::vector<dbf::FieldSpec>& specs) {
    for (auto& s : specs)
      if (s.name == "S_POR") s.width = 10;
  });
  const std::string before = file_bytes(regpay());
  const Record order1 = read_record(regpay(), 1);
  std::vector<std::string> said;
  // Order 1 opened, its number and its sum typed over: the sum is too wide for the field.
  when_active("WinPlt", [](kit::Window& w) {
    select_all_and_type(w.control("txtNPor"), "1-NEW");
    select_all_and_type(w.control("txtSPor"), "12345678");
    press(w.control("cmdSave"));
  });
  answer_box_shot(said, "order-sum-wider-than-field-box");
  when_active("WinPlt", [](kit::Window& w) {
    EXPECT_EQ(w.control("txtNPor").text(), "1-NEW") << "the window keeps what was typed";
    EXPECT_EQ(w.get<kit::NumericBox>("txtSPor").number(), Decimal::kopecks(1234567800));
    harness::screenshot(w.hwnd(), "order-sum-wider-than-field");
    press(w.control("cmdClose"));
  });
  run_main({[](kit::Window& w) { kit::script::choose_menu(w, "Men22"); }, [](kit::Window&) {}});
  EXPECT_EQ(said, std::vector<std::string>{"Поручение не сохранено:\r\nчисло 12345678.00 не помещается в поле S_POR "
                                           "таблицы regpay.dbf (ширина 10, из них 2 после точки)."});
  EXPECT_TRUE(file_bytes(regpay()) == before) << "not half the change: nothing";

  // The sum mended in the same window: the whole order is stored over itself.
  said.clear();
  when_active("WinPlt", [](kit::Window& w) {
    select_all_and_type(w.control("txtNPor"), "1-NEW");
    select_all_and_type(w.control("txtSPor"), "12345678");
    press(w.control("cmdSave"));
  });
  answer_box(said);
  when_active("WinPlt", [](kit::Window& w) {
    select_all_and_type(w.control("txtSPor"), "1234567.8");
    press(w.control("cmdSave"));
  });
  run_main({[](kit::Window& w) { kit::script::choose_menu(w, "Men22"); },
            [](kit::Window& w) { EXPECT_EQ(register_of(w).row_count(), 6); }});
  EXPECT_EQ(said.size(), 1u);
  ASSERT_EQ(record_count(regpay()), 6u);
  Record saved = read_record(regpay(), 1);
  EXPECT_EQ(rt::rtrim(saved["N_POR"]), "1-NEW");
  EXPECT_EQ(saved["S_POR"], "1234567.80");
  for (const auto& [field, value] : order1) {
    if (field == "N_POR" || field == "S_POR") continue;
    EXPECT_EQ(saved[field], value) << field;
  }
  keep_table(regpay(), "narrow-sum");
  write_expectations("narrow-sum", 1, {{"COUNT", "6"}, {"N_POR", "1-NEW"}, {"S_POR", "1234567.80"}});
}

// A field the order window reads missing from older data: the start stops at the opening of the
// data, in the error box that names the table and the field, before any window; nothing is written.
TEST_F(OrderTest, AnOrderTableWithoutAFieldTheWindowReadsStopsTheStartNamingIt) {
  remake_regpay(app + "\\DATA", [](std::vector<dbf::FieldSpec>& specs) {
    std::erase_if(specs, [](const dbf::FieldSpec& s) { return s.name == "T_PL"; });
  });
  const std::string before = file_bytes(regpay());
  std::string text;
  std::vector<std::string> windows_at_box;
  kit::script::when_box("Program Error", [&](HWND box) {
    text = kit::script::box_text(box);
    windows_at_box = kit::window_names();
    kit::script::press_box_button(box, IDOK);
  });
  EXPECT_EQ(kit::run(MAIN), 1);
  EXPECT_NE(text.find("regpay.dbf"), std::string::npos) << harness::utf8(text);
  EXPECT_NE(text.find("no field T_PL"), std::string::npos) << harness::utf8(text);
  EXPECT_TRUE(windows_at_box.empty()) << "no window before the data are open";
  EXPECT_TRUE(dbf::workspace().aliases().empty());
  EXPECT_TRUE(file_bytes(regpay()) == before);
}

// The order is stored once its count is written: a failure after that (the count not put on the
// disk, a share lost) is told as such, the window closes and the order stands in the register
// once, never "не сохранено" and never a second copy.
TEST_F(OrderTest, AFailureAfterTheOrderIsStoredIsToldAsSuchAndTheWindowCloses) {
  std::vector<std::string> said;
  when_active("WinPlt", [](kit::Window& w) {
    type(w.control("txtNPor"), "777");
    select_all_and_type(w.control("txtSPor"), "500");
    pick(w, "PAYER", 1);
    pick(w, "RECIP", 2);
    // The record's flush goes through; the count's flush fails.
    auto flushes = std::make_shared<int>(0);
    rt::os::set_step_fault([flushes](rt::os::FileStep step, const std::string& path, std::uint64_t) {
      return !(step == rt::os::FileStep::Flush && path.find("regpay.dbf") != std::string::npos && ++*flushes == 2);
    });
    press(w.control("cmdSave"));
  });
  answer_box_shot(said, "order-stored-then-failed-box");
  run_main({[](kit::Window& w) { kit::script::choose_menu(w, "Men21"); },
            [](kit::Window& w) {
              rt::os::set_step_fault({});
              const std::vector<std::string> open = kit::window_names();
              EXPECT_EQ(std::count(open.begin(), open.end(), "WinPlt"), 0) << "the window closed with the order stored";
              EXPECT_EQ(register_of(w).row_count(), 7);
              EXPECT_EQ(register_of(w).highlighted_row(), 7);
              EXPECT_EQ(register_of(w).cell(7, 1), "777");
            }});
  rt::os::set_step_fault({});
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].rfind("Запись сохранена, но затем произошла ошибка:\r\n", 0), 0u) << harness::utf8(said[0]);
  EXPECT_EQ(said[0].find("не сохранен"), std::string::npos);
  ASSERT_EQ(record_count(regpay()), 7u);
  EXPECT_EQ(rt::rtrim(read_record(regpay(), 7)["N_POR"]), "777");
}

TEST_F(OrderTest, OnAFullDiskTheOrderIsNotSavedTheTableStaysWholeAndTheRunGoesOn) {
  // The program folder on a small tmpfs of its own, as the archives' test mounts it.
  const std::string disk = harness::scratch_folder("order-small-disk");
  const std::string unix_disk = harness::unix_path(disk);
  ASSERT_FALSE(unix_disk.empty());
  auto small = [&] { return disk_total(disk) != 0 && disk_total(disk) <= 8ull * 1024 * 1024; };
  if (!run_unix_until("/bin/mount -t tmpfs -o size=4m tmpfs " + unix_disk, small))
    GTEST_SKIP() << "mounting a small tmpfs is not allowed here (needs root and mount -t tmpfs)";
  struct Unmount {
    std::string unix_path, path;
    ~Unmount() {
      run_unix_until("/bin/umount -l " + unix_path, [this] { return disk_total(path) > 8ull * 1024 * 1024; });
    }
  } unmount{unix_disk, disk};
  app = disk;
  CreateDirectoryW(rt::to_wide(app + "\\DATA").c_str(), nullptr);
  CreateDirectoryW(rt::to_wide(app + "\\DOCUM").c_str(), nullptr);
  sample::write_data(app + "\\DATA", sample::Options{.banks = 20, .orders = 6});
  const std::string before = file_bytes(regpay());
  // Every free byte taken: the order table cannot grow by another page.
  ULARGE_INTEGER avail{}, total{}, free_{};
  GetDiskFreeSpaceExW(rt::to_wide(disk + "\\").c_str(), &avail, &total, &free_);
  const std::string filler = app + "\\filler";
  {
    std::ofstream f(rt::to_wide(filler).c_str(), std::ios::binary);
    f << std::string(static_cast<std::size_t>(avail.QuadPart), 'f');
  }
  GetDiskFreeSpaceExW(rt::to_wide(disk + "\\").c_str(), &avail, &total, &free_);
  ASSERT_EQ(avail.QuadPart, 0u) << "the disk is full";

  std::vector<std::string> said;
  auto type_order = [](kit::Window& w) {
    type(w.control("txtNPor"), "19");
    select_all_and_type(w.control("txtSPor"), "2500.5");
    pick(w, "PAYER", 2);
    pick(w, "RECIP", 3);
    type(w.control("editCom"), "Оплата за январь");
    press(w.control("cmdSave"));
  };
  // Saved twice on the full disk, then closed: nothing of it is in the table.
  when_active("WinPlt", type_order);
  answer_box_shot(said, "order-disk-full-box");
  when_active("WinPlt", [](kit::Window& w) { press(w.control("cmdSave")); });
  answer_box(said);
  when_active("WinPlt", [](kit::Window& w) {
    EXPECT_EQ(w.control("txtNPor").text(), "19");
    EXPECT_EQ(w.get<kit::NumericBox>("txtSPor").number(), Decimal::kopecks(250050));
    harness::screenshot(w.hwnd(), "order-disk-full");
    press(w.control("cmdClose"));
  });
  run_main({[](kit::Window& w) { kit::script::choose_menu(w, "Men21"); },
            [](kit::Window& w) {
              EXPECT_EQ(register_of(w).row_count(), 6);
              EXPECT_EQ(dbf::workspace().get("PLT").count(), 6u);
            }});
  EXPECT_EQ(said, std::vector<std::string>(2, "Поручение не сохранено:\r\nна диске нет места."));
  EXPECT_TRUE(file_bytes(regpay()) == before) << "the file is byte for byte as before";
  keep_table(regpay(), "disk-full-refused");
  write_expectations("disk-full-refused", 6, {{"COUNT", "6"}, {"N_POR", "3"}});

  // In one run: refused on the full disk, room made while the window stays open, saved.
  said.clear();
  when_active("WinPlt", type_order);
  answer_box(said);
  when_active("WinPlt", [&](kit::Window& w) {
    DeleteFileW(rt::to_wide(filler).c_str());
    press(w.control("cmdSave"));
  });
  run_main({[](kit::Window& w) { kit::script::choose_menu(w, "Men21"); },
            [](kit::Window& w) {
              EXPECT_EQ(register_of(w).row_count(), 7);
              EXPECT_EQ(register_of(w).highlighted_row(), 7);
            }});
  EXPECT_EQ(said, std::vector<std::string>{"Поручение не сохранено:\r\nна диске нет места."});
  ASSERT_EQ(record_count(regpay()), 7u);
  const std::string after = file_bytes(regpay());
  EXPECT_TRUE(after.substr(32, before.size() - 33) == before.substr(32, before.size() - 33))
      << "the six orders unchanged";
  keep_table(regpay(), "disk-full-saved");
  write_expectations("disk-full-saved", 7,
                     {{"COUNT", "7"}, {"N_POR", "19"}, {"S_POR", "2500.50"}, {"NAZNACH_", "Оплата за январь"}});
}

// ---------------------------------------------------------------------------------------------
// What is typed is what is stored: keys go through the window's own message loop, as the
// keyboard sends them, and the order table is read back.

using harness::keys;

TEST_F(OrderTest, EnterAndTheOpeningSelectTheWholeBoxSoWhatIsTypedReplacesIt) {
  when_active("WinPlt", [](kit::Window& w) {
    EXPECT_EQ(focus_name(), "txtNPor") << "the window opens in the number";
    EXPECT_EQ(w.control("txtNPor").text(), "1");
    kit::script::sequence(
        w, harness::steps({
               keys("7{Enter}{Enter}{Enter}{Enter}"),
               {[](kit::Window& w) {
                 EXPECT_EQ(w.control("txtNPor").text(), "7") << "not 71";
                 EXPECT_EQ(focus_name(), "txtSPor");
               }},
               keys("16000"),
               {[](kit::Window& w) {
                 EXPECT_EQ(w.control("txtSPor").text(), "16000") << "not 16015234.00";
                 w.control("txtNPER").set_focus();
               }},
               keys("{Enter}123"),
               {[](kit::Window& w) {
                 EXPECT_EQ(focus_name(), "txtNDOK");
                 EXPECT_EQ(w.control("txtNDOK").text(), "123") << "not 1230";
                 press(w.control("cmdSave"));
               }},
           }));
  });
  run_main({[](kit::Window& w) {
              EXPECT_EQ(dbf::workspace().get("PLT").recno(), 1u);
              kit::script::choose_menu(w, "Men22");
            },
            [](kit::Window&) {}});
  Record r = read_record(regpay(), 1);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"N_POR", "7"}, {"S_POR", "16000.00"}, {"N_DOK", "123"}};
  for (const auto& [field, value] : expected) EXPECT_EQ(rt::rtrim(r[field]), value) << field;
  keep_table(regpay(), "enter-selects");
  write_expectations("enter-selects", 1, expected);
}

TEST_F(OrderTest, TheSumBoxTakesANumberAsACalculatorDoes) {
  // Order 1 holds a sum wider than the box's mask, as the table's N15.2 allows; it is opened and
  // edited digit by digit. Every other case is a copy of the highlighted order (the sum starts at
  // 0.00), each saved as a new order.
  edit_table("regpay.dbf", [](dbf::Table& t) {
    t.go_to(1);
    t.write(t.current_record().set("S_POR", *Decimal::parse("123456789012.00")));
  });
  struct Case {
    const char* arrive;  // how the focus reaches the sum box: "click", "Tab", "Enter"
    const char* keys;
    const char* stored;
    int beeps;  // keys refused
  };
  const std::vector<Case> cases = {
      {"Tab", "{End}{BS}{BS}{BS}{BS}78", "123456789017.00", 1},  // order 1 itself
      {"click", "1500", "1500.00", 0},
      {"Tab", "1234.5", "1234.50", 0},
      {"Enter", "0.5", "0.50", 0},
      {"click", "{BS}{BS}{BS}18", "18.00", 0},
      {"Enter", "12,75", "12.75", 0},
      {"Tab", "123456789", "12345678.00", 1},
      {"Enter", "5.678", "5.67", 1},
      {"click", "40.{BS}{BS}9", "49.00", 0},
      {"Tab", "8.1.2", "8.20", 0},  // the point typed again: the decimals are typed over
      {"click", "007", "7.00", 0},
      {"Enter", "x", "0.00", 1},  // nothing but the refused key: the copy's zero
  };
  harness::Beeps beeps;
  std::vector<std::string> shown(cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case c = cases[i];
    when_active("WinPlt", [c, i, &beeps, &shown](kit::Window& w) {
      const int before = beeps.count();
      std::vector<std::vector<kit::script::WindowStep>> parts;
      if (i > 0) parts.push_back(keys(std::string("N").append(std::to_string(i))));  // the copy's number
      parts.push_back({[c](kit::Window& w) {
        auto& sum = w.control("txtSPor");
        if (std::string(c.arrive) == "click") {
          harness::click(sum.hwnd(), 8, 12);  // into the left part of the box
        } else {
          w.control("txtK").set_focus();
          key(GetFocus(), std::string(c.arrive) == "Tab" ? VK_TAB : VK_RETURN);
        }
      }});
      parts.push_back({[](kit::Window&) { EXPECT_EQ(focus_name(), "txtSPor"); }});
      parts.push_back(keys(c.keys));
      parts.push_back({[c, i, before, &beeps, &shown](kit::Window& w) {
        shown[i] = w.control("txtSPor").text();
        EXPECT_EQ(beeps.count() - before, c.beeps) << c.arrive << " " << c.keys;
        // A zero sum is refused: the copy's case with nothing typed is cancelled instead.
        press(w.control(std::string(c.stored) == "0.00" ? "cmdClose" : "cmdSave"));
      }});
      kit::script::sequence(w, harness::steps(std::move(parts)));
    });
  }
  std::vector<kit::script::WindowStep> main_steps = {
      [](kit::Window& w) { kit::script::choose_menu(w, "Men22"); }};
  for (std::size_t i = 1; i < cases.size(); ++i)
    main_steps.push_back([](kit::Window& w) { kit::script::choose_menu(w, "Men24"); });
  main_steps.push_back([](kit::Window&) {});
  run_main(main_steps);

  ASSERT_EQ(record_count(regpay()), 6u + cases.size() - 2);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::string(c.arrive) + " " + c.keys + " (shown " + shown[i] + ")");
    if (std::string(c.stored) == "0.00") continue;
    const std::uint32_t recno = i == 0 ? 1 : static_cast<std::uint32_t>(6 + i);
    Record r = read_record(regpay(), recno);
    EXPECT_EQ(r["S_POR"], c.stored);
    const std::string name = "sum-typed-" + std::to_string(i);
    keep_table(regpay(), name);
    write_expectations(name, recno, {{"S_POR", c.stored}});
  }
}

TEST_F(OrderTest, PartyLabelsShowTheirFieldsWithoutPaddingSoATwoLineNameShowsWhole) {
  const std::string name =
      "Федеральное государственное автономное учреждение \"Уральский федеральный университет\"";
  edit_table("payer.dbf", [&](dbf::Table& t) {
    t.go_to(1);
    t.write(t.current_record().set("NAME_F", name));
  });
  when_active("WinPlt", [&](kit::Window& w) {
    EXPECT_EQ(party_labels(w, kPayerLabels), party_fields("PAYER"));
    EXPECT_EQ(party_labels(w, kRecipLabels), party_fields("RECIP"));
    auto& label = w.control("lblPayer");
    EXPECT_EQ(label.text(), name);
    // Word-wrapped in the label's font and width, the name takes the two lines the label has.
    HDC dc = GetDC(label.hwnd());
    HGDIOBJ old = SelectObject(dc, label.font());
    RECT r{0, 0, label.width(), 0};
    std::wstring text = rt::to_wide(label.text());
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(label.hwnd(), dc);
    EXPECT_GT(r.bottom, 16) << "two lines";
    EXPECT_LE(r.bottom, label.height()) << "no word beyond the label";
    harness::screenshot(w.hwnd(), "order-two-line-payer");
    press(w.control("cmdClose"));
  });
  run_main({[](kit::Window& w) { kit::script::choose_menu(w, "Men22"); }, [](kit::Window&) {}});
}

TEST_F(OrderTest, CharactersCodePage1251CannotHoldAreRefusedTypedOrPastedAndTheRestIsStored) {
  struct Case {
    const char* box;
    std::wstring text;
    bool pasted;
    std::string holds;  // what the box then holds (Windows-1251)
    int beeps;
  };
  const std::vector<Case> cases = {
      {"txtNPor", L"\u00DC\u2116\u2264\u03A9\u2212", false, "№", 4},
      {"txtNPor", L"\u03A91", true, "№", 1},  // one character refused: the paste is refused whole
      {"editCom", L"M\u00FCller \u2014 5 \u20AC \u2264 10 \u03A9 \u22121 \u00BD \u00ABok\u00BB", false,
       "Mller — 5 €  10  1  «ok»", 5},
      {"editCom", L" \u00BD", true, "Mller — 5 €  10  1  «ok»", 1},
      {"editCom", L" \u2014 \u0451 \u2116", true, "Mller — 5 €  10  1  «ok» — ё №", 0},
      {"txtNDOK", L"\u0451\U0001F600\u0401", false, "ёЁ", 1},  // a character beyond the plane
      {"txtNPER", L"\u03A9\u0436\u0434", false, "ЖД.  .    ", 1},  // a mask box, too
  };
  harness::Beeps beeps;
  when_active("WinPlt", [&](kit::Window& w) {
    std::vector<kit::script::WindowStep> all;
    for (const Case& c : cases) {
      auto before = std::make_shared<int>(0);
      all.push_back([c, before, &beeps](kit::Window& w) {
        *before = beeps.count();
        auto& box = w.control(c.box);
        box.set_focus();
        // The caret at the end; in the mask box at its first position.
        const int at = std::string(c.box) == "txtNPER" ? 0 : GetWindowTextLengthW(box.hwnd());
        SendMessageW(box.hwnd(), EM_SETSEL, static_cast<WPARAM>(at), at);
        if (c.pasted) {
          harness::set_clipboard(box.hwnd(), c.text);
          PostMessageW(box.hwnd(), WM_CHAR, 0x16, 1);  // Ctrl+V
        }
      });
      if (!c.pasted) all.push_back(harness::typing(c.text));
      all.push_back([c, before, &beeps](kit::Window& w) {
        EXPECT_EQ(harness::utf8(w.control(c.box).text()), harness::utf8(c.holds)) << c.box;
        EXPECT_EQ(beeps.count() - *before, c.beeps) << c.box;
      });
    }
    all.push_back([](kit::Window& w) {
      pick(w, "PAYER", 1);
      pick(w, "RECIP", 2);
      w.control("txtSPor").set_value(Decimal::kopecks(100));
      press(w.control("cmdSave"));
    });
    kit::script::sequence(w, std::move(all));
  });
  run_main({[](kit::Window& w) { kit::script::choose_menu(w, "Men21"); }, [](kit::Window&) {}});
  int total = 0;
  for (const Case& c : cases) total += c.beeps;
  EXPECT_EQ(beeps.count(), total) << "one beep for each character typed and each paste refused";
  Record r = read_record(regpay(), 7);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"N_POR", "№"}, {"N_DOK", "ёЁ"}, {"N_PER", "ЖД.  ."}, {"NAZNACH_", "Mller — 5 €  10  1  «ok» — ё №"}};
  for (const auto& [field, value] : expected) EXPECT_EQ(rt::rtrim(r[field]), value) << field;
  keep_table(regpay(), "code-page");
  write_expectations("code-page", 7, expected);
}

TEST_F(OrderTest, ANumberOfTabsIsNoNumberBecauseItWouldBeStoredEmpty) {
  // A paste drops the tabs around what it brings, so a number of tabs comes only from the table.
  edit_table("regpay.dbf", [](dbf::Table& t) {
    t.go_to(1);
    t.write(t.current_record().set("N_POR", "\t \t"));
  });
  std::vector<std::string> said;
  harness::Beeps beeps;
  when_active("WinPlt", [&](kit::Window& w) {
    EXPECT_EQ(w.control("txtNPor").text(), "\t \t");
    press(w.control("cmdSave"));
  });
  answer_box(said);
  when_active("WinPlt", [&](kit::Window& w) {
    auto& n = w.control("txtNPor");
    n.focus_and_select();
    harness::set_clipboard(n.hwnd(), L"\t");
    kit::script::sequence(w, harness::steps({keys("{Paste}"), {[&](kit::Window& w) {
                                               EXPECT_EQ(w.control("txtNPor").text(), "\t \t")
                                                   << "a paste of nothing but a tab pastes nothing";
                                               EXPECT_EQ(beeps.count(), 0);
                                               press(w.control("cmdSave"));
                                             }}}));
  });
  answer_box(said);
  when_active("WinPlt", [&](kit::Window& w) {
    auto& n = w.control("txtNPor");
    n.set_focus();
    const int end = GetWindowTextLengthW(n.hwnd());
    SendMessageW(n.hwnd(), EM_SETSEL, static_cast<WPARAM>(end), end);
    kit::script::sequence(w, harness::steps({keys("8"), {[](kit::Window& w) { press(w.control("cmdSave")); }}}));
  });
  run_main({[](kit::Window& w) { kit::script::choose_menu(w, "Men22"); }, [](kit::Window&) {}});
  EXPECT_EQ(said, (std::vector<std::string>{"Отсутствует номер поручения.", "Отсутствует номер поручения."}));
  Record r = read_record(regpay(), 1);
  EXPECT_EQ(rt::rtrim(r["N_POR"]), "8") << "stored without the leading tabs and blanks";
  keep_table(regpay(), "number-of-tabs");
  write_expectations("number-of-tabs", 1, {{"N_POR", "8"}});
}

// ---------------------------------------------------------------------------------------------
// Nothing typed or pasted is cut or joined without a sign: a box at its field's width refuses
// what it cannot hold whole, with the beep; the sum box keeps its point; a sum pasted as a bank
// statement writes it is read as its number.

namespace {

// What is typed or pasted into one box of a new order, what the box then holds and the beeps.
struct BoxCase {
  const char* box;
  const char* how;  // "type"; "paste": Ctrl+V; "S-Ins": Shift+Insert
  bool over_all;    // over the whole text selected; else at the end of the text
  std::wstring text;
  std::wstring holds;
  int beeps;
};

}  // namespace

class BoxCaseTest : public OrderTest {
 protected:
  // Types or pastes each case into a new order in turn, checks the box and the beeps after each,
  // saves the order and checks the fields stored, also for the independent reader.
  void run_cases(const std::vector<BoxCase>& cases, const std::vector<std::pair<std::string, std::string>>& stored) {
    harness::Beeps beeps;
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    when_active("WinPlt", [&](kit::Window& w) {
      std::vector<std::vector<kit::script::WindowStep>> parts;
      for (const BoxCase& c : cases) {
        auto before = std::make_shared<int>(0);
        parts.push_back({[c, before, &beeps](kit::Window& w) {
          *before = beeps.count();
          auto& box = w.control(c.box);
          if (c.over_all) {
            box.focus_and_select();
          } else {
            box.set_focus();
            const int end = GetWindowTextLengthW(box.hwnd());
            SendMessageW(box.hwnd(), EM_SETSEL, static_cast<WPARAM>(end), end);
          }
          if (std::string(c.how) != "type") harness::set_clipboard(box.hwnd(), c.text);
        }});
        const std::string how = c.how;
        parts.push_back(how == "type" ? std::vector<kit::script::WindowStep>{harness::typing(c.text)}
                        : how == "paste" ? keys("{Paste}")
                                         : keys("{S-Ins}"));
        parts.push_back({[c, before, &beeps](kit::Window& w) {
          SCOPED_TRACE(std::string(c.box) + " " + c.how + " " + harness::utf8(rt::from_wide(c.text)));
          EXPECT_EQ(harness::utf8(w.control(c.box).text()), harness::utf8(rt::from_wide(c.holds)));
          EXPECT_EQ(beeps.count() - *before, c.beeps);
        }});
      }
      parts.push_back({[name](kit::Window& w) {
        harness::screenshot(w.hwnd(), "order-" + name);
        pick(w, "PAYER", 1);
        pick(w, "RECIP", 2);
        w.control("txtSPor").set_value(Decimal::kopecks(100));
        press(w.control("cmdSave"));
      }});
      kit::script::sequence(w, harness::steps(std::move(parts)));
    });
    run_main({[](kit::Window& w) { kit::script::choose_menu(w, "Men21"); }, [](kit::Window&) {}});
    Record r = read_record(regpay(), 7);
    for (const auto& [field, value] : stored) EXPECT_EQ(rt::rtrim(r[field]), value) << field;
    keep_table(regpay(), name);
    write_expectations(name, 7, stored);
  }
};

TEST_F(BoxCaseTest, ABoxAtItsFieldsWidthRefusesWhatItCannotHoldWholeWithTheBeep) {
  // The number holds 10 characters (N_POR), the code 25 (KOD_), the purpose 210 (NAZNACH_).
  const std::wstring purpose = L"Оплата по счету № 5\r\nВ том числе НДС 20% - 8026-75";
  const std::size_t room = 210 - purpose.size();
  const std::wstring tail = L"\r\n" + std::wstring(room - 2, L'я');
  run_cases(
      {
          {"txtNPor", "type", true, L"2026-12-0001", L"2026-12-00", 2},
          {"txtNPor", "paste", true, L" 2026-12-01\r\n", L"2026-12-01", 0},  // the blanks around dropped
          {"txtNPor", "paste", true, L"2026-12-0002", L"2026-12-01", 1},     // too long: refused whole
          {"txtNPor", "S-Ins", true, L"\t2026-12-0002 ", L"2026-12-01", 1},
          {"txtNPor", "paste", true, L"12\r\n34", L"2026-12-01", 1},  // a line break inside: no line for it
          {"txtNPor", "paste", false, L"7", L"2026-12-01", 1},        // no room left
          {"txtNPor", "type", false, L"7", L"2026-12-01", 1},
          {"txtNPor", "S-Ins", true, L" 12-7 ", L"12-7", 0},
          {"txtKod", "paste", false, L"  КОД 1 2 \r\n", L"КОД 1 2", 0},
          {"editCom", "paste", false, purpose + L"\r\n", purpose, 0},  // the line breaks inside kept
          {"editCom", "paste", false, tail + L"я", purpose, 1},         // one character too many
          {"editCom", "S-Ins", false, tail, purpose + tail, 0},         // exactly what it holds
          {"editCom", "type", false, L"ю\r", purpose + tail, 2},
      },
      {{"N_POR", "12-7"}, {"KOD_", "КОД 1 2"}, {"NAZNACH_", rt::from_wide(purpose + tail)}});
}

// A paste is taken whole as the box shows it, or refused whole with the beep: a control
// character the box would not show is refused, a no-break space is a blank, a mask box takes a
// paste only when every character fits its positions and never cuts one.
TEST_F(BoxCaseTest, APasteIsTakenWholeAsTheBoxShowsItOrRefusedWhole) {
  // The purpose after the pastes into it, and what is left to fill its 210 characters.
  const std::wstring lines = L"Оплата\r\nСтрока 1\r\nСтрока 2\r\nСтрока 3\r\nСтрока 4 по счету";
  const std::wstring last = std::wstring(210 - lines.size() - 1, L'ж') + L"я";
  run_cases(
      {
          {"txtNPor", "type", true, L"17", L"17", 0},
          {"txtNPor", "paste", true, L"A\tB", L"17", 1},  // a tab the box would show as nothing
          {"txtNPor", "paste", true, L"A\vB", L"17", 1},  // a word processor's line break
          {"txtNPor", "S-Ins", true, L"A\fB", L"17", 1},
          {"txtNPor", "paste", true, L"A\x01" L"B", L"17", 1},
          {"txtNPor", "paste", true, L"A\x7F" L"B", L"17", 1},
          {"txtNPor", "paste", true, L"\u00A012312", L"12312", 0},  // no-break spaces around: dropped
          {"txtNPor", "paste", true, L"\u202F1234567890\u00A0\r\n", L"1234567890", 0},  // exactly full
          {"txtNDOK", "paste", true, L"12\u00A0345\u202F6", L"12 345 6", 0},  // inside: plain blanks
          {"txtKod", "paste", true, L"  КОД 1\t2 \r\n", L"", 1},
          {"editCom", "paste", false, L"Оплата\r\n\r\n", L"Оплата", 0},  // the empty lines at the end go
          {"editCom", "paste", false, L"\r\nСтрока 1\vСтрока 2\rСтрока 3\nСтрока 4 \r\n ",
           L"Оплата\r\nСтрока 1\r\nСтрока 2\r\nСтрока 3\r\nСтрока 4", 0},  // each break a CR LF
          {"editCom", "paste", false, L" по\tсчету", lines.substr(0, lines.size() - 9), 1},
          {"editCom", "paste", false, L"\x01", lines.substr(0, lines.size() - 9), 1},
          {"editCom", "paste", false, L" по\u00A0счету", lines, 0},
          {"editCom", "paste", false, last + L"\r\n", lines + last, 0},  // its break dropped, it fits
          // Mask boxes: taken whole from the selection on, or refused whole, the box as it was.
          {"txtOKTMO", "paste", true, L"45 382 000", L"45382000   ", 0},  // a code of digits in groups
          {"txtOKTMO", "paste", true, L"453820001234", L"45382000   ", 1},  // twelve digits: not cut
          {"txtOKTMO", "paste", true, L"ОКТМО 45382000", L"45382000   ", 1},
          {"txtOKTMO", "paste", true, L"45\t382", L"45382000   ", 1},
          {"txtOKTMO", "paste", true, L"\u00A045382000123\r\n", L"45382000123", 0},
          {"txtK", "paste", true, L"01", L"01", 0},
          {"txtK", "paste", true, L"ab", L"01", 1},   // not emptied
          {"txtK", "paste", true, L"012", L"01", 1},  // not cut to "01"
          {"txtK", "paste", true, L" 0\u00A02 ", L"02", 0},
          {"txtK", "paste", true, L" \r\n", L"02", 0},  // a paste of nothing erases nothing
          {"txtNPER", "paste", true, L"мс.11.2026", L"МС.11.2026", 0},  // as if typed
          {"txtNPER", "paste", true, L"КВ.01.20261", L"МС.11.2026", 1},
          {"txtNPER", "paste", true, L"0", L"0 .  .    ", 0},
          {"txtNPER", "paste", true, L"КВ 01 2026", L"0 .  .    ", 1},
          {"txtNPER", "paste", true, L"КВ.01.2026", L"КВ.01.2026", 0},
          {"txtSrPl", "paste", true, L"1.2.2026", L"  .  .    ", 1},  // not "12.20.26"
          {"txtSrPl", "paste", true, L"01.02.2026\r\n", L"01.02.2026", 0},
          {"txtSrPl", "paste", true, L"15032026", L"15.03.2026", 0},
      },
      {{"N_POR", "1234567890"},
       {"N_DOK", "12 345 6"},
       {"KOD_", ""},
       {"NAZNACH_", rt::from_wide(lines + last)},
       {"OKTMO_", "45382000123"},
       {"ST_N", "02"},
       {"N_PER", "КВ.01.2026"},
       {"SR_PL", "15.03.2026"}});
}

namespace {

// One edit of an opened order's sum: the keys after a click into the box (which selects the
// whole sum), an optional clipboard text, what the box then shows, the beeps and the sum stored.
struct SumEdit {
  const char* keys;
  std::wstring clipboard;
  const char* shows;
  int beeps;
  const char* stored;
  const char* clipboard_after = nullptr;  // what a cut leaves on the clipboard
};

}  // namespace

class SumEditTest : public OrderTest {
 protected:
  // Opens order i + 1 for edit i, each with the sum 48160.50, and saves what the box then holds.
  void run_edits(const std::vector<SumEdit>& edits) {
    orders = static_cast<int>(edits.size());
    OrderTest::SetUp();
    edit_table("regpay.dbf", [&](dbf::Table& t) {
      for (std::uint32_t i = 1; i <= edits.size(); ++i) {
        t.go_to(i);
        t.write(t.current_record().set("S_POR", *Decimal::parse("48160.50")));
      }
    });
    harness::Beeps beeps;
    for (const SumEdit& e : edits) {
      when_active("WinPlt", [&e, &beeps](kit::Window& w) {
        const int before = beeps.count();
        auto& sum = w.control("txtSPor");
        EXPECT_EQ(sum.text(), "48160.50");
        if (!e.clipboard.empty()) harness::set_clipboard(sum.hwnd(), e.clipboard);
        kit::script::sequence(
            w, harness::steps({{[](kit::Window& w) { harness::click(w.control("txtSPor").hwnd(), 8, 12); }},
                               keys(e.keys),
                               {[&e, before, &beeps](kit::Window& w) {
                                 SCOPED_TRACE(std::string(e.keys) + " " + harness::utf8(rt::from_wide(e.clipboard)));
                                 EXPECT_EQ(w.control("txtSPor").text(), e.shows);
                                 EXPECT_EQ(beeps.count() - before, e.beeps);
                                 if (e.clipboard_after) {
                                   EXPECT_EQ(kit::clipboard_text(w.hwnd()), e.clipboard_after);
                                 }
                                 press(w.control("cmdSave"));
                               }}}));
      });
    }
    std::vector<kit::script::WindowStep> main_steps;
    for (std::size_t i = 0; i < edits.size(); ++i) {
      main_steps.push_back([i](kit::Window& w) {
        auto& brw = register_of(w);
        brw.set_focus();
        if (i > 0) key(brw.hwnd(), VK_DOWN);
        kit::script::post(w, [i](kit::Window& w) {
          EXPECT_EQ(dbf::workspace().get("PLT").recno(), i + 1);
          kit::script::choose_menu(w, "Men22");
        });
      });
    }
    main_steps.push_back([](kit::Window&) {});
    run_main(main_steps);
    for (std::size_t i = 0; i < edits.size(); ++i) {
      const SumEdit& e = edits[i];
      SCOPED_TRACE(std::string(e.keys) + " " + harness::utf8(rt::from_wide(e.clipboard)));
      const auto recno = static_cast<std::uint32_t>(i + 1);
      EXPECT_EQ(read_record(regpay(), recno)["S_POR"], e.stored);
      const std::string name = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                               std::to_string(i);
      keep_table(regpay(), name);
      write_expectations(name, recno, {{"S_POR", e.stored}});
    }
  }
  void SetUp() override {}  // run_edits sets up, once it knows how many orders it needs
};

TEST_F(SumEditTest, ASelectionOverThePointLosesItsDigitsAndKeepsThePointAndCutPasteAndUndoWork) {
  // "{End}{Left}{Left}{S-Left}{S-Left}" selects "0." of 48160.50.
  run_edits({
      {"{End}{Left}{Left}{S-Left}{S-Left}{Del}", L"", "4816.50", 0, "4816.50"},
      {"{End}{Left}{Left}{S-Left}{S-Left}{BS}", L"", "4816.50", 0, "4816.50"},
      {"{End}{Left}{Left}{S-Left}{S-Left}7", L"", "48167.50", 0, "48167.50"},
      {"{End}{Left}{Left}{Left}{S-Right}{S-Right}{Del}", L"", "48160.0", 0, "48160.00"},  // ".5"
      {"{End}{S-Left}{S-Left}{S-Left}{S-Left}{Del}", L"", "4816", 0, "4816.00"},  // "0.50": no decimals after
      {"{End}{Left}{Left}{S-Left}{S-Left}{S-Del}", L"", "4816.50", 0, "4816.50", "0."},  // cut
      {"{S-Ins}", L"1 000,25", "1000.25", 0, "1000.25"},
      {"{End}{Left}{Left}{S-Left}{S-Left}{Del}{Undo}", L"", "48160.50", 0, "48160.50"},
      {"{End}{Left}{Left}{S-Left}{S-Left}{Del}{Undo}{Undo}", L"", "4816.50", 0, "4816.50"},  // undone twice
      {"5{Undo}", L"", "48160.50", 0, "48160.50"},
      {"{Undo}", L"", "48160.50", 0, "48160.50"},  // nothing to undo
      {"{S-Ins}", L"12 34", "48160.50", 1, "48160.50"},  // no number: refused whole
      // The point alone selected: nothing to remove, and a cut copies nothing either.
      {"{End}{Left}{Left}{S-Left}{Del}", L"", "48160.50", 1, "48160.50"},
      {"{End}{Left}{Left}{S-Left}{BS}", L"", "48160.50", 1, "48160.50"},
      {"{End}{Left}{Left}{S-Left}{S-Del}", L"7", "48160.50", 1, "48160.50", "7"},
  });
}

namespace {
// What the context menu showed of its first item, "Отменить", and whether to choose it.
struct MenuLook {
  bool choose = false;
  bool seen = false;
  bool undo_enabled = false;
};
MenuLook g_menu;
// Runs inside the menu's own loop: reads the menu, then chooses its first item or closes it.
void CALLBACK look_at_menu(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  HWND m = FindWindowW(L"#32768", nullptr);
  if (!m) return;
  auto menu = reinterpret_cast<HMENU>(SendMessageW(m, MN_GETHMENU, 0, 0));
  wchar_t caption[64] = {};
  GetMenuStringW(menu, 0, caption, 64, MF_BYPOSITION);
  std::wstring c = caption;
  std::erase(c, L'&');
  EXPECT_EQ(rt::from_wide(c), "Отменить");
  g_menu.seen = true;
  g_menu.undo_enabled = !(GetMenuState(menu, 0, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED));
  if (g_menu.choose) {
    PostMessageW(m, WM_KEYDOWN, VK_DOWN, 1);  // the first item
    PostMessageW(m, WM_KEYDOWN, VK_RETURN, 1);
  } else {
    PostMessageW(m, WM_KEYDOWN, VK_ESCAPE, 1);
  }
}
// A right click into the box that has the focus opens its context menu; the step returns when
// the menu has closed and what was chosen in it is done. Whether it offered undo goes to `offered`.
std::vector<kit::script::WindowStep> context_menu(bool& offered, bool choose) {
  return {[&offered, choose](kit::Window&) {
    HWND box = GetFocus();
    SetCursorPos(0, 0);  // away from where the menu opens: no item is highlighted under it
    g_menu = MenuLook{.choose = choose};
    SetTimer(nullptr, 0, 0, look_at_menu);
    SendMessageW(box, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(8, 12));
    SendMessageW(box, WM_RBUTTONUP, 0, MAKELPARAM(8, 12));
    EXPECT_TRUE(g_menu.seen) << "no context menu";
    offered = g_menu.undo_enabled;
  }};
}
}  // namespace

TEST_F(OrderTest, TheSumBoxsContextMenuOffersUndoWhenThereIsSomethingToUndo) {
  bool b0 = true, b1 = false, b2 = false, b3 = false;
  when_active("WinPlt", [&](kit::Window& w) {
    const std::string sum = w.control("txtSPor").text();
    ASSERT_NE(sum, "5");
    auto shows = [](std::string expect) {
      return std::vector<kit::script::WindowStep>{
          [expect](kit::Window& w) { EXPECT_EQ(w.control("txtSPor").text(), expect); }};
    };
    kit::script::sequence(
        w, harness::steps({{[](kit::Window& w) { harness::click(w.control("txtSPor").hwnd(), 8, 12); }},
                           context_menu(b0, false),  // nothing changed yet: nothing to undo
                           keys("5"), shows("5"),
                           context_menu(b1, true), shows(sum),  // undone from the menu
                           context_menu(b2, true), shows("5"),  // and the undo taken back
                           {[](kit::Window&) {  // Alt+Backspace undoes too
                             PostMessageW(GetFocus(), WM_SYSKEYDOWN, VK_BACK, 1 | (1 << 29));
                           }},
                           shows(sum), context_menu(b3, false),
                           {[](kit::Window& w) { press(w.control("cmdClose")); }}}));
  });
  run_main({[](kit::Window& w) { kit::script::choose_menu(w, "Men22"); }, [](kit::Window&) {}});
  EXPECT_FALSE(b0);
  EXPECT_TRUE(b1);
  EXPECT_TRUE(b2);
  EXPECT_TRUE(b3);
}

TEST_F(SumEditTest, ASumPastedAsAStatementOrASpreadsheetWritesItIsReadAsItsNumber) {
  run_edits({
      {"{Paste}", L"15 234,00", "15234.00", 0, "15234.00"},
      {"{Paste}", L"15\u00A0234,00", "15234.00", 0, "15234.00"},  // a no-break space
      {"{Paste}", L"1\u202F234,5", "1234.5", 0, "1234.50"},       // a narrow no-break space
      {"{Paste}", L"48160.50\r\n", "48160.50", 0, "48160.50"},
      {"{Paste}", L" \t1 234 567.8 \r\n", "1234567.8", 0, "1234567.80"},
      {"{Paste}", L"12 34", "48160.50", 1, "48160.50"},        // blanks that part no groups of three
      {"{Paste}", L"1 2345,00", "48160.50", 1, "48160.50"},
      {"{Paste}", L"1,234.50", "48160.50", 1, "48160.50"},     // two points
      {"{Paste}", L"15 234,005", "48160.50", 1, "48160.50"},  // three decimals: beyond the mask
      {"{Paste}", L"123 456 789", "48160.50", 1, "48160.50"}, // nine whole digits: beyond the mask
      {"{Paste}", L"-5", "48160.50", 1, "48160.50"},
      {"{Paste}", L"15 234 руб.", "48160.50", 1, "48160.50"},
      {"{Paste}", L" \r\n", "48160.50", 1, "48160.50"},
  });
}
