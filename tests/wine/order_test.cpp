// The payment-order window, saving and deleting orders, driven under Wine: MAIN runs in this
// process over the sample data in a scratch program folder; the main window's menu opens the
// order window, scripted steps type into it as the keyboard does and press its buttons, and the
// order table is read back afterwards.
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
#include "rt/text.h"
#include "shell/shell.h"
#include "tools/sample_data.h"

using kit::script::when_active;
using rt::Date;
using rt::Decimal;

namespace {

// Types a text (Windows-1251) into a control as the keyboard does, one character at a time.
void type(kit::Control& c, const std::string& text) {
  for (wchar_t ch : kit::wide(text)) SendMessageW(c.hwnd(), WM_CHAR, ch, 1);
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

struct Place {
  int x, y, w, h;
  friend bool operator==(const Place&, const Place&) = default;
  friend std::ostream& operator<<(std::ostream& o, const Place& p) {
    return o << "(" << p.x << ", " << p.y << ", " << p.w << " x " << p.h << ")";
  }
};
Place place(kit::Window& w, std::string_view name) {
  kit::Control& c = w.control(name);
  return {c.col(), c.row(), c.width(), c.height()};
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
  for (int i = 0; i < 7; ++i) w.control(labels[i]).set_text(t.get_text(kPartyFields[i]));
}

std::vector<std::string> party_labels(kit::Window& w, const char* const* labels) {
  std::vector<std::string> out;
  for (int i = 0; i < 7; ++i) out.push_back(w.control(labels[i]).text());
  return out;
}
std::vector<std::string> party_fields(const char* alias) {
  std::vector<std::string> out;
  for (const char* f : kPartyFields) out.push_back(dbf::workspace().get(alias).get_text(f));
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
      r[f.name] = t.get_date(f.name).dmy();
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
  std::ifstream f(kit::wide(path).c_str(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

class OrderTest : public harness::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    app = harness::scratch_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    CreateDirectoryW(kit::wide(app + "\\DATA").c_str(), nullptr);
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
    EXPECT_EQ(w.get<kit::DatePicker>("txtDPor").value(), Date::today());
    EXPECT_EQ(w.get<kit::Combo>("cboVPL").value(), 1);
    EXPECT_EQ(w.get<kit::Combo>("cboVPL").item_count(), 5);
    EXPECT_EQ(w.control("txtK").text(), "01");
    EXPECT_EQ(w.get<kit::NumericBox>("txtSPor").value(), Decimal());
    EXPECT_EQ(w.control("txtSPor").text(), "0.00");
    for (int i = 0; i < 7; ++i) {
      EXPECT_EQ(w.control(kPayerLabels[i]).text(), "") << kPayerLabels[i];
      EXPECT_EQ(w.control(kRecipLabels[i]).text(), "") << kRecipLabels[i];
    }
    for (const char* t : {"txtVidOp", "txtNazPl", "txtKod", "txtOchPl", "txtRezPol", "txtNDOK",
                          "txtDDOK", "txtTPL", "editCom"})
      EXPECT_EQ(w.control(t).text(), "") << t;
    EXPECT_TRUE(w.get<kit::DateBox>("txtSrPl").value().empty());
    EXPECT_EQ(w.get<kit::Combo>("cboKBK").value(), 1);
    EXPECT_EQ(w.get<kit::Combo>("cboKBK").item_count(), 8);
    EXPECT_EQ(w.get<kit::Combo>("cboKBK").item(2), "18201061201010000510");
    EXPECT_EQ(w.control("txtOKTMO").text(), std::string(11, ' '));
    EXPECT_EQ(w.get<kit::Combo>("cboKOP").value(), 1);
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

    // No close box and no Alt+F4 way out; the main window is disabled meanwhile.
    harness::screenshot(w.hwnd(), "order-new");
    press(w.control("cmdClose"));
  });
  run_main({[](kit::Window& w) { kit::script::choose_menu(w, "Men21"); },
            [&](kit::Window&) { EXPECT_TRUE(shown); }});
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
    t.put("SR_PL", Date::from_ymd(2026, 1, 20));
    t.put("KOD_", "КОД-7");
    t.put("REZ_POL", "резерв");
    t.put("T_PL", "1");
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
    EXPECT_EQ(w.get<kit::DateBox>("txtSrPl").value(), Date::from_ymd(2026, 1, 20));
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
    EXPECT_EQ(w.get<kit::DatePicker>("txtDPor").value(), Date::from_ymd(2026, 1, 12));
    EXPECT_EQ(w.get<kit::NumericBox>("txtSPor").value(), Decimal::kopecks(1523400));
    check_common(w);
    harness::screenshot(w.hwnd(), "order-open");
    // Typed into and cancelled: nothing is written.
    type(w.control("txtNPor"), "77");
    press(w.control("cmdClose"));
  });
  when_active("WinPlt", [&](kit::Window& w) {
    EXPECT_EQ(w.caption(), "  Редактирование поручения");
    EXPECT_EQ(w.control("txtNPor").text(), "");
    EXPECT_EQ(w.get<kit::DatePicker>("txtDPor").value(), Date::today());
    EXPECT_EQ(w.get<kit::NumericBox>("txtSPor").value(), Decimal());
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
