// Writes a fresh set of the program's six tables: the sample data of the run command and the
// fixture of the tests, in the layout of tools/sample_layout.h. The same call always writes the
// same files (apart from the header's date of last update).
#pragma once
#include <string>

namespace sample {

struct Options {
  int banks = 3000;   // rows of the bank directory
  int orders = 6;     // rows of the order table
};

// `folder` must exist; it ends with or without a separator. Existing tables there are replaced.
// Fewer than one bank is refused (std::invalid_argument) before anything is written.
void write_data(const std::string& folder, const Options& options = {});

// Control digit helpers, exposed for the tests of the generator itself.
bool account_key_valid(const std::string& bik, const std::string& account);
bool inn10_valid(const std::string& inn);

}  // namespace sample
