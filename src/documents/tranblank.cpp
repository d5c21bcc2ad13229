// Filling the order names of a checked template from the open tables PLT, PAYER and RECIP.
#include <functional>

#include "dbf/dbf.h"
#include "documents/speeling.h"
#include "documents/template.h"
#include "rt/failure.h"
#include "rt/text.h"
#include "store/tables.h"

namespace {
// Dates are written in the form rt::Date::dmy gives.
std::string date_text(const rt::Date& d) { return d.dmy(); }
}  // namespace

namespace documents {

// Each bit is set by a plain substring search of the whole text, so a name that occurs only inside
// some longer text still counts as present.
std::bitset<kBlankNames.size()> names_in(std::string_view text) {
  std::bitset<kBlankNames.size()> present;
  for (std::size_t i = 0; i < kBlankNames.size(); ++i)
    present[i] = text.find(kBlankNames[i]) != std::string_view::npos;
  return present;
}

// Each row pairs a name with its value, read from the current records of PLT, PAYER and RECIP as
// they stand. A value is computed only when its name's bit is set, so absent names cost no field
// reads.
std::vector<std::pair<std::string_view, std::string>> order_values(
    std::string_view cSum, const std::bitset<kBlankNames.size()>& present) {
  dbf::Workspace& ws = dbf::workspace();
  dbf::Table& plt = ws.get(store::kOrders);
  dbf::Table& payer = ws.get(store::kPayers);
  dbf::Table& recip = ws.get(store::kRecipients);
  namespace plt_ = store::plt;
  namespace org = store::org;
  using documents::rtf_escape;
  // Reads the field as text and escapes it for RTF, untrimmed.
  auto text = [](dbf::Table& t, std::string_view field) { return rtf_escape(t.get_text(field)); };

  // The purpose: trimmed, escaped, each CR LF a paragraph mark (a lone CR or LF a line break).
  auto purpose = [&] { return rtf_escape(rt::trim_text(plt.get_text(plt_::NAZNACH_)), " \\par "); };
  // The order window stores an untouched tax-period mask as ".  .".
  auto period = [&] {
    // The stored text is trimmed only for this comparison. Any other value goes out escaped but
    // untrimmed.
    return rt::alltrim(plt.get_text(plt_::N_PER)) == ".  ." ? std::string() : text(plt, plt_::N_PER);
  };
  // An empty payment term gives the empty text rather than whatever date_text makes of an empty
  // date.
  auto term = [&] {
    const rt::Date d = plt.get_date(plt_::SR_PL);
    return d.empty() ? std::string() : date_text(d);
  };

  // The values in the order of filling; a name that the text does not hold is left out, and
  // its value is not worked out (a register row has no amount in words).
  using Value = std::function<std::string()>;
  // Entry i stands for the name kBlankNames[kFirstOrderName + i], so this list must keep the order
  // of kBlankNames from kFirstOrderName on.
  const std::pair<std::string_view, Value> all[] = {
      {"NOMER", [&] { return text(plt, plt_::N_POR); }},
      {"DATA", [&] { return date_text(plt.get_date(plt_::D_POR)); }},
      {"VID_P", [&] { return text(plt, plt_::V_POR); }},
      {"STN", [&] { return text(plt, plt_::ST_N); }},
      {"SUM_N", [&] { return std::string(cSum); }},
      {"SUMPROP", [&] { return SPEELING(plt.get_number(plt_::S_POR)); }},
      {"NAIM_A", [&] { return text(payer, org::NAME_F); }},
      {"INN_A", [&] { return text(payer, org::INN_); }},
      {"KPP_A", [&] { return text(payer, org::KPP_); }},
      {"BANK_A", [&] { return text(payer, org::BANK_); }},
      {"SCHET_A", [&] { return text(payer, org::SCH_ORG); }},
      {"SCHETB_A", [&] { return text(payer, org::SCH_BANK); }},
      {"BIK_A", [&] { return text(payer, org::BIK_BANK); }},
      {"NAIM_B", [&] { return text(recip, org::NAME_F); }},
      {"INN_B", [&] { return text(recip, org::INN_); }},
      {"KPP_B", [&] { return text(recip, org::KPP_); }},
      {"BANK_B", [&] { return text(recip, org::BANK_); }},
      {"SCHET_B", [&] { return text(recip, org::SCH_ORG); }},
      {"SCHETB_B", [&] { return text(recip, org::SCH_BANK); }},
      {"BIK_B", [&] { return text(recip, org::BIK_BANK); }},
      {"VID_OP", [&] { return text(plt, plt_::VID_OP); }},
      {"NAZ_PL", [&] { return text(plt, plt_::NAZ_PL); }},
      {"KOD", [&] { return text(plt, plt_::KOD_); }},
      {"SROK_PL", term},
      {"OCH_PL", [&] { return text(plt, plt_::OCH_PL); }},
      {"KBK", [&] { return text(plt, plt_::KBK_); }},
      {"OKTMO", [&] { return text(plt, plt_::OKTMO_); }},
      {"OSNPL", [&] { return text(plt, plt_::OSN_PL); }},
      {"NALPER", period},
      {"NOMDOK", [&] { return text(plt, plt_::N_DOK); }},
      {"DATDOK", [&] { return text(plt, plt_::D_DOK); }},
      {"TIPPL", [&] { return text(plt, plt_::T_PL); }},
      {"NAZNACH", purpose},
  };
  // This only checks that the two lists have the same length; a reordering of either one still
  // compiles.
  static_assert(std::size(all) == kBlankNames.size() - kFirstOrderName);
  std::vector<std::pair<std::string_view, std::string>> rows;
  rows.reserve(std::size(all));
  // For example, if only the bits for NOMER and SUM_N are set, rows holds those two pairs in that
  // order, and SPEELING is never called.
  for (std::size_t i = 0; i < std::size(all); ++i)
    if (present[kFirstOrderName + i]) rows.emplace_back(all[i].first, all[i].second());
  return rows;
}

std::string fill_order(std::string_view cText, std::string_view cSum,
                       const std::bitset<kBlankNames.size()>& present) {
  return fill_names(cText, order_values(cSum, present));
}

}  // namespace documents

// The bits come from cText itself, so only the names this template holds are looked up.
std::string TRANBLANK(std::string_view cText, std::string_view cSum) {
  rt::Proc proc("TRANBLANK");
  return documents::fill_order(cText, cSum, documents::names_in(cText));
}
