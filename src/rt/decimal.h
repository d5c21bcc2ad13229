// Exact decimal numbers: as the tables store numeric fields and as money is counted.
// A value is an integer count of units of 10^-scale. Money is a Decimal of scale 2 (kopecks).
#pragma once
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rt {

class Decimal {
 public:
  static constexpr int kMaxScale = 9;

  constexpr Decimal() = default;
  constexpr Decimal(std::int64_t units, int scale) : units_(units), scale_(scale) {}
  static constexpr Decimal integer(std::int64_t v) { return Decimal(v, 0); }
  static constexpr Decimal kopecks(std::int64_t k) { return Decimal(k, 2); }

  // "123", "-0.5", " 12.30 ", "+7", ".5": exact. Blank text is zero. Anything else: nullopt.
  static std::optional<Decimal> parse(std::string_view text);

  std::int64_t units() const { return units_; }
  int scale() const { return scale_; }
  bool is_zero() const { return units_ == 0; }
  bool negative() const { return units_ < 0; }

  // Rounded (half away from zero, on the decimal value) or extended to `scale` decimals.
  Decimal rescaled(int scale) const;
  std::int64_t kopecks_value() const { return rescaled(2).units_; }
  Decimal abs() const { return Decimal(units_ < 0 ? -units_ : units_, scale_); }

  // Plain text with exactly `decimals` decimals (rounded as above), "." as the point,
  // "0" before the point when the integer part is zero, "-" before a negative value.
  std::string text(int decimals) const;
  // The same right-aligned in `width` characters; width asterisks when it does not fit.
  std::string str(int width, int decimals) const;

  double to_double() const;

  friend bool operator==(const Decimal& a, const Decimal& b) { return compare(a, b) == 0; }
  friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
    int c = compare(a, b);
    return c < 0 ? std::strong_ordering::less
                 : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
  }
  static int compare(const Decimal& a, const Decimal& b);

  friend Decimal operator+(const Decimal& a, const Decimal& b);
  friend Decimal operator-(const Decimal& a, const Decimal& b);
  // The exact product (scales add), then rescale as needed.
  friend Decimal operator*(const Decimal& a, const Decimal& b);

  // a * b / d of whole numbers, rounded half away from zero on the exact value: the product is
  // kept in 128 bits, so nothing is lost on the way. None when d is zero or the result does not
  // fit in 64 bits.
  static std::optional<std::int64_t> mul_div(std::int64_t a, std::int64_t b, std::int64_t d);
  // a / b to `decimals` decimals (0 to kMaxScale), rounded half away from zero on the exact
  // quotient. None when b is zero or the result does not fit.
  static std::optional<Decimal> quotient(const Decimal& a, const Decimal& b, int decimals);

 private:
  std::int64_t units_ = 0;
  int scale_ = 0;
};

// A sum as the documents and the purpose write it: two decimals with "-" for the point
// ("1234-50"), and "=" in place of "-00" ("1234=").
std::string sum_text(const Decimal& sum);

}  // namespace rt
