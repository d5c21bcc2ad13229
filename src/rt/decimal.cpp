/*
 * Does fixed-point arithmetic on a signed 64-bit count of units with a scale of decimals. Sums
 * work at the larger of the two scales, and products add the scales and round back down to
 * kMaxScale. mul_div and quotient build a 128-bit product from 64-bit halves and divide it bit by
 * bit. Overflow in +, - and * throws Failure, while mul_div and quotient return nullopt instead;
 * str turns a Failure into asterisks. Rounding is half away from zero throughout, through
 * div_round or the final step of mul_div_magnitude.
 */
#include "rt/decimal.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

#include "rt/failure.h"

namespace rt {

namespace {
// 10^0 to 10^18: every power a 64-bit count can hold.
constexpr std::int64_t kPow10[] = {1,
                                   10,
                                   100,
                                   1000,
                                   10000,
                                   100000,
                                   1000000,
                                   10000000,
                                   100000000,
                                   1000000000,
                                   10000000000,
                                   100000000000,
                                   1000000000000,
                                   10000000000000,
                                   100000000000000,
                                   1000000000000000,
                                   10000000000000000,
                                   100000000000000000,
                                   1000000000000000000};

std::int64_t checked_mul(std::int64_t a, std::int64_t b) {
  std::int64_t r;
  // Unlike plain multiplication, this reports a result that leaves the int64 range instead of
  // letting it wrap.
  if (__builtin_mul_overflow(a, b, &r)) throw Failure("Numeric overflow");
  return r;
}
std::int64_t checked_add(std::int64_t a, std::int64_t b) {
  std::int64_t r;
  if (__builtin_add_overflow(a, b, &r)) throw Failure("Numeric overflow");
  return r;
}
// a / 10^k rounded half away from zero.
std::int64_t div_round(std::int64_t a, int k) {
  if (k == 0) return a;
  std::int64_t p = kPow10[k];
  // For a = -125 and k = 1: q = -12 and r = -5, which becomes 5; since 10 >= 10, q becomes -13, so
  // -12.5 rounds to -13.
  std::int64_t q = a / p, r = a % p;
  if (r < 0) r = -r;
  if (r * 2 >= p) q += a < 0 ? -1 : 1;
  return q;
}
}  // namespace

std::optional<Decimal> Decimal::parse(std::string_view t) {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  // Blank text parses as zero at scale 0.
  if (t.empty()) return Decimal();
  bool neg = false;
  if (t.front() == '-' || t.front() == '+') {
    neg = t.front() == '-';
    t.remove_prefix(1);
  }
  std::int64_t units = 0;
  int scale = 0, digits = 0;
  bool point = false, any = false;
  for (char c : t) {
    if (c == '.') {
      if (point) return std::nullopt;
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    any = true;
    if (point) {
      // Digits after the ninth decimal are cut off, not rounded: "0.1234567899" gives 123456789 at
      // scale 9.
      if (scale == kMaxScale) continue;  // further decimals are dropped
      ++scale;
    }
    // Leading zeros do not count. Eighteen significant digits stay below 10^18, so the step units
    // * 10 + digit cannot overflow.
    if (units != 0 || c != '0') ++digits;
    if (digits > 18) return std::nullopt;
    units = units * 10 + (c - '0');
  }
  // A lone sign or point, such as "-" or "+.", has no digit and fails.
  if (!any) return std::nullopt;
  return Decimal(neg ? -units : units, scale);
}

Decimal Decimal::rescaled(int scale) const {
  scale = scale < 0 ? 0 : scale > kMaxScale ? kMaxScale : scale;
  if (scale == scale_) return *this;
  // Widening multiplies and may throw; narrowing rounds.
  if (scale > scale_) return Decimal(checked_mul(units_, kPow10[scale - scale_]), scale);
  return Decimal(div_round(units_, scale_ - scale), scale);
}

int Decimal::compare(const Decimal& a, const Decimal& b) {
  // Integer parts first, then the fractions widened to nine places: exact, without overflow.
  auto split = [](const Decimal& d, std::int64_t& ip, std::int64_t& fp) {
    // This assumes a scale from 0 to kMaxScale, since kPow10 is indexed with it. Both parts keep
    // the sign of units: -1.25 splits into -1 and -250000000.
    ip = d.units_ / kPow10[d.scale_];
    fp = (d.units_ % kPow10[d.scale_]) * kPow10[Decimal::kMaxScale - d.scale_];
  };
  std::int64_t ia, fa, ib, fb;
  split(a, ia, fa);
  split(b, ib, fb);
  if (ia != ib) return ia < ib ? -1 : 1;
  return fa < fb ? -1 : fa > fb ? 1 : 0;
}

Decimal operator+(const Decimal& a, const Decimal& b) {
  int s = a.scale_ > b.scale_ ? a.scale_ : b.scale_;
  // Both sides are brought to the larger scale first, which may throw if one side overflows when
  // it is widened.
  return Decimal(checked_add(a.rescaled(s).units_, b.rescaled(s).units_), s);
}

Decimal operator-(const Decimal& a, const Decimal& b) {
  return a + Decimal(-b.units_, b.scale_);
}

Decimal operator*(const Decimal& a, const Decimal& b) {
  int s = a.scale_ + b.scale_;
  std::int64_t u = checked_mul(a.units_, b.units_);
  Decimal r(u, 0);
  r.scale_ = s;
  while (r.scale_ > Decimal::kMaxScale) r = r.rescaled(r.scale_ - 1);
  return r;
}

namespace {
// a * b / d rounded half away from zero, for magnitudes; none when the quotient does not fit in
// 64 bits. The product is kept as two 64-bit halves, since a 32-bit build has no 128-bit type.
std::optional<std::uint64_t> mul_div_magnitude(std::uint64_t a, std::uint64_t b, std::uint64_t d) {
  const std::uint64_t a_lo = a & 0xFFFFFFFFu, a_hi = a >> 32, b_lo = b & 0xFFFFFFFFu, b_hi = b >> 32;
  std::uint64_t lo_lo = a_lo * b_lo, hi_lo = a_hi * b_lo, lo_hi = a_lo * b_hi, hi_hi = a_hi * b_hi;
  // Each 32-by-32 product is at most 2^64 - 2^33 + 1, and the two other terms add at most 2^33 -
  // 2, so cross stays within 64 bits.
  std::uint64_t cross = (lo_lo >> 32) + (hi_lo & 0xFFFFFFFFu) + lo_hi;
  std::uint64_t hi = hi_hi + (hi_lo >> 32) + (cross >> 32);
  std::uint64_t lo = (cross << 32) | (lo_lo & 0xFFFFFFFFu);
  // This also covers d == 0: hi >= 0 is always true, so division by zero gives nullopt.
  if (hi >= d) return std::nullopt;  // the quotient would not fit in 64 bits
  // Long division of (hi, lo) by d, bit by bit; the remainder stays below d.
  std::uint64_t q = 0, r = hi;
  for (int i = 63; i >= 0; --i) {
    // If the top bit of r is set, the shift loses it; the true remainder then exceeds d, and
    // subtracting modulo 2^64 still leaves the right value.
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

std::uint64_t magnitude(std::int64_t v) {
  // For INT64_MIN, -(v + 1) still fits in int64, and adding 1 in unsigned arithmetic gives 2^63.
  return v < 0 ? static_cast<std::uint64_t>(-(v + 1)) + 1 : static_cast<std::uint64_t>(v);
}

std::optional<std::int64_t> signed_result(std::optional<std::uint64_t> q, bool negative) {
  // Magnitudes above INT64_MAX are refused, so a result is never -2^63.
  if (!q || *q > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
  const auto v = static_cast<std::int64_t>(*q);
  return negative ? -v : v;
}
}  // namespace

std::optional<std::int64_t> Decimal::mul_div(std::int64_t a, std::int64_t b, std::int64_t d) {
  if (d == 0) return std::nullopt;
  // The result is negative when an odd number of the three operands are negative.
  return signed_result(mul_div_magnitude(magnitude(a), magnitude(b), magnitude(d)),
                       ((a < 0) != (b < 0)) != (d < 0));
}

std::optional<Decimal> Decimal::quotient(const Decimal& a, const Decimal& b, int decimals) {
  decimals = decimals < 0 ? 0 : decimals > kMaxScale ? kMaxScale : decimals;
  if (b.is_zero()) return std::nullopt;
  // a.units / 10^a.scale divided by b.units / 10^b.scale, in units of 10^-decimals.
  const int e = decimals - a.scale_ + b.scale_;
  std::uint64_t num = magnitude(a.units_), den = magnitude(b.units_);
  std::optional<std::uint64_t> q;
  if (e >= 0) {
    q = mul_div_magnitude(num, static_cast<std::uint64_t>(kPow10[e]), den);
  } else {
    // A divisor beyond 64 bits is more than twice any dividend: the quotient rounds to zero.
    if (__builtin_mul_overflow(den, static_cast<std::uint64_t>(kPow10[-e]), &den)) return Decimal(0, decimals);
    q = mul_div_magnitude(num, 1, den);
  }
  auto v = signed_result(q, (a.units_ < 0) != (b.units_ < 0));
  if (!v) return std::nullopt;
  return Decimal(*v, decimals);
}

std::string Decimal::text(int decimals) const {
  decimals = decimals < 0 ? 0 : decimals > kMaxScale ? kMaxScale : decimals;
  Decimal r = rescaled(decimals);
  std::uint64_t mag = r.units_ < 0 ? static_cast<std::uint64_t>(-(r.units_ + 1)) + 1
                                   : static_cast<std::uint64_t>(r.units_);
  std::uint64_t p = static_cast<std::uint64_t>(kPow10[decimals]);
  std::uint64_t ip = mag / p, fp = mag % p;
  // A sign, 20 integer digits, the point and 9 decimals fit easily.
  char buf[48];
  if (decimals > 0)
    std::snprintf(buf, sizeof buf, "%s%llu.%0*llu", r.units_ < 0 ? "-" : "",
                  static_cast<unsigned long long>(ip), decimals,
                  static_cast<unsigned long long>(fp));
  else
    std::snprintf(buf, sizeof buf, "%s%llu", r.units_ < 0 ? "-" : "",
                  static_cast<unsigned long long>(ip));
  return buf;
}

std::string Decimal::str(int width, int decimals) const {
  std::string t;
  try {
    t = text(decimals);
  } catch (const Failure&) {
    // Overflow while widening to `decimals` is shown the same way as a number too wide for the
    // field.
    return std::string(width > 0 ? width : 0, '*');
  }
  if (static_cast<int>(t.size()) > width) return std::string(width > 0 ? width : 0, '*');
  // 12.5 with width 7 and 2 decimals gives "12.50", which is five characters, so two blanks go in
  // front.
  return std::string(width - t.size(), ' ') + t;
}

double Decimal::to_double() const {
  // Going through the decimal text leaves the conversion to binary, and its rounding, to strtod.
  return std::strtod(text(scale_).c_str(), nullptr);
}

std::string sum_text(const Decimal& sum) {
  std::string t = sum.text(2);
  // The point always sits three characters from the end: 0.07 becomes "0.07" and then "0-07".
  t[t.size() - 3] = '-';
  if (t.compare(t.size() - 3, 3, "-00") == 0) t.replace(t.size() - 3, 3, "=");
  return t;
}

}  // namespace rt
