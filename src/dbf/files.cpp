// File helpers of the table engine shared by the tables and their orders.
#include <atomic>
#include <chrono>
#include <cstdio>

#include "dbf/internal.h"
#include "rt/failure.h"

namespace dbf::detail {

// Tries up to 1000 names of the form folder + stem + hexadecimal tag + ".tmp"; a name create_new
// cannot open is passed over, and the first one it opens is returned.
rt::os::File create_temp_file(const std::string& folder, const std::string& stem) {
  static std::atomic<unsigned> counter{0};
  auto seed = static_cast<unsigned long long>(
      std::chrono::steady_clock::now().time_since_epoch().count());
  for (int attempt = 0; attempt < 1000; ++attempt) {
    char tag[40];
    std::snprintf(tag, sizeof tag, "%llx%x", (seed ^ (seed >> 23)) & 0xffffffull,
                  counter.fetch_add(1));
    rt::os::File f = rt::os::File::create_new(folder + stem + tag + ".tmp");
    if (f.is_open()) return f;
  }
  throw rt::Failure("Create file " + folder + stem + "*.tmp: no free name");
}

}  // namespace dbf::detail
