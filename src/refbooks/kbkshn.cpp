// The budget-code book and the purpose-template book "WinKBKSHN", their editors and deletion,
// and the transfer of a template, with its VAT text, into the order window's purpose.
#include <string_view>

#include "dbf/dbf.h"
#include "refbooks/bookwin.h"
#include "refbooks/core/books_core.h"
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

namespace kbk = store::kbk;
namespace shn = store::shn;

constexpr const char* kWindow = "WinKBKSHN";

// Record 1 is reserved; an empty table (its end counts as record 1) has nothing to act on.
bool on_reserved_or_empty(dbf::Table& t) { return t.eof() || t.recno() < 2; }

// Runs the editor's dialog and checks that the first two rows hold more than blanks. Empty when
// cancelled or refused (the refusal shown).
std::optional<std::vector<rt::Value>> edit_dialog(const std::string& title, const std::vector<std::string>& labels,
                                                  const std::vector<rt::Value>& init,
                                                  const std::vector<ui::Format>& formats, double scale,
                                                  std::vector<std::pair<int, int>> limits) {
  refbooks::limit_dialog_rows(std::move(limits));
  std::vector<rt::Value> a =
      INPUTREC(title, labels, init, formats, std::nullopt, std::nullopt, std::nullopt, 0, std::nullopt, scale);
  if (a.size() < 2 || rt::is_absent(a[0])) return std::nullopt;
  if (rt::alltrim(rt::text_or_empty(a[0])).empty() || rt::alltrim(rt::text_or_empty(a[1])).empty()) {
    MSGMY(CNAMEAPP, "Отсутствует данные", std::nullopt, 0);
    return std::nullopt;
  }
  return a;
}

void delete_current(const std::string& alias) {
  dbf::Table& t = dbf::workspace().get(alias);
  if (on_reserved_or_empty(t)) return;
  if (MSGMY(CNAMEAPP, "Удалить " + rt::alltrim(t.get_text(kbk::NAME_)) + "?", std::vector<std::string>{"Да", "Нет"},
            0) != 1)
    return;
  t.mark_deleted_and_step();
  refbooks::refresh_book(kWindow);
}

}  // namespace

void KBKBROWSE() {
  rt::Proc proc("KBKBROWSE");
  dbf::workspace().get(store::kBudgetCodes).go_top();
  refbooks::BookDef def;
  def.window = kWindow;
  def.width = 500;
  def.height = 550;
  def.browse_height = 450;
  def.title = "     Коды бюджетной классификации (КБК)";
  def.alias = store::kBudgetCodes;
  def.columns = {{"Наименование", 220, kbk::NAME_, kit::Align::Left}, {"КБК", 220, kbk::KBK_, kit::Align::Left}};
  def.buttons = {
      {"Button_1", "Добавить", "ADD", "Добавить КБК", [] { KBKEDIT(0); }},
      {"Button_2", "Открыть", "EDIT", "Открыть КБК", [] { KBKEDIT(1); }},
      {"Button_3", "Удалить", "DEL", "Удалить КБК", [] { KBKSHNDEL(store::kBudgetCodes); }},
  };
  refbooks::show_book(def);
}

void SHNBROWSE(std::optional<int> nMode) {
  rt::Proc proc("SHNBROWSE");
  dbf::Table& t = dbf::workspace().get(store::kPurposes);
  const dbf::Position noted(t);
  t.go_top();
  refbooks::BookDef def;
  def.window = kWindow;
  def.width = 700;
  def.height = 550;
  def.browse_height = 450;
  def.title = "     Назначение платежа";
  def.alias = store::kPurposes;
  def.columns = {{"Наименование", 200, shn::NAME_, kit::Align::Left},
                 {"Текст назначения", 450, shn::NZN_1, kit::Align::Left}};
  def.buttons = {
      {"Button_1", "Добавить", "ADD", "Добавить шаблон", [] { SHNEDIT(0); }},
      {"Button_2", "Открыть", "EDIT", "Открыть шаблон", [] { SHNEDIT(1); }},
      {"Button_3", "Удалить", "DEL", "Удалить шаблон", [] { KBKSHNDEL(store::kPurposes); }},
  };
  def.pick = nMode && *nMode == 1;
  def.on_pick = SHNTOPLT;
  refbooks::show_book(def);
  // Back on the record it stood on, by number (also a record deleted meanwhile), in every case.
  noted.back();
}

