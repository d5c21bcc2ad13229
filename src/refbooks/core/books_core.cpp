/*
 * Holds the reference books' table work that needs no window. lowest_free_org_id marks each ID_ORG
 * number in a bitset in one pass, then takes the first unmarked number. settlements removes
 * duplicate towns by their trimmed text and sorts them by bytes, and banks_of keeps the banks of
 * one town. vat_of computes the VAT in whole numbers, and purpose_with_vat writes its text after
 * each "НДС".
 */
#include "refbooks/core/books_core.h"

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <unordered_set>

#include "dbf/dbf.h"
#include "rt/text.h"

namespace refbooks {

std::string org_id(int n) {
  char buf[16];
  // For example, 42 gives "000042".
  std::snprintf(buf, sizeof buf, "%06d", n);
  return buf;
}

namespace {

// The number of an identifier as a candidate of the sequence: exactly six digits (after the
// trailing blanks) from 000001 to 099999; 0 for anything else, which no candidate equals.
int number_of(std::string_view id) {
  std::string t = rt::rtrim(id);
  // "12345 " trims to five characters and gives 0; "100000" has six digits but is above the
  // maximum, so it also gives 0.
  if (t.size() != 6) return 0;
  int n = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n <= kMaxOrgNumber ? n : 0;
}

}  // namespace

std::optional<std::string> lowest_free_org_id(dbf::Table& orgs) {
  // The 100000 bits are kept on the heap rather than on the stack.
  auto used = std::make_unique<std::bitset<kMaxOrgNumber + 1>>();
  orgs.for_each([&](dbf::Table& t) {
    if (int n = number_of(t.get_text("ID_ORG"))) used->set(static_cast<std::size_t>(n));
  });
  // The scan starts at 1, because 0 stands for identifiers that are not candidates.
  for (int n = 1; n <= kMaxOrgNumber; ++n)
    if (!used->test(static_cast<std::size_t>(n))) return org_id(n);
  return std::nullopt;
}

std::vector<std::string> settlements(dbf::Table& banks) {
  std::vector<std::string> list;
  std::unordered_set<std::string> seen;
  banks.for_each([&](dbf::Table& t) {
    std::string town = t.get_text(bank::GOR_);
    // Keeps the first stored form of each trimmed town, since insert reports false for a repeat.
    if (seen.insert(rt::rtrim(town)).second) list.push_back(std::move(town));
  });
  std::stable_sort(list.begin(), list.end(), [](const std::string& a, const std::string& b) {
    return rt::compare_bytes(rt::rtrim(a), rt::rtrim(b)) < 0;
  });
  return list;
}

std::vector<BankRow> banks_of(dbf::Table& banks, std::string_view settlement) {
  std::vector<BankRow> rows;
  banks.for_each([&](dbf::Table& t) {
    if (!rt::equal(t.get_text(bank::GOR_), settlement)) return;
    rows.push_back(BankRow{rt::alltrim(t.get_text(bank::NAI_)), t.get_text(bank::SCH_), t.get_text(bank::BIC_)});
  });
  return rows;
}

std::optional<rt::Decimal> vat_of(const rt::Decimal& sum, const rt::Decimal& rate) {
  // rate = u / 10^s, so sum * rate / (100 + rate) = sum * u / (100 * 10^s + u).
  const std::int64_t u = rate.units();
  std::int64_t hundred = 100;
  // Rate 18.5 has u = 185 and scale 1, so d = 1000 + 185 = 1185. Rate 20 gives d = 120, and
  // 1000.00 becomes 100000 * 20 / 120 = 16667 kopecks.
  for (int s = rate.scale(); s > 0; --s) hundred *= 10;
  const std::int64_t d = hundred + u;
  // Rates of -100 or below make d zero or negative.
  if (d <= 0) return std::nullopt;
  auto v = rt::Decimal::mul_div(sum.kopecks_value(), u, d);
  if (!v) return std::nullopt;
  return rt::Decimal::kopecks(*v);
}

std::string vat_text(const rt::Decimal& vat) { return rt::sum_text(vat); }

std::string purpose_with_vat(std::string_view text, const rt::Decimal& sum, const rt::Decimal& rate) {
  static const std::string kVat = "НДС";
  // Without the word, the text comes back unchanged and no VAT is computed.
  if (text.find(kVat) == std::string_view::npos) return std::string(text);
  std::optional<rt::Decimal> vat = vat_of(sum, rate);
  if (!vat) return std::string(text);
  return rt::replace_all(text, kVat, kVat + " " + vat_text(*vat));
}

}  // namespace refbooks
