// The bank chooser "frmBank": the settlements of the bank directory in a drop-down list, the
// banks of the chosen settlement in a grid, and a chosen bank written into the organisation
// editor's rows of the bank's name, BIK and account.
#include "dbf/dbf.h"
#include "kit/combo.h"
#include "kit/grid.h"
#include "refbooks/core/books_core.h"
#include "refbooks/orgrows.h"
#include "refbooks/refbooks.h"
#include "rt/failure.h"
#include "rt/text.h"
#include "common/globals.h"
#include "ui/inputrec.h"
#include "ui/msgmy.h"
#include "ui/winfuncs.h"

namespace {

// The organisation editor's rows (ORGEDIT) that a chosen bank fills, found by their fields.
constexpr int kBankNameRow = refbooks::org_row(store::org::BANK_);
constexpr int kBikRow = refbooks::org_row(store::org::BIK_BANK);
constexpr int kBankAccountRow = refbooks::org_row(store::org::SCH_BANK);
static_assert(kBankNameRow > 0 && kBikRow > 0 && kBankAccountRow > 0,
              "the organisation editor shows the bank's name, BIK and account");

// The state of the open chooser: the settlements, the rows of the chosen settlement and its text.
struct Chooser {
  std::vector<std::string> APUNKT;
  std::vector<refbooks::BankRow> ABANK;
  std::string town;
  int filled_for = 0;  // the list's item whose banks the grid holds; 0 none
};
Chooser* g_chooser = nullptr;

// The settlement list: a choice runs its handler on a change of item, and also when the user
// confirms the item already chosen (F4 or a click, then Enter on it), so that a directory of one
// settlement can show its banks.
class SettlementList : public kit::Combo {
 public:
  SettlementList(kit::Window& w, const kit::ComboSpec& def) : kit::Combo(w, def), choose_(def.on_change) {}
  bool on_command(WORD id, WORD code) override {
    if (code == CBN_SELENDOK && choose_) {
      choose_();
      return true;
    }
    return kit::Combo::on_command(id, code);
  }

 private:
  std::function<void()> choose_;
};

// Rebuilds the rows for the settlement now chosen, refills the grid with its redrawing
// suspended, selects the first row and focuses the grid; returns the rows.
std::vector<refbooks::BankRow> CHANGEPUNKT() {
  rt::Proc proc("CHANGEPUNKT");
  kit::Window& w = kit::window("frmBank");
  auto& list = w.get<kit::Combo>("cboPunkt");
  const int item = list.chosen();
  std::vector<refbooks::BankRow> rows;
  if (g_chooser && item >= 1 && item <= static_cast<int>(g_chooser->APUNKT.size()))
    rows = refbooks::banks_of(dbf::workspace().get(refbooks::kBanks),
                              g_chooser->APUNKT[static_cast<std::size_t>(item - 1)]);
  auto& grid = w.get<kit::Grid>("Grid1");
  grid.clear();
  grid.set_redraw(false);
  for (const refbooks::BankRow& r : rows) grid.add_row({r.name, r.account, r.bik});
  grid.set_redraw(true);
  grid.select(1);
  grid.set_focus();
  return rows;
}

// The grid's double-click and Enter: the selected bank into the editor, then the chooser closes.
void BANKCLICK(const std::string& cTown) {
  rt::Proc proc("BANKCLICK");
  kit::Window& w = kit::window("frmBank");
  const int row = w.get<kit::Grid>("Grid1").selected_row();
  if (g_chooser && row >= 1 && row <= static_cast<int>(g_chooser->ABANK.size())) {
    const refbooks::BankRow& bank = g_chooser->ABANK[static_cast<std::size_t>(row - 1)];
    const std::string name = rt::alltrim(bank.name) + " г. " + rt::alltrim(cTown);
    // The editor caps each row at its field's width. A name with its town that the bank-name row
    // cannot hold whole is not cut: the user is told, and the editor's rows stay as they were.
    const int holds = ui::input_dialog::row_limit(kBankNameRow);
    if (holds > 0 && static_cast<int>(name.size()) > holds) {
      MSGMY(CNAMEAPP,
            "Наименование банка с городом длиннее " + std::to_string(holds) +
                " знаков.\r\nВведите данные банка вручную.",
            std::nullopt, 0);
    } else {
      ui::input_dialog::fill_row(kBankNameRow, name);
      ui::input_dialog::fill_row(kBikRow, bank.bik);
      ui::input_dialog::fill_row(kBankAccountRow, bank.account);
    }
  }
  w.release();
}

}  // namespace

