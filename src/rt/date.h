// Dates: a day number with a distinct empty date; text as dd.mm.yyyy.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace rt {

class Date {
 public:
  Date() = default;  // the empty date
  // An impossible date (31.02.2024, month 13, year 0) gives the empty date.
  static Date from_ymd(int year, int month, int day);
  // "dd.mm.yyyy" (blanks allowed around the whole). Blank, malformed or impossible: empty.
  static Date parse_dmy(std::string_view text);
  // "yyyymmdd" as a DBF date field stores it; eight blanks or anything invalid: empty.
  static Date from_dtos(std::string_view text);
  static Date today();

  bool empty() const { return day_number_ == 0; }
  int year() const;
  int month() const;
  int day() const;
  int day_of_year() const;
  // Day number: days since 1.1.0001 plus one; 0 is the empty date.
  std::int32_t number() const { return day_number_; }
  static Date from_number(std::int32_t n);

  std::string dmy() const;   // "dd.mm.yyyy"; the empty date gives "  .  .    "
  std::string dtos() const;  // "yyyymmdd"; the empty date gives eight blanks

  Date plus_days(int days) const;

  // The empty date sorts first.
  friend auto operator<=>(const Date&, const Date&) = default;

 private:
  std::int32_t day_number_ = 0;
};

bool valid_ymd(int year, int month, int day);

}  // namespace rt
