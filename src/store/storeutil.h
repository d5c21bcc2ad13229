// Table and system utilities beside the data store: whole-file locks on several open tables with
// retries, masking of the characters 26 and 0 in a text, two ways of making identifiers.
// The volume and drive functions are Windows-only (store/win/storeutil_win.h).
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rt/date.h"

// Locks the whole file of each open table named in aAliases, in list order. An attempt stops at
// the first refused lock and then releases every lock held on any open table; after a failed
// attempt it waits 100 ms. nTries attempts (5 when absent); when all fail, the system's stop box
// "Stop" (rt::stop_box) says that the operation is blocked and the result is false. True when
// every lock was granted (they stay held). A name that is not an open table is a run-time failure.
bool LOCKTABLE(const std::vector<std::string>& aAliases, std::optional<int> nTries = std::nullopt);

// Every character 26 replaced by cFor26, then every character 0 by cFor0; an absent substitute
// deletes its character instead.
std::string MASKBINDATA(std::string_view cData, const std::optional<std::string>& cFor26,
                        const std::optional<std::string>& cFor0);
// Every cFor26 replaced by character 26, then every cFor0 by character 0 (left to right, without
// overlap); an empty substitute replaces nothing.
std::string UNMASKBINDATA(std::string_view cData, std::string_view cFor26, std::string_view cFor0);

// cPrefix, the last digit of the year, the day of the year as three digits and the tenths of
// seconds since midnight as six digits, from one reading of the clock.
std::string CREATEID(std::string_view cPrefix);

// The next identifier of the open table cAlias: the number at the start of the field ID_ of its
// last record in the current order (deleted records count; 0 for an empty table) plus one, as
// nLen digits with leading zeros. The table stays on its last record. A table without ID_, or a
// next identifier that needs more than nLen digits, is a run-time failure.
std::string IDONLAST(std::string_view cAlias, int nLen);

namespace store {

// One reading of the local clock: the date and the milliseconds since midnight.
struct ClockReading {
  rt::Date date;
  int ms_of_day = 0;
};
ClockReading read_clock();
// CREATEID's text for a given reading.
std::string make_id(std::string_view prefix, const ClockReading& at);

}  // namespace store
