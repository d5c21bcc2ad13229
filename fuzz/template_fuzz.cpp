// libFuzzer target for the template check and filling: arbitrary bytes as an RTF template, checked
// (questions answered Yes or No by the input's first byte) and, when accepted, filled from the
// current records of the order and its parties. Must end and never crash.
#include <cstdint>
#include <string>

#include "documents/template.h"
#include "fuzz_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::open_tables();
  fuzz::answer_boxes_with(size > 0 && (data[0] & 1));
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string checked = CREATEBLANK(text);
  if (!checked.empty()) (void)TRANBLANK(checked, "1234-56");
  return 0;
}
