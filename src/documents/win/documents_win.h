// The documents of the menu and the books: written into "DOCUM" as RTF and opened with the shell.
#pragma once
#include <string>

// The payment order highlighted in the register, filled from "BlankPay.rtf".
void CREATEPAY();

// The register of the orders of a period from the built-in template cRes ("RSTR1" or "RSTR2").
void CREATEREESTR(const std::string& cRes);

// The register of one organisation's orders of a period: the current record of cAlias
// ("PAYER" or "RECIP").
void SELECTPAYORG(const std::string& cAlias);
