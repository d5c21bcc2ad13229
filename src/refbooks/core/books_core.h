// The reference books' table work that needs no window: the lowest free organisation
// identifier, the bank directory's settlements and the banks of one settlement, and the VAT text
// that a purpose template gets in the order window.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rt/decimal.h"

namespace dbf {
class Table;
}

namespace refbooks {

// The bank directory (banks.dbf, read-only, open only while the bank chooser is): the alias it is
// opened under and its fields, named here once as store/tables.h names the data's tables.
inline constexpr char kBanks[] = "BANKS";
namespace bank {
inline constexpr char GOR_[] = "GOR_";  // the settlement
inline constexpr char NAI_[] = "NAI_";  // the bank's name
inline constexpr char SCH_[] = "SCH_";  // the bank's correspondent account
inline constexpr char BIC_[] = "BIC_";  // the bank's identification code
}  // namespace bank

// Identifiers run from 000001 to 099999.
constexpr int kMaxOrgNumber = 99999;

// The identifier of number n (1 to 99999): six characters, zero-padded on the left.
std::string org_id(int n);

// The lowest number from 1 to 99999 whose identifier no visible record of the table holds in
// ID_ORG (trailing blanks ignored), as its identifier; none when every number is taken. One pass
// over the table (it moves the table's current record) and a mark per number in use.
std::optional<std::string> lowest_free_org_id(dbf::Table& orgs);

// Every distinct GOR_ of the visible records of the bank directory, as stored (trailing blanks
// ignored when comparing), in Windows-1251 byte order.
std::vector<std::string> settlements(dbf::Table& banks);

// A bank of one settlement as the chooser lists it.
struct BankRow {
  std::string name;     // NAI_ without surrounding blanks
  std::string account;  // SCH_ as stored
  std::string bik;      // BIC_ as stored
};
// The visible records whose GOR_ equals `settlement` (trailing blanks ignored), in record order.
std::vector<BankRow> banks_of(dbf::Table& banks, std::string_view settlement);

// The VAT that the rate (in percent) makes up of a gross sum: sum * rate / (100 + rate), rounded
// half away from zero to kopecks on its exact decimal value. None when 100 + rate is not above 0.
std::optional<rt::Decimal> vat_of(const rt::Decimal& sum, const rt::Decimal& rate);
// The VAT as the purpose shows it: two decimals with "-" for the point ("166-67"), and "=" in
// place of "-00" ("200=").
std::string vat_text(const rt::Decimal& vat);
// The purpose text of a template: every "НДС" (these three upper-case letters exactly) followed by
// a blank and the VAT text of the sum at the rate. Unchanged when the text holds no "НДС" or the
// rate gives no VAT.
std::string purpose_with_vat(std::string_view text, const rt::Decimal& sum, const rt::Decimal& rate);

}  // namespace refbooks
