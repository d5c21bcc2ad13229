// The reference books: payers and recipients "WinOrg", budget codes and purpose templates
// "WinKBKSHN", and what they hand to the payment-order window.
#pragma once
#include <optional>
#include <string>

// The payer and the recipient book; nMode absent keeps the book, 1 picks into the order window.
// Return when the window has closed.
void PAYERBROWSE(std::optional<int> nMode = std::nullopt);
void RECIPBROWSE(std::optional<int> nMode = std::nullopt);

// Writes the current organisation of cAlias ("PAYER" or "RECIP") into the order window's labels.
void ORGTOPLT(const std::string& cAlias);

// The budget-code book and the purpose-template book (nMode 1: pick into the order window).
void KBKBROWSE();
void SHNBROWSE(std::optional<int> nMode = std::nullopt);

// Writes the current template, with its VAT text, into the order window's purpose.
void SHNTOPLT();
