/*
 * Builds RTF documents from the tables open in the program's workspace: a payment order, a
 * register of orders for a period, and a register of one organisation's orders. A register
 * template is split at its first and last TABLEA marker into head, row and foot. The row is filled
 * once for each order dated within the period and written to a TextSink before the next row is
 * made. Sums are added up as whole kopecks for the final total. The string overloads collect the
 * same output in memory.
 */
#include "documents/documents.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "dbf/dbf.h"
#include "documents/docfile.h"
#include "documents/template.h"
#include "rt/failure.h"
#include "rt/text.h"
#include "store/tables.h"

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kMarker = "TABLEA";

// Where each identifier's first visible record stands, for a whole register: the searches of a
// long register would otherwise each run over the organisation table from its top.
class PartyIndex {
 public:
  // The map is keyed on the trimmed identifier and holds the record number. emplace keeps the
  // first record met when an identifier repeats.
  explicit PartyIndex(dbf::Table& t) : table_(t) {
    t.for_each([this](dbf::Table& r) { first_.emplace(rt::rtrim(r.get_text(store::org::ID_ORG)), r.recno()); });
  }
  // Puts the table on the identifier's record, or at its end when there is none.
  void go(std::string_view id) {
    auto it = first_.find(rt::rtrim(id));
    table_.go_to(it == first_.end() ? 0 : it->second);
  }

 private:
  dbf::Table& table_;
  std::unordered_map<std::string, std::uint32_t> first_;
};

}  // namespace

// Each column becomes a bordered, vertically centred cell whose right edge, given to \cellx in
// twips, is the pair's number. A colour such as "\cf2" has its first character dropped and
// replaces "cf1", so every border of the cell uses colour 2.
std::string INITROWRTFT(const std::vector<std::pair<std::string, int>>& aCols,
                        std::string_view cHeight, std::string_view cColour) {
  std::string cell =
      "\\clvertalc\\clbrdrl\\brdrw5\\brdrs\\brdrcf1\\clbrdrt\\brdrw5\\brdrs\\brdrcf1"
      "\\clbrdrr\\brdrw5\\brdrs\\brdrcf1\\clbrdrb\\brdrw5\\brdrs\\brdrcf1 \\cellx";
  if (!cColour.empty()) cell = rt::replace_all(cell, "cf1", cColour.substr(1));
  std::string out = "\\trowd\\trgaph10\\trleft-10\\trrh";
  out += cHeight;
  out += "\\trpaddl100\\trpaddr100\\trpaddfl3\\trpaddfr3";
  out += kCrLf;
  for (const auto& col : aCols) {
    out += cell;
    out += std::to_string(col.second);
    out += kCrLf;
  }
  out += "\\pard\\intbl\\nowidctlpar";
  return out;
}