std::optional<std::string> SELECTBANK() {
  rt::Proc proc("SELECTBANK");
  dbf::Workspace& ws = dbf::workspace();
  // The current table, made current again when the chooser has closed.
  dbf::Table* current = ws.current();
  const std::string current_alias = current ? current->alias() : std::string();
  // The directory, read-only, always from the current data. A directory that cannot be opened
  // is reported, and the editor stays open with what was typed.
  dbf::Table* opened = nullptr;
  try {
    opened = &ws.open(PATHDATA + "banks", refbooks::kBanks, dbf::Access::ReadOnly);
  } catch (const std::exception&) {
    if (!current_alias.empty() && ws.find(current_alias)) ws.select(current_alias);
    MSGMY(CNAMEAPP, "Не удается открыть справочник банков\r\n" + PATHDATA + "banks.dbf", std::nullopt, 0);
    return std::nullopt;
  }
  dbf::Table& banks = *opened;
  struct Restore {
    dbf::Workspace& ws;
    const std::string& alias;
    ~Restore() {
      try {
        ws.close(refbooks::kBanks);
        if (!alias.empty()) ws.select(alias);
      } catch (...) {
      }
    }
  } restore{ws, current_alias};

  // The settlements; no rows yet.
  Chooser chooser;
  chooser.APUNKT = refbooks::settlements(banks);
  Chooser* outer = g_chooser;
  g_chooser = &chooser;
  struct Forget {
    Chooser* outer;
    ~Forget() { g_chooser = outer; }
  } forget{outer};

  // The window.
  kit::WindowSpec wdef;
  wdef.name = "frmBank";
  wdef.caption = " Выбор банка";
  wdef.width = 450;
  wdef.height = 520;
  wdef.kind = kit::WindowKind::Modal;
  wdef.background = ACLR[1];
  wdef.icon = "MAIN";
  kit::Window& w = kit::define_window(wdef);
  w.add<kit::Label>(kit::LabelSpec{.name = "lblPunkt", .x = 20, .y = 4, .text = "Нас. пункт",
                                   .transparent = true, .auto_size = true});
  w.add<SettlementList>(kit::ComboSpec{.name = "cboPunkt",
                                       .x = 90,
                                       .y = 1,
                                       .width = wdef.width - 127,
                                       .drop_height = 400,
                                       .items = chooser.APUNKT,
                                       .value = chooser.APUNKT.empty() ? 0 : 1,
                                       .on_change = [&chooser] {
                                         const int item = kit::get<kit::Combo>("frmBank", "cboPunkt").chosen();
                                         if (item == chooser.filled_for) return;
                                         chooser.ABANK = CHANGEPUNKT();
                                         chooser.filled_for = item;
                                         chooser.town = kit::get<kit::Combo>("frmBank", "cboPunkt").text();
                                       }});
  w.add<kit::Grid>(kit::GridSpec{.name = "Grid1",
                                 .x = 0,
                                 .y = 30,
                                 .width = w.client_width(),
                                 .height = wdef.height - 80,
                                 .columns = {{"         Наименование", 320}, {"", 0}, {"БИК", 100}},
                                 .font = kit::Font{"Arial", 8},
                                 .on_double_click = [&chooser] { BANKCLICK(chooser.town); },
                                 .on_enter = [&chooser] { BANKCLICK(chooser.town); }});
  w.add<kit::Label>(kit::LabelSpec{.name = "lblHint", .x = 20, .y = wdef.height - 50,
                                   .text = "Выбор банка- Двойной клик", .font = kit::Font{"Arial", 8},
                                   .transparent = true, .auto_size = true});
  w.centre(kit::Centre::Screen);
  w.activate();
  // The directory is closed and the noted table current again (Restore).
  return std::nullopt;
}
