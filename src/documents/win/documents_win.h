// The documents of the menu and the books: written into "DOCUM" as RTF and opened with the shell.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "documents/docfile.h"
#include "rt/date.h"

// The payment order highlighted in the register, filled from "BlankPay.rtf".
void CREATEPAY();

// The register of the orders of a period from the built-in template cRes ("RSTR1" or "RSTR2").
void CREATEREESTR(const std::string& cRes);

// The register of one organisation's orders of a period: the current record of cAlias
// ("PAYER" or "RECIP").
void SELECTPAYORG(const std::string& cAlias);

// The period dialog: the start and end dates, or no value when the user cancelled or the start
// was later than the end (which the user has then been told). A date box holding a text that is
// not a date keeps the dialog open with a message naming that date.
std::optional<std::pair<rt::Date, rt::Date>> SETPERIODDATE();

// The text of a resource of the program file, up to its first NUL byte; the empty text when it
// cannot be read (a system box "Error!" has then named the step that failed).
std::string GETRESTEXT(const std::string& cResName, const std::string& cResType);

namespace documents {
// Writes the document and opens it with the shell's "open" verb; when it cannot be written, the
// user is told which file, and nothing is opened. True when written.
bool deliver(const std::string& path, const std::string& text);
// The same for a document that `make` writes piece by piece as it is made (a register of any
// length): into a temporary file beside `path`, put in place when it is whole.
bool deliver(const std::string& path, const std::function<void(TextSink&)>& make);
}  // namespace documents