namespace documents {

std::string pay_sum_text(const rt::Decimal& sum) { return rt::sum_text(sum); }

std::string register_sum_text(const rt::Decimal& sum) { return sum.text(2); }

// Positions the payer and recipient tables on the parties named by the current record of the order
// table.
void find_parties() {
  dbf::Workspace& ws = dbf::workspace();
  dbf::Table& plt = ws.get(store::kOrders);
  store::find_party(ws.get(store::kPayers), plt.get_text(store::plt::ID_PAYER));
  store::find_party(ws.get(store::kRecipients), plt.get_text(store::plt::ID_RECIP));
}

std::string pay_document(std::string_view checked_template) {
  rt::Proc proc("CREATEPAY");
  const std::string sum = pay_sum_text(dbf::workspace().get(store::kOrders).get_number(store::plt::S_POR));
  find_parties();
  return TRANBLANK(checked_template, sum);
}

// Needs two distinct markers. For example, "H TABLEA R\par TABLEA F" gives head "H ", row " R "
// and foot " F". All markers are removed from the row, along with its first \par.
bool split_register(std::string_view text, RegisterTemplate& out) {
  const std::size_t first = text.find(kMarker);
  const std::size_t last = text.rfind(kMarker);
  if (first == std::string_view::npos || last == first) return false;
  out.head.assign(text.substr(0, first));
  out.row = rt::replace_all(text.substr(first, last + kMarker.size() - first), kMarker, "");
  if (const std::size_t par = out.row.find("\\par"); par != std::string::npos) out.row.erase(par, 4);
  out.foot.assign(text.substr(last + kMarker.size()));
  return true;
}

std::string period_text(const rt::Date& start, const rt::Date& end) {
  return start.dmy() + " - " + end.dmy() + " года ";
}

void register_document(const RegisterTemplate& tpl, const rt::Date& start, const rt::Date& end,
                       TextSink& out) {
  rt::Proc proc("CREATEREESTR");
  dbf::Workspace& ws = dbf::workspace();
  dbf::Table& plt = ws.get(store::kOrders);
  PartyIndex payers(ws.get(store::kPayers)), recipients(ws.get(store::kRecipients));
  dbf::KeepPosition keep(plt);

  const auto present = names_in(tpl.row);
  out.write(rt::replace_all(tpl.head, "PERIOD", period_text(start, end)));

  // The row template is looked at once: where the running number (NPP, put in before the order
  // names) and the order names stand. A number is digits, which no name holds, so each NPP is
  // planned as a "0" and the names are found around it as they would be around any number.
  std::string marked;
  std::vector<std::size_t> numbers;
  // Example: the row "NPP. N_POR" becomes "0. N_POR", with the number's position 0 recorded.
  for (std::size_t from = 0;;) {
    const std::size_t at = tpl.row.find("NPP", from);
    marked.append(tpl.row, from, at == std::string::npos ? std::string::npos : at - from);
    if (at == std::string::npos) break;
    numbers.push_back(marked.size());
    marked += '0';
    from = at + 3;
  }
  FillPlan plan;  // made with the first row, from the names its values come with

  std::int64_t total = 0;
  long listed = 0;
  // Each row goes out as it is made: only one row is held at a time.
  std::string row, number;
  std::vector<std::string_view> values;
  for (plt.go_top(); !plt.eof(); plt.skip()) {
    const rt::Date date = plt.get_date(store::plt::D_POR);
    // Both ends of the period are included.
    if (date < start || date > end) continue;
    const rt::Decimal sum = plt.get_number(store::plt::S_POR);
    total += sum.kopecks_value();
    payers.go(plt.get_text(store::plt::ID_PAYER));
    recipients.go(plt.get_text(store::plt::ID_RECIP));
    const auto filled = order_values(register_sum_text(sum), present);
    // The plan is made once, from the first listed row. Each NPP spot is added as a one-character
    // hole filled from the extra last value, and the holes are sorted by position so the fill goes
    // left to right.
    if (listed == 0) {
      std::vector<std::string_view> names;
      for (const auto& f : filled) names.push_back(f.first);
      plan = plan_names(marked, names);
      for (std::size_t at : numbers) plan.holes.push_back({at, 1, names.size()});
      std::sort(plan.holes.begin(), plan.holes.end(),
                [](const FillPlan::Hole& a, const FillPlan::Hole& b) { return a.pos < b.pos; });
      values.resize(names.size() + 1);
    }
    // The views point into filled, which is rebuilt for each record, so they are refreshed before
    // every fill.
    for (std::size_t i = 0; i < filled.size(); ++i) values[i] = filled[i].second;
    number = std::to_string(++listed);
    values.back() = number;
    row.clear();
    fill_planned(plan, values, row);
    row += kCrLf;
    out.write(row);
  }
  // The total is "0" when no order falls in the period; otherwise it is formatted from the kopecks
  // added up above.
  out.write(rt::replace_all(tpl.foot, "ITSUM",
                            listed ? register_sum_text(rt::Decimal::kopecks(total)) : "0"));
}

std::string register_document(const RegisterTemplate& tpl, const rt::Date& start,
                              const rt::Date& end) {
  StringSink out;
  register_document(tpl, start, end, out);
  return std::move(out.text());
}

// Only the payer or recipient alias produces rows, for that table's current record. Any other
// alias gives the heading, the column titles and a total of "0".
void organisation_register(std::string_view alias, const rt::Date& start, const rt::Date& end,
                           TextSink& out) {
  rt::Proc proc("SELECTPAYORG");
  dbf::Workspace& ws = dbf::workspace();
  dbf::Table& plt = ws.get(store::kOrders);

  // The number in each pair is the right edge of that column, in the same units as \cellx.
  std::vector<std::pair<std::string, int>> cols = {
      {"№", 600}, {"Номер", 1600}, {"Дата", 2800}, {"Организация", 5000},
      {"Сумма", 6200}, {"Назначение платежа", 10000}};
  std::string heading, own_id_field, other_field, id;
  if (alias == store::kPayers || alias == store::kRecipients) {
    const bool payer = alias == store::kPayers;
    dbf::Table& org = ws.get(alias);
    heading = (payer ? "Плательщик: " : "Получатель: ") + rtf_escape(rt::alltrim(org.get_text(store::org::NAME_F)));
    cols[3].first = payer ? "Получатель" : "Плательщик";
    own_id_field = payer ? store::plt::ID_PAYER : store::plt::ID_RECIP;
    other_field = payer ? store::plt::RECIP_ : store::plt::PAYER_;
    id = org.get_text(store::org::ID_ORG);
  }

  std::string doc;
  doc +=
      "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl{\\f0\\fnil\\fcharset204{\\*\\fname "
      "Times New Roman;}Times New Roman Cyr;}{\\f1\\fswiss\\fprq2\\fcharset204{\\*\\fname "
      "Arial;}Arial Cyr;}{\\f2\\fmodern\\fprq1\\fcharset204{\\*\\fname Courier New;}Courier New "
      "Cyr;}}{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;\\red0\\green255\\blue255;"
      "\\red0\\green255\\blue0;\\red255\\green0\\blue255;\\red255\\green0\\blue0;\\red255\\green255"
      "\\blue0;\\red255\\green255\\blue255;\\red0\\green0\\blue128;\\red0\\green128\\blue128;\\red0"
      "\\green128\\blue0;\\red128\\green0\\blue128;\\red128\\green0\\blue0;\\red128\\green128\\blue0;"
      "\\red128\\green128\\blue128;\\red192\\green192\\blue192;}\\f1 \\par";
  doc += kCrLf;
  doc += "\\fs28Реестр платежных поручений\\par \\fs24" + heading + "\\par \\par ";
  doc += kCrLf;
  doc += "\\fs20За период с " + start.dmy() + " по " + end.dmy() + " года\\par \\par ";
  doc += INITROWRTFT(cols, "350") + "\\fs20";
  for (const auto& col : cols) doc += "\\qc " + col.first + "\\cell";
  doc += "\\row";
  doc += kCrLf;
  doc += "\\fs16";
  out.write(doc);

  std::int64_t total = 0;
  long position = 0, written = 0;
  if (!own_id_field.empty()) {
    const std::string row_start = INITROWRTFT(cols, "250");
    dbf::KeepPosition keep(plt);
    for (plt.go_top(); !plt.eof(); plt.skip()) {
      if (!rt::equal(plt.get_text(own_id_field), id)) continue;
      // The number counts every order of the organisation, including those outside the period. So
      // if only the third of its orders falls in the period, that row is numbered 3.
      ++position;
      const rt::Date date = plt.get_date(store::plt::D_POR);
      if (date < start || date > end) continue;
      const rt::Decimal sum = plt.get_number(store::plt::S_POR);
      // Each row goes out as it is made: only one row is held at a time.
      doc = row_start;
      doc += "\\qc " + std::to_string(position) + "\\cell";
      doc += "\\qc " + rtf_escape(rt::alltrim(plt.get_text(store::plt::N_POR))) + "\\cell";
      doc += "\\qc " + date.dmy() + "\\cell";
      doc += "\\ql " + rtf_escape(rt::alltrim(plt.get_text(other_field))) + "\\cell";
      doc += "\\qc " + register_sum_text(sum) + "\\cell";
      doc += "\\ql " + rtf_escape(rt::alltrim(plt.get_text(store::plt::NAZNACH_))) + "\\cell";
      doc += "\\row";
      doc += kCrLf;
      out.write(doc);
      total += sum.kopecks_value();
      ++written;
    }
  }
  doc = "\\pard\\nowidctlpar\\par\\fs24\\qc Итого:   \\ul ";
  // As in the period register, no listed row gives "0" rather than a formatted zero sum.
  doc += written ? register_sum_text(rt::Decimal::kopecks(total)) : "0";
  doc += " \\ulnone\\par}";
  out.write(doc);
}

std::string organisation_register(std::string_view alias, const rt::Date& start,
                                  const rt::Date& end) {
  StringSink out;
  organisation_register(alias, start, end, out);
  return std::move(out.text());
}

}  // namespace documents
