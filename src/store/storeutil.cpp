/*
 * Helpers for the stored tables: all-or-nothing table locks with retries, masking of the bytes 26
 * and 0 in binary text, and record identifiers made either from the clock or from the last
 * record's ID_ field. CREATEID takes one clock reading and hands it to make_id. IDONLAST reads the
 * bottom record of a workspace table while ShowDeleted temporarily makes deleted records visible,
 * restoring the previous setting when its scope ends.
 */
#include "store/storeutil.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "dbf/dbf.h"
#include "rt/decimal.h"
#include "rt/failure.h"
#include "rt/os.h"
#include "rt/sysbox.h"
#include "rt/text.h"

// Succeeds only when every alias is locked in the same attempt; with the default of 5 tries it
// gives up after about half a second of waiting. With nTries of 0 or less, no lock is attempted,
// the box is shown and false is returned.
bool LOCKTABLE(const std::vector<std::string>& aAliases, std::optional<int> nTries) {
  rt::Proc proc("LOCKTABLE");
  dbf::Workspace& ws = dbf::workspace();
  const int tries = nTries.value_or(5);
  for (int attempt = 0; attempt < tries; ++attempt) {
    bool all = true;
    for (const std::string& alias : aAliases) {
      if (!ws.get(alias).lock_file()) {
        all = false;
        break;
      }
    }
    if (all) return true;
    // Every table of the workspace is unlocked here, not only the ones named, so locks held before
    // the call are released too.
    for (const std::string& alias : ws.aliases()) ws.get(alias).unlock_file();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  rt::stop_box("Stop", "Операция заблокирована другим пользователем. Повторите!");
  return false;
}

namespace {
// With `with` empty, every c is dropped rather than replaced.
std::string replace_char(std::string_view text, char c, const std::optional<std::string>& with) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    if (ch != c)
      out += ch;
    else if (with)
      out += *with;
  }
  return out;
}
}  // namespace

std::string MASKBINDATA(std::string_view cData, const std::optional<std::string>& cFor26,
                        const std::optional<std::string>& cFor0) {
  // Byte 26 is replaced first, so a NUL inside cFor26 is then itself replaced by cFor0.
  return replace_char(replace_char(cData, '\x1A', cFor26), '\0', cFor0);
}

std::string UNMASKBINDATA(std::string_view cData, std::string_view cFor26, std::string_view cFor0) {
  return rt::replace_all(rt::replace_all(cData, cFor26, std::string_view("\x1A", 1)), cFor0,
                         std::string_view("\0", 1));
}

namespace store {

ClockReading read_clock() {
  // One reading: the date and the time of day come from the same instant, also across midnight.
  const rt::os::LocalTime now = rt::os::local_now();
  return ClockReading{rt::Date::from_ymd(now.year, now.month, now.day), now.ms_of_day};
}

// One digit of the year, the day of the year as three digits, then tenths of a second of the day
// as six digits: day 45 at 12:00:00.0 gives prefix + "5045432000" in a year ending in 5. Two calls
// within the same tenth of a second give the same identifier.
std::string make_id(std::string_view prefix, const ClockReading& at) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d%03d%06d", at.date.year() % 10, at.date.day_of_year(),
                at.ms_of_day / 100);
  return std::string(prefix) + digits;
}

}  // namespace store

std::string CREATEID(std::string_view cPrefix) {
  return store::make_id(cPrefix, store::read_clock());
}

namespace {

// The number a text starts with: blanks, an optional sign, digits and decimals; 0 when none.
rt::Decimal leading_number(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::size_t start = i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  std::size_t digits = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  }
  // No digits at all ("", "-", ".", "+.") yields 0; "12." and ".5" are accepted.
  if (i == digits || (i == digits + 1 && text[digits] == '.')) return rt::Decimal();
  // Very long digit runs are not identifiers: keep what fits an exact number.
  std::string_view number = text.substr(start, i - start);
  // The 18 characters include the sign and the decimal point.
  if (number.size() > 18) number = number.substr(0, 18);
  return rt::Decimal::parse(number).value_or(rt::Decimal());
}

class ShowDeleted {
 public:
  ShowDeleted() : was_(dbf::workspace().hide_deleted()) { dbf::workspace().set_hide_deleted(false); }
  ~ShowDeleted() { dbf::workspace().set_hide_deleted(was_); }
  ShowDeleted(const ShowDeleted&) = delete;
  ShowDeleted& operator=(const ShowDeleted&) = delete;

 private:
  bool was_;
};

}  // namespace

std::string IDONLAST(std::string_view cAlias, int nLen) {
  rt::Proc proc("IDONLAST");
  dbf::Table& table = dbf::workspace().get(cAlias);
  rt::Decimal last;
  {
    ShowDeleted deleted_count_too;
    // Deleted records are visible here, so a deleted last record still counts and its identifier
    // is not handed out again.
    table.go_bottom();
    last = leading_number(table.get_text("ID_"));
  }
  rt::Decimal next = (last + rt::Decimal::integer(1)).rescaled(0);
  std::string digits = std::to_string(next.abs().units());
  const std::size_t width = nLen > 0 ? static_cast<std::size_t>(nLen) : 0;
  const std::size_t sign = next.negative() ? 1 : 0;
  // With nLen 5, a last ID_ of "00099" gives "00100"; "99999" gives 100000, six digits, and fails.
  // A sign takes one place of the width: -5 becomes "-0004".
  if (digits.size() + sign > width) {
    // Asterisks would make every later identifier start again from 1.
    throw rt::Failure("Next identifier of " + std::string(cAlias) + ": " + (sign ? "-" : "") + digits +
                      " does not fit in " + std::to_string(nLen) + " digits");
  }
  return std::string(sign ? "-" : "").append(width - sign - digits.size(), '0').append(digits);
}
