// Filling the order names of a checked template from the open tables PLT, PAYER and RECIP.
#include "dbf/dbf.h"
#include "documents/speeling.h"
#include "documents/template.h"
#include "rt/failure.h"
#include "rt/text.h"

namespace {
std::string date_text(const rt::Date& d) { return d.dmy(); }
}  // namespace

std::string TRANBLANK(std::string_view cText, std::string_view cSum) {
  rt::Proc proc("TRANBLANK");
  dbf::Workspace& ws = dbf::workspace();
  dbf::Table& plt = ws.get("PLT");
  dbf::Table& payer = ws.get("PAYER");
  dbf::Table& recip = ws.get("RECIP");
  using documents::rtf_escape;
  auto text = [](dbf::Table& t, std::string_view field) { return rtf_escape(t.get_text(field)); };

  // The purpose: trimmed, escaped, each line break a paragraph mark.
  std::string purpose = rt::replace_all(rtf_escape(rt::trim_text(plt.get_text("NAZNACH_"))),
                                        "\r\n", " \\par ");
  // The order window stores an untouched tax-period mask as ".  .".
  std::string period = rt::alltrim(plt.get_text("N_PER")) == ".  ." ? std::string()
                                                                   : text(plt, "N_PER");
  const rt::Date term = plt.get_date("SR_PL");

  const std::vector<std::pair<std::string_view, std::string>> rows = {
      {"NOMER", text(plt, "N_POR")},
      {"DATA", date_text(plt.get_date("D_POR"))},
      {"VID_P", text(plt, "V_POR")},
      {"STN", text(plt, "ST_N")},
      {"SUM_N", std::string(cSum)},
      {"SUMPROP", SPEELING(plt.get_number("S_POR"))},
      {"NAIM_A", text(payer, "NAME_F")},
      {"INN_A", text(payer, "INN_")},
      {"KPP_A", text(payer, "KPP_")},
      {"BANK_A", text(payer, "BANK_")},
      {"SCHET_A", text(payer, "SCH_ORG")},
      {"SCHETB_A", text(payer, "SCH_BANK")},
      {"BIK_A", text(payer, "BIK_BANK")},
      {"NAIM_B", text(recip, "NAME_F")},
      {"INN_B", text(recip, "INN_")},
      {"KPP_B", text(recip, "KPP_")},
      {"BANK_B", text(recip, "BANK_")},
      {"SCHET_B", text(recip, "SCH_ORG")},
      {"SCHETB_B", text(recip, "SCH_BANK")},
      {"BIK_B", text(recip, "BIK_BANK")},
      {"VID_OP", text(plt, "VID_OP")},
      {"NAZ_PL", text(plt, "NAZ_PL")},
      {"KOD", text(plt, "KOD_")},
      {"SROK_PL", term.empty() ? std::string() : date_text(term)},
      {"OCH_PL", text(plt, "OCH_PL")},
      {"KBK", text(plt, "KBK_")},
      {"OKTMO", text(plt, "OKTMO_")},
      {"OSNPL", text(plt, "OSN_PL")},
      {"NALPER", period},
      {"NOMDOK", text(plt, "N_DOK")},
      {"DATDOK", text(plt, "D_DOK")},
      {"TIPPL", text(plt, "T_PL")},
      {"NAZNACH", purpose},
  };
  return documents::fill_names(cText, rows);
}
