/*
 * Turns calendar dates into a single day count and back, so a Date stores one integer and works
 * out year, month and day each time they are asked for. days_from_civil counts the whole years
 * before y with the Gregorian leap rule and then adds the lengths of the earlier months.
 * civil_from_days reverses this by taking off 400-, 100-, 4- and 1-year cycles and then whole
 * months. Every factory here goes through valid_ymd or a range check, so a Date holds either 0,
 * the empty date, or the number of a day from 1.1.0001 to 31.12.9999.
 */
#include "rt/date.h"

#include <cstdio>

#include "rt/os.h"

namespace rt {

namespace {
bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int days_in_month(int y, int m) {
  static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : d[m - 1];
}
// Days from 1.1.0001 (proleptic Gregorian) to y-m-d, 0-based.
std::int32_t days_from_civil(int y, int m, int d) {
  int yy = y - 1;
  // For 1.1.2024, yy is 2023, so n = 738395 + 505 - 20 + 5 = 738885, and the day number becomes
  // 738886.
  std::int32_t n = yy * 365 + yy / 4 - yy / 100 + yy / 400;
  for (int k = 1; k < m; ++k) n += days_in_month(y, k);
  return n + d - 1;
}
void civil_from_days(std::int32_t n, int& y, int& m, int& d) {
  // n: 0-based days since 1.1.0001.
  int y400 = n / 146097;
  n %= 146097;
  int y100 = n / 36524;
  // A quotient of 4 happens only on day 146096 of a 400-year cycle, the 31 December that closes
  // it; the clamp keeps that day in the fourth century.
  if (y100 == 4) y100 = 3;
  n -= y100 * 36524;
  int y4 = n / 1461;
  n %= 1461;
  int y1 = n / 365;
  // Likewise, 4 only on the 366th day of the leap year that ends a 4-year cycle.
  if (y1 == 4) y1 = 3;
  n -= y1 * 365;
  y = y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1;
  m = 1;
  // n is now the 0-based day within year y.
  while (n >= days_in_month(y, m)) {
    n -= days_in_month(y, m);
    ++m;
  }
  d = n + 1;
}
bool digits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  // Text with no characters is not a number, so an empty field fails here.
  return !s.empty();
}
int to_int(std::string_view s) {
  int v = 0;
  // The callers check with digits() first and pass at most four characters, so v cannot overflow.
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}
}  // namespace

bool valid_ymd(int year, int month, int day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= days_in_month(year, month);
}

Date Date::from_ymd(int year, int month, int day) {
  Date r;
  // One is added so that 0 stays free for the empty date.
  if (valid_ymd(year, month, day)) r.day_number_ = days_from_civil(year, month, day) + 1;
  return r;
}

Date Date::from_number(std::int32_t n) {
  Date r;
  // The upper bound is the day number of 31.12.9999; zero, negative numbers and anything beyond it
  // give the empty date.
  if (n > 0 && n <= days_from_civil(9999, 12, 31) + 1) r.day_number_ = n;
  return r;
}

Date Date::parse_dmy(std::string_view t) {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  // The dots must sit at fixed positions, as in "05.03.2024"; single-digit days or months are
  // refused.
  if (t.size() != 10 || t[2] != '.' || t[5] != '.') return Date();
  auto d = t.substr(0, 2), m = t.substr(3, 2), y = t.substr(6, 4);
  if (!digits(d) || !digits(m) || !digits(y)) return Date();
  return from_ymd(to_int(y), to_int(m), to_int(d));
}

Date Date::from_dtos(std::string_view t) {
  if (t.size() != 8 || !digits(t)) return Date();
  return from_ymd(to_int(t.substr(0, 4)), to_int(t.substr(4, 2)), to_int(t.substr(6, 2)));
}

Date Date::today() {
  const os::LocalTime now = os::local_now();
  return from_ymd(now.year, now.month, now.day);
}

int Date::year() const {
  if (empty()) return 0;
  int y, m, d;
  // Each accessor repeats the whole conversion; a caller that needs all three parts pays for it
  // three times.
  civil_from_days(day_number_ - 1, y, m, d);
  return y;
}
int Date::month() const {
  if (empty()) return 0;
  int y, m, d;
  civil_from_days(day_number_ - 1, y, m, d);
  return m;
}
int Date::day() const {
  if (empty()) return 0;
  int y, m, d;
  civil_from_days(day_number_ - 1, y, m, d);
  return d;
}
int Date::day_of_year() const {
  if (empty()) return 0;
  return day_number_ - from_ymd(year(), 1, 1).day_number_ + 1;
}

std::string Date::dmy() const {
  // The blanks keep the ten-character width of a filled date.
  if (empty()) return "  .  .    ";
  int y, m, d;
  civil_from_days(day_number_ - 1, y, m, d);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", d, m, y);
  return buf;
}

std::string Date::dtos() const {
  if (empty()) return "        ";
  int y, m, d;
  civil_from_days(day_number_ - 1, y, m, d);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
  return buf;
}

Date Date::plus_days(int days) const {
  if (empty()) return Date();
  // A result outside the valid range comes back empty through from_number.
  return from_number(day_number_ + days);
}

}  // namespace rt
