// Saving the order of the window "WinPlt" and deleting the highlighted order.
#include <string>
#include <string_view>
#include <variant>

#include "dbf/dbf.h"
#include "kit/combo.h"
#include "kit/datebox.h"
#include "kit/datepicker.h"
#include "kit/editbox.h"
#include "kit/kit.h"
#include "kit/maskedit.h"
#include "kit/numedit.h"
#include "kit/textbox.h"
#include "orders/orders.h"
#include "orders/pltboxes.h"
#include "orders/pltwin.h"
#include "rt/failure.h"
#include "rt/text.h"
#include "common/globals.h"
#include "store/tables.h"
#include "ui/answers.h"
#include "ui/msgmy.h"
#include "ui/saverec.h"
#include "ui/shared_windows.h"

namespace {

using ui::say;

// A party the order can name: the label shows one, and its table stands on a live record. A
// record deleted in its book while the window was open is refused: its identifier is free again
// and would come to name another organisation.
bool party_present(const std::string& label, const char* alias) {
  if (rt::alltrim(label).empty()) return false;
  dbf::Table& t = dbf::workspace().get(alias);
  return !t.eof() && !t.deleted();
}

// The fields of the order that come from its parties' current records rather than from a box:
// the identifiers as stored, the short names trimmed.
struct PartyLine {
  std::string store::Order::*member;
  const char* alias;  // the party's table
  const char* field;  // the field of it
  bool trimmed;
};
constexpr PartyLine kPartyLines[] = {
    {&store::Order::id_payer, store::kPayers, store::org::ID_ORG, false},
    {&store::Order::id_recip, store::kRecipients, store::org::ID_ORG, false},
    {&store::Order::payer_name, store::kPayers, store::org::NAME_S, true},
    {&store::Order::recip_name, store::kRecipients, store::org::NAME_S, true},
};

// A save makes a fresh order and stores every field of it over the record (store::kOrderFields):
// a field that no box and no party line fills would be stored blank. So every row of the order's
// fields is filled by exactly one box, which holds that very field, or one party line; and every
// box and party line fills one of them, so that nothing read from the window goes unstored.
using OrderField = store::FieldRow<store::Order>;
constexpr bool fills(const orders::OrderBox& b, const OrderField& f) {
  if (auto text = std::get_if<std::string store::Order::*>(&f.member)) return b.text == *text;
  if (auto date = std::get_if<rt::Date store::Order::*>(&f.member)) return b.date == *date;
  if (auto number = std::get_if<rt::Decimal store::Order::*>(&f.member)) return b.number == *number;
  return false;
}
constexpr bool fills(const PartyLine& p, const OrderField& f) {
  auto text = std::get_if<std::string store::Order::*>(&f.member);
  return text && p.member == *text;
}
template <class Filler>
consteval int rows_filled(const Filler& filler) {
  int n = 0;
  for (const OrderField& f : store::kOrderFields) n += fills(filler, f);
  return n;
}
consteval bool every_field_filled_once() {
  for (const OrderField& f : store::kOrderFields) {
    int fillers = 0;
    for (const orders::OrderBox& b : orders::kOrderBoxes)
      if (fills(b, f)) {
        if (std::string_view(b.field) != f.name) return false;
        ++fillers;
      }
    for (const PartyLine& p : kPartyLines) fillers += fills(p, f);
    if (fillers != 1) return false;
  }
  for (const orders::OrderBox& b : orders::kOrderBoxes)
    if (rows_filled(b) != 1) return false;
  for (const PartyLine& p : kPartyLines)
    if (rows_filled(p) != 1) return false;
  return true;
}
static_assert(every_field_filled_once(),
              "a field of the order is filled by no box of the order window and no party line, by "
              "two, or by a box of another field; or a box fills no field of the order");

// The value of one box of the window into the order.
void read_box(kit::Window& w, const orders::OrderBox& b, store::Order& o) {
  auto kept = [&b](const std::string& text) { return b.trimmed ? rt::trim_text(text) : text; };
  switch (b.kind) {
    case orders::BoxKind::Text:
    case orders::BoxKind::Bare:
    case orders::BoxKind::Mask: o.*b.text = kept(w.control(b.name).text()); return;
    case orders::BoxKind::Date: o.*b.date = w.get<kit::DatePicker>(b.name).date(); return;
    case orders::BoxKind::Term: o.*b.date = w.get<kit::DateBox>(b.name).date(); return;
    case orders::BoxKind::Sum: o.*b.number = w.get<kit::NumericBox>(b.name).number(); return;
    case orders::BoxKind::List:
      o.*b.text = kept(ui::list_item(b.items(), w.get<kit::Combo>(b.name).chosen()));
      return;
    case orders::BoxKind::Purpose: o.*b.text = kept(w.get<kit::EditBox>(b.name).text()); return;
  }
}

}  // namespace

