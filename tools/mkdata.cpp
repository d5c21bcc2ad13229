// Writes the sample data: mkdata <folder> [banks] [orders]
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "tools/sample_data.h"

// Takes the target folder and optional bank and order counts and passes them to
// sample::write_data. Exits 2 without a folder and 1 if writing throws; atoi turns non-numeric
// counts into 0, and zero banks is then refused.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: mkdata <folder> [banks] [orders]\n");
    return 2;
  }
  sample::Options options;
  if (argc > 2) options.banks = std::atoi(argv[2]);
  if (argc > 3) options.orders = std::atoi(argv[3]);
  try {
    sample::write_data(argv[1], options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mkdata: %s\n", e.what());
    return 1;
  }
  return 0;
}
