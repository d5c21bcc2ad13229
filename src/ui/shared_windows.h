// The windows whose controls other folders refresh or fill, with the names of those controls and
// one function for each thing the others do to them.
//
// The main window "MainWin" is built by the shell and the order window "WinPlt" by orders, the
// top floors; the archives (store/win), the books (refbooks) and the order save must reach them
// although they cannot include those floors. So the owners' functions live here, one floor below
// all of them: the owner builds its controls under the names below, and the others call these
// functions instead of naming a control. Each function does nothing while its window is not open.
#pragma once
#include <string>

#include "rt/decimal.h"
#include "store/tables.h"

namespace ui {

namespace main_window {

inline constexpr char kName[] = "MainWin";
inline constexpr char kRegister[] = "BrwSP";   // the browse of the order table
inline constexpr char kBaseLabel[] = "lblBaza"; // which data is open: the current data or an archive

// Redraws the register from the order table, highlighting its current record.
void refresh_register();
// Puts `text` into the base label.
void show_base_label(const std::string& text);

}  // namespace main_window

namespace order_window {

inline constexpr char kName[] = "WinPlt";
inline constexpr char kSum[] = "txtSPor";    // the sum
inline constexpr char kPurpose[] = "editCom"; // the purpose of payment

// The labels that show a party, one for each field of store::Party.
struct PartyLabels {
  const char* name_f;
  const char* bank;
  const char* sch_org;
  const char* bik_bank;
  const char* sch_bank;
  const char* inn;
  const char* kpp;
};
inline constexpr PartyLabels kPayerLabels{"lblPayer",         "lblBankPayer", "lblSchetPayer", "lblBikBankPayer",
                                          "lblShetBankPayer", "lblInnPayer",  "lblKppPayer"};
inline constexpr PartyLabels kRecipLabels{"lblRecip",         "lblBankRecip", "lblSchetRecip", "lblBikBankRecip",
                                          "lblShetBankRecip", "lblInnRecip",  "lblKppRecip"};

bool is_open();
// The party as its labels show it: each value without its padding blanks, which would make the
// labels' word wrap break a name early.
store::Party shown_party(store::Party party);
// Shows the party, as shown_party gives it, in the payer's labels (`payer`) or the recipient's.
void show_party(bool payer, const store::Party& party);
// Replaces the purpose with `text`.
void show_purpose(const std::string& text);
// The sum as typed now (zero when the box holds no number).
rt::Decimal typed_sum();

}  // namespace order_window

}  // namespace ui
