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
  std::snprintf(buf, sizeof buf, "%06d", n);
  return buf;
}

namespace {

// The number of an identifier as a candidate of the sequence: exactly six digits (after the
// trailing blanks) from 000001 to 099999; 0 for anything else, which no candidate equals.
int number_of(std::string_view id) {
  std::string t = rt::rtrim(id);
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
  auto used = std::make_unique<std::bitset<kMaxOrgNumber + 1>>();
  orgs.for_each([&](dbf::Table& t) {
    if (int n = number_of(t.get_text("ID_ORG"))) used->set(static_cast<std::size_t>(n));
  });
  for (int n = 1; n <= kMaxOrgNumber; ++n)
    if (!used->test(static_cast<std::size_t>(n))) return org_id(n);
  return std::nullopt;
}

std::vector<std::string> settlements(dbf::Table& banks) {
  std::vector<std::string> list;
  std::unordered_set<std::string> seen;
  banks.for_each([&](dbf::Table& t) {
    std::string town = t.get_text("GOR_");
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
    if (!rt::equal(t.get_text("GOR_"), settlement)) return;
    rows.push_back(BankRow{rt::alltrim(t.get_text("NAI_")), t.get_text("SCH_"), t.get_text("BIC_")});
  });
  return rows;
}

namespace {

// a * b / d rounded half away from zero, exactly, for a, b >= 0 and d > 0 (128-bit product).
std::optional<std::uint64_t> mul_div_round(std::uint64_t a, std::uint64_t b, std::uint64_t d) {
  // The product as two 64-bit halves.
  const std::uint64_t a_lo = a & 0xFFFFFFFFu, a_hi = a >> 32, b_lo = b & 0xFFFFFFFFu, b_hi = b >> 32;
  std::uint64_t lo_lo = a_lo * b_lo, hi_lo = a_hi * b_lo, lo_hi = a_lo * b_hi, hi_hi = a_hi * b_hi;
  std::uint64_t cross = (lo_lo >> 32) + (hi_lo & 0xFFFFFFFFu) + lo_hi;
  std::uint64_t hi = hi_hi + (hi_lo >> 32) + (cross >> 32);
  std::uint64_t lo = (cross << 32) | (lo_lo & 0xFFFFFFFFu);
  if (hi >= d) return std::nullopt;  // the quotient would not fit in 64 bits
  // Long division of (hi, lo) by d, bit by bit; the remainder stays below d.
  std::uint64_t q = 0, r = hi;
  for (int i = 63; i >= 0; --i) {
    bool carry = (r >> 63) != 0;
    r = (r << 1) | ((lo >> i) & 1u);
    if (carry || r >= d) {
      r -= d;
      q |= std::uint64_t{1} << i;
    }
  }
  // Half away from zero: round up when the remainder is at least half the divisor.
  if (r >= d - r) ++q;
  return q;
}

std::uint64_t pow10(int n) {
  std::uint64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

}  // namespace

std::optional<rt::Decimal> vat_of(const rt::Decimal& sum, const rt::Decimal& rate) {
  // rate = u / 10^s, so sum * rate / (100 + rate) = sum * u / (100 * 10^s + u).
  const std::int64_t u = rate.units();
  const int s = rate.scale();
  const std::int64_t hundred = static_cast<std::int64_t>(100 * pow10(s));
  const std::int64_t d = hundred + u;
  if (d <= 0) return std::nullopt;
  const std::int64_t k = sum.kopecks_value();
  const bool negative = (k < 0) != (u < 0) && k != 0 && u != 0;
  auto q = mul_div_round(static_cast<std::uint64_t>(k < 0 ? -k : k), static_cast<std::uint64_t>(u < 0 ? -u : u),
                         static_cast<std::uint64_t>(d));
  if (!q || *q > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
  const auto v = static_cast<std::int64_t>(*q);
  return rt::Decimal::kopecks(negative ? -v : v);
}

std::string vat_text(const rt::Decimal& vat) {
  std::string t = vat.text(2);
  std::replace(t.begin(), t.end(), '.', '-');
  if (t.size() >= 3 && t.compare(t.size() - 3, 3, "-00") == 0) t.replace(t.size() - 3, 3, "=");
  return t;
}

std::string purpose_with_vat(std::string_view text, const rt::Decimal& sum, const rt::Decimal& rate) {
  static const std::string kVat = "НДС";
  if (text.find(kVat) == std::string_view::npos) return std::string(text);
  std::optional<rt::Decimal> vat = vat_of(sum, rate);
  if (!vat) return std::string(text);
  return rt::replace_all(text, kVat, kVat + " " + vat_text(*vat));
}

}  // namespace refbooks
