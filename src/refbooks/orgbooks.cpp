// The payer and recipient books "WinOrg", the transfer of an organisation into the order window,
// the organisation editor, new identifiers and deletion.
#include "dbf/dbf.h"
#include "documents/win/documents_win.h"
#include "refbooks/bookwin.h"
#include "refbooks/core/books_core.h"
#include "refbooks/orgrows.h"
#include "refbooks/refbooks.h"
#include "rt/failure.h"
#include "rt/text.h"
#include "rt/value.h"
#include "store/tables.h"
#include "common/globals.h"
#include "ui/inputrec.h"
#include "ui/msgmy.h"
#include "ui/saverec.h"
#include "ui/shared_windows.h"

namespace {

namespace org = store::org;
using refbooks::kOrgRows;
using refbooks::OrgRow;

void org_book(const std::string& alias, std::optional<int> nMode) {
  dbf::Table& t = dbf::workspace().get(alias);
  const bool payer = alias == store::kPayers;
  const bool pick = nMode && *nMode == 1;
  // Where the table stood; the book opens on its first record.
  const dbf::Position noted(t);
  t.go_top();

  bool picked = false;
  refbooks::BookDef def;
  def.window = "WinOrg";
  def.width = 800;
  def.height = 580;
  def.browse_height = 480;
  def.title = payer ? "     Плательщики" : "     Получатели";
  def.alias = alias;
  def.columns = {{"Наименование краткое", 200, org::NAME_S, kit::Align::Left},
                 {"Наименование полное", 550, org::NAME_F, kit::Align::Left}};
  def.buttons = {
      {"Button_1", "Добавить", "ADD", payer ? "Добавить нового плательщика" : "Добавить нового получателя",
       [alias] { ORGEDIT(0, alias); }},
      {"Button_2", "Открыть", "EDIT", payer ? "Открыть данные плательщика" : "Открыть данные получателя",
       [alias] { ORGEDIT(1, alias); }},
      {"Button_3", "Удалить", "DEL", payer ? "Удалить плательщика из базы" : "Удалить получателя из базы",
       [alias] { ORGDEL(alias); }, payer},
      {"Button_4", "Реестр", "TEXT", payer ? "Реестр поручений по плательщику" : "Реестр поручений по получателю",
       [alias] { SELECTPAYORG(alias); }},
  };
  def.pick = pick;
  def.on_pick = [alias, &picked] {
    ORGTOPLT(alias);
    picked = true;
  };
  refbooks::show_book(def);

  // Without a pick the table goes back where it stood. When that organisation was deleted
  // meanwhile, the table stays at its end, and an order window that showed it shows no party.
  if (picked) return;
  noted.back();
  if (noted.at_end()) return;
  if (t.deleted()) {
    t.go_to(t.count() + 1);
    if (ui::order_window::is_open()) ORGTOPLT(alias);
  }
}

}  // namespace

void PAYERBROWSE(std::optional<int> nMode) {
  rt::Proc proc("PAYERBROWSE");
  org_book(store::kPayers, nMode);
}

void RECIPBROWSE(std::optional<int> nMode) {
  rt::Proc proc("RECIPBROWSE");
  org_book(store::kRecipients, nMode);
}

void ORGTOPLT(const std::string& cAlias) {
  rt::Proc proc("ORGTOPLT");
  if (cAlias != store::kPayers && cAlias != store::kRecipients) return;
  if (!ui::order_window::is_open()) return;
  ui::order_window::show_party(cAlias == store::kPayers, store::Party::load(dbf::workspace().get(cAlias)));
}

std::optional<std::string> CREATEIDORG(const std::string& cAlias) {
  rt::Proc proc("CREATEIDORG");
  return refbooks::lowest_free_org_id(dbf::workspace().get(cAlias));
}