void KBKEDIT(int nMode) {
  rt::Proc proc("KBKEDIT");
  dbf::Table& t = dbf::workspace().get(store::kBudgetCodes);
  if (nMode == 1 && on_reserved_or_empty(t)) return;
  std::vector<rt::Value> init = {std::string(), std::string()};
  if (nMode == 1) init = {rt::alltrim(t.get_text(kbk::NAME_)), t.get_text(kbk::KBK_)};
  while (true) {
    auto a = edit_dialog("Код бюджетной классификации", {"Наименование", "К Б К"}, init, {30, 30}, 1.2,
                         {{1, std::min(255, refbooks::field_width(t, kbk::NAME_))},
                          {2, std::min(255, refbooks::field_width(t, kbk::KBK_))}});
    if (!a) return;
    dbf::Record rec = nMode == 0 ? t.blank_record() : t.current_record();
    rec.set(kbk::NAME_, rt::text_or_empty((*a)[0])).set(kbk::KBK_, rt::text_or_empty((*a)[1]));
    if (ui::store_record(t, rec, nMode == 0, "Код бюджетной классификации не сохранен")) break;
    init = *a;  // the dialog again, with what was typed
  }
  refbooks::refresh_book(kWindow);
}

void SHNEDIT(int nMode) {
  rt::Proc proc("SHNEDIT");
  dbf::Table& t = dbf::workspace().get(store::kPurposes);
  if (nMode == 1 && on_reserved_or_empty(t)) return;
  std::vector<rt::Value> init = {std::string(), std::string(), rt::Decimal::integer(0)};
  if (nMode == 1)
    init = {rt::alltrim(t.get_text(shn::NAME_)), rt::alltrim(t.get_text(shn::NZN_1)), t.get_number(shn::NDS_)};
  while (true) {
    auto a = edit_dialog("Назначение платежа", {"Наименование", "Текст назначения", "НДС % (для расчета)"}, init,
                         {30, 300, std::string("99.9")}, 1.5,
                         {{1, std::min(255, refbooks::field_width(t, shn::NAME_))},
                          {2, std::min(300, refbooks::field_width(t, shn::NZN_1))}});
    if (!a) return;
    dbf::Record rec = nMode == 0 ? t.blank_record() : t.current_record();
    rec.set(shn::NAME_, rt::text_or_empty((*a)[0])).set(shn::NZN_1, rt::text_or_empty((*a)[1]));
    if (auto* rate = std::get_if<rt::Decimal>(&(*a)[2])) rec.set(shn::NDS_, *rate);
    if (ui::store_record(t, rec, nMode == 0, "Шаблон не сохранен")) break;
    init = *a;  // the dialog again, with what was typed
  }
  refbooks::refresh_book(kWindow);
}

void KBKSHNDEL(const std::string& cAlias) {
  rt::Proc proc("KBKSHNDEL");
  if (cAlias != store::kBudgetCodes && cAlias != store::kPurposes) return;
  delete_current(cAlias);
}

void SHNTOPLT() {
  rt::Proc proc("SHNTOPLT");
  if (!ui::order_window::is_open()) return;
  dbf::Table& t = dbf::workspace().get(store::kPurposes);
  // The template's text, the VAT after every "НДС" worked out from the sum typed in the order
  // window now, and the whole purpose replaced.
  const std::string text = rt::alltrim(t.get_text(shn::NZN_1));
  const rt::Decimal sum = ui::order_window::typed_sum();
  ui::order_window::show_purpose(refbooks::purpose_with_vat(text, sum, t.get_number(shn::NDS_)));
}
