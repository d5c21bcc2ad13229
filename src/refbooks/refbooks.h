// The reference books: payers and recipients "WinOrg" with their editor and the bank chooser
// "frmBank", budget codes and purpose templates "WinKBKSHN", and what they hand to the
// payment-order window.
#pragma once
#include <optional>
#include <string>

// The payer and the recipient book; nMode absent keeps the book, 1 picks into the order window.
// Return when the window has closed.
void PAYERBROWSE(std::optional<int> nMode = std::nullopt);
void RECIPBROWSE(std::optional<int> nMode = std::nullopt);

// Writes the current organisation of cAlias ("PAYER" or "RECIP") into the order window's labels.
void ORGTOPLT(const std::string& cAlias);

// The organisation editor over the book of cAlias: nMode 0 adds an organisation, 1 edits the
// current one.
void ORGEDIT(int nMode, const std::string& cAlias);
// The lowest identifier from 000001 to 099999 that no visible organisation of cAlias holds; none
// when all are taken.
std::optional<std::string> CREATEIDORG(const std::string& cAlias);
// Deletes the current organisation of cAlias after the user's confirmation, unless an order
// names it in that role.
void ORGDEL(const std::string& cAlias);

// The bank chooser over the organisation editor: a chosen bank fills the editor's rows of the
// bank's name, BIK and account.
// Returns no value, so the bank-name row keeps what it then shows.
std::optional<std::string> SELECTBANK();

// The budget-code book and the purpose-template book (nMode 1: pick into the order window).
void KBKBROWSE();
void SHNBROWSE(std::optional<int> nMode = std::nullopt);
// The editors of a code and of a template: nMode 0 adds, 1 edits the current record.
void KBKEDIT(int nMode);
void SHNEDIT(int nMode);
// Deletes the current record of cAlias ("KBK" or "SHN") after confirmation; never record 1.
void KBKSHNDEL(const std::string& cAlias);

// Writes the current template, with its VAT text, into the order window's purpose.
void SHNTOPLT();
