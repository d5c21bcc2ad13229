// Filling the order names of a checked template from the open tables PLT, PAYER and RECIP.
#include <functional>

#include "dbf/dbf.h"
#include "documents/speeling.h"
#include "documents/template.h"
#include "rt/failure.h"
#include "rt/text.h"

namespace {
std::string date_text(const rt::Date& d) { return d.dmy(); }
}  // namespace

namespace documents {

std::bitset<kBlankNames.size()> names_in(std::string_view text) {
  std::bitset<kBlankNames.size()> present;
  for (std::size_t i = 0; i < kBlankNames.size(); ++i)
    present[i] = text.find(kBlankNames[i]) != std::string_view::npos;
  return present;
}

std::vector<std::pair<std::string_view, std::string>> order_values(
    std::string_view cSum, const std::bitset<kBlankNames.size()>& present) {
  dbf::Workspace& ws = dbf::workspace();
  dbf::Table& plt = ws.get("PLT");
  dbf::Table& payer = ws.get("PAYER");
  dbf::Table& recip = ws.get("RECIP");
  using documents::rtf_escape;
  auto text = [](dbf::Table& t, std::string_view field) { return rtf_escape(t.get_text(field)); };

  // The purpose: trimmed, escaped, each CR LF a paragraph mark (a lone CR or LF a line break).
  auto purpose = [&] { return rtf_escape(rt::trim_text(plt.get_text("NAZNACH_")), " \\par "); };
  // The order window stores an untouched tax-period mask as ".  .".
  auto period = [&] {
    return rt::alltrim(plt.get_text("N_PER")) == ".  ." ? std::string() : text(plt, "N_PER");
  };
  auto term = [&] {
    const rt::Date d = plt.get_date("SR_PL");
    return d.empty() ? std::string() : date_text(d);
  };

  // The values in the order of filling; a name that the text does not hold is left out, and
  // its value is not worked out (a register row has no amount in words).
  using Value = std::function<std::string()>;
  const std::pair<std::string_view, Value> all[] = {
      {"NOMER", [&] { return text(plt, "N_POR"); }},
      {"DATA", [&] { return date_text(plt.get_date("D_POR")); }},
      {"VID_P", [&] { return text(plt, "V_POR"); }},
      {"STN", [&] { return text(plt, "ST_N"); }},
      {"SUM_N", [&] { return std::string(cSum); }},
      {"SUMPROP", [&] { return SPEELING(plt.get_number("S_POR")); }},
      {"NAIM_A", [&] { return text(payer, "NAME_F"); }},
      {"INN_A", [&] { return text(payer, "INN_"); }},
      {"KPP_A", [&] { return text(payer, "KPP_"); }},
      {"BANK_A", [&] { return text(payer, "BANK_"); }},
      {"SCHET_A", [&] { return text(payer, "SCH_ORG"); }},
      {"SCHETB_A", [&] { return text(payer, "SCH_BANK"); }},
      {"BIK_A", [&] { return text(payer, "BIK_BANK"); }},
      {"NAIM_B", [&] { return text(recip, "NAME_F"); }},
      {"INN_B", [&] { return text(recip, "INN_"); }},
      {"KPP_B", [&] { return text(recip, "KPP_"); }},
      {"BANK_B", [&] { return text(recip, "BANK_"); }},
      {"SCHET_B", [&] { return text(recip, "SCH_ORG"); }},
      {"SCHETB_B", [&] { return text(recip, "SCH_BANK"); }},
      {"BIK_B", [&] { return text(recip, "BIK_BANK"); }},
      {"VID_OP", [&] { return text(plt, "VID_OP"); }},
      {"NAZ_PL", [&] { return text(plt, "NAZ_PL"); }},
      {"KOD", [&] { return text(plt, "KOD_"); }},
      {"SROK_PL", term},
      {"OCH_PL", [&] { return text(plt, "OCH_PL"); }},
      {"KBK", [&] { return text(plt, "KBK_"); }},
      {"OKTMO", [&] { return text(plt, "OKTMO_"); }},
      {"OSNPL", [&] { return text(plt, "OSN_PL"); }},
      {"NALPER", period},
      {"NOMDOK", [&] { return text(plt, "N_DOK"); }},
      {"DATDOK", [&] { return text(plt, "D_DOK"); }},
      {"TIPPL", [&] { return text(plt, "T_PL"); }},
      {"NAZNACH", purpose},
  };
  static_assert(std::size(all) == kBlankNames.size() - kFirstOrderName);
  std::vector<std::pair<std::string_view, std::string>> rows;
  rows.reserve(std::size(all));
  for (std::size_t i = 0; i < std::size(all); ++i)
    if (present[kFirstOrderName + i]) rows.emplace_back(all[i].first, all[i].second());
  return rows;
}

std::string fill_order(std::string_view cText, std::string_view cSum,
                       const std::bitset<kBlankNames.size()>& present) {
  return fill_names(cText, order_values(cSum, present));
}

}  // namespace documents

std::string TRANBLANK(std::string_view cText, std::string_view cSum) {
  rt::Proc proc("TRANBLANK");
  return documents::fill_order(cText, cSum, documents::names_in(cText));
}
