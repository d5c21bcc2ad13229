// The text of the three documents, made from the open tables PLT, PAYER and RECIP: the payment
// order filled from its template, the registers of a period filled from the built-in templates,
// and the register of one organisation assembled here. Nothing here asks, shows or opens
// anything; the windows' side (the period dialog, the message boxes, the shell) is in
// documents/win.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "documents/docfile.h"
#include "rt/date.h"
#include "rt/decimal.h"

// One table row's definition in RTF: the row with its height (twips, as text) and one cell per
// column, each with single borders on all four sides, ending where the column's right edge says.
// cColour, when not empty, is an RTF colour word such as "\cf6": the borders take that colour.
// Only the right edges of aCols are used.
std::string INITROWRTFT(const std::vector<std::pair<std::string, int>>& aCols,
                        std::string_view cHeight, std::string_view cColour = {});

namespace documents {

// The payment order's sum: 1234.50 as "1234-50", 1234.00 as "1234=".
std::string pay_sum_text(const rt::Decimal& sum);
// A register's sum: two decimals and a point ("1234.50").
std::string register_sum_text(const rt::Decimal& sum);

// Puts the payer and recipient tables on the first records whose ID_ORG equals the current
// order's ID_PAYER and ID_RECIP (trailing blanks ignored); a party not found leaves its table at
// its end, where every field reads blank.
void find_parties();

// The payment order: a checked template filled from the current order and its parties (which
// this positions, as find_parties does).
std::string pay_document(std::string_view checked_template);

// A checked register template cut at its two TABLEA markers.
struct RegisterTemplate {
  std::string head;  // before the first marker
  std::string row;   // between the markers, without the first marker's paragraph mark
  std::string foot;  // after the last marker
};
// False when the text does not hold the marker twice.
bool split_register(std::string_view checked_template, RegisterTemplate& out);

// "01.01.2024 - 31.03.2024 года ".
std::string period_text(const rt::Date& start, const rt::Date& end);

// The register of the orders dated from start to end (both included), in the order table's
// current order, one filled row each, numbered from 1, with the total. The order table is put
// back on the record it stood on; the party tables stay on the last listed order's parties.
// The text goes to `out` row by row as it is made.
void register_document(const RegisterTemplate& tpl, const rt::Date& start, const rt::Date& end,
                       TextSink& out);
std::string register_document(const RegisterTemplate& tpl, const rt::Date& start,
                              const rt::Date& end);

// The register of one organisation: the current record of `alias` ("PAYER" or "RECIP"), its
// orders of the period in the order table's current order, numbered by their place among all
// the organisation's orders. The order table is put back on the record it stood on.
// The text goes to `out` row by row as it is made.
void organisation_register(std::string_view alias, const rt::Date& start, const rt::Date& end,
                           TextSink& out);
std::string organisation_register(std::string_view alias, const rt::Date& start,
                                  const rt::Date& end);

}  // namespace documents
