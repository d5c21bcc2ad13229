// libFuzzer target for the template macros: arbitrary bytes as an RTF text with "#expression^"
// macros, expanded against open tables. Must end, never crash, and keep to the evaluator's limits.
#include <cstdint>
#include <string>

#include "documents/rtfutil.h"
#include "fuzz_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::open_tables();
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string out = MACRORTF(text);
  (void)RTF2TXT(out);
  // Without a macro left to expand, the text comes back as it was.
  if (text.find('#') == std::string::npos && out != text) __builtin_trap();
  return 0;
}
