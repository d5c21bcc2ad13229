// The clock of rt::os, alike on every platform but for the name of the thread-safe local time.
#include <chrono>
#include <ctime>

#include "rt/os.h"

namespace rt::os {

LocalTime local_now() {
  // One reading: the date and the time of day come from the same instant, also across midnight.
  const auto now = std::chrono::system_clock::now();
  const auto since_epoch = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch());
  std::time_t secs = std::chrono::system_clock::to_time_t(now);
  int ms = static_cast<int>(since_epoch.count() % 1000);
  if (ms < 0) ms += 1000;
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &secs);
#else
  localtime_r(&secs, &local);
#endif
  LocalTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  const int seconds = local.tm_hour * 3600 + local.tm_min * 60 + (local.tm_sec > 59 ? 59 : local.tm_sec);
  t.ms_of_day = seconds * 1000 + ms;
  return t;
}

}  // namespace rt::os
