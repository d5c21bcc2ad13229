// Making an archive of a base, timed: the program's copy of the data folder's tables into a new
// archive folder (bench/run_archives_bench.sh puts it beside cp of the same files).
//
//   archives_bench generate <data-folder> <orders>    writes a base with that many orders
//   archives_bench archive <data-folder> <archive-folder> [durable]
//        makes the folder, copies the tables, prints the seconds; with "durable" every copy is on
//        the disk before it returns (as when the orders are then emptied)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "store/archive_copy.h"
#include "store/archive_fs.h"
#include "tools/sample_data.h"

int main(int argc, char** argv) {
  if (argc >= 4 && std::string(argv[1]) == "generate") {
    sample::write_data(argv[2], sample::Options{.banks = 3000, .orders = std::atoi(argv[3])});
    return 0;
  }
  if (argc >= 4 && std::string(argv[1]) == "archive") {
    const bool durable = argc >= 5 && std::string(argv[4]) == "durable";
    auto t0 = std::chrono::steady_clock::now();
    store::fs::Result made = store::fs::make_folder(argv[3]);
    if (made.outcome != store::fs::Outcome::Done) {
      std::fprintf(stderr, "cannot make %s\n", argv[3]);
      return 1;
    }
    store::CopyReport r = store::copy_into_archive(argv[2], argv[3], durable);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (r.failed || !r.skipped.empty()) {
      std::fprintf(stderr, "copy failed: %s %s\n", r.failed_file.c_str(), r.error.c_str());
      return 1;
    }
    std::printf("%.3f\n", s);
    return 0;
  }
  std::fprintf(stderr, "usage: archives_bench generate <data> <orders> | archive <data> <archive> [durable]\n");
  return 2;
}
