// The payment-order window "WinPlt": a new order, the highlighted order opened for editing, or a
// copy of it, laid over the drawn blank "PLT".
#include <algorithm>

#include "dbf/dbf.h"
#include "kit/combo.h"
#include "kit/datebox.h"
#include "kit/datepicker.h"
#include "kit/editbox.h"
#include "kit/flatbutton.h"
#include "kit/kit.h"
#include "kit/maskedit.h"
#include "kit/numedit.h"
#include "kit/image.h"
#include "kit/textbox.h"
#include "orders/orders.h"
#include "orders/pltwin.h"
#include "refbooks/refbooks.h"
#include "rt/failure.h"
#include "rt/text.h"
#include "common/globals.h"
#include "store/tables.h"
#include "ui/shared_windows.h"

namespace orders {

std::vector<std::string>& AKBK() {
  static std::vector<std::string> list;
  return list;
}

int plt_field_width(std::string_view field, int fallback) {
  const dbf::Field* f = dbf::workspace().get(store::kOrders).field(field);
  return f && f->type == dbf::FieldType::Character ? std::min(f->width, fallback) : fallback;
}

}  // namespace orders

namespace {

using orders::AKBK;
using orders::plt_field_width;

// The first item (from 1) equal to `value` with the comparison that ignores trailing blanks;
// 0 when none is.
int item_equal(const std::vector<std::string>& items, std::string_view value) {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (rt::equal(items[i], value)) return static_cast<int>(i) + 1;
  return 0;
}

// The values the window opens with.
struct Opening {
  std::string caption;
  std::string number;
  rt::Date date;  // empty: today
  int kind = 1, kbk = 1, basis = 1;
  std::string status = "01";
  rt::Decimal sum;
  store::Party payer, recip;  // without their padding blanks
  std::string vid_op, naz_pl, kod, och_pl, rez_pol, oktmo, n_per, n_dok, d_dok, t_pl, purpose;
  rt::Date term;
};

Opening opening(int nMode) {
  Opening o;
  auto& ws = dbf::workspace();
  if (nMode == 0) {
    o.caption = "  Создание нового поручение";
    ws.get(store::kPayers).go_top();
    ws.get(store::kRecipients).go_top();
    return o;
  }
  o.caption = "  Редактирование поручения";
  const store::Order order = store::Order::load(ws.get(store::kOrders));
  store::find_party(ws.get(store::kPayers), order.id_payer);
  store::find_party(ws.get(store::kRecipients), order.id_recip);
  o.kind = item_equal(AVIDPL, rt::alltrim(order.kind));
  // The stored code as it is first (a code with a leading blank is found), then trimmed.
  o.kbk = item_equal(AKBK(), order.kbk);
  if (o.kbk == 0) o.kbk = item_equal(AKBK(), rt::alltrim(order.kbk));
  o.basis = item_equal(AKODOP, order.basis);
  if (nMode == 1) {
    o.number = rt::rtrim(order.number);
    o.date = order.date;
    o.sum = order.sum;
  }
  o.status = order.status;
  o.payer = ui::order_window::shown_party(store::Party::load(ws.get(store::kPayers)));
  o.recip = ui::order_window::shown_party(store::Party::load(ws.get(store::kRecipients)));
  o.vid_op = rt::rtrim(order.vid_op);
  o.naz_pl = rt::rtrim(order.naz_pl);
  o.kod = rt::rtrim(order.kod);
  o.term = order.term;
  o.och_pl = rt::rtrim(order.och_pl);
  o.rez_pol = rt::rtrim(order.rez_pol);
  o.oktmo = rt::rtrim(order.oktmo);
  o.n_per = rt::rtrim(order.period);
  o.n_dok = rt::rtrim(order.n_dok);
  o.d_dok = rt::rtrim(order.d_dok);
  o.t_pl = rt::rtrim(order.t_pl);
  o.purpose = rt::rtrim(order.purpose);
  return o;
}

// The OKTMO copy: the payer's code when the chosen budget code is not blank, else nothing.
void kbk_chosen() {
  kit::Window& w = kit::window(ui::order_window::kName);
  const std::string shown = w.get<kit::Combo>("cboKBK").text();
  auto& box = w.get<kit::MaskEdit>("txtOKTMO");
  if (rt::alltrim(shown).empty())
    box.set_text("");
  else
    box.set_text(rt::rtrim(dbf::workspace().get(store::kPayers).get_text(store::org::OKTMO_)));
}

void build(int nMode, const Opening& o) {
  kit::WindowSpec def;
  def.name = ui::order_window::kName;
  def.caption = o.caption;
  def.width = 765;
  def.height = 560;
  def.kind = kit::WindowKind::Modal;
  def.system_menu = false;  // no close box: "Отмена" or a save close it
  def.background = ACLR[0];
  def.font = kit::Font{"Arial", 9};
  kit::Window& w = kit::define_window(def);

  const kit::Font arial12{"Arial", 12}, arial8{"Arial", 8};
  const kit::Color button_back = ACLR[1], dark_red{128, 0, 0};
  auto label = [&](const char* name, int x, int y, int width, int height, const std::string& text) {
    w.add<kit::Label>(kit::LabelSpec{.name = name, .x = x, .y = y, .width = width,
                                     .height = height, .text = text, .transparent = true,
                                     .wrap = true});
  };
  auto text_box = [&](const char* name, int x, int y, int width, int height, const char* field,
                      const std::string& text, bool border, kit::Font font = {}) {
    w.add<kit::TextBox>(kit::TextBoxSpec{.name = name, .x = x, .y = y, .width = width,
                                         .height = height, .text = text,
                                         .limit = plt_field_width(field, 255), .font = font,
                                         .border = border});
  };
  auto choose = [&](const char* name, int x, int y, std::function<void()> action) {
    w.add<kit::FlatButton>(kit::FlatButtonSpec{.name = name, .x = x, .y = y, .width = 80,
                                               .height = 17, .caption = "Выбрать",
                                               .back = button_back, .fore = dark_red,
                                               .bitmap = "SEL", .font = arial8,
                                               .on_click = std::move(action)});
  };

  // The drawn blank fills the window above the buttons; every box below sits in a cell of it.
  // Its drawing is 433 pixels high, stretched to 473, so a drawn line at height h is at
  // 10 + h * 473 / 433 in the window. The left part (to x 447) holds the parties, the middle
  // column their captions ("Сумма", "Сч.№", "БИК"), the right part (from x 510) their numbers.
  w.add<kit::Image>(kit::ImageSpec{.name = "TIT", .x = 10, .y = 10, .width = 745,
                                       .height = 473, .resource = "PLT", .stretch = true});
  // The title line: the number after "ПЛАТЕЖНОЕ ПОРУЧЕНИЕ №", the date, the kind of payment and,
  // at the right end, the payer's status.
  text_box("txtNPor", 255, 30, 100, 25, store::plt::N_POR, o.number, true, arial12);
  w.add<kit::DatePicker>(kit::DatePickerSpec{.name = "txtDPor", .x = 360, .y = 30, .width = 90,
                                             .height = 25, .value = o.date});
  w.add<kit::Label>(kit::LabelSpec{.name = "lblVPL", .x = 500, .y = 33, .text = "Вид платежа",
                                   .transparent = true, .auto_size = true});
  w.add<kit::Combo>(kit::ComboSpec{.name = "cboVPL", .x = 580, .y = 30, .width = 110,
                                   .drop_height = 100, .items = AVIDPL, .value = o.kind});
  w.add<kit::MaskEdit>(kit::MaskEditSpec{.name = "txtK", .x = 715, .y = 30, .width = 25,
                                         .height = 25, .mask = "99", .text = o.status,
                                         .font = arial12});
  const auto& pl = ui::order_window::kPayerLabels;
  const auto& rl = ui::order_window::kRecipLabels;
  // The payer's "ИНН" and "КПП" cells, the first row under the title line; beside them, right of
  // "Сумма", the sum.
  label(pl.inn, 70, 62, 90, 25, o.payer.inn);
  label(pl.kpp, 280, 62, 90, 25, o.payer.kpp);
  w.add<kit::NumericBox>(kit::NumericBoxSpec{.name = ui::order_window::kSum, .x = 520, .y = 65, .width = 170,
                                             .height = 25, .mask = "99999999.99", .value = o.sum,
                                             .font = kit::Font{"Arial", 12, true}});
  // The payer: the button after the caption "Плательщик", the full name in the cell above it and
  // the bank in the cell "Банк плательщика"; on the right the account ("Сч.№" beside the name),
  // then the bank's "БИК" and "Сч.№".
  choose("cmdPayer", 120, 113, [] { PAYERBROWSE(1); });
  label(pl.name_f, 20, 82, 425, 30, o.payer.name_f);
  label(pl.bank, 20, 135, 425, 40, o.payer.bank);
  label(pl.sch_org, 520, 110, 170, 25, o.payer.sch_org);
  label(pl.bik_bank, 520, 140, 170, 25, o.payer.bik_bank);
  label(pl.sch_bank, 520, 170, 170, 25, o.payer.sch_bank);
  // The recipient, in the same way: the bank in "Банк получателя" with its "БИК" and "Сч.№", the
  // "ИНН" and "КПП" cells under it, the name in the cell "Получатель" and its account ("Сч.№"
  // beside the "ИНН" row).
  label(rl.name_f, 20, 284, 425, 30, o.recip.name_f);
  label(rl.bank, 20, 194, 425, 40, o.recip.bank);
  label(rl.sch_org, 520, 270, 170, 25, o.recip.sch_org);
  label(rl.bik_bank, 520, 200, 170, 25, o.recip.bik_bank);
  label(rl.sch_bank, 520, 235, 170, 25, o.recip.sch_bank);
  label(rl.inn, 70, 261, 90, 25, o.recip.inn);
  label(rl.kpp, 280, 261, 90, 25, o.recip.kpp);
  // The three rows at the foot of the right part: "Вид оп.", "Наз.пл" and "Код" in the middle
  // column, "Срок плат.", "Очер.плат" and "Рез.поле" at the right.
  text_box("txtVidOp", 511, 307, 71, 23, store::plt::VID_OP, o.vid_op, false);
  text_box("txtNazPl", 511, 332, 71, 23, store::plt::NAZ_PL, o.naz_pl, false);
  text_box("txtKod", 511, 357, 71, 23, store::plt::KOD_, o.kod, false);
  w.add<kit::DateBox>(kit::DateBoxSpec{.name = "txtSrPl", .x = 667, .y = 307, .width = 84,
                                       .height = 23, .value = o.term, .border = false});
  text_box("txtOchPl", 667, 332, 84, 23, store::plt::OCH_PL, o.och_pl, false);
  text_box("txtRezPol", 667, 357, 84, 23, store::plt::REZ_POL, o.rez_pol, false);
  // Under the drawn form, one row of the budget fields from left to right, captioned by "lbl1"
  // below it: the budget code, OKTMO, the basis, the tax period, the document's number and date,
  // and the type of payment.
  w.add<kit::Combo>(kit::ComboSpec{.name = "cboKBK", .x = 20, .y = 380, .width = 182,
                                   .drop_height = 200, .items = AKBK(), .value = o.kbk,
                                   .on_change = kbk_chosen});
  w.add<kit::MaskEdit>(kit::MaskEditSpec{.name = "txtOKTMO", .x = 200, .y = 380, .width = 102,
                                         .height = 23, .mask = "99999999999", .text = o.oktmo});
  w.add<kit::Combo>(kit::ComboSpec{.name = "cboKOP", .x = 300, .y = 380, .width = 62,
                                   .drop_height = 200, .items = AKODOP, .value = o.basis});
  w.add<kit::MaskEdit>(kit::MaskEditSpec{.name = "txtNPER", .x = 360, .y = 380, .width = 102,
                                         .height = 23, .mask = "!!.99.9999", .text = o.n_per});
  text_box("txtNDOK", 460, 380, 102, 23, store::plt::N_DOK, o.n_dok, true);
  text_box("txtDDOK", 560, 380, 102, 23, store::plt::D_DOK, o.d_dok, true);
  text_box("txtTPL", 660, 380, 90, 23, store::plt::T_PL, o.t_pl, true);
  // The recipient's button, after the caption "Получатель".
  choose("cmdRecip", 120, 360, [] { RECIPBROWSE(1); });
  w.add<kit::Label>(kit::LabelSpec{
      .name = "lbl1", .x = 20, .y = 403, .width = 735, .height = 15,
      .text = std::string(24, ' ') + "КБК" + std::string(39, ' ') + "ОКТМО" +
              std::string(16, ' ') + "Осн.плат" + std::string(12, ' ') + "Налог.период" +
              std::string(13, ' ') + "Номер докум" + std::string(14, ' ') + "Дата докум" +
              std::string(13, ' ') + "Тип платежа",
      .font = kit::Font{"Arial", 7}, .transparent = true});
  // The purpose across the foot of the blank, its caption and the template button under it, and
  // the window's buttons at the right.
  w.add<kit::EditBox>(kit::EditBoxSpec{.name = ui::order_window::kPurpose, .x = 20, .y = 425, .width = 730,
                                       .height = 60, .text = o.purpose,
                                       .limit = plt_field_width(store::plt::NAZNACH_, kit::kEditBoxLimit),
                                       .scroll = kit::EditScroll::None,
                                       .tab_moves_focus = true});
  w.add<kit::Label>(kit::LabelSpec{.name = "lblCom", .x = 30, .y = 485,
                                   .text = "Назначение платежа",
                                   .font = kit::Font{"Arial", 10, true}, .transparent = true,
                                   .auto_size = true});
  choose("cmdShn", 180, 487, [] { SHNBROWSE(1); });
  w.add<kit::FlatButton>(kit::FlatButtonSpec{.name = "cmdSave", .x = 545, .y = 495, .width = 100,
                                             .height = 30, .caption = "Сохранить",
                                             .back = button_back, .bitmap = "OK16",
                                             .on_click = [nMode] { PLTSAVE(nMode); }});
  w.add<kit::FlatButton>(kit::FlatButtonSpec{.name = "cmdClose", .x = 650, .y = 495, .width = 100,
                                             .height = 30, .caption = "Отмена",
                                             .back = button_back, .bitmap = "NO16",
                                             .on_click = [] { kit::window(ui::order_window::kName).release(); }});
  w.get<kit::Image>("TIT").send_to_back();
}

}  // namespace

void EDITPLT(int nMode) {
  rt::Proc proc("EDITPLT");
  auto& ws = dbf::workspace();
  // With no order in the register there is nothing to open or to copy.
  if (nMode != 0 && ws.get(store::kOrders).eof()) return;

  // The budget codes, in record order, as stored.
  AKBK().clear();
  ws.get(store::kBudgetCodes).for_each([](dbf::Table& t) { AKBK().push_back(t.get_text(store::kbk::KBK_)); });
  // The title, the parties made current and the values of the mode.
  Opening o = opening(nMode);
  // The window, centred on the screen, shown until it closes.
  build(nMode, o);
  kit::Window& w = kit::window(ui::order_window::kName);
  w.centre(kit::Centre::Screen);
  w.activate();
  AKBK().clear();
}
