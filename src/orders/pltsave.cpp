// Saving the order of the window "WinPlt" and deleting the highlighted order.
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
#include "orders/pltwin.h"
#include "rt/failure.h"
#include "rt/text.h"
#include "common/globals.h"
#include "ui/msgmy.h"
#include "ui/saverec.h"

namespace {

void say(const std::string& text) { MSGMY(CNAMEAPP, text, std::nullopt, 0); }

// A party the order can name: the label shows one, and its table stands on a live record. A
// record deleted in its book while the window was open is refused: its identifier is free again
// and would come to name another organisation.
bool party_present(const std::string& label, const char* alias) {
  if (rt::alltrim(label).empty()) return false;
  dbf::Table& t = dbf::workspace().get(alias);
  return !t.eof() && !t.deleted();
}

// The item of a list whose number a drop-down list holds; empty when none is chosen.
std::string chosen(const std::vector<std::string>& items, int n) {
  return n >= 1 && n <= static_cast<int>(items.size()) ? items[static_cast<std::size_t>(n - 1)]
                                                        : std::string();
}

// Redraws the register from the order table, highlighting its current record.
void refresh_register() {
  if (kit::Window* main = kit::find_window("MainWin")) main->get<kit::Browse>("BrwSp").refresh();
}

}  // namespace

void PLTSAVE(int nMode) {
  rt::Proc proc("PLTSAVE");
  kit::Window& w = kit::window("WinPlt");
  auto text = [&](const char* name) { return w.control(name).text(); };

  // 1. The checks, in this order; the first that fails keeps the window open as it is.
  // The number as it will be stored: one of tabs or line breaks is no number either.
  if (rt::trim_text(text("txtNPor")).empty()) return say("Отсутствует номер поручения.");
  const rt::Decimal sum = w.get<kit::NumericBox>("txtSPor").number();
  if (sum.is_zero()) return say("Отсутствует сумма платежа.");
  if (!party_present(text("lblPayer"), "PAYER")) return say("Отсутствует плательщик.");
  if (!party_present(text("lblRecip"), "RECIP")) return say("Отсутствует получатель.");
  // A purpose that a template made longer than the table keeps would be cut when stored.
  const std::string purpose = rt::trim_text(w.get<kit::EditBox>("editCom").text());
  const int purpose_width = orders::plt_field_width("NAZNACH_", 1 << 30);
  if (static_cast<int>(purpose.size()) > purpose_width)
    return say("Назначение платежа длиннее " + std::to_string(purpose_width) +
               " знаков: сократите его.");
  // A payment term typed with a slip ("31.02.2026") would be stored as no term at all.
  if (w.get<kit::DateBox>("txtSrPl").spells_no_date()) return say("Неверная дата «Срок.плат.»");

  auto& ws = dbf::workspace();
  dbf::Table& plt = ws.get("PLT");
  dbf::Table& payer = ws.get("PAYER");
  dbf::Table& recip = ws.get("RECIP");

  // Every value is read before anything is written.
  const std::string values[] = {
      payer.get_text("ID_ORG"),
      recip.get_text("ID_ORG"),
      rt::trim_text(payer.get_text("NAME_S")),
      rt::trim_text(recip.get_text("NAME_S")),
      rt::trim_text(text("txtNPor")),
  };
  const rt::Date date = w.get<kit::DatePicker>("txtDPor").date();
  const std::string kind = rt::trim_text(w.get<kit::Combo>("cboVPL").text());
  const std::string rest[] = {
      rt::trim_text(text("txtK")),     rt::trim_text(text("txtVidOp")),
      rt::trim_text(text("txtNazPl")), rt::trim_text(text("txtKod")),
  };
  const rt::Date term = w.get<kit::DateBox>("txtSrPl").date();
  const std::string och = rt::trim_text(text("txtOchPl"));
  const std::string rez = rt::trim_text(text("txtRezPol"));
  const std::string kbk = chosen(orders::AKBK(), w.get<kit::Combo>("cboKBK").chosen());
  const std::string oktmo = rt::trim_text(text("txtOKTMO"));
  const std::string basis = chosen(AKODOP, w.get<kit::Combo>("cboKop").chosen());
  const std::string period = rt::trim_text(text("txtNPer"));
  const std::string n_dok = rt::trim_text(text("txtNDok"));
  const std::string d_dok = text("txtDDok");
  const std::string t_pl = rt::trim_text(text("txtTPl"));

  // 2. A new order or a copy: a new record; an opened order: its own record. 3. The 23 fields, in
  // the table's order, into one record image: each value checked against its field before
  // anything is written, and the whole record written in one piece.
  const bool append = nMode == 0 || nMode == 2;
  dbf::Record rec = append ? plt.blank_record() : plt.current_record();
  rec.set("ID_PAYER", values[0])
      .set("ID_RECIP", values[1])
      .set("PAYER_", values[2])
      .set("RECIP_", values[3])
      .set("N_POR", values[4])
      .set("D_POR", date)
      .set("V_POR", kind)
      .set("S_POR", sum)
      .set("ST_N", rest[0])
      .set("VID_OP", rest[1])
      .set("NAZ_PL", rest[2])
      .set("KOD_", rest[3])
      .set("SR_PL", term)
      .set("OCH_PL", och)
      .set("REZ_POL", rez)
      .set("KBK_", kbk)
      .set("OKTMO_", oktmo)
      .set("OSN_PL", basis)
      .set("N_PER", period)
      .set("N_DOK", n_dok)
      .set("D_DOK", d_dok)
      .set("T_PL", t_pl)
      .set("NAZNACH_", purpose);
  // A value that does not fit, or a failed write (the table is then as it was): the window stays
  // open with everything typed.
  if (!ui::store_record(plt, rec, append, "Поручение не сохранено")) return;
  // 4. The window closes; 5. the register shows the order just written.
  w.release();
  refresh_register();
}

void DELPLT() {
  rt::Proc proc("DELPLT");
  dbf::Table& plt = dbf::workspace().get("PLT");
  const std::string question = "Удалить поручение № " + rt::alltrim(plt.get_text("N_POR")) + "?";
  if (MSGMY(CNAMEAPP, question, std::vector<std::string>{"Да", "Нет"}, 0) != 1) return;
  if (plt.eof()) return;  // no order in the register: nothing to delete
  // The order after the deleted one becomes current, or the one before it when it was the last.
  const std::uint32_t gone = plt.recno();
  plt.skip(1);
  std::uint32_t neighbour = plt.eof() ? 0 : plt.recno();
  if (neighbour == 0) {
    plt.go_to(gone);
    plt.skip(-1);
    if (!plt.bof() && plt.recno() != gone) neighbour = plt.recno();
  }
  plt.go_to(gone);
  plt.mark_deleted();
  if (neighbour != 0)
    plt.go_to(neighbour);
  else
    plt.go_top();  // it was the only order: the table stands at its end
  refresh_register();
}
