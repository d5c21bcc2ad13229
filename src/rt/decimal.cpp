#include "rt/decimal.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

#include "rt/failure.h"

namespace rt {

namespace {
constexpr std::int64_t kPow10[] = {1,          10,          100,          1000,         10000,
                                   100000,     1000000,     10000000,     100000000,
                                   1000000000, 10000000000, 100000000000, 1000000000000};

std::int64_t checked_mul(std::int64_t a, std::int64_t b) {
  std::int64_t r;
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
  std::int64_t q = a / p, r = a % p;
  if (r < 0) r = -r;
  if (r * 2 >= p) q += a < 0 ? -1 : 1;
  return q;
}
}  // namespace

std::optional<Decimal> Decimal::parse(std::string_view t) {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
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
      if (scale == kMaxScale) continue;  // further decimals are dropped
      ++scale;
    }
    if (units != 0 || c != '0') ++digits;
    if (digits > 18) return std::nullopt;
    units = units * 10 + (c - '0');
  }
  if (!any) return std::nullopt;
  return Decimal(neg ? -units : units, scale);
}

Decimal Decimal::rescaled(int scale) const {
  scale = scale < 0 ? 0 : scale > kMaxScale ? kMaxScale : scale;
  if (scale == scale_) return *this;
  if (scale > scale_) return Decimal(checked_mul(units_, kPow10[scale - scale_]), scale);
  return Decimal(div_round(units_, scale_ - scale), scale);
}

int Decimal::compare(const Decimal& a, const Decimal& b) {
  // Integer parts first, then the fractions widened to nine places: exact, without overflow.
  auto split = [](const Decimal& d, std::int64_t& ip, std::int64_t& fp) {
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

std::string Decimal::text(int decimals) const {
  decimals = decimals < 0 ? 0 : decimals > kMaxScale ? kMaxScale : decimals;
  Decimal r = rescaled(decimals);
  std::uint64_t mag = r.units_ < 0 ? static_cast<std::uint64_t>(-(r.units_ + 1)) + 1
                                   : static_cast<std::uint64_t>(r.units_);
  std::uint64_t p = static_cast<std::uint64_t>(kPow10[decimals]);
  std::uint64_t ip = mag / p, fp = mag % p;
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
    return std::string(width > 0 ? width : 0, '*');
  }
  if (static_cast<int>(t.size()) > width) return std::string(width > 0 ? width : 0, '*');
  return std::string(width - t.size(), ' ') + t;
}

double Decimal::to_double() const {
  return std::strtod(text(scale_).c_str(), nullptr);
}

}  // namespace rt
