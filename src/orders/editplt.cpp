// The payment-order window "WinPlt": a new order, the highlighted order opened for editing, or a
// copy of it, laid over the drawn blank "PLT".
#include <algorithm>
#include <array>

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
#include "orders/pltboxes.h"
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
  // The order's values as the boxes show them: texts without their padding blanks; a new order
  // has none but the payer's status "01", a copy none of the number, the date and the sum.
  store::Order shown;
  // A list's item (from 1) for each of the boxes, by their rows; 0 when the stored value is none.
  std::array<int, orders::kOrderBoxCount> item{};
  store::Party payer, recip;  // without their padding blanks
};

int list_item_of(const orders::OrderBox& b, const std::string& stored) {
  const std::vector<std::string>& items = b.items();
  switch (b.match) {
    case orders::ListMatch::AsStored: return item_equal(items, stored);
    case orders::ListMatch::Trimmed: return item_equal(items, rt::alltrim(stored));
    case orders::ListMatch::AsStoredTrimmed: {
      const int n = item_equal(items, stored);
      return n != 0 ? n : item_equal(items, rt::alltrim(stored));
    }
  }
  return 0;
}

Opening opening(int nMode) {
  Opening o;
  auto& ws = dbf::workspace();
  if (nMode == 0) {
    o.caption = "  Создание нового поручение";
    o.shown.status = "01";
    for (std::size_t i = 0; i < orders::kOrderBoxCount; ++i)
      if (orders::kOrderBoxes[i].kind == orders::BoxKind::List) o.item[i] = 1;
    ws.get(store::kPayers).go_top();
    ws.get(store::kRecipients).go_top();
    return o;
  }
  o.caption = "  Редактирование поручения";
  const store::Order order = store::Order::load(ws.get(store::kOrders));
  store::find_party(ws.get(store::kPayers), order.id_payer);
  store::find_party(ws.get(store::kRecipients), order.id_recip);
  for (std::size_t i = 0; i < orders::kOrderBoxCount; ++i) {
    const orders::OrderBox& b = orders::kOrderBoxes[i];
    if (!b.copied && nMode != 1) continue;
    if (b.kind == orders::BoxKind::List)
      o.item[i] = list_item_of(b, order.*b.text);
    else if (b.text)
      o.shown.*b.text = rt::rtrim(order.*b.text);
    else if (b.date)
      o.shown.*b.date = order.*b.date;
    else if (b.number)
      o.shown.*b.number = order.*b.number;
  }
  o.payer = ui::order_window::shown_party(store::Party::load(ws.get(store::kPayers)));
  o.recip = ui::order_window::shown_party(store::Party::load(ws.get(store::kRecipients)));
  return o;
}

// The OKTMO copy: the payer's code when the chosen budget code is not blank, else nothing.
void kbk_chosen() {
  kit::Window& w = kit::window(ui::order_window::kName);
  const std::string shown = w.get<kit::Combo>(orders::box_name(store::plt::KBK_)).text();
  auto& box = w.get<kit::MaskEdit>(orders::box_name(store::plt::OKTMO_));
  if (rt::alltrim(shown).empty())
    box.set_text("");
  else
    box.set_text(rt::rtrim(dbf::workspace().get(store::kPayers).get_text(store::org::OKTMO_)));
}

// One box of the window, with the value it opens with (`row`: its place in the table).
void add_box(kit::Window& w, const orders::OrderBox& b, const Opening& o, std::size_t row) {
  const auto [x, y, width, height] = b.cell;
  const kit::Font font = b.large ? kit::Font{"Arial", 12} : kit::Font{};
  switch (b.kind) {
    case orders::BoxKind::Text:
    case orders::BoxKind::Bare:
      w.add<kit::TextBox>(kit::TextBoxSpec{.name = b.name, .x = x, .y = y, .width = width,
                                           .height = height, .text = o.shown.*b.text,
                                           .limit = plt_field_width(b.field, 255), .font = font,
                                           .border = b.kind == orders::BoxKind::Text});
      return;
    case orders::BoxKind::Mask:
      w.add<kit::MaskEdit>(kit::MaskEditSpec{.name = b.name, .x = x, .y = y, .width = width,
                                             .height = height, .mask = b.mask,
                                             .text = o.shown.*b.text, .font = font});
      return;
    case orders::BoxKind::Date:
      w.add<kit::DatePicker>(kit::DatePickerSpec{.name = b.name, .x = x, .y = y, .width = width,
                                                 .height = height, .value = o.shown.*b.date});
      return;
    case orders::BoxKind::Term:
      w.add<kit::DateBox>(kit::DateBoxSpec{.name = b.name, .x = x, .y = y, .width = width,
                                           .height = height, .value = o.shown.*b.date,
                                           .border = false});
      return;
    case orders::BoxKind::Sum:
      w.add<kit::NumericBox>(kit::NumericBoxSpec{.name = b.name, .x = x, .y = y, .width = width,
                                                 .height = height, .mask = b.mask,
                                                 .value = o.shown.*b.number,
                                                 .font = kit::Font{"Arial", 12, true}});
      return;
    case orders::BoxKind::List: {
      kit::ComboSpec list{.name = b.name, .x = x, .y = y, .width = width, .drop_height = height,
                          .items = b.items(), .value = o.item[row]};
      // A budget code chosen copies the payer's OKTMO.
      if (std::string_view(b.field) == store::plt::KBK_) list.on_change = kbk_chosen;
      w.add<kit::Combo>(list);
      return;
    }
    case orders::BoxKind::Purpose:
      w.add<kit::EditBox>(kit::EditBoxSpec{.name = b.name, .x = x, .y = y, .width = width,
                                           .height = height, .text = o.shown.*b.text,
                                           .limit = plt_field_width(b.field, kit::kEditBoxLimit),
                                           .scroll = kit::EditScroll::None,
                                           .tab_moves_focus = true});
      return;
  }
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

  const kit::Font arial8{"Arial", 8};
  const kit::Color button_back = ACLR[1], dark_red{128, 0, 0};
  auto label = [&](const char* name, int x, int y, int width, int height, const std::string& text) {
    w.add<kit::Label>(kit::LabelSpec{.name = name, .x = x, .y = y, .width = width,
                                     .height = height, .text = text, .transparent = true,
                                     .wrap = true});
  };
  // The boxes, row by row of the table, each in its cell; `boxes(n)` makes the next n of them.
  std::size_t next = 0;
  auto boxes = [&](std::size_t n) {
    for (const std::size_t end = next + n; next < end; ++next) add_box(w, orders::kOrderBoxes[next], o, next);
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
  // The title line: the number and the date, the kind of payment and the payer's status.
  boxes(2);
  w.add<kit::Label>(kit::LabelSpec{.name = "lblVPL", .x = 500, .y = 33, .text = "Вид платежа",
                                   .transparent = true, .auto_size = true});
  boxes(2);
  const auto& pl = ui::order_window::kPayerLabels;
  const auto& rl = ui::order_window::kRecipLabels;
  // The payer's "ИНН" and "КПП" cells, the first row under the title line; beside them, right of
  // "Сумма", the sum.
  label(pl.inn, 70, 62, 90, 25, o.payer.inn);
  label(pl.kpp, 280, 62, 90, 25, o.payer.kpp);
  boxes(1);  // the sum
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
  // The three rows at the foot of the right part and the budget fields under the blank,
  // captioned by "lbl1" below them.
  boxes(13);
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
  boxes(1);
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
  if (next != orders::kOrderBoxCount) throw rt::Failure("Build the order window: a box of its table was left out");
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