void PLTSAVE(int nMode) {
  rt::Proc proc("PLTSAVE");
  kit::Window& w = kit::window(ui::order_window::kName);
  auto text = [&](const char* name) { return w.control(name).text(); };

  // The checks, in this order; the first that fails keeps the window open as it is.
  // The number as it will be stored: one of tabs or line breaks is no number either.
  if (rt::trim_text(text(orders::box_name(store::plt::N_POR))).empty()) return say("Отсутствует номер поручения.");
  const rt::Decimal sum = w.get<kit::NumericBox>(ui::order_window::kSum).number();
  if (sum.is_zero()) return say("Отсутствует сумма платежа.");
  if (!party_present(text(ui::order_window::kPayerLabels.name_f), store::kPayers)) return say("Отсутствует плательщик.");
  if (!party_present(text(ui::order_window::kRecipLabels.name_f), store::kRecipients)) return say("Отсутствует получатель.");
  // A purpose that a template made longer than the table keeps would be cut when stored.
  const std::string purpose = rt::trim_text(w.get<kit::EditBox>(ui::order_window::kPurpose).text());
  const int purpose_width = orders::plt_field_width(store::plt::NAZNACH_, 1 << 30);
  if (static_cast<int>(purpose.size()) > purpose_width)
    return say("Назначение платежа длиннее " + std::to_string(purpose_width) +
               " знаков: сократите его.");
  // A payment term typed with a slip ("31.02.2026") would be stored as no term at all.
  if (w.get<kit::DateBox>(orders::box_name(store::plt::SR_PL)).spells_no_date()) return say("Неверная дата «Срок.плат.»");

  auto& ws = dbf::workspace();
  dbf::Table& plt = ws.get(store::kOrders);

  // Every value is read before anything is written.
  store::Order o;
  for (const PartyLine& p : kPartyLines) {
    const std::string value = ws.get(p.alias).get_text(p.field);
    o.*p.member = p.trimmed ? rt::trim_text(value) : value;
  }
  for (const orders::OrderBox& b : orders::kOrderBoxes) read_box(w, b, o);

  // A new order or a copy: a new record; an opened order: its own record. Every field into
  // one record image: each value checked against its field before anything is written, and the
  // whole record written in one piece.
  const bool append = nMode == 0 || nMode == 2;
  dbf::Record rec = append ? plt.blank_record() : plt.current_record();
  o.store(rec);
  // A value that does not fit, or a failed write (the table is then as it was): the window stays
  // open with everything typed.
  if (!ui::store_record(plt, rec, append, "Поручение не сохранено")) return;
  // The window closes; the register shows the order just written.
  w.release();
  ui::main_window::refresh_register();
}

void DELPLT() {
  rt::Proc proc("DELPLT");
  dbf::Table& plt = dbf::workspace().get(store::kOrders);
  const std::string question = "Удалить поручение № " + rt::alltrim(plt.get_text(store::plt::N_POR)) + "?";
  if (MSGMY(CNAMEAPP, question, std::vector<std::string>{"Да", "Нет"}, 0) != 1) return;
  if (plt.eof()) return;  // no order in the register: nothing to delete
  // The order after the deleted one becomes current, or the one before it when it was the last.
  plt.mark_deleted_and_step();
  ui::main_window::refresh_register();
}