void ORGEDIT(int nMode, const std::string& cAlias) {
  rt::Proc proc("ORGEDIT");
  dbf::Table& t = dbf::workspace().get(cAlias);
  // An empty book has no organisation to open.
  if (nMode == 1 && t.eof()) return;

  // Start values, formats, and each box capped at its field's width.
  std::vector<std::string> labels;
  std::vector<rt::Value> init;
  std::vector<ui::Format> formats;
  std::vector<std::pair<int, int>> limits;
  for (std::size_t i = 0; i < kOrgRows.size(); ++i) {
    const OrgRow& r = kOrgRows[i];
    labels.emplace_back(r.caption);
    std::string start;
    if (nMode == 1) {
      start = t.get_text(r.field);
      if (r.trimmed) start = rt::alltrim(start);
    }
    init.emplace_back(start);
    if (r.chars == 0)
      formats.emplace_back(ui::RowHandler(SELECTBANK));
    else
      formats.emplace_back(r.chars);
    limits.emplace_back(static_cast<int>(i) + 1, std::min(255, refbooks::field_width(t, r.field)));
  }
  // Where the book stands, for a save that fails.
  const dbf::Position noted(t);
  while (true) {
    refbooks::limit_dialog_rows(limits);

    // The dialog; cancelled, nothing changes.
    std::vector<rt::Value> a = INPUTREC("Данные организации", labels, init, formats, std::nullopt, std::nullopt,
                                        std::nullopt, 0, std::nullopt, 2.0);
    if (a.empty() || rt::is_absent(a[0])) return;

    // Both names are required.
    if (rt::alltrim(rt::text_or_empty(a[0])).empty() || rt::alltrim(rt::text_or_empty(a[1])).empty()) {
      MSGMY(CNAMEAPP, "Отсутствует наименование организации", std::nullopt, 0);
      return;
    }

    // A new organisation: its identifier first, then its record.
    dbf::Record rec = t.current_record();
    if (nMode == 0) {
      std::optional<std::string> id = CREATEIDORG(cAlias);
      if (!id) {
        MSGMY(CNAMEAPP,
              "Все коды организаций от 000001 до 099999 заняты.\r\nНовая организация не добавлена.",
              std::nullopt, 0);
        return;
      }
      rec = t.blank_record();
      rec.set(org::ID_ORG, *id);
    }

    // The nine rows; the short name without surrounding blanks. The whole record is written in
    // one piece once every value fits its field.
    for (std::size_t i = 0; i < kOrgRows.size(); ++i) {
      std::string v = rt::text_or_empty(a[i]);
      if (i == 0) v = rt::alltrim(v);
      rec.set(kOrgRows[i].field, v);
    }
    if (ui::store_record(t, rec, nMode == 0, "Организация не сохранена")) break;
    // Not saved: the table back where the book had it, and the dialog again with what was typed.
    noted.back();
    init = a;
  }

  // The book shows it.
  refbooks::refresh_book("WinOrg");
}

void ORGDEL(const std::string& cAlias) {
  rt::Proc proc("ORGDEL");
  dbf::Table& t = dbf::workspace().get(cAlias);
  // An empty book has no organisation to delete.
  if (t.eof()) return;
  dbf::Table& plt = dbf::workspace().get(store::kOrders);
  // The register's current order.
  const dbf::Position noted(plt);
  // The question.
  const std::string name = rt::alltrim(t.get_text(org::NAME_S));
  if (MSGMY(CNAMEAPP, "Удалить организацию\r\n" + name, std::vector<std::string>{"Да", "Нет"}, 0) != 1) return;
  // An order that names the organisation in the same role.
  const std::string id = t.get_text(org::ID_ORG);
  const std::string role = cAlias == store::kPayers ? store::plt::ID_PAYER : store::plt::ID_RECIP;
  const bool named = plt.locate([&](dbf::Table& o) { return rt::equal(o.get_text(role), id); });
  // The register keeps its current order.
  noted.back();
  // Deleted, or refused.
  if (named) {
    MSGMY(CNAMEAPP, name + "\r\nИмеются оформленные поручения", std::nullopt, 0);
    return;
  }
  t.mark_deleted_and_step();
  refbooks::refresh_book("WinOrg");
}
