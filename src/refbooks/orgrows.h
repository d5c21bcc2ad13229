// The organisation editor's rows (ORGEDIT): one for each field of an organisation that the editor
// shows, in the order of the dialog's rows. The bank chooser finds the rows it fills here by their
// fields, so that the rows may be reordered or added to without it.
#pragma once
#include <array>
#include <string_view>

#include "store/tables.h"

namespace refbooks {

// A row: caption, field, whether the start value of an edit is trimmed, and the row's input: a
// text box of `chars` characters, or (0) the bank chooser.
struct OrgRow {
  const char* caption;
  const char* field;
  bool trimmed;
  int chars;
};

inline constexpr std::array<OrgRow, 9> kOrgRows{{
    {"Наименование краткое", store::org::NAME_S, true, 30},
    {"Наименование полное", store::org::NAME_F, true, 100},
    {"И Н Н", store::org::INN_, false, 30},
    {"К П П", store::org::KPP_, false, 30},
    {"ОКТМО", store::org::OKTMO_, false, 30},
    {"Номер счета", store::org::SCH_ORG, false, 30},
    {"Наименование банка", store::org::BANK_, true, 0},
    {"Б И К", store::org::BIK_BANK, true, 30},
    {"Номер счета банка", store::org::SCH_BANK, true, 30},
}};

// The dialog's row (from 1, as the dialog numbers its rows) that shows `field`; 0 when none does.
constexpr int org_row(std::string_view field) {
  for (std::size_t i = 0; i < kOrgRows.size(); ++i)
    if (field == kOrgRows[i].field) return static_cast<int>(i) + 1;
  return 0;
}

}  // namespace refbooks
